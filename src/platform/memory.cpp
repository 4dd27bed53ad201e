// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one large memory block and the tables carved from it.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

PawnTableEntry* pawnTable;
HashEntry* transpositionTable;
EvalCacheEntry* evalCache;
std::uint8_t* materialTable;
std::uint8_t* attackStorePool;
bool searchMemoryHugePages;

namespace {
platform::HugePages searchMemoryKind = platform::HugePages::None;
}

const char* searchMemoryPages() {
    switch (searchMemoryKind) {
        case platform::HugePages::Explicit: return "large pages";
        case platform::HugePages::Transparent: return "transparent huge pages";
        case platform::HugePages::None: break;
    }
    return "ordinary pages";
}

void allocateSearchMemory() {
    platform::HugePages kind = platform::HugePages::None;
    auto* block = static_cast<std::uint8_t*>(platform::allocateLargeBlock(SearchMemoryBytes, kind));
    if (block == nullptr) {
        static const char message[] = "tellusererror Not enough memory for the search tables\n";
        platform::writeOutput(message, sizeof message - 1);
        std::exit(1);
    }
    searchMemoryHugePages = kind != platform::HugePages::None;
    searchMemoryKind = kind;
    std::size_t offset = 0;
    pawnTable = reinterpret_cast<PawnTableEntry*>(block + offset);
    offset += PawnTableBytes;
    transpositionTable = reinterpret_cast<HashEntry*>(block + offset);
    offset += TranspositionTableBytes;
    evalCache = reinterpret_cast<EvalCacheEntry*>(block + offset);
    offset += EvalCacheBytes;
    materialTable = block + offset;
    offset += MaterialTableBytes;
    attackStorePool = block + offset;
}

void clearPawnTable() { std::memset(static_cast<void*>(pawnTable), 0, PawnTableBytes); }
void clearEvalCache() { std::memset(static_cast<void*>(evalCache), 0, EvalCacheBytes); }
