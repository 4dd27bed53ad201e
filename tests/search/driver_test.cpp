// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The iterative-deepening driver: time limits, thinking lines, continuing or
// clearing the table, the stop rules and positions without moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "rules/game.h"
#include "search/bench.h"
#include "search/search_progress.h"
#include "search/search_test_support.h"
#include "search/state.h"

using coretest::moveText;
using coretest::mv;
using searchtest::analysisLimits;
using searchtest::prepared;
using searchtest::SearchTest;

namespace {

// What the search handed its thinking hook: each line's figures and its
// first move.
struct Report {
    int depth;
    int score;
    std::uint64_t nodes;
    SearchMode mode;
    Move first;
};
std::vector<Report>& reports() {
    static std::vector<Report> lines;
    return lines;
}
void recordReport(const ThinkingLine& line) {
    reports().push_back({line.depth, line.score, line.nodes, line.mode, line.pv[0]});
}

struct RunResult {
    int score;
    Move move;
    std::uint32_t elapsed;
    int depth;
    std::vector<Report> lines;
};

// One search with its thinking lines recorded.
RunResult runSearch(SearchWorker& worker, Position& pos, SearchMode mode, int maxDepth, std::uint32_t movesToGo = 0,
                    std::uint32_t clockTime = 0) {
    SearchLimits limits;
    limits.mode = mode;
    limits.maxDepth = maxDepth;
    limits.time.movesToGo = movesToGo;
    limits.time.clockCs = clockTime;
    limits.thinking = recordReport;
    reports().clear();
    const SearchResult found = searchPosition(worker, pos, limits);
    return RunResult{found.score, found.move, found.elapsed, found.depthReached, reports()};
}

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

// --------------------------------------------------------------- searches

TEST_F(SearchTest, FirstSearchStartsAtDepthOneAndReportsFromDepthThree) {
    Position pos = prepared(Start);
    const RunResult r = runSearch(worker, pos, SearchMode::Analysis, 5);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.front().depth, 3);
    int last = 0;
    for (const Report& line : r.lines) {
        EXPECT_GE(line.depth, last);
        last = line.depth;
    }
    EXPECT_EQ(last, 5);
    EXPECT_EQ(r.depth, 5);
    EXPECT_EQ(isGeneratedMove(pos, moveFrom(r.move), moveTo(r.move)), 1);
    // The last line names the chosen move.
    EXPECT_EQ(moveText(r.lines.back().first), moveText(r.move));
}

// Pondering reports the lines an analysis does, node for node, in the
// search's own view: turning the score and marking the pondered move are
// the front end's.
TEST_F(SearchTest, PonderingReportsTheLinesOfAnAnalysis) {
    Position pos = prepared("r3k3/pp6/8/3N4/8/8/PP6/4K3 w - - 0 1");
    const RunResult ponder = runSearch(worker, pos, SearchMode::Pondering, 4);
    resetSearchState();
    const RunResult normal = runSearch(worker, pos, SearchMode::Analysis, 4);
    ASSERT_EQ(ponder.lines.size(), normal.lines.size());
    ASSERT_FALSE(ponder.lines.empty());
    for (std::size_t i = 0; i < normal.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const Report& p = ponder.lines[i];
        const Report& n = normal.lines[i];
        EXPECT_EQ(p.depth, n.depth);
        EXPECT_EQ(p.score, n.score);
        EXPECT_EQ(p.nodes, n.nodes);
        EXPECT_EQ(p.first, n.first);
        EXPECT_EQ(p.mode, SearchMode::Pondering);
        EXPECT_EQ(n.mode, SearchMode::Analysis);
    }
    EXPECT_EQ(ponder.score, normal.score);
}

namespace {

// An exact root entry as a finished deep search leaves it.
void storeRoot(const Position& pos, int score, Move move, int depth, bool exact = true) {
    hashStore(searchtest::sharedTable(), exact ? -NoBound : score, NoBound, score, move, depth, pos, 0);
}

// Another position's entry, to see whether the table was cleared or aged.
Position otherPosition() { return prepared("4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1"); }

bool otherEntrySurvived() {
    HashProbe probe{};
    return hashProbe(searchtest::sharedTable(), 1, otherPosition(), probe, 0) == 1;
}

}  // namespace

