// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The transposition table: a record that owns its memory, its size and its
// generation counters; every search thread of one set of search tables
// probes and stores in the same one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "platform/platform.h"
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

// Every table reserves this block when it is made (2 MiB in fuzzing builds,
// room for their 1 MiB default table: a fuzzed "memory" or "Hash" already
// takes the table's own allocation at 2 MiB, see MaxHashMegabytes). Sizes
// whose windows fit in it use it; larger ones get a block of their own.
#ifndef ZELVO_SMALL_TABLES
constexpr std::size_t TranspositionTableBytes = 128u << 20;
#else
constexpr std::size_t TranspositionTableBytes = 2u << 20;
#endif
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

// The table. The search reads the first four members at every node: they
// come first, in one cache line, reached through the worker's one pointer
// to its search tables. A new table is empty (its memory reads as zero) and
// has the default size.
struct TranspositionTable {
    HashEntry* entries;
    std::uint64_t slotMask = HashSlotMask;
    // The counters change only between searches; they are read and written
    // whole (relaxed), like the table's words, for a search still unwinding.
    unsigned generationWord = 1;  // of the running search
    unsigned clearedAtWord = 1;   // the generation that began at the last clearing

    // The reserved block (how the system gave it), and a larger table's own.
    HashEntry* reserved;
    platform::HugePages reservedPages = platform::HugePages::None;
    bool reservedResident = false;  // the addressed part of the block has been written
    HashEntry* own = nullptr;
    std::size_t ownBytes = 0;
    bool ownResident = false;  // every page of `own` has been written

    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
};

inline unsigned tableGeneration(const TranspositionTable& table) {
    return __atomic_load_n(&table.generationWord, __ATOMIC_RELAXED);
}
inline unsigned tableClearedAt(const TranspositionTable& table) {
    return __atomic_load_n(&table.clearedAtWord, __ATOMIC_RELAXED);
}
inline unsigned entryGeneration(const HashData& data) { return data.boundAge >> 2; }
inline bool entryEmpty(const TranspositionTable& table, const HashData& data) {
    return entryGeneration(data) < tableClearedAt(table);
}

// The key of the position an entry stands for, 0 for an empty slot, and
// whether it is stale (single-threaded readers).
inline HashData entryData(const HashEntry& entry) {
    const std::uint64_t word = loadSharedWord(&entry.score);
    HashData data;
    std::memcpy(&data, &word, sizeof data);
    return data;
}
inline std::uint64_t entryKey(const TranspositionTable& table, const HashEntry& entry) {
    if (entryEmpty(table, entryData(entry))) return 0;
    return loadSharedWord(&entry.key) ^ loadSharedWord(&entry.score);
}
inline bool entryStale(const TranspositionTable& table, const HashEntry& entry) {
    const HashData data = entryData(entry);
    // An empty slot is stale once the table has been aged since the clearing.
    if (entryEmpty(table, data)) return tableGeneration(table) != tableClearedAt(table);
    return entryGeneration(data) != tableGeneration(table);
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
// The entries a table of its size addresses: its slots and the last window's tail.
inline std::size_t addressedEntries(const TranspositionTable& table) {
    return static_cast<std::size_t>(table.slotMask) + 1 + 3;
}
// The largest size the layout allows that is not above `megabytes` (at least
// 1 MiB, at most MaxHashMegabytes).
std::size_t allowedHashMegabytes(std::size_t megabytes);
// Gives the table allowedHashMegabytes(megabytes) of start slots, cleared.
// Sizes whose window tail fits the reserved 128 MiB use it; larger ones get
// their own block of untouched zero pages (allocateZeroPages), which become
// resident only as they are written (see makeTranspositionTableResident). No
// search may run meanwhile. Returns the size in effect: the old one, table
// and contents unchanged, when the system refuses the memory.
std::size_t resizeTranspositionTable(TranspositionTable& table, std::size_t megabytes);
std::size_t transpositionTableMegabytes(const TranspositionTable& table);
// Makes every page of the table resident, contents kept, so that the first
// search in a new table does not pay the system for its pages one fault at a
// time inside its clock (about a second of a 1 GiB table's first search).
// Front ends call it where the table is set up (start-up, a new size, a new
// game). The reserved block's part is made resident once (a resize within
// the block writes it whole anyway); a table of its own is made resident
// once, and only when it fits in the memory the system has available: a
// larger one stays as the searches fill it, rather than pushing the machine
// into swap (or the engine out of memory) before any search. Returns
// whether the table is resident.
bool makeTranspositionTableResident(TranspositionTable& table);
// How the system gave the reserved block: "large pages", "transparent huge
// pages" or "ordinary pages" (printed by the bench).
const char* tableMemoryPages(const TranspositionTable& table);

// How full the table is, per mille: the share of the first 1000 slots (or
// of all, in a smaller table) that hold an entry of the current search
// (stored or probed since the last ageing).
int hashFullPerMille(const TranspositionTable& table);

// Every entry reads as an empty slot afterwards, as if the table had been
// filled with zero bytes; in constant time (a new generation).
void clearTranspositionTable(TranspositionTable& table);
// Marks every entry stale, leaving the rest intact; in constant time.
void ageTranspositionTable(TranspositionTable& table);

// Start loading the table window of a position just reached, so that its
// probes find it in the cache. No effect on results.
inline void prefetchHashWindow(const TranspositionTable& table, std::uint64_t key) {
    const HashEntry* window = table.entries + (key & table.slotMask);
    __builtin_prefetch(window);
    __builtin_prefetch(window + 3);
}

int hashProbe(TranspositionTable& table, unsigned depth, const Position& pos, HashProbe& probe, int ply);
// The move of the table's entry for `pos` (0 when there is none), read
// without touching the entry: a front end asking after a search has ended
// (the reply it expects) leaves the table as the search left it. The move
// is not checked against the position.
Move tableMove(const TranspositionTable& table, const Position& pos);
void hashStore(TranspositionTable& table, int alpha, int beta, int score, Move move, int depth, const Position& pos,
               int ply);
