// The one large memory block of the engine and the tables carved from it.
// It lives below every subsystem so that move generation and the evaluation
// reach their tables without including the search; each table's records and
// contents belong to the subsystem named beside it.
#pragma once

#include <cstddef>
#include <cstdint>

struct HashEntry;       // search: the transposition table
struct PawnTableEntry;  // evaluation: the pawn-structure hash
struct EvalCacheEntry;  // evaluation: the evaluation cache

constexpr std::size_t PawnTableBytes = 4u << 20;
constexpr std::size_t TranspositionTableBytes = 128u << 20;
constexpr std::size_t EvalCacheBytes = 4u << 20;
constexpr std::size_t MaterialTableBytes = 256u << 10;
constexpr std::size_t AttackStorePoolBytes = 2u << 20;
constexpr std::size_t SearchMemoryBytes =
    PawnTableBytes + TranspositionTableBytes + EvalCacheBytes + MaterialTableBytes + AttackStorePoolBytes;
static_assert(SearchMemoryBytes == 144965632);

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