TEST_F(SearchTest, DeepExactRootEntryIsContinuedWithoutSearching) {
    for (SearchMode mode : {SearchMode::Timed, SearchMode::Pondering}) {
        resetSearchState();
        Position pos = prepared(Start);
        storeRoot(pos, 37, mv("e2e4"), 12);
        hashStore(searchtest::sharedTable(), -NoBound, NoBound, 5, mv("d2d3"), 3, otherPosition(), 0);
        const RunResult r = runSearch(worker, pos, mode, 12, 0, 6000);
        // The iteration taken from the table reports nothing: it holds no
        // figure of this search (it used to print "12 37 0 1 e2e4").
        EXPECT_TRUE(r.lines.empty()) << r.lines.front().depth;
        EXPECT_EQ(r.score, 37);
        EXPECT_EQ(r.move, mv("e2e4"));
        EXPECT_EQ(r.depth, 12);
        EXPECT_EQ(worker.nodeCount, 1u);
        // Aged, not cleared: the other entry is still there, now stale.
        const HashEntry* slot = &searchtest::sharedTable().entries[otherPosition().key & HashSlotMask];
        EXPECT_TRUE(entryStale(searchtest::sharedTable(), *slot));
        EXPECT_TRUE(otherEntrySurvived());
    }
}

TEST_F(SearchTest, RootEntryThatCannotBeTrustedClearsTheTable) {
    struct Case {
        const char* name;
        int score;
        Move move;
        int depth;
        bool exact;
    };
    const Case cases[] = {
        {"depth 8 is not enough", 37, mv("e2e4"), 8, true},
        {"a bound, not a score", 37, mv("e2e4"), 12, false},
        {"a move the position does not have", 37, mv("e2e5"), 12, true},
        {"a mate score", 9990, mv("e2e4"), 12, true},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(Start);
        storeRoot(pos, c.score, c.move, c.depth, c.exact);
        hashStore(searchtest::sharedTable(), -NoBound, NoBound, 5, mv("d2d3"), 3, otherPosition(), 0);
        const RunResult r = runSearch(worker, pos, SearchMode::Analysis, 3);
        EXPECT_FALSE(otherEntrySurvived()) << c.name;
        ASSERT_EQ(r.lines.size() > 0, true) << c.name;
        EXPECT_EQ(r.lines.front().depth, 3) << c.name;
        EXPECT_GT(worker.nodeCount, 1u) << c.name;
    }
}

