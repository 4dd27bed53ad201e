// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The multi-core search: two threads find legal moves and the same forced
// results as one, report the nodes of both threads, and stop, ponder and
// analyse as one thread does. Run under the thread sanitizer as well.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "rules/game.h"
#include "search/search_progress.h"
#include "search/search_test_support.h"
#include "search/threads.h"

using coretest::mv;
using searchtest::analysisLimits;
using searchtest::prepared;
using searchtest::SearchTest;

namespace {

// The pool of the shared tables, which the fixture's worker searches with.
ThreadPool& pool() { return coretest::sharedTables().pool; }

class TwoThreads : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        setSearchThreads(pool(), 2);
    }
    void TearDown() override {
        setSearchThreads(pool(), 1);
        SearchTest::TearDown();
    }
};

std::vector<ThinkingLine> lines;
void collect(const ThinkingLine& line) { lines.push_back(line); }

}  // namespace

TEST_F(TwoThreads, LegalMovesAndTheForcedResultsOfOneThread) {
    struct Case {
        const char* fen;
        Move best;
        int score;  // 0: any score
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", mv("d1d8"), MateScore - 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", mv("h5f7"), MateScore - 1},
        {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 0, 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10", 0, 0},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(c.fen);
        const Position before = pos;
        const SearchResult found = searchPosition(worker, pos, analysisLimits(6));
        EXPECT_TRUE(isLegalMove(pos, moveFrom(found.move), moveTo(found.move))) << c.fen;
        EXPECT_EQ(found.depthReached, 6) << c.fen;
        if (c.best != 0) {
            EXPECT_EQ(found.move, c.best) << c.fen;
        }
        if (c.score != 0) {
            EXPECT_EQ(found.score, c.score) << c.fen;
        }
        EXPECT_LT(std::abs(found.score), NoBound) << c.fen;
        EXPECT_TRUE(samePosition(pos, before)) << c.fen;
    }
}

TEST_F(TwoThreads, ThinkingLinesCountTheNodesOfBothThreads) {
    lines.clear();
    Position pos = prepared("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10");
    SearchLimits limits = analysisLimits(7);
    limits.thinking = collect;
    searchPosition(worker, pos, limits);
    ASSERT_FALSE(lines.empty());
    // The last line was printed after the main thread's own count had reached
    // most of its final value; the helper's nodes come on top.
    EXPECT_GT(lines.back().nodes, 0u);
    const std::uint64_t helperNodes = helperNodeCounts(pool())[0].count.load();
    EXPECT_GT(helperNodes, 0u);
    EXPECT_LE(lines.back().nodes, worker.nodeCount + helperNodes);
    EXPECT_EQ(totalNodes(worker), worker.nodeCount + helperNodes);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].nodes, lines[i - 1].nodes);
}

TEST_F(TwoThreads, StopAndPonderHitEndTheSearchOfBothThreads) {
    Position pos = prepared("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (bool ponder : {false, true}) {
        resetSearchState();
        SearchControl control;
        SearchLimits limits = analysisLimits(MaxSearchDepth);
        limits.control = &control;
        if (ponder) {
            limits.mode = SearchMode::Pondering;
            limits.time.clockCs = 1000;
        }
        auto search = searchtest::startWatchedSearch(worker, pos, limits);
        // Under way, with a move to give: an iteration reported; and the
        // ponder search a second into its own time, far past the hard limit
        // (560 ms) of a clock it knows nothing of until the hit.
        EXPECT_FALSE(searchtest::waitForProgress([](const searchtest::SearchProgress& p) {
                         return p.reportedDepth > 0;
                     }).ended)
            << ponder;
        if (ponder) {
            EXPECT_FALSE(searchtest::waitForSearchTime(1000).ended);
        }
        if (ponder)
            ponderHit(control);
        else
            requestStop(control);
        const bool ended = search.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) requestStop(control);
        ASSERT_TRUE(ended) << ponder;
        const SearchResult found = search.get();
        EXPECT_TRUE(isLegalMove(pos, moveFrom(found.move), moveTo(found.move))) << ponder;
    }
}

TEST_F(TwoThreads, HelpersAddedAfterASearchWaitForTheNextOne) {
    // Helpers created after a search must not take up that finished search:
    // each would then count itself out of the next search twice, and the
    // driver could wait for ever on helpers that were all idle (a change of
    // "cores" between two searches hung the engine this way).
    const char* const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10";
    Position pos = prepared(fen);
    searchPosition(worker, pos, analysisLimits(4));
    EXPECT_EQ(helpersSearching(pool()), 0);
    for (int threads : {4, 3, 6}) {
        SCOPED_TRACE(threads);
        setSearchThreads(pool(), threads);
        // Time for the new helpers to start and look for work. A helper that
        // took up the finished search would count itself out of it at once
        // and leave the count below zero; nothing tells when a new helper has
        // gone to wait instead, so a short while is the only proof.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(helpersSearching(pool()), 0);
        pos = prepared(fen);
        const SearchResult found = searchPosition(worker, pos, analysisLimits(4));
        EXPECT_TRUE(isLegalMove(pos, moveFrom(found.move), moveTo(found.move)));
        EXPECT_EQ(helpersSearching(pool()), 0);
    }
}
