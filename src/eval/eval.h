// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Static evaluation and the tables it prepares at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "position/position.h"

struct PawnTableEntry {
    std::int16_t middle;
    std::int16_t end;
    std::uint32_t keyHigh;
};
static_assert(sizeof(PawnTableEntry) == 8);

struct EvalCacheEntry {
    std::uint32_t keyHigh;
    std::int32_t score;
};
static_assert(sizeof(EvalCacheEntry) == 8);

#ifndef ZELVO_SMALL_TABLES
constexpr std::size_t PawnTableBytes = 4u << 20;
constexpr std::size_t EvalCacheBytes = 4u << 20;
static_assert(EvalCacheBytes / sizeof(EvalCacheEntry) == 0x80000 && PawnTableBytes / sizeof(PawnTableEntry) == 0x80000);
#else
// Fuzzing builds only: every new game, set-up and search clears these
// tables, and clearing megabytes per input would cost more than the input's
// whole search. Smaller tables index with fewer key bits and nothing else.
constexpr std::size_t PawnTableBytes = 64u << 10;
constexpr std::size_t EvalCacheBytes = 64u << 10;
#endif

// Eval cache slots are the low 19 bits of the key (fewer with small tables).
constexpr std::uint64_t EvalCacheSlotMask = EvalCacheBytes / sizeof(EvalCacheEntry) - 1;
// Pawn table slots likewise: the low 19 bits of the pawn key.
constexpr std::uint64_t PawnTableSlotMask = PawnTableBytes / sizeof(PawnTableEntry) - 1;

// The evaluation's two caches, the evaluation cache by position key and the
// pawn table by pawn key: what any thread would compute, so the threads of
// one search share them. One record per set of search tables; it owns its
// memory, which reads as zero (empty) when it is made.
struct EvalTables {
    EvalCacheEntry* cache;
    PawnTableEntry* pawns;

    EvalTables();
    ~EvalTables();
    EvalTables(const EvalTables&) = delete;
    EvalTables& operator=(const EvalTables&) = delete;
};
void clearEvalCache(EvalTables& tables);
void clearPawnTable(EvalTables& tables);

// The eval cache's slot for a position key, and the key half it is checked by.
inline EvalCacheEntry& evalCacheSlot(const EvalTables& tables, std::uint64_t key) {
    return tables.cache[key & EvalCacheSlotMask];
}
inline std::uint32_t evalCacheCheck(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
// The pawn table's slot for a pawn key, and the key half it is checked by.
inline PawnTableEntry& pawnTableSlot(const EvalTables& tables, std::uint64_t pawnKey) {
    return tables.pawns[pawnKey & PawnTableSlotMask];
}
inline std::uint32_t pawnTableCheck(std::uint64_t pawnKey) { return static_cast<std::uint32_t>(pawnKey >> 32); }

// Start loading the eval cache slot of a position just reached, so that its
// evaluation finds it in the cache. No effect on results.
inline void prefetchEvalCache(const EvalTables& tables, std::uint64_t key) {
    __builtin_prefetch(&evalCacheSlot(tables, key));
}
// The same for the pawn table's slot, read by every evaluation the cache
// misses; after a pawn move or capture it is a new slot, far in memory.
inline void prefetchPawnTable(const EvalTables& tables, std::uint64_t pawnKey) {
    __builtin_prefetch(&pawnTableSlot(tables, pawnKey));
}

// Blend weight by materialIndex (0..95): 1 = pure endgame, 0 = middle game.
extern double endgameWeight[96];
inline double endgameWeightAt(int materialIndex) {
    return endgameWeight[materialIndex < 0 ? 0 : (materialIndex > 95 ? 95 : materialIndex)];
}

// Start-up steps.
void buildPsqTables();
void buildMaterialTable();

// The piece-square layout (index into psqLayouts) of kings on these squares.
int kingWingLayout(Square whiteKing, Square blackKing);
// Start-up step after buildPsqTables: the layouts for kings on the king's wing.
void buildPawnLayouts();
// Points `pos` to the layout of its kings' wings and recounts its
// piece-square sums in it: what a search does to its root.
void orientPawnRows(Position& pos);

// evaluate() of a position the eval cache does not hold; stores the score.
int evaluateUncached(EvalTables& tables, Position& pos);

// Score from the side to move's view; 10000 = the side to move mates in one
// with its queen. The position is made on and restored by the mate probe.
// The cache answers about half of the calls, so its probe is inline and
// only a miss pays for a call.
inline int evaluate(EvalTables& tables, Position& pos) {
    const EvalCacheEntry cached = loadShared(evalCacheSlot(tables, pos.key));
    if (cached.keyHigh == evalCacheCheck(pos.key)) return cached.score;
    return evaluateUncached(tables, pos);
}
