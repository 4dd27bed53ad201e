// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The evaluation's caches: one block for both, taken from the system.
#include <cstring>

#include "eval/eval.h"
#include "platform/platform.h"

namespace {
constexpr std::size_t EvalTablesBytes = EvalCacheBytes + PawnTableBytes;
}

// The block reads as zero: both caches start empty.
EvalTables::EvalTables() {
    platform::HugePages pages;
    auto* block = static_cast<std::uint8_t*>(platform::allocateLargeBlockOrExit(EvalTablesBytes, pages));
    cache = reinterpret_cast<EvalCacheEntry*>(block);
    pawns = reinterpret_cast<PawnTableEntry*>(block + EvalCacheBytes);
}

EvalTables::~EvalTables() { platform::releaseLargeBlock(cache, EvalTablesBytes); }

void clearEvalCache(EvalTables& tables) { std::memset(static_cast<void*>(tables.cache), 0, EvalCacheBytes); }
void clearPawnTable(EvalTables& tables) { std::memset(static_cast<void*>(tables.pawns), 0, PawnTableBytes); }
