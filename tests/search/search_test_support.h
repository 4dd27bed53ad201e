// Shared set-up for the tree-search, driver and tactics tests: a clean search
// state (tables, path keys, counters, a far deadline) and a position prepared
// the way the driver prepares it.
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

inline void resetSearchState(int iteration = 5) {
    clearTranspositionTable();
    clearPawnTable();
    clearEvalCache();
    clearOrderingTables();
    std::memset(repetitionKeys, 0, sizeof repetitionKeys);
    std::memset(pvTable, 0, sizeof pvTable);
    std::memset(plyInfo, 0, sizeof plyInfo);
    nodeCount = 0;
    iterationDepth = iteration;
    searchAborted.store(0);
    searchMode.store(0);
    searchDeadline.store(platform::milliseconds() + 3600000u);
    searchStartTime = platform::milliseconds();
    thinkingOutput = false;  // tests that read the lines turn them on
}

// A position from FEN with its pawn tables oriented and sums recomputed, as
// at the start of a search.
inline Position prepared(const char* fen) {
    Position pos = coretest::fromFen(fen);
    orientPawnTables(pos);
    pos.psqMiddle = static_cast<std::int16_t>(computePsqMiddle(pos));
    pos.psqEnd = static_cast<std::int16_t>(computePsqEnd(pos));
    return pos;
}

class SearchTest : public testing::Test {
  protected:
    void SetUp() override { resetSearchState(); }
    void TearDown() override {
        resetSearchState();
        clearTranspositionTable();
    }
};

}  // namespace searchtest
