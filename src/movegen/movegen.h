// Attack tests, move generation for a side not in check, and check evasions.
// Every listed move is legal except king moves, which callers test after
// making them (attackedByPieces on the destination).
#pragma once

#include "position/position.h"

// 0 when no enemy pawn, knight, bishop, rook or queen attacks `square`
// (`side` owns the square); otherwise 64 + the square of one attacker.
int findAttacker(const Position& pos, Square square, int side);
// 1 when an enemy knight, bishop, rook or queen attacks `square`.
int attackedByPieces(const Position& pos, Square square, int side);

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
