// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "movegen/perft.h"

#include <cstdlib>
#include <cstring>

#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "position/game.h"

namespace {

// A king step is the one kind of generated move that can be illegal: the
// generators have kept it off pawn-covered squares and the enemy king's reach
// but not off knight and slider lines. Tested without making it: the king
// leaves its square (so it no longer blocks a line through it); a piece
// captured on the destination cannot attack its own square.
inline bool kingStepIsSafe(const Position& pos, Square from, Square to, int side) {
    const int a = 2 - side;
    const Bitboard occ = (pos.byColour[0] | pos.byColour[1]) ^ squareBit(from);
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    return !(knightAttacks[to] & pos.byPiece[pieceIndex(Knight, a)]) &&
           !(bishopAttacks(to, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens)) &&
           !(rookAttacks(to, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens));
}

// A king move onto its own rook is Chess960 castling, whose whole way the
// generator has already checked.
inline bool isChess960Castling(const Position& pos, Square to) {
    return pos.board[to] != 0 && colourOf(pos.board[to]) == pos.sideToMove - 1;
}

inline unsigned generateAll(Position& pos, Move* list, Square ks) {
    const int attacker = findAttacker(pos, ks, pos.sideToMove);
    return attacker ? generateEvasions(pos, list, ks, attacker - 64) : generateMoves(pos, list, 0);
}

std::uint64_t countLeaves(Position& pos, int depth) {
    ZELVO_ASSERT_POSITION(pos);
    Move list[MaxMoves];
    const int side = pos.sideToMove;
    const Square ks = pos.kingSquare[side - 1];
    const unsigned count = generateAll(pos, list, ks);

    if (depth == 1) {
        // The last ply is counted, not played.
        std::uint64_t leaves = count;
        for (unsigned i = 0; i < count; ++i)
            if (moveFrom(list[i]) == ks && !isChess960Castling(pos, moveTo(list[i])) &&
                !kingStepIsSafe(pos, ks, moveTo(list[i]), side))
                --leaves;
        return leaves;
    }
    std::uint64_t leaves = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Square from = moveFrom(list[i]);
        const Square to = moveTo(list[i]);
        if (from == ks && !isChess960Castling(pos, to) && !kingStepIsSafe(pos, ks, to, side)) continue;
        UndoRecord undo;
        makeMove(pos, from, to, undo);
        leaves += countLeaves(pos, depth - 1);
        unmakeMove(pos, undo);
    }
    return leaves;
}

int rightCount(const Position& pos) { return pos.castling[0] + pos.castling[1] + pos.castling[2] + pos.castling[3]; }

void writeSquare(char* out, Square sq) {
    out[0] = static_cast<char>('a' + fileOf(sq));
    out[1] = static_cast<char>('1' + rankOf(sq));
}

}  // namespace

bool parsePerftDepth(const char* text, int& depth) {
    char* endPtr = nullptr;
    const long value = std::strtol(text, &endPtr, 10);
    if (endPtr == text || *endPtr != '\0' || value < 0 || value > MaxPerftDepth) return false;
    depth = static_cast<int>(value);
    return true;
}

unsigned legalMoves(Position& pos, Move* list) {
    const int side = pos.sideToMove;
    const Square ks = pos.kingSquare[side - 1];
    const unsigned count = generateAll(pos, list, ks);
    unsigned kept = 0;
    for (unsigned i = 0; i < count; ++i)
        if (moveFrom(list[i]) != ks || isChess960Castling(pos, moveTo(list[i])) ||
            kingStepIsSafe(pos, ks, moveTo(list[i]), side))
            list[kept++] = list[i];
    return kept;
}

std::uint64_t perft(Position& pos, int depth) {
    if (depth <= 0) return 1;
    return countLeaves(pos, depth);
}

bool parsePerftArguments(int argc, char** argv, int& depth, Position& pos, std::FILE* err) {
    if (argc < 3 || !parsePerftDepth(argv[2], depth)) {
        std::fprintf(err, "perft: DEPTH must be a whole number from 0 to %d\n", MaxPerftDepth);
        return false;
    }
    // The FEN fields arrive as separate arguments or as one; join them.
    char fen[512];
    std::size_t length = 0;
    fen[0] = '\0';
    for (int i = 3; i < argc; ++i) {
        const std::size_t part = std::strlen(argv[i]);
        if (length + part + 2 > sizeof fen) {
            std::fprintf(err, "perft: FEN too long\n");
            return false;
        }
        if (length) fen[length++] = ' ';
        std::memcpy(fen + length, argv[i], part);
        length += part;
        fen[length] = '\0';
    }

    const char* text = argc > 3 ? fen : initialFen;
    if (!parseFen(pos, text)) {
        std::fprintf(err, "perft: malformed FEN: %s\n", fen);
        return false;
    }
    // X-FEN's K Q k q with a king off the e-file: read as standard chess
    // those rights are dropped; as Chess960 they name the outermost rooks.
    // The reading that keeps more rights is the one the text meant.
    Position chess960;
    if (parseFen(chess960, text, true) && rightCount(chess960) > rightCount(pos)) pos = chess960;
    if (const SetupFault fault = setupFault(pos); fault != SetupFault::None) {
        std::fprintf(err, "perft: illegal position: %s\n", setupFaultText(fault));
        return false;
    }
    return true;
}

int perftCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    int depth = 0;
    Position pos;
    if (!parsePerftArguments(argc, argv, depth, pos, err)) return 2;

    Move list[MaxMoves];
    std::uint64_t total = 0;
    if (depth == 0) {
        total = 1;
    } else {
        const unsigned count = legalMoves(pos, list);
        for (unsigned i = 0; i < count; ++i) {
            UndoRecord undo;
            makeMove(pos, moveFrom(list[i]), moveTo(list[i]), undo);
            const std::uint64_t leaves = perft(pos, depth - 1);
            unmakeMove(pos, undo);
            char text[5];
            writeSquare(text, moveFrom(list[i]));
            writeSquare(text + 2, moveTo(list[i]));
            text[4] = '\0';
            std::fprintf(out, "%s: %llu\n", text, static_cast<unsigned long long>(leaves));
            total += leaves;
        }
    }
    std::fprintf(out, "\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::fflush(out);
    return 0;
}
