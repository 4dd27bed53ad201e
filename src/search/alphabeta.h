// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The principal-variation search's own tables and helpers, shared with the
// driver and the tests.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/search.h"

extern const int staticMargin[7];
extern const int seeMargin[7];
extern const int lateMoveCount[10];
extern const int iidDepth[16];
extern const double logTable[64];
extern const int captureWeight[8];
extern const int childNodeType[4];
extern const int researchNodeType[4];

// Late-move reduction of the move at list index `index` with `depth` plies
// left (before the other conditions of the search are applied).
int lateMoveReduction(int depth, int index);

// Sets the position's key and epPawnSquare to those after (from, to) without
// making the move. The caller saves and restores both fields.
void keyAfterMove(Position& pos, Square from, Square to);
