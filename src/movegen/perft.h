// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Leaf counts of the legal-move tree, for checking the move generators and
// make/unmake. The engine's own move model is counted: a promotion is one
// move (to a queen).
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/position.h"

// Leaves of the legal tree `depth` plies below `pos` (1 at depth 0). The
// position is restored on return.
std::uint64_t perft(Position& pos, int depth);

// Legal moves of the side to move in generated order; returns the count.
// `list` needs MaxMoves entries.
unsigned legalMoves(Position& pos, Move* list);

// Depths past this would run for longer than anyone waits.
constexpr int MaxPerftDepth = 32;

// The perft command's DEPTH: false unless `text` is a whole number from 0 to
// MaxPerftDepth.
bool parsePerftDepth(const char* text, int& depth);

// The perft command's arguments: DEPTH into `depth`, the FEN (default the
// initial position) into `pos`. False, with a message on `err`, for a bad
// depth, a malformed FEN or a set-up that cannot be played from.
bool parsePerftArguments(int argc, char** argv, int& depth, Position& pos, std::FILE* err);

// The perft command on tables already built: argv as for runPerftCommand.
// Root moves as "e2e4: 20", an empty line, then "Nodes searched: N".
// Returns the process exit code (2 for bad arguments or FEN).
int perftCommand(int argc, char** argv, std::FILE* out, std::FILE* err);