TEST_F(SearchTest, SixMateIterationsEndTheSearch) {
    Position pos = prepared("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    const RunResult r = runSearch(worker, pos, SearchMode::Analysis, MaxSearchDepth);
    EXPECT_EQ(r.depth, 6);
    EXPECT_EQ(r.move, mv("d1d8"));
    EXPECT_EQ(r.score, MateScore - 1);
}

TEST_F(SearchTest, AnIterationStoppedAtItsRootLeavesThePreviousResult) {
    // A budget of one node: the first three iterations look at no budget
    // (nor clock), the fourth is stopped as its root looks.
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10";
    Position pos = prepared(fen);
    SearchLimits limits = analysisLimits(MaxSearchDepth);
    limits.nodeBudget = 1;
    const SearchResult stopped = searchPosition(worker, pos, limits);
    EXPECT_EQ(stopped.depthReached, 4);
    EXPECT_EQ(worker.searchAborted, 1);
    // The stopped iteration's -20000 is not believed: depth 3's result stands.
    resetSearchState();
    const RunResult three = runSearch(worker, pos, SearchMode::Analysis, 3);
    EXPECT_EQ(stopped.score, three.score);
    EXPECT_EQ(stopped.move, three.move);
}

TEST_F(SearchTest, PositionWithoutMovesIsNotSearched) {
    const char* fens[] = {
        "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",  // mated
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",      // stalemate
    };
    for (const char* fen : fens) {
        resetSearchState();
        Position pos = prepared(fen);
        const Position before = pos;
        worker.nodeCount = 4321;
        const RunResult r = runSearch(worker, pos, SearchMode::Timed, MaxSearchDepth, 0, 6000);
        EXPECT_EQ(r.move, 0) << fen;
        EXPECT_EQ(r.depth, 0) << fen;
        EXPECT_TRUE(r.lines.empty()) << fen;
        EXPECT_EQ(worker.nodeCount, 4321u) << fen;
        EXPECT_TRUE(samePosition(pos, before)) << fen;
    }
}

TEST_F(SearchTest, SearchLeavesThePositionButItsSums) {
    Position pos = prepared("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
    const Position before = pos;
    pos.psqMiddle = 0;  // stale sums are recomputed
    pos.psqEnd = 0;
    runSearch(worker, pos, SearchMode::Analysis, 4);
    EXPECT_TRUE(samePosition(pos, before));
}

// ------------------------------------------------------ front-end hooks

namespace {

// What a front end's own thinking-line printer sees.
std::vector<ThinkingLine> seenLines;
std::vector<std::vector<Move>> seenPvs;
void collectThinking(const ThinkingLine& line) {
    seenLines.push_back(line);
    std::vector<Move> pv;
    for (int i = 0; i < PvColumns && !isPvTerminator(line.pv[i]); ++i) pv.push_back(line.pv[i]);
    seenPvs.push_back(pv);
}

}  // namespace

TEST_F(SearchTest, ThinkingHookGetsTheWholeLineAndTheUnturnedScore) {
    for (SearchMode mode : {SearchMode::Pondering, SearchMode::Analysis}) {
        resetSearchState();
        seenLines.clear();
        seenPvs.clear();
        Position pos = prepared("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        SearchLimits limits = analysisLimits(6);
        limits.mode = mode;
        limits.thinking = collectThinking;
        testing::internal::CaptureStdout();
        const SearchResult found = searchPosition(worker, pos, limits);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing but the hook prints
        ASSERT_FALSE(seenLines.empty());
        const ThinkingLine& last = seenLines.back();
        EXPECT_EQ(last.depth, 6);
        EXPECT_EQ(last.mode, mode);
        EXPECT_EQ(last.score, found.score);  // the search's own view, in both modes
        EXPECT_LE(last.nodes, worker.nodeCount);
        // A six-ply search's line runs past the two moves xboard prints, and
        // every move of it is legal in turn.
        const std::vector<Move>& pv = seenPvs.back();
        ASSERT_GE(pv.size(), 3u);
        EXPECT_EQ(pv[0], found.move);
        Position walk = pos;
        for (Move m : pv) {
            ASSERT_TRUE(isLegalMove(walk, moveFrom(m), moveTo(m))) << moveText(m);
            UndoRecord undo;
            makeMove(walk, moveFrom(m), moveTo(m), undo);
        }
    }
    // Limits as they come, no printer set: the search writes nothing.
    resetSearchState();
    Position pos = prepared(Start);
    SearchLimits limits;
    limits.mode = SearchMode::Analysis;
    limits.maxDepth = 5;
    testing::internal::CaptureStdout();
    searchPosition(worker, pos, limits);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SearchTest, NodeBudgetEndsTheSearchWithALegalMove) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10";
    Position pos = prepared(fen);
    const SearchResult unlimited = searchPosition(worker, pos, analysisLimits(7));
    const std::uint64_t full = worker.nodeCount;
    ASSERT_GT(full, 20000u);

    resetSearchState();
    SearchLimits limits = analysisLimits(MaxSearchDepth);
    limits.nodeBudget = 20000;
    const SearchResult budgeted = searchPosition(worker, pos, limits);
    EXPECT_EQ(worker.searchAborted, 1);
    EXPECT_GE(worker.nodeCount, 20000u);
    EXPECT_LT(worker.nodeCount, full);
    EXPECT_LT(budgeted.depthReached, 7);
    EXPECT_TRUE(isLegalMove(pos, moveFrom(budgeted.move), moveTo(budgeted.move)));
    EXPECT_TRUE(isLegalMove(pos, moveFrom(unlimited.move), moveTo(unlimited.move)));
}

TEST_F(SearchTest, GameKeysFromTheLimitsCountAsRepetitions) {
    // Black has only its king: every line loses, unless a king move repeats
    // a position of the game, which scores 0.
    Position pos = prepared("8/8/8/4k3/8/8/3Q4/4K3 b - - 10 40");
    const SearchResult lost = searchPosition(worker, pos, analysisLimits(4));
    EXPECT_LT(lost.score, -500);

    Position after = pos;
    UndoRecord undo;
    makeMove(after, coretest::sq("e5"), coretest::sq("f5"), undo);
    std::uint64_t gameKeys[GameRepetitionSlots] = {};
    gameKeys[99] = sideNeutralKey(after);
    resetSearchState();
    SearchLimits limits = analysisLimits(4);
    limits.gameKeys = gameKeys;
    const SearchResult saved = searchPosition(worker, pos, limits);
    EXPECT_EQ(saved.score, 0);
    EXPECT_EQ(saved.move, mv("e5f5"));
}

namespace {

// Runs `search` on a thread of its own; true when it ended within `limit`.
bool endsWithin(std::future<SearchResult>& search, std::chrono::milliseconds limit) {
    return search.wait_for(limit) == std::future_status::ready;
}

}  // namespace

TEST_F(SearchTest, StopRequestEndsAnAnalysisAndStartsNoFurtherIteration) {
    Position pos = prepared(Start);
    SearchControl control;
    SearchLimits limits = analysisLimits(MaxSearchDepth);
    limits.control = &control;
    auto search = searchtest::startWatchedSearch(worker, pos, limits);
    // Stopped once it has reported an iteration, so that it has a move to
    // give, however slow the machine.
    EXPECT_FALSE(searchtest::waitForProgress([](const searchtest::SearchProgress& p) {
                     return p.reportedDepth > 0;
                 }).ended);
    requestStop(control);
    const bool ended = endsWithin(search, std::chrono::seconds(10));
    if (!ended) requestStop(control);
    ASSERT_TRUE(ended);
    const SearchResult found = search.get();
    EXPECT_LT(found.depthReached, MaxSearchDepth);
    EXPECT_TRUE(isLegalMove(pos, moveFrom(found.move), moveTo(found.move)));

    // The flag stays until the front end resets it: the next search stops at
    // once with no move; after a reset it runs.
    resetSearchState();
    limits.thinking = nullptr;
    limits.currentMove = nullptr;
    EXPECT_EQ(searchPosition(worker, pos, limits).depthReached, 0);
    control.reset();
    limits.maxDepth = 3;
    EXPECT_EQ(searchPosition(worker, pos, limits).depthReached, 3);
}

TEST_F(SearchTest, CrowdedSetUpEndsAtItsDeadlineAndAtAStop) {
    // Fourteen queens a side: the capture trees of the first iterations take
    // seconds (15 s in a release build) and never reach a node with more
    // than three plies left, where the clock is usually looked at.
    const char* fen = "k7/1p6/qqqqqqq1/qqqqqqq1/QQQQQQQ1/QQQQQQQ1/6P1/7K w - - 0 1";
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "analysis stopped in its first iteration" : "300 ms to move");
        resetSearchState();
        Position pos = prepared(fen);
        SearchControl control;
        SearchLimits limits = analysisLimits(MaxSearchDepth);
        limits.control = &control;
        if (!stopped) {
            limits.mode = SearchMode::Timed;
            limits.time.moveTimeMs = 300;
        }
        std::future<SearchResult> search;
        if (stopped) {
            // Stopped once its first root move's capture tree is under way.
            search = searchtest::startWatchedSearch(worker, pos, limits);
            EXPECT_FALSE(searchtest::waitForProgress([](const searchtest::SearchProgress& p) {
                             return p.announcedDepth > 0;
                         }).ended);
            requestStop(control);
        } else {
            search = std::async(std::launch::async, [&] { return searchPosition(worker, pos, limits); });
        }
        const bool ended = endsWithin(search, std::chrono::seconds(5));
        if (!ended) requestStop(control);
        ASSERT_TRUE(ended);
        const SearchResult found = search.get();
        EXPECT_EQ(worker.searchAborted, 1);
        EXPECT_LE(found.depthReached, 1);
        // A first iteration cut short may have no move yet; any move is legal.
        EXPECT_TRUE(found.move == 0 || isLegalMove(pos, moveFrom(found.move), moveTo(found.move)));
    }
}

