// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Attack tests, move generation for a side not in check, and check evasions.
// Every listed move is legal except king moves, which callers test after
// making them (attackedByPieces on the destination).
#pragma once

#include "movegen/geometry.h"
#include "position/position.h"

// Attack tests, inline for the search's hot paths. The enemy king is never
// an attacker here: the generators keep kings apart on their own.

// 0 when no enemy pawn, knight, bishop, rook or queen attacks `square`
// (`side` owns the square); otherwise 64 + the square of one attacker.
// Cheapest sets first; the first non-empty set names its lowest square.
inline int findAttacker(const Position& pos, Square square, int side) {
    assert(isSquare(square) && (side == White || side == Black));
    const int a = 2 - side;  // attacking colour index
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    Bitboard hits = pawnAttackers[a][square] & pos.byPiece[pieceIndex(Pawn, a)];
    if (hits) return 64 + lsb(hits);
    hits = knightAttacks[square] & pos.byPiece[pieceIndex(Knight, a)];
    if (hits) return 64 + lsb(hits);
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    hits = diagonalSlidersReaching(square, occ, pos.byPiece[pieceIndex(Bishop, a)] | queens);
    if (hits) return 64 + lsb(hits);
    hits = straightSlidersReaching(square, occ, pos.byPiece[pieceIndex(Rook, a)] | queens);
    if (hits) return 64 + lsb(hits);
    return 0;
}

// 1 when an enemy knight, bishop, rook or queen attacks `square`. Pawns are
// left out: the generators already keep kings off pawn-attacked squares.
inline int attackedByPieces(const Position& pos, Square square, int side) {
    assert(isSquare(square) && (side == White || side == Black));
    const int a = 2 - side;
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    if (knightAttacks[square] & pos.byPiece[pieceIndex(Knight, a)]) return 1;
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    if (diagonalSlidersReaching(square, occ, pos.byPiece[pieceIndex(Bishop, a)] | queens)) return 1;
    if (straightSlidersReaching(square, occ, pos.byPiece[pieceIndex(Rook, a)] | queens)) return 1;
    return 0;
}

// The check test of a move, answered from the position before it. For the
// side to move: per piece type the squares from which that piece attacks
// the enemy king, and the side's own pieces that stand alone between that
// king and one of the side's sliders. Built once for a node and read for
// each of its moves.
struct CheckSquares {
    Bitboard byType[7];     // by PieceType; a king never gives check itself
    Bitboard discoverers;   // leaving the line uncovers the slider behind
    Square enemyKing;
};

inline void findCheckSquares(const Position& pos, CheckSquares& cs) {
    const int us = pos.sideToMove - 1;
    const Square king = pos.kingSquare[1 - us];
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    const Bitboard diagonal = bishopAttacks(king, occ);
    const Bitboard straight = rookAttacks(king, occ);
    cs.enemyKing = king;
    cs.byType[NoPiece] = 0;
    cs.byType[Pawn] = pawnAttackers[us][king];
    cs.byType[Knight] = knightAttacks[king];
    cs.byType[Bishop] = diagonal;
    cs.byType[Rook] = straight;
    cs.byType[Queen] = diagonal | straight;
    cs.byType[King] = 0;
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, us)];
    Bitboard sliders = (bishopRays[king] & (pos.byPiece[pieceIndex(Bishop, us)] | queens)) |
                       (rookRays[king] & (pos.byPiece[pieceIndex(Rook, us)] | queens));
    cs.discoverers = 0;
    while (sliders) {
        const Bitboard between = betweenMask[king][popLsb(sliders)] & occ;
        if (!moreThanOne(between)) cs.discoverers |= between;
    }
    cs.discoverers &= pos.byColour[us];
}

// Does the move (from, to) of a `type` piece give check? Exact for every
// move, a king's step too (it can only uncover), except castling and en
// passant, which change a third square, and promotion, whose queen may
// reach through the square its pawn left. The enemy king is not in check
// before the move, so the occupied squares as they stand decide the
// mover's reach: leaving `from` frees only lines the mover itself would
// already have attacked along, and `to` blocks no line onto the king that
// is open now. A discoverer uncovers its slider unless it stays on the same
// line through the king.
inline bool ordinaryMoveGivesCheck(const CheckSquares& cs, Square from, Square to, int type) {
    if (cs.byType[type] & squareBit(to)) return true;
    return (cs.discoverers & squareBit(from)) && lineStep[cs.enemyKing][from] != lineStep[cs.enemyKing][to];
}

// The check state (as findAttacker gives it) of the side to move after the
// move `undo` records was made from the position `cs` was built for. The
// attack test runs only for the special moves and for a move that checks,
// so that it names the checker.
inline int checkStateAfter(const Position& pos, const CheckSquares& cs, const UndoRecord& undo) {
    const int side = pos.sideToMove;
    if (!(undo.flags & (FlagCastling | FlagPromotion | FlagEnPassant)) &&
        !ordinaryMoveGivesCheck(cs, undo.fromSquare, undo.toSquare, typeOf(pos.board[undo.toSquare]))) {
        assert(findAttacker(pos, cs.enemyKing, side) == 0);
        return 0;
    }
    return findAttacker(pos, cs.enemyKing, side);
}

// All moves (tacticalOnly = 0) or captures, promotions and en passant (1).
// The position is not in check. Returns the count written to `list`.
// The position is edited temporarily for en-passant tests and restored.
unsigned generateMoves(Position& pos, Move* list, int tacticalOnly);
unsigned genKingMoves(const Position& pos, Move* list, int side, Square kingSquare);
unsigned genQueenMoves(const Position& pos, Move* list, int side, Square square);
unsigned genQueenCaptures(const Position& pos, Move* list, int side, Square square);

// Replies to a check by the piece on `checkerSquare`.
unsigned generateEvasions(Position& pos, Move* list, Square kingSquare, Square checkerSquare);
unsigned genMovesTo(Position& pos, Move* list, Square square, int captures);
int moveExposesKing(const Position& pos, Square from, Square to, Square kingSquare);
