// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared set-up for the tree-search, driver and tactics tests: cleared shared
// tables, a fresh worker (tables, path keys, counters, a far deadline) and a
// position prepared the way the driver prepares it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/eval.h"
#include "platform/platform.h"
#include "search/alphabeta.h"
#include "search/core_test_support.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"

namespace searchtest {

// The shared tables as a new game leaves them.
inline void clearSharedTables() {
    SearchTables& tables = coretest::sharedTables();
    clearTranspositionTable(tables.tt);
    clearPawnTable(tables.eval);
    clearEvalCache(tables.eval);
}
// The shared tables' transposition table.
inline TranspositionTable& sharedTable() { return coretest::sharedTables().tt; }

// A position from FEN with its pawn rows oriented and sums recomputed, as
// at the start of a search.
inline Position prepared(const char* fen) {
    Position pos = coretest::fromFen(fen);
    orientPawnRows(pos);
    return pos;
}

// Every test starts from cleared shared tables and a fresh worker; a test
// that runs several cases renews both with resetSearchState.
class SearchTest : public testing::Test {
  protected:
    std::unique_ptr<SearchWorker> storage = coretest::freshWorker();
    SearchWorker& worker = *storage;

    void resetSearchState(int iteration = 5) {
        clearSharedTables();
        coretest::renewWorker(worker, iteration);
    }
    void SetUp() override { clearSharedTables(); }
    void TearDown() override { clearSharedTables(); }
};

// Limits of a silent analysis search to `maxDepth`: no clock, no thinking
// lines.
inline SearchLimits analysisLimits(int maxDepth) {
    SearchLimits limits;
    limits.mode = SearchMode::Analysis;
    limits.maxDepth = maxDepth;
    limits.thinking = nullptr;
    return limits;
}

}  // namespace searchtest
