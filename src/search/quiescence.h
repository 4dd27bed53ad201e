// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The candidate list of a quiescence node, exposed for the tree search's
// tests and tools.
#pragma once

#include "eval/eval.h"
#include "position/position.h"

// Fills `list` (room for MaxMoves) with the node's candidate moves sorted by
// decreasing `scores`, equal scores in generation order, and returns their
// number. In check (`inCheck` = 64 + checker square) every evasion is listed;
// otherwise captures, promotions and en-passant captures (plus quiet checks
// when `nodeType` is PV and `qdepth` is 0) that pass the delta test against
// `standPat` and `alpha`. The candidates' evaluation cache slots are
// prefetched from `eval`.
int quiescenceMoves(const EvalTables& eval, Position& pos, Move* list, int* scores, int inCheck, int qdepth,
                    int nodeType, int standPat, int alpha);
