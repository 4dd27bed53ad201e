// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Two sets of search tables in one process: each searches its own position
// on its own main search thread, at the same time as the other, and finds
// what it finds alone. Nothing of one search (table entries, cached
// evaluations, the pawn rows' orientation, the workers' ordering tables)
// reaches the other. Run under the thread sanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "search/search_test_support.h"
#include "search/tables.h"

namespace {

// One king step apart, across the wings: the two searches meet many of the
// same positions (shared tables would mix their entries, and the node
// counts would change) and count their piece-square sums in different
// pawn-row layouts.
const char* const Fens[2] = {
    "r3k2r/pp3ppp/2n5/8/8/2N5/PP3PPP/R2K3R w kq - 0 1",
    "r3k2r/pp3ppp/2n5/8/8/2N5/PP3PPP/R3K2R b kq - 1 1",
};
constexpr int Depth = 9;

struct Outcome {
    Move move = 0;
    int score = 0;
    int depth = 0;
    std::uint64_t nodes = 0;
};

struct Job {
    SearchTables* tables;
    const char* fen;
    std::atomic<int>* start;  // searches still to arrive before both begin; nullptr: start at once
    Outcome outcome;
};

// A silent analysis search of the job's position with its tables' main worker.
void searchJob(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    Position pos;
    if (!parseFen(pos, job.fen)) return;
    // Both searches begin together. A plain counter and a yield rather than
    // std::latch, whose wait hung now and then in the Windows build under
    // wine.
    if (job.start != nullptr) {
        job.start->fetch_sub(1);
        while (job.start->load() > 0) std::this_thread::yield();
    }
    SearchWorker& worker = mainWorker(job.tables->pool);
    const SearchResult found = searchPosition(worker, pos, searchtest::analysisLimits(Depth));
    job.outcome = Outcome{found.move, found.score, found.depthReached, worker.nodeCount};
}

}  // namespace

TEST(SideBySide, TwoSetsOfTablesSearchTwoPositionsAsEachDoesAlone) {
    Outcome alone[2];
    for (int i = 0; i < 2; ++i) {
        SearchTables tables;
        Job job{&tables, Fens[i], nullptr, {}};
        searchJob(&job);
        alone[i] = job.outcome;
        ASSERT_NE(alone[i].move, 0) << Fens[i];
    }

    SearchTables first, second;
    std::atomic<int> start{2};
    Job jobs[2] = {{&first, Fens[0], &start, {}}, {&second, Fens[1], &start, {}}};
    ASSERT_TRUE(startSearchThread(first.pool, searchJob, &jobs[0]));
    ASSERT_TRUE(startSearchThread(second.pool, searchJob, &jobs[1]));
    EXPECT_TRUE(joinSearchThread(first.pool, platform::JoinWithoutLimit));
    EXPECT_TRUE(joinSearchThread(second.pool, platform::JoinWithoutLimit));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(Fens[i]);
        EXPECT_EQ(jobs[i].outcome.nodes, alone[i].nodes);
        EXPECT_EQ(jobs[i].outcome.move, alone[i].move);
        EXPECT_EQ(jobs[i].outcome.score, alone[i].score);
        EXPECT_EQ(jobs[i].outcome.depth, Depth);
    }
}
