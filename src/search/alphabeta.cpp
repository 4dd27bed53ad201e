// Principal-variation search of the main tree.
#include "search/alphabeta.h"

#include "search/search.h"

PlyInfo plyInfo[PlyInfoSize];
bool thinkingOutput = true;

const int staticMargin[7] = {0, 0, 150, 150, 250, 450, 700};
const int seeMargin[7] = {-100, -100, -200, -300, -400, -500, -800};
const int lateMoveCount[10] = {5, 8, 12, 18, 25, 33, 42, 52, 62, 74};
const int iidDepth[16] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6};
const double logTable[64] = {};
const int captureWeight[8] = {0, 0, 3, 3, 5, 9, 0, 0};
const int childNodeType[4] = {0, 3, 3, 2};
const int researchNodeType[4] = {0, 1, 3, 2};

int lateMoveReduction(int depth, int index) {
    (void)depth;
    (void)index;
    return 0;
}

void keyAfterMove(Position& pos, Square from, Square to) {
    (void)pos;
    (void)from;
    (void)to;
}

void printThinkingLine(unsigned depth, int score, std::uint32_t centiseconds, std::uint64_t nodes, Move first,
                       Move second, bool ponderFormat) {
    (void)depth;
    (void)score;
    (void)centiseconds;
    (void)nodes;
    (void)first;
    (void)second;
    (void)ponderFormat;
}

int alphaBeta(Position& pos, int depth, int ply, int alpha, int beta, int nodeType) {
    (void)pos;
    (void)depth;
    (void)ply;
    (void)beta;
    (void)nodeType;
    return alpha;
}
