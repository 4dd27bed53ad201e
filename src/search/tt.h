// The transposition table, carved from the engine's memory block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "position/position.h"

struct HashEntry {
    std::uint64_t key;
    std::int16_t score;  // mate scores relative to the stored node
    std::uint8_t moveFrom;
    std::uint8_t moveTo;
    std::uint8_t depth;
    std::uint8_t epPawnSquare;
    std::uint8_t bound;
    std::uint8_t stale;
};
static_assert(sizeof(HashEntry) == 16);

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
// Start slots are the low 21 bits of the key; a window is four entries, so
// only the first 2^21 + 3 entries are ever addressed.
constexpr std::uint64_t HashSlotMask = 0x1FFFFF;
constexpr std::size_t AddressedEntries = HashSlotMask + 1 + 3;

// Fills the (addressed part of the) table with zero bytes.
void clearTranspositionTable();
// Marks every entry stale, leaving the rest intact.
void ageTranspositionTable();

// Start loading the table window of a position just reached, so that its
// probes find it in the cache. No effect on results.
inline void prefetchHashWindow(std::uint64_t key) {
    const HashEntry* window = transpositionTable + (key & HashSlotMask);
    __builtin_prefetch(window);
    __builtin_prefetch(window + 3);
}

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply);
void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply);
