// The search memory block and the transposition table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/eval.h"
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

struct PawnTableEntry;  // evaluation
struct EvalCacheEntry;  // evaluation

constexpr std::size_t PawnTableBytes = 4u << 20;
constexpr std::size_t TranspositionTableBytes = 128u << 20;
constexpr std::size_t EvalCacheBytes = 4u << 20;
constexpr std::size_t MaterialTableBytes = 256u << 10;
constexpr std::size_t AttackStorePoolBytes = 2u << 20;
constexpr std::size_t SearchMemoryBytes =
    PawnTableBytes + TranspositionTableBytes + EvalCacheBytes + MaterialTableBytes + AttackStorePoolBytes;
static_assert(SearchMemoryBytes == 144965632);

constexpr std::size_t TranspositionEntries = TranspositionTableBytes / sizeof(HashEntry);
// Start slots are the low 21 bits of the key; a window is four entries, so
// only the first 2^21 + 3 entries are ever addressed.
constexpr std::uint64_t HashSlotMask = 0x1FFFFF;
constexpr std::size_t AddressedEntries = HashSlotMask + 1 + 3;

// Eval cache slots are the low 19 bits of the key.
constexpr std::uint64_t EvalCacheSlotMask = 0x7FFFF;

extern PawnTableEntry* pawnTable;
extern HashEntry* transpositionTable;
extern EvalCacheEntry* evalCache;
extern std::uint8_t* materialTable;
extern std::uint8_t* attackStorePool;  // free pointer of the 2 MiB pool
extern bool searchMemoryHugePages;

void allocateSearchMemory();

// Fills the (addressed part of the) table with zero bytes.
void clearTranspositionTable();
// Marks every entry stale, leaving the rest intact.
void ageTranspositionTable();
void clearPawnTable();
void clearEvalCache();

// Start loading the table window and the eval cache slot of a position just
// reached, so that its probes find them in the cache. No effect on results.
inline void prefetchHashWindow(std::uint64_t key) {
    const HashEntry* window = transpositionTable + (key & HashSlotMask);
    __builtin_prefetch(window);
    __builtin_prefetch(window + 3);
}
inline void prefetchEvalCache(std::uint64_t key) { __builtin_prefetch(evalCache + (key & EvalCacheSlotMask)); }

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply);
void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply);
