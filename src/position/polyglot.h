// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Polyglot opening books: the position key the format hashes positions with
// (its own Zobrist key, unrelated to the engine's keys) and the decoding of
// its move field into the engine's moves.
#pragma once

#include <cstdint>

#include "position/position.h"

// The key of `pos` in a Polyglot book: one number per piece on its square,
// one per castling right, the en-passant file only when a pawn of the side
// to move stands beside the pawn that has just made a double step (whether
// or not the capture would be legal), and one number when white is to move.
std::uint64_t polyglotKey(const Position& pos);

// A book move of `pos`: bits 0-5 the to-square and bits 6-11 the
// from-square (each rank * 8 + file), bits 12-14 the promotion piece (0
// none, 1 knight, 2 bishop, 3 rook, 4 queen). Castling is written as the
// king taking its own rook (e1h1). Gives the engine's move for it: castling
// as the king's two-square step unless `pos` plays Chess960 castling, where
// king-takes-rook is the engine's own form. False for a move the engine
// cannot play as written: the empty move, a promotion to anything but a
// queen (the engine's own moves always promote to a queen), or a pawn move
// to the last rank without one. Legality is the caller's to check.
bool decodePolyglotMove(const Position& pos, std::uint16_t raw, Move& move);
