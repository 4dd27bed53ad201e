// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Leaf counts of the legal-move tree, for checking the move generators and
// make/unmake. The engine's own move model is counted: a promotion is one
// move (to a queen).
#pragma once

#include <cstdint>

#include "position/position.h"

// Leaves of the legal tree `depth` plies below `pos` (1 at depth 0). The
// position is restored on return.
std::uint64_t perft(Position& pos, int depth);

// Legal moves of the side to move in generated order; returns the count.
// `list` needs MaxMoves entries.
unsigned legalMoves(Position& pos, Move* list);
