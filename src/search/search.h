// Search state shared by the driver, the tree search, quiescence, ordering
// and static exchange, and the entry points of each.
#pragma once

#include <atomic>
#include <cstdint>

#include "eval/eval.h"
#include "position/position.h"

constexpr int MateScore = 10000;
constexpr int NoBound = 20000;

enum NodeType : int { PvNode = 1, AllNode = 2, CutNode = 3 };

extern const int pieceValue[8];

// Triangular principal variations: row p is written by the node at ply p.
constexpr int PvRows = 127;
constexpr int PvColumns = 129;
extern Move pvTable[PvRows][PvColumns];

extern std::uint64_t nodeCount;
extern std::uint32_t searchStartTime;
// The only signals between the front end and a running search; relaxed
// atomics carry the same values the plain variables always had.
extern std::atomic<std::uint32_t> searchDeadline;
extern std::atomic<int> searchAborted;
extern std::atomic<int> searchMode;  // 0 normal, 1 ponder, 2 analyze
extern int iterationDepth;

// Game repetitions in slots 99 downward (0-terminated), search path from 100.
constexpr int RepetitionSlots = 164;
extern std::uint64_t repetitionKeys[RepetitionSlots];

// Blend of a (middle, end) pair by the endgame weight, truncated toward zero.
inline int blendBalance(int middle, int end, int materialIndex) {
    const double weight = endgameWeightAt(materialIndex);
    return static_cast<int>(static_cast<double>(middle) + static_cast<double>(end - middle) * weight);
}
inline int taperedBalance(const Position& pos) { return blendBalance(pos.psqMiddle, pos.psqEnd, pos.materialIndex); }
int moveGain(const Position& pos, Move move);

// Static exchange.
int leastValuableAttacker(const Position& pos, Square square, int colour);
void makeExchangeCapture(Position& pos, Square from, Square to, UndoRecord& undo);
void unmakeExchangeCapture(Position& pos, const UndoRecord& undo);
int staticExchange(Position& pos, Square square, int balance);
int exchangeGain(Position& pos, Square square);

int quiescence(Position& pos, int ply, int alpha, int beta, int qdepth, int nodeType);

int orderMoves(Position& pos, Move* list, int n, int depth, int ply);

int alphaBeta(Position& pos, int depth, int ply, int alpha, int beta, int nodeType);

// The one entry into the search. `maxDepth` is 31 for the engine; tools
// (bench) may ask for less. Returns the score of the last accepted iteration.
int searchPosition(Position& pos, Move& move, std::uint32_t& elapsed, int& depthReached, std::uint32_t movesToGo,
                   std::uint32_t clockTime, int mode, int maxDepth = 31);

// Front-end values the driver reads.
extern std::uint32_t timeIncrement;  // seconds, from "level"
extern std::uint32_t baseMoveTime;   // centiseconds
