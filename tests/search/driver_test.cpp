// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The iterative-deepening driver: time limits, thinking lines, continuing or
// clearing the table, the stop rules and positions without moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "rules/game.h"
#include "search/bench.h"
#include "search/driver.h"
#include "search/search_progress.h"
#include "search/search_test_support.h"
#include "search/state.h"

using coretest::moveText;
using coretest::mv;
using searchtest::analysisLimits;
using searchtest::prepared;
using searchtest::SearchTest;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct RunResult {
    int score;
    Move move;
    std::uint32_t elapsed;
    int depth;
    std::vector<std::string> lines;
};

// One search with the xboard thinking lines captured.
RunResult runSearch(SearchWorker& worker, Position& pos, int mode, int maxDepth, std::uint32_t movesToGo = 0,
                    std::uint32_t clockTime = 0) {
    SearchLimits limits;
    limits.mode = mode;
    limits.maxDepth = maxDepth;
    limits.movesToGo = movesToGo;
    limits.clockTime = clockTime;
    testing::internal::CaptureStdout();
    const SearchResult found = searchPosition(worker, pos, limits);
    RunResult r{found.score, found.move, found.elapsed, found.depthReached,
                linesOf(testing::internal::GetCapturedStdout())};
    return r;
}

int depthOf(const std::string& line) { return std::stoi(line.substr(0, line.find(' '))); }

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

// ------------------------------------------------------------ time limits

TEST(TimeLimits, ArithmeticOfEachMode) {
    struct Case {
        const char* name;
        std::uint32_t movesToGo, clockTime;
        int mode;
        bool reused;
        std::uint32_t increment, moveShare;
        std::int32_t soft, hard;
    };
    const Case cases[] = {
        // base = trunc(59300 / 2.3 / 50) = 515; hard = min(59500, min(59300, 3605)).
        {"whole game, one minute", 0, 6000, 0, false, 0, 742, 515, 3605},
        // base = trunc(57300 / 115) = 498; hard = min(59500, 3486 + 2000).
        {"whole game with increment", 0, 6000, 0, false, 2, 742, 2498, 5486},
        // soft = trunc(299000 / 2.3 / 40.3); hard = min(299000 - 39 * 742 * 6.67, 7 * 3225).
        {"forty moves in five minutes", 40, 30000, 0, false, 0, 742, 3225, 22575},
        // The other moves' shares exceed the clock: trunc(299000 - 39 * 7000 * 6.666666666666666).
        {"shares larger than the clock", 40, 30000, 0, false, 0, 7000, 3225, -1520999},
        {"continued search takes 70%", 0, 6000, 0, true, 0, 742, 360, 2523},
        {"continued, forty moves", 40, 30000, 0, true, 0, 742, 2257, 15802},
        // Little clock: the limits go negative (base = trunc(-200 / 115) = -1).
        {"half a second left", 0, 50, 0, false, 0, 742, -1, -200},
        // The clock is read as at least 1.1 s for the soft limit.
        // trunc(100 / 2.3 / 1.3) = 33; hard = min(500 - 1000, 7 * 33).
        {"last move of the control", 1, 50, 0, false, 0, 742, 33, -500},
        {"pondering has no limit", 40, 30000, 1, false, 0, 742, 36000000, 36000000},
        {"analysis has no limit", 0, 0, 2, true, 5, 742, 36000000, 36000000},
    };
    for (const Case& c : cases) {
        const TimeLimits limits = computeTimeLimits(c.movesToGo, c.clockTime, c.mode, c.reused, c.increment, c.moveShare);
        EXPECT_EQ(limits.soft, c.soft) << c.name;
        EXPECT_EQ(limits.hard, c.hard) << c.name;
    }
}

TEST(TimeLimits, AbsurdClocksSaturateInsteadOfOverflowing) {
    constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::uint32_t movesToGo, clockTime, increment, moveShare;
        std::int32_t soft, hard;
    };
    const Case cases[] = {
        // base = trunc((42949672950 - 700) / 115); 7 * base no longer fits.
        {0, 0xFFFFFFFFu, 0, 742, 373475410, Most},
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 742, Most, Most},
        // soft = trunc((42949672950 - 1000) / 2.3 / 1000.3); the shares sink hard below the range.
        {1000, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 18668169, Least},
    };
    for (const Case& c : cases) {
        const TimeLimits limits = computeTimeLimits(c.movesToGo, c.clockTime, 0, false, c.increment, c.moveShare);
        EXPECT_EQ(limits.soft, c.soft) << c.movesToGo << " " << c.increment;
        EXPECT_EQ(limits.hard, c.hard) << c.movesToGo << " " << c.increment;
    }
}

