// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The perft tool: its arguments read into a position that may be played
// from (the set-up faults are the rules'), then the legal-move tree counted
// by movegen's perft, root move by root move.
#pragma once

#include <cstdio>

#include "position/position.h"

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
