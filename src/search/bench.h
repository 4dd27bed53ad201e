// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The bench's position list and one bench search, for the command and tests.
#pragma once

#include <cstdint>

#include "position/position.h"

struct SearchTables;

// Depth of `zelvo bench` without an argument.
constexpr int DefaultBenchDepth = 10;

int benchPositionCount();
const char* benchPosition(int index);
// Searches `fen` to `depth` with no clock in `tables`, cleared (as a new
// game); returns the node count (of every search thread), with the chosen
// move and the score.
std::uint64_t benchSearch(SearchTables& tables, const char* fen, int depth, Move& move, int& score);
// The bench command's depth argument (argv[2], optional): false when it is
// not a number from 1 to MaxSearchDepth, the driver's last iteration.
bool parseBenchDepth(int argc, char** argv, int& depth);
