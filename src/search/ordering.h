// Move ordering of the main search and the killer and history tables it
// reads. The tree search updates the tables through the helpers below.
#pragma once

#include <cstdint>

#include "movegen/geometry.h"
#include "position/position.h"
#include "search/search.h"


// colour 0 white / 1 black, type Pawn..King.
inline int historyIndex(int colour, int type, Square square) { return ((colour * 6) + type - 1) * 64 + square; }

// Counter limits beyond which ordering halves the tables.
constexpr unsigned KillerCountLimit = 8192;
constexpr std::int32_t HistoryTriedLimit = 33554432;

// Scores of the full ordering.
constexpr std::int32_t UnsafeKingMoveScore = -2050000000;
constexpr std::int32_t GoodCaptureBonus = 100000;
constexpr std::int32_t BadCaptureOffset = -2000000000;
constexpr std::int32_t QuietHistoryOffset = -1000000000;

// First search iteration: both tables start from zero.
void clearOrderingTables(SearchWorker& worker);
// Every later iteration: killer counters and history numbers divided by 8.
void scaleOrderingTables(SearchWorker& worker);
// Halvings done by the ordering when counters grow large.
void halveKillerCounters(SearchWorker& worker);
void halveHistory(SearchWorker& worker);

// A quiet move cut off at `ply`: bump its counter or make it move2, keeping
// the pair with the higher counter first.
void recordKiller(SearchWorker& worker, int ply, Move move);

inline void addHistoryTried(SearchWorker& worker, int colour, int type, Square to, int amount) {
    worker.historyTable[historyIndex(colour, type, to)].tried += amount;
}
inline void addHistoryScore(SearchWorker& worker, int colour, int type, Square to, int amount) {
    worker.historyTable[historyIndex(colour, type, to)].score += amount;
}

// True when the move has none of the capture, promotion and en-passant
// properties (castling counts as quiet). Reads the position before the move.
inline bool isQuietMove(const Position& pos, Move move) {
    const Square from = moveFrom(move);
    const Square to = moveTo(move);
    if (pos.board[to] != 0) return false;
    if (typeOf(pos.board[from]) != Pawn) return true;
    return lineStep[from][to] <= 1 && rankOf(to) != 0 && rankOf(to) != 7;
}
