// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The time manager: a front end's request read into the time rules' units,
// the clock's limits, Time Usage, the limits of each kind of search, the
// soft limit after an iteration and the clock's shares per move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "search/timeman.h"

namespace {

constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();

}  // namespace

TEST(TimeLimits, ClockArithmetic) {
    struct Case {
        const char* name;
        std::uint32_t movesToGo, clockCs;
        bool continued;
        std::uint32_t incrementMs, moveShareCs;
        std::int32_t soft, hard;
    };
    const Case cases[] = {
        // base = trunc(59300 / 2.3 / 50) = 515; hard = min(59500, min(59300, 3605)).
        {"whole game, one minute", 0, 6000, false, 0, 742, 515, 3605},
        // base = trunc(57300 / 115) = 498; hard = min(59500, 3486 + 2000).
        {"whole game with increment", 0, 6000, false, 2000, 742, 2498, 5486},
        // soft = trunc(299000 / 2.3 / 40.3); hard = min(299000 - 39 * 742 * 6.67, 7 * 3225).
        {"forty moves in five minutes", 40, 30000, false, 0, 742, 3225, 22575},
        // The other moves' shares exceed the clock: 299000 - 39 * 7000 * 6.67
        // is below zero, and the hard limit is no time at all.
        {"shares larger than the clock", 40, 30000, false, 0, 7000, 3225, 0},
        {"continued search takes 70%", 0, 6000, true, 0, 742, 360, 2523},
        {"continued, forty moves", 40, 30000, true, 0, 742, 2257, 15802},
        // Little clock: trunc(-200 / 115) and 500 - 700 would be below zero.
        {"half a second left", 0, 50, false, 0, 742, 0, 0},
        {"half a second left, continued", 0, 50, true, 0, 742, 0, 0},
        // The clock is read as at least 1.1 s for the soft limit:
        // trunc(100 / 2.3 / 1.3) = 33; the hard limit, 500 - 1000, is none.
        {"last move of the control", 1, 50, false, 0, 742, 33, 0},
        // The increment alone pays for a move the clock cannot.
        {"the increment without a clock", 0, 60, false, 100, 742, 99, 0},
        // base = trunc((42949672950 - 700) / 115); 7 * base no longer fits.
        {"absurd clock", 0, 0xFFFFFFFFu, false, 0, 742, 373475410, Most},
        {"absurd clock and increment", 0, 0xFFFFFFFFu, false, 0xFFFFFFFFu, 742, Most, Most},
        // soft = trunc((42949672950 - 1000) / 2.3 / 1000.3); the shares sink
        // the hard limit far below zero, where it stops.
        {"absurd shares", 1000, 0xFFFFFFFFu, false, 0, 0xFFFFFFFFu, 18668169, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeLimits limits = clockLimits(c.movesToGo, c.clockCs, c.continued, c.incrementMs, c.moveShareCs);
        EXPECT_EQ(limits.soft, c.soft);
        EXPECT_EQ(limits.hard, c.hard);
    }
}

// Whatever the clock, the increment, the moves, the shares or the usage:
// no rule hands the driver a negative limit (read as unsigned, a negative
// soft limit never ends the search, and a negative hard one can wrap the
// deadline into the future).
TEST(TimeLimits, NoRuleGivesANegativeLimit) {
    const std::uint32_t clocks[] = {0, 1, 49, 50, 70, 100, 110, 300, 1000, 6000, 0xFFFFFFFFu};
    const std::uint32_t increments[] = {0, 100, 5000, 0xFFFFFFFFu};
    const std::uint32_t moves[] = {0, 1, 2, 40, 1000};
    const std::uint32_t shares[] = {0, 742, 100000, 0xFFFFFFFFu};
    for (std::uint32_t clock : clocks)
        for (std::uint32_t increment : increments)
            for (std::uint32_t movesToGo : moves)
                for (std::uint32_t share : shares)
                    for (bool continued : {false, true})
                        for (int percent : {MinTimeUsagePercent, 100, MaxTimeUsagePercent}) {
                            const SearchTime time{clock, movesToGo, increment, share, 0, percent};
                            const TimeLimits limits = searchTimeLimits(time, true, continued);
                            ASSERT_GE(limits.soft, 0) << clock << " " << increment << " " << movesToGo << " " << share
                                                      << " " << continued << " " << percent;
                            ASSERT_GE(limits.hard, 0) << clock << " " << increment << " " << movesToGo << " " << share
                                                      << " " << continued << " " << percent;
                        }
}

// Time Usage scales a timed search's limits; the hard limit stays within
// what the clock can pay, and 100 leaves the time rule exactly as it is.
TEST(TimeLimits, UsageScalesWithinTheClock) {
    struct Case {
        int percent;
        std::uint32_t movesToGo, clockCs;
        TimeLimits base, expected;
        std::uint32_t incrementMs = 0;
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
        {300, 0, 40, {0, 0}, {0, 0}},
        {300, 0, 40, {50, 100}, {0, 0}},
        // 10 s + 0.1: the increment in each limit stays, the clock's share
        // is scaled, up or down.
        {300, 0, 1000, {180, 660}, {340, 1780}, 100},
        {50, 0, 1000, {180, 660}, {140, 380}, 100},
        // At the clock's floor only the increment is left: it is spent, no
        // more (three times it would drain the clock again).
        {300, 0, 80, {100, 100}, {100, 100}, 100},
        // A limit the clock cut below the increment is not scaled.
        {300, 0, 55, {100, 50}, {50, 50}, 100},
        // With moves to go the time rule has no increment in it: all scales.
        {200, 40, 6000, {634, 4438}, {1268, 8876}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% of " << c.base.soft << "/" << c.base.hard);
        const TimeLimits scaled = scaleTimeLimits(c.base, c.percent, c.clockCs, c.movesToGo, c.incrementMs);
        EXPECT_EQ(scaled.soft, c.expected.soft);
        EXPECT_EQ(scaled.hard, c.expected.hard);
    }
}

// A game at 10 s + 0.1 in which every move spends its soft limit: a
// higher setting spends more early on, and no setting drains the clock to
// its floor (where only the increment is left to think with) in the first
// forty moves.
TEST(TimeLimits, UsageWithAnIncrementNeverStarvesTheGame) {
    const std::uint32_t increment = 100;
    std::vector<double> spentEarly;
    for (const int percent : {10, 100, 200, 300, 500}) {
        SCOPED_TRACE(percent);
        double clockMs = 10000.0, early = 0.0;
        for (int move = 1; move <= 40; ++move) {
            const auto clockCs = static_cast<std::uint32_t>(clockMs / 10.0);
            const TimeLimits limits = searchTimeLimits(SearchTime{clockCs, 0, increment, 0, 0, percent}, true, false);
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

// Pondering and analysis have no limit until a ponder hit; a fixed move
// time is both limits, unscaled and not shortened for a continued search;
// otherwise the clock's limits with the usage applied.
TEST(TimeLimits, EachKindOfSearch) {
    struct Case {
        const char* name;
        SearchTime time;
        bool timed, continued;
        TimeLimits expected;
    };
    const Case cases[] = {
        {"pondering or analysis", {30000, 40, 0, 742, 0, 100}, false, false, {NoTimeLimitMs, NoTimeLimitMs}},
        {"a move time ignores the clock", {30000, 40, 0, 742, 250, 300}, true, true, {250, 250}},
        {"no move time: the clock", {30000, 40, 0, 742, 0, 100}, true, false, {3225, 22575}},
        {"continued", {6000, 0, 0, 742, 0, 100}, true, true, {360, 2523}},
        {"the usage scales the clock's limits", {6000, 0, 0, 742, 0, 200}, true, false, {1030, 7210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeLimits limits = searchTimeLimits(c.time, c.timed, c.continued);
        EXPECT_EQ(limits.soft, c.expected.soft);
        EXPECT_EQ(limits.hard, c.expected.hard);
    }
}

// What each protocol was given, read once for both: the move overhead off
// the clock and the move time, a least time instead of none, ten hours at
// most, the clock's own share where the front end has none.
TEST(TimeRequests, ReadIntoTheRulesUnits) {
    struct Case {
        const char* name;
        TimeRequest request;
        SearchTime expected;
    };
    const Case cases[] = {
        {"a clock with an increment and moves to go",
         {.clockMs = 60009, .incrementMs = 500, .movesToGo = 20, .overheadMs = 0, .usagePercent = 150},
         {6000, 20, 500, (6000 - 300) / 20, 0, 150}},
        {"the overhead comes off the clock", {.clockMs = 60000, .overheadMs = 1000}, {5900, 0, 0, 0, 0, 100}},
        {"an overhead larger than the clock leaves none", {.clockMs = 300, .overheadMs = 1000}, {0, 0, 0, 0, 0, 100}},
        {"the front end's own share is kept",
         {.clockMs = 300000, .movesToGo = 40, .moveShareCs = 742},
         {30000, 40, 0, 742, 0, 100}},
        {"a negative increment is none", {.clockMs = 1000, .incrementMs = -50}, {100, 0, 0, 0, 0, 100}},
        {"a move time less the overhead",
         {.moveTimeMs = 1000, .overheadMs = 200},
         {0, 0, 0, DefaultMoveShareCs, 800, 100}},
        {"a move time of nothing is a millisecond",
         {.moveTimeMs = 0, .overheadMs = 200},
         {0, 0, 0, DefaultMoveShareCs, 1, 100}},
        {"a move time beyond ten hours is ten hours",
         {.moveTimeMs = 100000000},
         {0, 0, 0, DefaultMoveShareCs, NoTimeLimitMs, 100}},
        {"neither a clock nor a move time: no limit", {}, {0, 0, 0, DefaultMoveShareCs, NoTimeLimitMs, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchTime time = searchTime(c.request);
        EXPECT_EQ(time.clockCs, c.expected.clockCs);
        EXPECT_EQ(time.movesToGo, c.expected.movesToGo);
        EXPECT_EQ(time.incrementMs, c.expected.incrementMs);
        EXPECT_EQ(time.moveShareCs, c.expected.moveShareCs);
        EXPECT_EQ(time.moveTimeMs, c.expected.moveTimeMs);
        EXPECT_EQ(time.usagePercent, c.expected.usagePercent);
    }
}

// After an iteration the soft limit stretches while the search has not
// settled: a new best move from depth 8 on, a mate seen, a score that
// jumped by more than 110 centipawns.
TEST(TimeLimits, SoftLimitAfterAnIteration) {
    struct Case {
        const char* name;
        int depth;
        bool bestMoveChanged, mateSeen;
        int scoreJump;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"settled", 12, false, false, 110, 1000},
        {"a new best move before depth 8 counts for nothing", 7, true, false, 0, 1000},
        {"a new best move from depth 8 on", 8, true, false, 0, 1300},
        {"a score jump", 5, false, false, 111, 3000},
        {"a mate seen", 5, false, true, 0, 3000},
        {"unsettled wins over a new best move", 9, true, true, 0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(softLimitAfterIteration(1000, c.depth, c.bestMoveChanged, c.mateSeen, c.scoreJump), c.expected);
    }
    EXPECT_EQ(softLimitAfterIteration(Most, 9, false, true, 0), Most);  // saturates, never wraps below zero
}

// The clock's share per move keeps three seconds back; xboard spreads a
// new clock over its control (or 60 moves for a whole game) and takes the
// first search's share over the moves to go (or 50); a weak level's Time
// Usage stops at the option's least.
TEST(TimeShares, ReserveAndAssumedMoves) {
    EXPECT_EQ(moveShare(30000, 40), 742u);
    EXPECT_EQ(moveShare(300, 40), 0u);
    EXPECT_EQ(moveShare(301, 1), 1u);
    EXPECT_EQ(moveShare(30000, 0), 0u);
    EXPECT_EQ(newClockShare(30300, 40), 750u);
    EXPECT_EQ(newClockShare(30300, 0), 500u);
    EXPECT_EQ(firstSearchShare(30300, 30), 1000u);
    EXPECT_EQ(firstSearchShare(30300, 0), 600u);
    EXPECT_EQ(levelTimeUsage(100, 30), 30);
    EXPECT_EQ(levelTimeUsage(200, 300), 600);
    EXPECT_EQ(levelTimeUsage(20, 30), MinTimeUsagePercent);
}
