// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The transposition table, carved from the engine's memory block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "position/position.h"

// An entry is two 64-bit words: the key word, and the data word from
// `score` to `boundAge`. The key word holds the position's key XOR the data
// word, so that an entry whose two words come from two different stores of
// concurrent threads never passes for a valid one: its key word does not give
// back the key. A zero entry (key word and data 0) is an empty slot, exactly
// as it would be with the plain key.
//
// `boundAge` holds the bound in its low two bits and, above them, the
// table generation in which the entry was last stored or found. Clearing
// and ageing the table only move the generation counters (below), so they
// cost nothing however large the table is and touch no page: an entry of a
// generation before the last clearing reads as an empty slot, an entry of
// an earlier generation since then as stale, and an entry of the current
// generation as fresh; an empty slot is stale when the table has been aged
// since it was cleared, as a zero slot that ageing had marked would be.
struct HashEntry {
    std::uint64_t key;   // the position's key XOR the data word
    std::int16_t score;  // mate scores relative to the stored node
    std::uint8_t moveFrom;
    std::uint8_t moveTo;
    std::uint8_t depth;
    std::uint8_t epPawnSquare;
    std::uint16_t boundAge;
};
static_assert(sizeof(HashEntry) == 16);

// The data word of an entry as one record.
struct HashData {
    std::int16_t score;
    std::uint8_t moveFrom;
    std::uint8_t moveTo;
    std::uint8_t depth;
    std::uint8_t epPawnSquare;
    std::uint16_t boundAge;
};
static_assert(sizeof(HashData) == 8);

inline std::uint64_t hashDataWord(const HashData& data) {
    std::uint64_t word;
    std::memcpy(&word, &data, sizeof word);
    return word;
}

// Generations run from 1 to MaxTableGeneration; 0 is never current, so a
// slot no store has written (all zero) is empty whatever the counters say.
// When the counter would pass its maximum, one walk over the table renumbers
// what is alive (see tt.cpp).
constexpr unsigned MaxTableGeneration = (1u << 14) - 1;
// The counters change only between searches; they are read and written
// whole (relaxed), like the table's words, for a search still unwinding.
extern unsigned tableGenerationWord;  // of the running search
extern unsigned tableClearedAtWord;   // the generation that began at the last clearing
inline unsigned tableGeneration() { return __atomic_load_n(&tableGenerationWord, __ATOMIC_RELAXED); }
inline unsigned tableClearedAt() { return __atomic_load_n(&tableClearedAtWord, __ATOMIC_RELAXED); }
inline unsigned entryGeneration(const HashData& data) { return data.boundAge >> 2; }
inline bool entryEmpty(const HashData& data) { return entryGeneration(data) < tableClearedAt(); }

// The key of the position an entry stands for, 0 for an empty slot, and
// whether it is stale (single-threaded readers).
inline HashData entryData(const HashEntry& entry) {
    const std::uint64_t word = loadSharedWord(&entry.score);
    HashData data;
    std::memcpy(&data, &word, sizeof data);
    return data;
}
inline std::uint64_t entryKey(const HashEntry& entry) {
    if (entryEmpty(entryData(entry))) return 0;
    return loadSharedWord(&entry.key) ^ loadSharedWord(&entry.score);
}
inline bool entryStale(const HashEntry& entry) {
    const HashData data = entryData(entry);
    if (entryEmpty(data)) return tableGeneration() != tableClearedAt();  // aged since the clearing
    return entryGeneration(data) != tableGeneration();
}

constexpr std::uint8_t BoundExact = 0;
constexpr std::uint8_t BoundLower = 1;
constexpr std::uint8_t BoundUpper = 2;

struct HashProbe {
    std::int32_t lower;
    std::int32_t upper;
    std::uint8_t moveFrom;
    std::uint8_t moveTo;
    std::uint8_t depth;
};

constexpr std::size_t TranspositionEntries = TranspositionTableBytes / sizeof(HashEntry);
// Start slots are the low bits of the key (21 by default); a window is four
// entries, so only the first slots + 3 entries are ever addressed: 32 MiB and
// 48 bytes of the 128 MiB reserved for the table.
#ifndef ZELVO_SMALL_TABLES
constexpr std::uint64_t HashSlotMask = 0x1FFFFF;
#else
constexpr std::uint64_t HashSlotMask = 0xFFFF;  // fuzzing builds: 1 MiB
#endif
constexpr std::size_t AddressedEntries = HashSlotMask + 1 + 3;

// The table size a front end may ask for: a power of two of MiB (of start
// slots), from 1 to MaxHashMegabytes. The default is the 21-bit table.
// The largest is 32 TiB (2^41 start slots, 41 bits of the key): a quarter
// of the 128 TiB that a 64-bit process can address on x86-64 and ARM64
// with four-level page tables (Linux and Windows alike), so the table
// always fits beside the program; whether the machine can give that much is
// the system's answer at allocation.
constexpr std::size_t DefaultHashMegabytes = (HashSlotMask + 1) * sizeof(HashEntry) >> 20;
#ifndef ZELVO_SMALL_TABLES
constexpr std::size_t MaxHashMegabytes = std::size_t{1} << 25;
#else
constexpr std::size_t MaxHashMegabytes = 4;  // fuzzing builds: see TranspositionTableBytes
#endif
// The mask of the table in use; HashSlotMask until a front end resizes it.
extern std::uint64_t hashSlotMask;
inline std::size_t addressedEntries() { return static_cast<std::size_t>(hashSlotMask) + 1 + 3; }
// The largest size the layout allows that is not above `megabytes` (at least
// 1 MiB, at most MaxHashMegabytes).
std::size_t allowedHashMegabytes(std::size_t megabytes);
// Gives the table allowedHashMegabytes(megabytes) of start slots, cleared.
// Sizes whose window tail fits the reserved 128 MiB use it; larger ones get
// their own block of untouched zero pages (allocateZeroPages), which become
// resident only as they are written (see makeTranspositionTableResident). No
// search may run meanwhile. Returns the size in effect: the old one, table
// and contents unchanged, when the system refuses the memory.
std::size_t resizeTranspositionTable(std::size_t megabytes);
std::size_t transpositionTableMegabytes();
// Makes every page of the table resident, contents kept, so that the first
// search in a new table does not pay the system for its pages one fault at a
// time inside its clock (about a second of a 1 GiB table's first search).
// Front ends call it where the table is set up (a new size, a new game).
// The block's share is resident once written whole; a table of its own is
// made resident once, and only when it fits in the memory the system has
// available: a larger one stays as the searches fill it, rather than
// pushing the machine into swap (or the engine out of memory) before any
// search. Returns whether the table is resident.
bool makeTranspositionTableResident();

// How full the table is, per mille: the share of the first 1000 slots (or
// of all, in a smaller table) that hold an entry of the current search
// (stored or probed since the last ageing).
int hashFullPerMille();

// Every entry reads as an empty slot afterwards, as if the table had been
// filled with zero bytes; in constant time (a new generation).
void clearTranspositionTable();
// Marks every entry stale, leaving the rest intact; in constant time.
void ageTranspositionTable();

// Start loading the table window of a position just reached, so that its
// probes find it in the cache. No effect on results.
inline void prefetchHashWindow(std::uint64_t key) {
    const HashEntry* window = transpositionTable + (key & hashSlotMask);
    __builtin_prefetch(window);
    __builtin_prefetch(window + 3);
}

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply);
// The move of the table's entry for `pos` (0 when there is none), read
// without touching the entry: a front end asking after a search has ended
// (the reply it expects) leaves the table as the search left it. The move
// is not checked against the position.
Move tableMove(const Position& pos);
void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply);
