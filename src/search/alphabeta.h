// The principal-variation search's own tables and helpers, shared with the
// driver and the tests.
#pragma once

#include <cstdint>

#include "position/position.h"

// Per-ply records the extension rules read. Ply p + 1 describes the move made
// at ply p; `extended` of ply p tells whether that move was extended.
struct PlyInfo {
    std::int32_t gain;
    std::int32_t capture;
    std::int32_t chain;
    std::int32_t extended;
};
constexpr int PlyInfoSize = 128;
extern PlyInfo plyInfo[PlyInfoSize];

// The search path's repetition slots start at 100 and hold plies 0..63. A node
// deeper than that is not extended further: it is scored by the quiescence
// search as if its depth had run out.
constexpr int RepetitionPathBase = 100;
constexpr int MaxSearchPly = 64;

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

// Thinking lines are printed unless a tool (bench) turns them off.
extern bool thinkingOutput;

// Writes one thinking line: depth, score, centiseconds, nodes and two moves.
// `ponderFormat` puts the first move in parentheses.
void printThinkingLine(unsigned depth, int score, std::uint32_t centiseconds, std::uint64_t nodes, Move first,
                       Move second, bool ponderFormat);
