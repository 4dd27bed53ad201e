// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "movegen/perft.h"

#include "movegen/geometry.h"
#include "movegen/movegen.h"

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

}  // namespace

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
