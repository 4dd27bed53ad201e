// Syzygy probing through Fathom: the board in Fathom's terms, loading with
// the folder checks Fathom leaves out, and the ranking of root moves.
#include "search/tablebase.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "rules/game.h"

#ifdef ZELVO_SYZYGY
#include <tbprobe.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif
#endif

bool tablebasesBuiltIn() {
#ifdef ZELVO_SYZYGY
    return true;
#else
    return false;
#endif
}

namespace {

bool anyCastling(const Position& pos) {
    return (pos.castling[0] | pos.castling[1] | pos.castling[2] | pos.castling[3]) != 0;
}

int menOf(const Position& pos) { return popCount(pos.byColour[0] | pos.byColour[1]); }

#ifdef ZELVO_SYZYGY

// Fathom numbers squares rank * 8 + file (a1 = 0, b1 = 1); ours are
// file * 8 + rank. The one is the other reflected in the a1-h8 diagonal,
// which for a bitboard is the transposition of an 8 x 8 bit matrix (in three
// rounds of swapping blocks: 4 x 4, 2 x 2, then single bits). Boards without
// pawns look the same either way round, so only pawns show a mistake here.
Bitboard transposed(Bitboard x) {
    Bitboard t = 0x0F0F0F0F00000000ULL & (x ^ (x << 28));
    x ^= t ^ (t >> 28);
    t = 0x3333000033330000ULL & (x ^ (x << 14));
    x ^= t ^ (t >> 14);
    t = 0x5500550055005500ULL & (x ^ (x << 7));
    x ^= t ^ (t >> 7);
    return x;
}

unsigned fathomSquare(Square s) { return static_cast<unsigned>(((s & 7) << 3) | (s >> 3)); }

struct FathomBoard {
    std::uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;  // the square an en-passant capture moves to, 0 when none is possible
    bool whiteToMove;
};

FathomBoard fathomBoard(const Position& pos) {
    auto both = [&](int type) {
        return transposed(pos.byPiece[pieceIndex(type, 0)] | pos.byPiece[pieceIndex(type, 1)]);
    };
    FathomBoard b{};
    b.white = transposed(pos.byColour[0]);
    b.black = transposed(pos.byColour[1]);
    b.kings = both(King);
    b.queens = both(Queen);
    b.rooks = both(Rook);
    b.bishops = both(Bishop);
    b.knights = both(Knight);
    b.pawns = both(Pawn);
    b.whiteToMove = pos.sideToMove == White;
    // We keep the square of any pawn that has just stepped two; Fathom wants
    // the square behind it, and only where a pawn of the side to move stands
    // beside it to take it (as Fathom's own FEN reader gives it).
    if (isSquare(pos.epPawnSquare)) {
        const Square pushed = pos.epPawnSquare;
        const int us = pos.sideToMove - 1;
        Bitboard beside = 0;
        if (fileOf(pushed) > 0) beside |= squareBit(pushed - 8);
        if (fileOf(pushed) < 7) beside |= squareBit(pushed + 8);
        if (beside & pos.byPiece[pieceIndex(Pawn, us)])
            b.ep = fathomSquare(pos.sideToMove == White ? pushed + 1 : pushed - 1);
    }
    return b;
}

// Fathom's release of the tables it had mapped (at the start of every load
// after the first) writes "munmap: ..." to standard error for each table,
// taking munmap's success for a failure. xboard reads the engine's standard
// error with its output, and takes a line ending in "No such file or
// directory" for an engine that failed to start: it stops talking to it.
// So a load runs with standard error sent to the null device (the engine
// writes nothing else there meanwhile; our own report of bad folders and
// files is `problems`).
struct QuietStandardError {
#ifndef _WIN32
    int saved = -1;
    QuietStandardError() {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0) return;
        saved = dup(2);
        if (saved >= 0) dup2(null, 2);
        close(null);
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
#endif
};

// The folder checks: Fathom looks for each table's files by name in every
// folder and passes by whatever it cannot open.
void checkFolder(const std::string& folder, TablebaseLoad& load) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(folder);
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found) {
        load.problems += "tablebase folder " + folder + ": " + error.message() + "\n";
        return;
    }
    if (!fs::exists(status)) {
        load.problems += "tablebase folder " + folder + ": no such folder\n";
        return;
    }
    if (!fs::is_directory(status)) {
        load.problems += "tablebase folder " + folder + ": not a folder\n";
        return;
    }
    fs::directory_iterator entries(path, error);
    if (error) {
        load.problems += "tablebase folder " + folder + ": unreadable (" + error.message() + ")\n";
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string extension = entry.path().extension().string();
        const bool wdl = extension == ".rtbw";
        if (!wdl && extension != ".rtbz") continue;
        const std::string name = entry.path().filename().string();
        std::ifstream file(entry.path(), std::ios::binary);
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        if (!file || sizeError) {
            load.problems += "tablebase file " + folder + "/" + name + ": unreadable\n";
        } else if (size % 64 != 16) {
            // Every complete table file is 16 bytes past a multiple of 64;
            // Fathom refuses the others.
            load.problems += "tablebase file " + folder + "/" + name + ": incomplete\n";
        } else {
            ++(wdl ? load.wdlFiles : load.dtzFiles);
        }
    }
}

