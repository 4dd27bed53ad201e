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
    hits = bishopAttacks(square, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens);
    if (hits) return 64 + lsb(hits);
    hits = rookAttacks(square, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens);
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
    if (bishopAttacks(square, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens)) return 1;
    if (rookAttacks(square, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens)) return 1;
    return 0;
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
