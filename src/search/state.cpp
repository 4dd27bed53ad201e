// The search state shared by the driver, the tree search, quiescence,
// ordering and static exchange, and the two balance functions.
#include "search/state.h"

#include "eval/eval.h"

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

namespace {

// Blend of a (middle, end) pair by the endgame weight, truncated toward zero.
inline int blend(int middle, int end, double weight) {
    return static_cast<int>(static_cast<double>(middle) + static_cast<double>(end - middle) * weight);
}

}  // namespace

int taperedBalance(const Position& pos) {
    return blend(pos.psqMiddle, pos.psqEnd, endgameWeightAt(pos.materialIndex));
}

int moveGainWithRemoval(const Position& pos, Move move, int extraMiddle, int extraEnd) {
    const Square from = moveFrom(move);
    const Square to = moveTo(move);
    const std::uint8_t mover = pos.board[from];
    const std::uint8_t target = pos.board[to];
    const PsqPair* moverRow = psqTable[pieceIndexOf(mover)];

    int middle = pos.psqMiddle + moverRow[to].middle - moverRow[from].middle - extraMiddle;
    int end = pos.psqEnd + moverRow[to].end - moverRow[from].end - extraEnd;
    int index = pos.materialIndex;
    if (target != 0) {
        const PsqPair& captured = psqTable[pieceIndexOf(target)][to];
        middle -= captured.middle;
        end -= captured.end;
        index -= phaseWeight[typeOf(target)];
    }
    const int after = blend(middle, end, endgameWeightAt(index));
    const int before = taperedBalance(pos);
    return pos.sideToMove == White ? after - before : before - after;
}

int moveGain(const Position& pos, Move move) { return moveGainWithRemoval(pos, move, 0, 0); }