TEST_F(SearchTest, PonderHitTurnsAPonderSearchIntoATimedOne) {
    Position pos = prepared(Start);
    SearchControl control;
    SearchLimits limits = analysisLimits(MaxSearchDepth);
    limits.mode = SearchMode::Pondering;
    limits.time.clockCs = 1000;  // ten seconds, the whole game: soft 80 ms, hard 560 ms
    limits.control = &control;
    auto search = searchtest::startWatchedSearch(worker, pos, limits);
    // Pondering knows no clock: a second into its own time, far past the
    // hard limit, the search goes on ...
    EXPECT_FALSE(searchtest::waitForSearchTime(1000).ended);
    // ... until the hit: from then on the limits count from the search's
    // start, which lies well past the hard limit already.
    ponderHit(control);
    const bool ended = endsWithin(search, std::chrono::seconds(10));
    if (!ended) requestStop(control);
    ASSERT_TRUE(ended);
    const SearchResult found = search.get();
    EXPECT_TRUE(isLegalMove(pos, moveFrom(found.move), moveTo(found.move)));
    // Counted from the search's start, not from the hit (that would be at
    // most the 560 ms hard limit).
    EXPECT_GE(found.elapsed, 1000u);
}

// ------------------------------------------------------------------ current move

namespace {
struct CurrentMoveReport {
    int depth;
    Move move;
    int number;
};
std::vector<CurrentMoveReport>& currentMoveReports() {
    static std::vector<CurrentMoveReport> reports;
    return reports;
}
void recordCurrentMove(int depth, Move move, int number) { currentMoveReports().push_back({depth, move, number}); }
}  // namespace

