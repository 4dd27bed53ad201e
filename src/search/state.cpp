// The search state shared by the driver, the tree search, quiescence,
// ordering and static exchange, and the balance change of a move.
#include "search/state.h"

const int pieceValue[8] = {0, 100, 300, 300, 500, 900, 1200, 0};

Move pvTable[PvRows][PvColumns];

std::uint64_t nodeCount = 0;
std::uint32_t searchStartTime = 0;
std::atomic<std::uint32_t> searchDeadline{0};
std::atomic<int> searchAborted{0};
std::atomic<int> searchMode{0};
int iterationDepth = 0;

std::uint64_t repetitionKeys[RepetitionSlots];

std::uint32_t timeIncrement = 0;
std::uint32_t baseMoveTime = 742;

int moveGainWithRemoval(const Position& pos, Move move, int extraMiddle, int extraEnd) {
    return moveGainAgainst(pos, move, taperedBalance(pos), extraMiddle, extraEnd);
}

int moveGain(const Position& pos, Move move) { return moveGainAgainst(pos, move, taperedBalance(pos)); }