Wdl wdlOfFathom(unsigned wdl) { return static_cast<Wdl>(static_cast<int>(wdl) - 2); }

bool isRepetitionDraw(const RootProbeOptions& options, Move move) {
    for (const Move m : options.repetitionDraws)
        if (m == move) return true;
    return false;
}

// Stockfish's ranks of a root move from its distance to zeroing (see
// RootRankWin).
int rankOfDtz(int dtz, int counter, const RootProbeOptions& options) {
    if (dtz > 0) {
        if (dtz + counter <= 99 && !options.hasRepeated) return RootRankWin - (options.rankDtz ? dtz : 0);
        return RootRankWin / 2 - (dtz + counter);
    }
    if (dtz < 0) {
        if (-dtz * 2 + counter < 100) return -RootRankWin - (options.rankDtz ? dtz : 0);
        return -RootRankWin / 2 + (-dtz + counter);
    }
    return 0;
}

int rankOfWdl(Wdl wdl) {
    switch (wdl) {
        case Wdl::Win: return RootRankWin;
        case Wdl::CursedWin: return RootRankWin - 101;
        case Wdl::Draw: return 0;
        case Wdl::BlessedLoss: return -RootRankWin + 101;
        case Wdl::Loss: break;
    }
    return -RootRankWin;
}

// Fathom's probe of the root gives, for each of its legal moves (under-
// promotions too), the result after the move and the distance to zeroing
// counted from the root, exactly as Stockfish's root_probe computes it (a
// zeroing move from its WDL, any other from the DTZ after it plus one ply, a
// mate 1). Its sign is in the result, its size in the DTZ field.
bool rankByDtz(Tablebases& tables, const Position& pos, const FathomBoard& b, const Move* legal, int count,
               const RootProbeOptions& options, RootTableProbe& out) {
    unsigned results[TB_MAX_MOVES];
    unsigned root;
    {
        std::lock_guard<std::mutex> guard(tables.lock);
        root = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                             pos.halfmoveClock, 0, b.ep, b.whiteToMove, results);
    }
    if (root == TB_RESULT_FAILED || root == TB_RESULT_CHECKMATE || root == TB_RESULT_STALEMATE) return false;
    out.wdl = wdlOfFathom(TB_GET_WDL(root));
    out.dtz = static_cast<int>(TB_GET_DTZ(root));
    for (int i = 0; i < count; ++i) {
        const Move move = legal[i];
        const unsigned from = fathomSquare(moveFrom(move));
        const unsigned to = fathomSquare(moveTo(move));
        const bool promotion = typeOf(pos.board[moveFrom(move)]) == Pawn && (rankOf(moveTo(move)) == 0 || rankOf(moveTo(move)) == 7);
        const unsigned promotes = promotion ? TB_PROMOTES_QUEEN : TB_PROMOTES_NONE;
        const unsigned* r = results;
        while (*r != TB_RESULT_FAILED &&
               (TB_GET_FROM(*r) != from || TB_GET_TO(*r) != to || TB_GET_PROMOTES(*r) != promotes))
            ++r;
        if (*r == TB_RESULT_FAILED) return false;  // the two move generators disagree
        Wdl wdl = wdlOfFathom(TB_GET_WDL(*r));
        const int size = static_cast<int>(TB_GET_DTZ(*r));
        int dtz = wdl > Wdl::Draw ? size : wdl < Wdl::Draw ? -size : 0;
        if (isRepetitionDraw(options, move)) wdl = Wdl::Draw, dtz = 0;
        out.moves[i] = {move, wdl, dtz, rankOfDtz(dtz, pos.halfmoveClock, options)};
    }
    out.byDtz = true;
    return true;
}