// Reported from the first millisecond on, every root move of every iteration
// is announced in the order it is searched, numbered from 1 (from K in line
// K of a search for several lines), and the search is the one without the
// reports, node for node. With the usual second's wait a short search
// reports nothing.
TEST_F(SearchTest, CurrentMoveReportsNumberTheRootMovesAndChangeNothing) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    Move legal[MaxMoves];
    const int legalCount = legalMoves(prepared(fen), legal);
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        SearchLimits limits = analysisLimits(7);
        limits.multiPv = lines;
        resetSearchState();
        Position quiet = prepared(fen);
        const SearchResult plain = searchPosition(worker, quiet, limits);
        const std::uint64_t plainNodes = worker.nodeCount;

        resetSearchState();
        currentMoveReports().clear();
        limits.currentMove = recordCurrentMove;
        limits.currentMoveAfterMs = 0;
        Position watched = prepared(fen);
        const SearchResult reported = searchPosition(worker, watched, limits);
        EXPECT_EQ(worker.nodeCount, plainNodes);
        EXPECT_EQ(reported.move, plain.move);
        EXPECT_EQ(reported.score, plain.score);

        // Runs of consecutive numbers: one per line and iteration.
        const std::vector<CurrentMoveReport>& all = currentMoveReports();
        ASSERT_FALSE(all.empty());
        int runs = 0;
        std::size_t start = 0;
        for (std::size_t i = 1; i <= all.size(); ++i) {
            if (i < all.size() && all[i].number == all[i - 1].number + 1 && all[i].depth == all[i - 1].depth)
                continue;
            const int line = runs % lines;  // 0 for the best line
            EXPECT_EQ(all[start].number, line + 1) << "run " << runs;
            EXPECT_EQ(all[start].depth, 1 + runs / lines) << "run " << runs;
            // Each line searches every root move the earlier lines left.
            EXPECT_EQ(static_cast<int>(i - start), legalCount - line) << "run " << runs;
            for (std::size_t k = start; k < i; ++k) {
                EXPECT_NE(std::find(legal, legal + legalCount, all[k].move), legal + legalCount)
                    << moveText(all[k].move);
                for (std::size_t e = start; e < k; ++e) EXPECT_NE(all[e].move, all[k].move);
            }
            ++runs;
            start = i;
        }
        EXPECT_EQ(runs, 7 * lines);
    }

    resetSearchState();
    currentMoveReports().clear();
    SearchLimits limits = analysisLimits(4);
    limits.currentMove = recordCurrentMove;
    Position pos = prepared(fen);
    searchPosition(worker, pos, limits);
    EXPECT_TRUE(currentMoveReports().empty());
}

// ------------------------------------------------------------------ bench

TEST(Bench, RepeatedSearchesGiveTheSameNodeCount) {
    for (int i = 0; i < benchPositionCount(); i += 7) {
        Move first = 0, second = 0;
        int firstScore = 0, secondScore = 0;
        const std::uint64_t a = benchSearch(coretest::sharedTables(), benchPosition(i), 3, first, firstScore);
        const std::uint64_t b = benchSearch(coretest::sharedTables(), benchPosition(i), 3, second, secondScore);
        EXPECT_GT(a, 0u) << benchPosition(i);
        EXPECT_EQ(a, b) << benchPosition(i);
        EXPECT_EQ(first, second) << benchPosition(i);
        EXPECT_EQ(firstScore, secondScore) << benchPosition(i);
    }
    searchtest::clearSharedTables();
}
