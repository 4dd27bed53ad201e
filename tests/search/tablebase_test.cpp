// Syzygy probing on the real 3- and 4-piece tables (tests/data/syzygy): the
// table of positions recorded from Debian's `fathom` prober (checked against
// it by tablebase_fathom.sh), the ranking options, the fallback to the WDL
// tables, loading and its reports, the conditions of a probe, and whole
// endings played by the ranking alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rules/game.h"
#include "position/position.h"
#include "search/tablebase.h"

namespace tbtest {

namespace fs = std::filesystem;

const std::string tableFolder = std::string(ZELVO_TEST_DATA) + "/syzygy";

Position positionOf(const std::string& fen) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen.c_str())) << fen;
    return pos;
}

// A scratch folder of the test's own, removed at the end.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(const std::string& name) {
        path = fs::temp_directory_path() / ("zelvo-tb-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// --------------------------------------------------------- fathom's table

struct FathomLine {
    std::string fen;
    std::string wdl;
    int dtz = 0;
    std::vector<std::string> win, draw, loss;
    std::vector<std::pair<std::string, int>> ranks;
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<FathomLine> readFathomTable() {
    std::ifstream in(std::string(ZELVO_TEST_DATA) + "/../search/tablebase_positions.txt");
    EXPECT_TRUE(in) << "tablebase_positions.txt";
    std::vector<FathomLine> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t bar = text.find(" | ", start);
            fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        EXPECT_EQ(fields.size(), 6u) << text;
        if (fields.size() != 6) continue;
        FathomLine line;
        line.fen = fields[0];
        const std::vector<std::string> result = words(fields[1]);
        line.wdl = result.at(0);
        line.dtz = std::stoi(result.at(1));
        auto moves = [](const std::string& field) {
            std::vector<std::string> w = words(field);
            w.erase(w.begin());  // the field's name
            return w;
        };
        line.win = moves(fields[2]);
        line.draw = moves(fields[3]);
        line.loss = moves(fields[4]);
        for (const std::string& pair : moves(fields[5])) {
            const std::size_t eq = pair.rfind('=');
            line.ranks.emplace_back(pair.substr(0, eq), std::stoi(pair.substr(eq + 1)));
        }
        lines.push_back(line);
    }
    EXPECT_GE(lines.size(), 20u);
    return lines;
}

Wdl wdlOfName(const std::string& name) {
    if (name == "Win") return Wdl::Win;
    if (name == "CursedWin") return Wdl::CursedWin;
    if (name == "Draw") return Wdl::Draw;
    if (name == "BlessedLoss") return Wdl::BlessedLoss;
    EXPECT_EQ(name, "Loss");
    return Wdl::Loss;
}

// fathom's lists: cursed wins and blessed losses are among its drawing moves.
char listOf(Wdl wdl) { return wdl == Wdl::Win ? 'w' : wdl == Wdl::Loss ? 'l' : 'd'; }

// fathom ranks as Stockfish did on a scale of 1000: certain results +-1000,
// a win near the 50-move rule 1000 - (dtz + counter), a loss with a 50-move
// draw in sight -1000 + (|dtz| + counter); ours are the same on RootRankWin.
int engineRankOf(int fathomRank) {
    if (fathomRank == 0) return 0;
    if (fathomRank == 1000) return RootRankWin;
    if (fathomRank == -1000) return -RootRankWin;
    return fathomRank > 0 ? RootRankWin / 2 - (1000 - fathomRank) : -RootRankWin / 2 + (fathomRank + 1000);
}

// The engine's move for fathom's SAN ("Rd1", "Kxa1", "bxa6", "e8=Q", "R1a3"),
// 0 for an under-promotion (the engine promotes to a queen only).
Move moveOfSan(const Position& pos, std::string san) {
    while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
    const std::size_t eq = san.find('=');
    if (eq != std::string::npos) {
        if (san.substr(eq + 1) != "Q") return 0;
        san = san.substr(0, eq);
    }
    int type = Pawn;
    std::size_t at = 0;
    if (const char* p = std::strchr("NBRQK", san[0]); p && san[0] != '\0') {
        type = static_cast<int>(p - "NBRQK") + Knight;
        at = 1;
    }
    const Square to = (san[san.size() - 2] - 'a') * 8 + (san[san.size() - 1] - '1');
    int fromFile = -1, fromRank = -1;
    for (std::size_t i = at; i + 2 < san.size(); ++i) {
        if (san[i] >= 'a' && san[i] <= 'h') fromFile = san[i] - 'a';
        if (san[i] >= '1' && san[i] <= '8') fromRank = san[i] - '1';
    }
    Move legal[MaxMoves];
    const int n = legalMoves(pos, legal);
    Move found = 0;
    for (int i = 0; i < n; ++i) {
        const Square from = moveFrom(legal[i]);
        if (moveTo(legal[i]) != to || typeOf(pos.board[from]) != type) continue;
        if ((fromFile >= 0 && fileOf(from) != fromFile) || (fromRank >= 0 && rankOf(from) != fromRank)) continue;
        EXPECT_EQ(found, 0) << san << " names two moves";
        found = legal[i];
    }
    EXPECT_NE(found, 0) << san << " names no legal move of the engine";
    return found;
}

bool isUnderPromotion(const std::string& san) {
    const std::size_t eq = san.find('=');
    return eq != std::string::npos && san.substr(eq + 1) != "Q";
}

struct LoadedTables {
    Tablebases tables;
    LoadedTables() {
        const TablebaseLoad load = loadTablebases(tables, tableFolder);
        EXPECT_EQ(load.largest, 4);
        EXPECT_EQ(load.problems, "");
    }
};

class TablebaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tablebasesBuiltIn()) GTEST_SKIP() << "built without Syzygy support (ZELVO_SYZYGY)";
    }
};