// Time Usage scales a timed search's limits; the hard limit stays within
// what the clock can pay, and 100 leaves the time rule exactly as it is.
TEST(TimeLimits, UsageScalesWithinTheClock) {
    struct Case {
        int percent;
        std::uint32_t movesToGo, clockTime;
        TimeLimits base, expected;
        double incrementMs = 0.0;
    };
    const Case cases[] = {
        {100, 0, 6000, {515, 3605}, {515, 3605}},
        {200, 0, 6000, {515, 3605}, {1030, 7210}},
        {50, 0, 6000, {515, 3605}, {257, 1802}},
        // 60 s with 40 moves to go at 500%: well within the clock.
        {500, 40, 6000, {634, 4438}, {3170, 22190}},
        // Five seconds left: the hard limit stops half a second short of
        // the flag (sudden death), a second short with moves to go; the
        // soft limit never passes the hard one.
        {500, 0, 500, {40, 3000}, {200, 4500}},
        {500, 1, 500, {1739, 4000}, {4000, 4000}},
        // Nothing left to pay with: no time at all, whatever the setting.
        {300, 0, 40, {-1, -100}, {-300, -300}},
        {300, 0, 40, {50, 100}, {0, 0}},
        // 10 s + 0.1: the increment in each limit stays, the clock's share
        // is scaled, up or down.
        {300, 0, 1000, {180, 660}, {340, 1780}, 100.0},
        {50, 0, 1000, {180, 660}, {140, 380}, 100.0},
        // At the clock's floor only the increment is left: it is spent, no
        // more (three times it would drain the clock again).
        {300, 0, 80, {100, 100}, {100, 100}, 100.0},
        // A limit the clock cut below the increment is not scaled.
        {300, 0, 55, {100, 50}, {50, 50}, 100.0},
        // With moves to go the time rule has no increment in it: all scales.
        {200, 40, 6000, {634, 4438}, {1268, 8876}, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% of " << c.base.soft << "/" << c.base.hard);
        const TimeLimits scaled = scaleTimeLimits(c.base, c.percent, c.clockTime, c.movesToGo, c.incrementMs);
        EXPECT_EQ(scaled.soft, c.expected.soft);
        EXPECT_EQ(scaled.hard, c.expected.hard);
    }
}

// A game at 10 s + 0.1 in which every move spends its soft limit: a
// higher setting spends more early on, and no setting drains the clock to
// its floor (where only the increment is left to think with) in the first
// forty moves.
TEST(TimeLimits, UsageWithAnIncrementNeverStarvesTheGame) {
    const double increment = 100.0;
    std::vector<double> spentEarly;
    for (const int percent : {10, 100, 200, 300, 500}) {
        SCOPED_TRACE(percent);
        double clockMs = 10000.0, early = 0.0;
        for (int move = 1; move <= 40; ++move) {
            const auto clockCs = static_cast<std::uint32_t>(clockMs / 10.0);
            const TimeLimits limits = scaleTimeLimits(
                computeTimeLimitsMs(0, clockCs, 0, false, increment, 0), percent, clockCs, 0, increment);
            ASSERT_GT(limits.soft, 0);
            ASSERT_LE(limits.soft, clockMs - 500.0);
            clockMs += increment - limits.soft;
            if (move <= 10) early += limits.soft;
        }
        EXPECT_GT(clockMs, 1500.0);
        spentEarly.push_back(early);
    }
    EXPECT_TRUE(std::is_sorted(spentEarly.begin(), spentEarly.end()));
    EXPECT_LT(spentEarly.front(), spentEarly.back());
}

// --------------------------------------------------------- thinking lines

// The line shows the moves of the table's line, never the terminator pair
// that ends it (a GUI shows "g1f3 b1b1" as two moves).
TEST(ThinkingLines, NormalAndPonderFormats) {
    struct Case {
        const char* fen;
        unsigned depth;
        int score;
        std::uint32_t centiseconds;
        std::uint64_t nodes;
        Move first, second;
        bool ponder;
        const char* expected;
    };
    const char* const promotion = "7k/P7/8/8/8/8/8/K7 w - - 0 1";
    const Case cases[] = {
        {initialFen, 7, 35, 12, 45678, mv("e2e4"), mv("e7e5"), false, "7 35 12 45678 e2e4 e7e5\n"},
        {initialFen, 12, -120, 0, 1, mv("g1f3"), PvTableCut, false, "12 -120 0 1 g1f3\n"},
        {promotion, 31, 9995, 400000000u, 12345678901234ULL, mv("a7a8"), PvRepetition, false,
         "31 9995 400000000 12345678901234 a7a8\n"},
        {initialFen, 5, -40, 3, 999, mv("d2d4"), 0, true, "5 -40 3 999 (d2d4)\n"},
        {initialFen, 6, 20, 4, 1000, mv("d2d4"), mv("g8f6"), true, "6 20 4 1000 (d2d4) g8f6\n"},
        // A second entry that is no move of the line (white's move again).
        {initialFen, 8, 10, 5, 2000, mv("e2e4"), mv("d2d4"), false, "8 10 5 2000 e2e4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Position root;
        ASSERT_TRUE(parseFen(root, c.fen));
        // The line's score is the search's own; the ponder format turns it.
        const Move pv[3] = {c.first, c.second, PvEndOfLine};
        const ThinkingLine line{static_cast<int>(c.depth), c.ponder ? -c.score : c.score, c.centiseconds * 10 + 9,
                                c.nodes, pv, c.ponder ? 1 : 2, &root};
        testing::internal::CaptureStdout();
        printXboardThinking(line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
}

// --------------------------------------------------------------- searches

TEST_F(SearchTest, FirstSearchStartsAtDepthOneAndReportsFromDepthThree) {
    Position pos = prepared(Start);
    const RunResult r = runSearch(worker, pos, 2, 5);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(depthOf(r.lines.front()), 3);
    int last = 0;
    for (const std::string& line : r.lines) {
        EXPECT_GE(depthOf(line), last) << line;
        last = depthOf(line);
    }
    EXPECT_EQ(last, 5);
    EXPECT_EQ(r.depth, 5);
    EXPECT_EQ(isGeneratedMove(pos, moveFrom(r.move), moveTo(r.move)), 1);
    // The last line names the chosen move.
    EXPECT_EQ(r.lines.back().substr(r.lines.back().size() - 9, 4), moveText(r.move));
}

TEST_F(SearchTest, PonderLinesNegateTheScoreAndBracketTheMove) {
    Position pos = prepared("r3k3/pp6/8/3N4/8/8/PP6/4K3 w - - 0 1");
    const RunResult ponder = runSearch(worker, pos, 1, 4);
    resetSearchState();
    const RunResult normal = runSearch(worker, pos, 2, 4);
    ASSERT_EQ(ponder.lines.size(), normal.lines.size());
    ASSERT_FALSE(ponder.lines.empty());
    for (std::size_t i = 0; i < normal.lines.size(); ++i) {
        std::istringstream p(ponder.lines[i]), n(normal.lines[i]);
        int pd, ps, nd, ns;
        std::string pt, nt, pn, nn, pm, nm;
        p >> pd >> ps >> pt >> pn >> pm;
        n >> nd >> ns >> nt >> nn >> nm;
        EXPECT_EQ(pd, nd);
        EXPECT_EQ(ps, -ns);
        EXPECT_EQ(pn, nn);
        EXPECT_EQ(pm, "(" + nm + ")");
    }
    EXPECT_EQ(ponder.score, normal.score);  // the result itself is not turned
}

namespace {

// An exact root entry as a finished deep search leaves it.
void storeRoot(const Position& pos, int score, Move move, int depth, bool exact = true) {
    hashStore(exact ? -NoBound : score, NoBound, score, move, depth, pos, 0);
}

// Another position's entry, to see whether the table was cleared or aged.
Position otherPosition() { return prepared("4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1"); }

bool otherEntrySurvived() {
    HashProbe probe{};
    return hashProbe(1, otherPosition(), probe, 0) == 1;
}

}  // namespace

TEST_F(SearchTest, DeepExactRootEntryIsContinuedWithoutSearching) {
    for (int mode : {0, 1}) {
        resetSearchState();
        Position pos = prepared(Start);
        storeRoot(pos, 37, mv("e2e4"), 12);
        hashStore(-NoBound, NoBound, 5, mv("d2d3"), 3, otherPosition(), 0);
        const RunResult r = runSearch(worker, pos, mode, 12, 0, 6000);
        // The iteration taken from the table reports nothing: it holds no
        // figure of this search (it used to print "12 37 0 1 e2e4").
        EXPECT_TRUE(r.lines.empty()) << r.lines.front();
        EXPECT_EQ(r.score, 37);
        EXPECT_EQ(r.move, mv("e2e4"));
        EXPECT_EQ(r.depth, 12);
        EXPECT_EQ(worker.nodeCount, 1u);
        // Aged, not cleared: the other entry is still there, now stale.
        const HashEntry* slot = &transpositionTable[otherPosition().key & HashSlotMask];
        EXPECT_TRUE(entryStale(*slot));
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
        hashStore(-NoBound, NoBound, 5, mv("d2d3"), 3, otherPosition(), 0);
        const RunResult r = runSearch(worker, pos, 2, 3);
        EXPECT_FALSE(otherEntrySurvived()) << c.name;
        ASSERT_EQ(r.lines.size() > 0, true) << c.name;
        EXPECT_EQ(depthOf(r.lines.front()), 3) << c.name;
        EXPECT_GT(worker.nodeCount, 1u) << c.name;
    }
}

TEST_F(SearchTest, SixMateIterationsEndTheSearch) {
    Position pos = prepared("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    const RunResult r = runSearch(worker, pos, 2, 31);
    EXPECT_EQ(r.depth, 6);
    EXPECT_EQ(r.move, mv("d1d8"));
    EXPECT_EQ(r.score, MateScore - 1);
}

TEST_F(SearchTest, NegativeLimitsStopTheFourthIterationAtItsRoot) {
    // Half a second left: soft -1 (never reached as unsigned), hard -200, so the
    // deadline is already past when iteration 4 reaches its root.
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10";
    Position pos = prepared(fen);
    const RunResult timed = runSearch(worker, pos, 0, 31, 0, 50);
    EXPECT_EQ(timed.depth, 4);
    EXPECT_EQ(worker.searchAborted, 1);
    // The aborted iteration's -20000 is not believed: depth 3's result stands.
    resetSearchState();
    const RunResult three = runSearch(worker, pos, 2, 3);
    EXPECT_EQ(timed.score, three.score);
    EXPECT_EQ(timed.move, three.move);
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
        const RunResult r = runSearch(worker, pos, 0, 31, 0, 6000);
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
    runSearch(worker, pos, 2, 4);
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
    for (int mode : {1, 2}) {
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
    // No printer: nothing at all.
    resetSearchState();
    Position pos = prepared(Start);
    testing::internal::CaptureStdout();
    searchPosition(worker, pos, analysisLimits(5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SearchTest, NodeBudgetEndsTheSearchWithALegalMove) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10";
    Position pos = prepared(fen);
    const SearchResult unlimited = searchPosition(worker, pos, analysisLimits(7));
    const std::uint64_t full = worker.nodeCount;
    ASSERT_GT(full, 20000u);

    resetSearchState();
    SearchLimits limits = analysisLimits(31);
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
    SearchLimits limits = analysisLimits(31);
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
    EXPECT_LT(found.depthReached, 31);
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
        SearchLimits limits = analysisLimits(31);
        limits.control = &control;
        if (!stopped) {
            limits.mode = 0;
            limits.moveTime = 300;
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
    SearchLimits limits = analysisLimits(31);
    limits.mode = 1;
    limits.clockTime = 1000;  // ten seconds, the whole game: soft 80 ms, hard 560 ms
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
        const std::uint64_t a = benchSearch(benchPosition(i), 3, first, firstScore);
        const std::uint64_t b = benchSearch(benchPosition(i), 3, second, secondScore);
        EXPECT_GT(a, 0u) << benchPosition(i);
        EXPECT_EQ(a, b) << benchPosition(i);
        EXPECT_EQ(first, second) << benchPosition(i);
        EXPECT_EQ(firstScore, secondScore) << benchPosition(i);
    }
    searchtest::clearSharedTables();
}