// Without a DTZ table: the WDL table of each position after a move, read as
// for a fresh 50-move counter (as the tables store it), as Stockfish's
// root_probe_wdl reads it.
bool rankByWdl(Tablebases& tables, const Position& pos, const Move* legal, int count,
               const RootProbeOptions& options, RootTableProbe& out) {
    out.wdl = Wdl::Loss;
    out.dtz = 0;
    for (int i = 0; i < count; ++i) {
        const Move move = legal[i];
        Wdl wdl = Wdl::Draw;
        if (!isRepetitionDraw(options, move)) {
            Position child = pos;
            UndoRecord undo;
            makeMove(child, moveFrom(move), moveTo(move), undo);
            const FathomBoard b = fathomBoard(child);
            unsigned result;
            {
                std::lock_guard<std::mutex> guard(tables.lock);
                result = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                      0, 0, b.ep, b.whiteToMove);
            }
            if (result == TB_RESULT_FAILED) return false;
            wdl = opposite(wdlOfFathom(result));
        }
        if (wdl > out.wdl) out.wdl = wdl;
        out.moves[i] = {move, wdl, 0, rankOfWdl(wdl)};
    }
    out.byDtz = false;
    return true;
}

#endif

}  // namespace

TablebaseLoad loadTablebases(Tablebases& tables, std::string_view pathList) {
    std::lock_guard<std::mutex> guard(tables.lock);
    TablebaseLoad load;
    const bool release = pathList.empty() || pathList == "<empty>";
#ifdef ZELVO_SYZYGY
    if (!release) {
        std::size_t start = 0;
        while (start <= pathList.size()) {
            std::size_t end = pathList.find(TablebasePathSeparator, start);
            if (end == std::string_view::npos) end = pathList.size();
            if (end > start) checkFolder(std::string(pathList.substr(start, end - start)), load);
            start = end + 1;
        }
    }
    // Releasing keeps Fathom's TB_LARGEST, and its index then names tables
    // of folders it has forgotten: `largest` 0 keeps every probe away.
    const std::string path(release ? std::string_view() : pathList);
    {
        [[maybe_unused]] const QuietStandardError quiet;
        tb_init(path.c_str());
    }
    tables.largest = release ? 0 : static_cast<int>(TB_LARGEST);
#else
    if (!release) load.problems += "this build of Zelvo has no tablebase support\n";
    tables.largest = 0;
#endif
    load.largest = tables.largest;
    return load;
}

std::optional<Wdl> probeWdl([[maybe_unused]] Tablebases& tables, const Position& pos) {
    if (pos.halfmoveClock != 0 || anyCastling(pos) || menOf(pos) > tables.largest) return std::nullopt;
#ifdef ZELVO_SYZYGY
    const FathomBoard b = fathomBoard(pos);
    unsigned result;
    {
        std::lock_guard<std::mutex> guard(tables.lock);
        result = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0,
                              b.ep, b.whiteToMove);
    }
    if (result == TB_RESULT_FAILED) return std::nullopt;
    return wdlOfFathom(result);
#else
    return std::nullopt;
#endif
}

bool probeRoot([[maybe_unused]] Tablebases& tables, const Position& pos, [[maybe_unused]] const RootProbeOptions& options,
               RootTableProbe& out) {
    out.count = out.kept = 0;
    out.byDtz = false;
    if (anyCastling(pos) || menOf(pos) > tables.largest) return false;
#ifdef ZELVO_SYZYGY
    Move legal[MaxMoves];
    const int count = legalMoves(pos, legal);
    if (count == 0) return false;
    const FathomBoard b = fathomBoard(pos);
    if (!rankByDtz(tables, pos, b, legal, count, options, out) && !rankByWdl(tables, pos, legal, count, options, out))
        return false;
    out.count = count;
    // Best rank first, equal ranks in the generator's order (an insertion
    // sort: stable, and no buffer to allocate).
    for (int i = 1; i < count; ++i) {
        const RootTableMove m = out.moves[i];
        int j = i;
        for (; j > 0 && out.moves[j - 1].rank < m.rank; --j) out.moves[j] = out.moves[j - 1];
        out.moves[j] = m;
    }
    out.kept = 1;
    while (out.kept < count && out.moves[out.kept].rank == out.moves[0].rank) ++out.kept;
    return true;
#else
    return false;
#endif
}