// Every position of the table: the WDL probe, the root's result, and each
// move's result and rank as fathom gives them. The positions with pawns are
// the ones that catch a board handed over in the wrong orientation: a board
// without pawns gives the same results reflected in its diagonal.
TEST_F(TablebaseTest, ProbesAgreeWithFathomOnEveryPositionOfTheTable) {
    LoadedTables loaded;
    for (const FathomLine& line : readFathomTable()) {
        SCOPED_TRACE(line.fen);
        const Position pos = positionOf(line.fen);
        const std::optional<Wdl> wdl = probeWdl(loaded.tables, pos);
        if (pos.halfmoveClock == 0) {
            ASSERT_TRUE(wdl.has_value());
            EXPECT_EQ(*wdl, wdlOfName(line.wdl));
        } else {
            EXPECT_FALSE(wdl.has_value()) << "a probe with the 50-move counter above 0";
        }

        RootTableProbe probe;
        const bool ranked = probeRoot(loaded.tables, pos, {}, probe);
        Move legal[MaxMoves];
        const int n = legalMoves(pos, legal);
        if (n == 0) {
            EXPECT_FALSE(ranked);
            EXPECT_TRUE(line.ranks.empty());
            continue;
        }
        ASSERT_TRUE(ranked);
        EXPECT_TRUE(probe.byDtz);
        EXPECT_EQ(probe.wdl, wdlOfName(line.wdl));
        EXPECT_EQ(probe.dtz, line.dtz);
        ASSERT_EQ(probe.count, n);

        std::map<Move, int> fathomRank;
        std::map<Move, char> fathomList;
        for (const auto& [san, rank] : line.ranks)
            if (!isUnderPromotion(san)) fathomRank[moveOfSan(pos, san)] = rank;
        const std::pair<const std::vector<std::string>*, char> lists[] = {
            {&line.win, 'w'}, {&line.draw, 'd'}, {&line.loss, 'l'}};
        for (const auto& [list, name] : lists)
            for (const std::string& san : *list)
                if (!isUnderPromotion(san)) fathomList[moveOfSan(pos, san)] = name;
        EXPECT_EQ(fathomRank.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(fathomList.size(), static_cast<std::size_t>(n));

        std::set<Move> seen;
        Wdl best = Wdl::Loss;
        for (int i = 0; i < probe.count; ++i) {
            const RootTableMove& m = probe.moves[i];
            char text[6];
            writeMoveText(pos, m.move, text);
            SCOPED_TRACE(text);
            EXPECT_TRUE(seen.insert(m.move).second);
            ASSERT_TRUE(fathomRank.count(m.move));
            EXPECT_EQ(m.rank, engineRankOf(fathomRank[m.move]));
            EXPECT_EQ(listOf(m.wdl), fathomList[m.move]);
            EXPECT_EQ(m.dtz > 0, m.wdl > Wdl::Draw);
            EXPECT_EQ(m.dtz < 0, m.wdl < Wdl::Draw);
            if (i > 0) { EXPECT_GE(probe.moves[i - 1].rank, m.rank) << "best rank first"; }
            best = std::max(best, m.wdl);
        }
        // The moves kept are those of the best rank, and they keep the best
        // result: only winning moves from a won root, no losing one from a
        // drawn root.
        ASSERT_GE(probe.kept, 1);
        for (int i = 0; i < probe.count; ++i)
            EXPECT_EQ(probe.moves[i].rank == probe.moves[0].rank, i < probe.kept) << i;
        for (int i = 0; i < probe.kept; ++i) {
            EXPECT_EQ(probe.moves[i].wdl, best);
            if (probe.wdl == Wdl::Win) { EXPECT_EQ(fathomList[probe.moves[i].move], 'w'); }
            if (probe.wdl >= Wdl::Draw) { EXPECT_NE(fathomList[probe.moves[i].move], 'l'); }
        }
    }
}

// The distance of a move counts from the root: the root's side plays the
// move, and the position after it is one ply nearer the next zeroing move
// (a capture, a pawn move, or the mate) than the root.
TEST_F(TablebaseTest, DistanceOfAMoveIsOnePlyMoreThanThePositionAfterIt) {
    LoadedTables loaded;
    for (const char* fen : {"8/8/8/8/8/8/1k6/R3K3 w - - 0 1", "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1",
                            "8/8/8/4k3/8/8/8/3QK3 b - - 0 1", "8/8/8/3k4/8/8/1r6/2Q1K3 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        const Position pos = positionOf(fen);
        RootTableProbe probe;
        ASSERT_TRUE(probeRoot(loaded.tables, pos, {}, probe));
        int checked = 0;
        for (int i = 0; i < probe.count; ++i) {
            const RootTableMove& m = probe.moves[i];
            if (m.dtz == 0) continue;
            Position child = pos;
            UndoRecord undo;
            makeMove(child, moveFrom(m.move), moveTo(m.move), undo);
            if (child.halfmoveClock == 0 || gameResult(child) == 2) continue;  // zeroing: its own distance
            RootTableProbe after;
            ASSERT_TRUE(probeRoot(loaded.tables, child, {}, after));
            EXPECT_EQ(std::abs(m.dtz), after.dtz + 1);
            EXPECT_EQ(after.wdl, opposite(m.wdl > Wdl::Draw ? Wdl::Win : Wdl::Loss));
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

TEST_F(TablebaseTest, RankingOptionsOrderWinsByDistanceAndDropRepetitions) {
    LoadedTables loaded;
    const Position pos = positionOf("8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1");
    RootTableProbe plain, byDtz, repeated;
    ASSERT_TRUE(probeRoot(loaded.tables, pos, {}, plain));
    RootProbeOptions options;
    options.rankDtz = true;
    ASSERT_TRUE(probeRoot(loaded.tables, pos, options, byDtz));
    options = {};
    options.hasRepeated = true;
    ASSERT_TRUE(probeRoot(loaded.tables, pos, options, repeated));

    // Without options every certain win ranks the same, and all are kept.
    int wins = 0, quickest = 1000;
    for (int i = 0; i < plain.count; ++i) {
        if (plain.moves[i].wdl != Wdl::Win) continue;
        ++wins;
        quickest = std::min(quickest, plain.moves[i].dtz);
    }
    ASSERT_GT(wins, 2);
    EXPECT_EQ(plain.kept, wins);
    // By distance (asked for, or forced by a repetition since the last
    // zeroing move): the wins in the order of their distance, and only the
    // quickest kept.
    for (const RootTableProbe* ranked : {&byDtz, &repeated}) {
        ASSERT_EQ(ranked->count, plain.count);
        for (int i = 0; i < ranked->count; ++i) {
            const RootTableMove& m = ranked->moves[i];
            if (m.wdl != Wdl::Win) continue;
            EXPECT_EQ(m.rank, ranked == &byDtz ? RootRankWin - m.dtz : RootRankWin / 2 - m.dtz);
            if (i > 0 && ranked->moves[i - 1].wdl == Wdl::Win) { EXPECT_LE(ranked->moves[i - 1].dtz, m.dtz); }
            EXPECT_EQ(i < ranked->kept, m.dtz == quickest);
        }
    }

    // A move the caller knows to repeat into a draw is a draw, and the
    // other wins are kept.
    std::vector<Move> drawn;
    for (int i = 0; i < plain.kept; i += 2) drawn.push_back(plain.moves[i].move);
    options = {};
    options.repetitionDraws = drawn;
    RootTableProbe withDraws;
    ASSERT_TRUE(probeRoot(loaded.tables, pos, options, withDraws));
    EXPECT_EQ(withDraws.kept, plain.kept - static_cast<int>(drawn.size()));
    for (int i = 0; i < withDraws.count; ++i) {
        const RootTableMove& m = withDraws.moves[i];
        const bool isDrawn = std::find(drawn.begin(), drawn.end(), m.move) != drawn.end();
        if (isDrawn) {
            EXPECT_EQ(m.wdl, Wdl::Draw);
            EXPECT_EQ(m.rank, 0);
            EXPECT_GE(i, withDraws.kept);
        }
        if (i < withDraws.kept) { EXPECT_EQ(m.wdl, Wdl::Win); }
    }
}

// With the WDL tables alone (a user's partial download), the root is ranked
// by the result after each move: the moves kept have the same result, and
// include those the distance tables keep (which, in a loss, can prefer the
// moves that bring a 50-move draw nearer).
TEST_F(TablebaseTest, WithoutDistanceTablesRootMovesAreRankedByWdl) {
    std::vector<FathomLine> lines = readFathomTable();
    std::erase_if(lines, [](const FathomLine& l) { return positionOf(l.fen).halfmoveClock != 0; });
    std::vector<RootTableProbe> full(lines.size());
    std::vector<bool> rankedFull(lines.size());
    {
        LoadedTables loaded;
        for (std::size_t i = 0; i < lines.size(); ++i)
            rankedFull[i] = probeRoot(loaded.tables, positionOf(lines[i].fen), {}, full[i]);
    }
    ScratchFolder wdlOnly("wdl");
    for (const fs::directory_entry& e : fs::directory_iterator(tableFolder))
        if (e.path().extension() == ".rtbw") fs::copy_file(e.path(), wdlOnly.path / e.path().filename());
    Tablebases tables;
    const TablebaseLoad load = loadTablebases(tables, wdlOnly.path.string());
    EXPECT_EQ(load.largest, 4);
    EXPECT_EQ(load.dtzFiles, 0);
    EXPECT_EQ(load.wdlFiles, 35);
    int byWdl = 0, byDtz = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].fen);
        RootTableProbe probe;
        ASSERT_EQ(probeRoot(tables, positionOf(lines[i].fen), {}, probe), rankedFull[i]);
        if (!rankedFull[i]) continue;
        EXPECT_EQ(probe.wdl, full[i].wdl);
        ASSERT_EQ(probe.count, full[i].count);
        if (probe.byDtz) {
            // Fathom needed no distance table here (a draw, or every result
            // decided by a capture or pawn move): the ranking is the full one.
            ++byDtz;
            for (int k = 0; k < probe.count; ++k) {
                EXPECT_EQ(probe.moves[k].move, full[i].moves[k].move);
                EXPECT_EQ(probe.moves[k].rank, full[i].moves[k].rank);
                EXPECT_EQ(probe.moves[k].dtz, full[i].moves[k].dtz);
            }
            continue;
        }
        ++byWdl;
        std::set<Move> keptWdl;
        for (int k = 0; k < probe.kept; ++k) {
            keptWdl.insert(probe.moves[k].move);
            EXPECT_EQ(probe.moves[k].wdl, full[i].moves[0].wdl);
        }
        for (int k = 0; k < full[i].kept; ++k) EXPECT_TRUE(keptWdl.count(full[i].moves[k].move));
        for (int k = 0; k < probe.count; ++k) {
            const auto same = std::find_if(full[i].moves, full[i].moves + full[i].count,
                                           [&](const RootTableMove& m) { return m.move == probe.moves[k].move; });
            ASSERT_NE(same, full[i].moves + full[i].count);
            EXPECT_EQ(probe.moves[k].wdl, same->wdl);
            EXPECT_EQ(probe.moves[k].dtz, 0);
        }
    }
    EXPECT_GT(byWdl, 8);
    EXPECT_GT(byDtz, 3);
}

// ------------------------------------------------------------------ loading

TEST_F(TablebaseTest, LoadingReportsMissingFoldersAndBadFilesAndKeepsTheRest) {
    ScratchFolder scratch("load");
    const std::string missing = (scratch.path / "no-such-folder").string();
    const std::string notFolder = (scratch.path / "a-file").string();
    std::ofstream(notFolder) << "x";
    const std::string sep(1, TablebasePathSeparator);

    Tablebases tables;
    TablebaseLoad load = loadTablebases(tables, missing + sep + sep + tableFolder + sep + notFolder);
    EXPECT_EQ(load.largest, 4);
    EXPECT_EQ(tables.largest, 4);
    EXPECT_EQ(load.wdlFiles, 35);
    EXPECT_EQ(load.dtzFiles, 35);
    EXPECT_EQ(load.problems, "tablebase folder " + missing + ": no such folder\n" + "tablebase folder " + notFolder +
                                 ": not a folder\n");
    EXPECT_TRUE(probeWdl(tables, positionOf("8/8/8/4k3/8/8/8/3QK3 w - - 0 1")).has_value());

    // A table cut short is reported and left out; the complete one beside it is used.
    const fs::path cut = scratch.path / "cut";
    fs::create_directories(cut);
    fs::copy_file(fs::path(tableFolder) / "KRvK.rtbw", cut / "KRvK.rtbw");
    fs::copy_file(fs::path(tableFolder) / "KQvK.rtbw", cut / "KQvK.rtbw");
    fs::resize_file(cut / "KQvK.rtbw", fs::file_size(cut / "KQvK.rtbw") - 1);
    load = loadTablebases(tables, cut.string());
    EXPECT_EQ(load.problems, "tablebase file " + cut.string() + "/KQvK.rtbw: incomplete\n");
    EXPECT_EQ(load.wdlFiles, 1);
    EXPECT_EQ(load.largest, 3);
    EXPECT_FALSE(probeWdl(tables, positionOf("8/8/8/4k3/8/8/8/3QK3 w - - 0 1")).has_value());
    EXPECT_EQ(probeWdl(tables, positionOf("8/8/8/4k3/8/8/8/3RK3 w - - 0 1")), Wdl::Win);

    // An empty path, or "<empty>", releases the tables: nothing is probed.
    for (const char* none : {"", "<empty>"}) {
        ASSERT_EQ(loadTablebases(tables, tableFolder).largest, 4);
        load = loadTablebases(tables, none);
        EXPECT_EQ(load.largest, 0);
        EXPECT_EQ(load.problems, "");
        EXPECT_EQ(tables.largest, 0);
        EXPECT_FALSE(probeWdl(tables, positionOf("8/8/8/4k3/8/8/8/3QK3 w - - 0 1")).has_value());
        RootTableProbe probe;
        EXPECT_FALSE(probeRoot(tables, positionOf("8/8/8/4k3/8/8/8/3QK3 w - - 0 1"), {}, probe));
    }
}

// The tables hold positions without castling rights, with a fresh 50-move
// counter for the WDL probe, and with no more men than the largest table.
TEST_F(TablebaseTest, PositionsOutsideTheTablesHaveNoResult) {
    LoadedTables loaded;
    struct Case {
        const char* fen;
        bool wdl, root;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1", false, false},  // castling right
        {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", true, true},    // the same without it
        {"8/8/8/4k3/8/8/8/4K2R w - - 1 1", false, true},   // counter above 0: the root only
        {"8/8/8/4k3/8/8/8/3QKR2 w - - 0 1", true, true},   // four men
        {"8/8/8/4k3/8/8/8/2RQKR2 w - - 0 1", false, false},  // five men
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Position pos = positionOf(c.fen);
        EXPECT_EQ(probeWdl(loaded.tables, pos).has_value(), c.wdl);
        RootTableProbe probe;
        EXPECT_EQ(probeRoot(loaded.tables, pos, {}, probe), c.root);
        if (!c.root) { EXPECT_EQ(probe.count, 0); }
    }
}

// A double step played by make-move (not read from a FEN) gives the capture
// its chance: here it turns a draw into a win.
TEST_F(TablebaseTest, EnPassantAfterAPlayedDoubleStepCounts) {
    LoadedTables loaded;
    Position pos = positionOf("8/p3K3/8/1P6/8/8/8/2k5 b - - 0 1");
    UndoRecord undo;
    makeMove(pos, makeSquare(0, 6), makeSquare(0, 4), undo);  // a7-a5
    EXPECT_EQ(probeWdl(loaded.tables, pos), Wdl::Win);
    EXPECT_EQ(probeWdl(loaded.tables, positionOf("8/4K3/8/pP6/8/8/8/2k5 w - - 0 1")), Wdl::Draw);
}

// --------------------------------------------------------- whole endings

bool repeatedSinceZeroing(const std::vector<std::uint64_t>& keys) {
    std::set<std::uint64_t> seen;
    for (std::uint64_t k : keys)
        if (!seen.insert(k).second) return true;
    return false;
}

// Both sides play the first move the ranking keeps, as a search that keeps
// only those moves would at worst: the side that wins converts, through
// captures and promotions, to mate within the 50-move rule, and the other
// side's best defence does not change the result.
TEST_F(TablebaseTest, KeptMovesConvertWinsToMateWithinTheFiftyMoveRule) {
    LoadedTables loaded;
    for (const char* fen : {"8/8/8/8/8/8/1k6/R3K3 w - - 0 1", "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1",
                            "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", "8/8/8/3k4/8/8/1r6/2Q1K3 b - - 0 1",
                            "8/8/8/8/1p6/8/6P1/K1k5 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        Position pos = positionOf(fen);
        const std::optional<Wdl> start = probeWdl(loaded.tables, pos);
        ASSERT_TRUE(start.has_value());
        ASSERT_NE(*start, Wdl::Draw);
        const int winner = *start == Wdl::Win ? pos.sideToMove : 3 - pos.sideToMove;
        std::vector<std::uint64_t> sinceZeroing{pos.key};
        int plies = 0;
        for (; gameResult(pos) == 0 && plies < 600; ++plies) {
            ASSERT_LT(pos.halfmoveClock, 100) << "the 50-move rule reached";
            RootProbeOptions options;
            options.hasRepeated = repeatedSinceZeroing(sinceZeroing);
            RootTableProbe probe;
            ASSERT_TRUE(probeRoot(loaded.tables, pos, options, probe)) << plies;
            EXPECT_EQ(probe.wdl, pos.sideToMove == winner ? Wdl::Win : Wdl::Loss) << plies;
            UndoRecord undo;
            makeMove(pos, moveFrom(probe.moves[0].move), moveTo(probe.moves[0].move), undo);
            if (pos.halfmoveClock == 0) sinceZeroing.clear();
            sinceZeroing.push_back(pos.key);
        }
        EXPECT_EQ(gameResult(pos), 2) << "checkmate";
        EXPECT_NE(pos.sideToMove, winner);
        EXPECT_LT(plies, 600);
    }
}

TEST_F(TablebaseTest, KeptMovesHoldADraw) {
    LoadedTables loaded;
    for (const char* fen : {"8/8/3k4/8/2r5/8/4K3/4R3 w - - 0 1", "8/8/8/3k4/3p4/8/3P4/3K4 w - - 0 1",
                            "8/8/8/8/8/8/2k5/1B2KN2 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        Position pos = positionOf(fen);
        for (int ply = 0; ply < 120 && gameResult(pos) == 0 && pos.halfmoveClock < 100; ++ply) {
            RootTableProbe probe;
            ASSERT_TRUE(probeRoot(loaded.tables, pos, {}, probe)) << ply;
            EXPECT_EQ(probe.wdl, Wdl::Draw) << ply;
            for (int i = 0; i < probe.kept; ++i) EXPECT_EQ(probe.moves[i].wdl, Wdl::Draw) << ply;
            UndoRecord undo;
            makeMove(pos, moveFrom(probe.moves[0].move), moveTo(probe.moves[0].move), undo);
        }
        EXPECT_NE(gameResult(pos), 2) << "no mate from a drawn start";
    }
}

}  // namespace tbtest

// A build without the library: nothing loads, and the path is answered with
// one line saying so.
TEST(TablebaseWithoutSupport, NothingLoadsAndNothingIsProbed) {
    if (tablebasesBuiltIn()) GTEST_SKIP() << "built with Syzygy support";
    Tablebases tables;
    const TablebaseLoad load = loadTablebases(tables, tbtest::tableFolder);
    EXPECT_EQ(load.largest, 0);
    EXPECT_EQ(load.problems, "this build of Zelvo has no tablebase support\n");
    EXPECT_FALSE(probeWdl(tables, tbtest::positionOf("8/8/8/4k3/8/8/8/3QK3 w - - 0 1")).has_value());
}
