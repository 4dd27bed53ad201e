// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Small helpers shared by the move and evasion generators.
#pragma once

#include "movegen/geometry.h"
#include "movegen/movegen.h"

namespace genutil {

// Squares attacked by the pawns of colour index `colour`. Pawns never stand on
// the first or last rank, so whole-board shifts need no file masks.
inline Bitboard pawnAttackSet(const Position& pos, int colour) {
    const Bitboard pawns = pos.byPiece[pieceIndex(Pawn, colour)];
    return colour == 0 ? (pawns >> 7) | (pawns << 9) : (pawns >> 9) | (pawns << 7);
}

// Where the king of `side` may step to without meeting an enemy pawn or the
// enemy king; knights and sliders are left to the caller.
inline Bitboard kingStepTargets(const Position& pos, int side, Square kingSquare) {
    const int us = side - 1;
    return kingAttacks[kingSquare] & ~pos.byColour[us] & ~kingAttacks[pos.kingSquare[1 - us]] &
           ~pawnAttackSet(pos, 1 - us);
}

// Plays an en-passant capture on the bitboards only, asks whether the king of
// `side` is attacked, and takes it back. This sees everything a pin list
// cannot: two pawns leaving a rank at once, or the captured pawn uncovering a
// line. The square array is left alone: the attack test does not read it.
inline bool epCaptureIsSafe(Position& pos, Square from, Square to, Square captured, int side,
                            Square kingSquare) {
    const int us = side - 1;
    const int them = 1 - us;
    const Bitboard move = squareBit(from) | squareBit(to);
    const Bitboard gone = squareBit(captured);
    pos.byColour[us] ^= move;
    pos.byPiece[pieceIndex(Pawn, us)] ^= move;
    pos.byColour[them] ^= gone;
    pos.byPiece[pieceIndex(Pawn, them)] ^= gone;
    const bool safe = findAttacker(pos, kingSquare, side) == 0;
    pos.byColour[us] ^= move;
    pos.byPiece[pieceIndex(Pawn, us)] ^= move;
    pos.byColour[them] ^= gone;
    pos.byPiece[pieceIndex(Pawn, them)] ^= gone;
    return safe;
}

// The double-stepped pawn of the opponent that may be taken en passant, or -1.
// A set-up position can name a square on the wrong rank, one that holds no
// such pawn, or one whose square behind is occupied; capturing "through" it
// would corrupt the board, so such a square is ignored. In play it always
// passes.
inline int epVictim(const Position& pos) {
    const int e = pos.epPawnSquare;
    if (e >= 64) return -1;
    const int us = pos.sideToMove - 1;
    if (rankOf(e) != (us == 0 ? 4 : 3) || pos.board[e] != pieceCode(Pawn, 1 - us)) return -1;
    if (pos.board[us == 0 ? e + 1 : e - 1] != 0) return -1;
    return e;
}

}  // namespace genutil
