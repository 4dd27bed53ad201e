// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one large memory block of the engine and the tables carved from it.
// It lives below every subsystem so that move generation and the evaluation
// reach their tables without including the search; each table's records and
// contents belong to the subsystem named beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct HashEntry;       // search: the transposition table
struct PawnTableEntry;  // evaluation: the pawn-structure hash
struct EvalCacheEntry;  // evaluation: the evaluation cache

#ifndef ZELVO_SMALL_TABLES
constexpr std::size_t PawnTableBytes = 4u << 20;
constexpr std::size_t EvalCacheBytes = 4u << 20;
constexpr std::size_t TranspositionTableBytes = 128u << 20;
#else
// Fuzzing builds only: every new game, set-up and search clears these
// tables, and clearing megabytes per input would cost more than the input's
// whole search. Smaller tables index with fewer key bits and nothing else.
// The hash table's share is room for the 1 MiB default table, so that a
// fuzzed "memory" or "Hash" already takes the table's own allocation at
// 2 MiB (see MaxHashMegabytes).
constexpr std::size_t PawnTableBytes = 64u << 10;
constexpr std::size_t EvalCacheBytes = 64u << 10;
constexpr std::size_t TranspositionTableBytes = 2u << 20;
#endif
constexpr std::size_t MaterialTableBytes = 256u << 10;
constexpr std::size_t AttackStorePoolBytes = 2u << 20;
constexpr std::size_t SearchMemoryBytes =
    PawnTableBytes + TranspositionTableBytes + EvalCacheBytes + MaterialTableBytes + AttackStorePoolBytes;
#ifndef ZELVO_SMALL_TABLES
static_assert(SearchMemoryBytes == 144965632);
#endif

extern PawnTableEntry* pawnTable;
extern HashEntry* transpositionTable;
extern EvalCacheEntry* evalCache;
extern std::uint8_t* materialTable;
extern std::uint8_t* attackStorePool;  // free pointer of the 2 MiB pool
extern bool searchMemoryHugePages;
// How the operating system gave the block: "large pages", "transparent huge
// pages" or "ordinary pages" (printed by the bench).
const char* searchMemoryPages();

// Reserves the block once (huge pages when the system grants them) and
// points the five tables into it. Ends the program when there is no memory.
void allocateSearchMemory();

void clearPawnTable();
void clearEvalCache();

// The shared tables (transposition table, pawn hash, evaluation cache) are
// read and written by every search thread at once. Each is made of 64-bit
// words that are only ever loaded and stored whole, with relaxed atomic
// operations: no word is ever torn, and on x86-64 these are the plain moves
// a single thread would use. Records of one word carry their own check (the
// high key half); the transposition table's two-word entries check one word
// against the other.
using SharedWord = std::uint64_t __attribute__((may_alias));
inline std::uint64_t loadSharedWord(const void* at) {
    return __atomic_load_n(static_cast<const SharedWord*>(at), __ATOMIC_RELAXED);
}
inline void storeSharedWord(void* at, std::uint64_t word) {
    __atomic_store_n(static_cast<SharedWord*>(at), word, __ATOMIC_RELAXED);
}
template <class Record>
inline Record loadShared(const Record& slot) {
    static_assert(sizeof(Record) == sizeof(std::uint64_t));
    const std::uint64_t word = loadSharedWord(&slot);
    Record record;
    std::memcpy(&record, &word, sizeof record);
    return record;
}
template <class Record>
inline void storeShared(Record& slot, const Record& record) {
    static_assert(sizeof(Record) == sizeof(std::uint64_t));
    std::uint64_t word;
    std::memcpy(&word, &record, sizeof word);
    storeSharedWord(&slot, word);
}
