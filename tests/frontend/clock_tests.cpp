// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The time a front end hands to the search (searchTime) at its edges:
// a clock run out and a move time of nothing. Both protocols come here with
// them (UCI's clock below zero, xboard's "time 0"), and either must still
// give a searched, legal move at once: treated as no limit, the search would
// think on while the clock has already fallen.
#include <gtest/gtest.h>

#include "position/position.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tables.h"
#include "search/tt.h"

TEST(ClockEdges, NoTimeLeftStillSearchesALegalMoveAndStops) {
    struct Case {
        const char* name;
        TimeRequest time;
        int timeUsage;
        int overheadMs;
    };
    const Case cases[] = {
        {"clock 0", {.clockMs = 0}, 100, 0},
        {"clock 0 with an increment", {.clockMs = 0, .incrementMs = 200}, 100, 0},
        {"clock 0, five moves to go", {.clockMs = 0, .movesToGo = 5}, 100, 0},
        {"clock 0, the xboard share of a 40-move control", {.clockMs = 0, .movesToGo = 40, .moveShareCs = 742}, 100, 0},
        {"clock 0 at the largest time usage", {.clockMs = 0}, 500, 0},
        {"clock below the move overhead", {.clockMs = 30}, 100, 50},
        {"move time 0", {.moveTimeMs = 0}, 100, 0},
        {"move time 0 below the move overhead", {.moveTimeMs = 0}, 100, 100},
    };
    const char* const fen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7";
    SearchTables tables;
    SearchWorker& clockWorker = mainWorker(tables.pool);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLimits limits;
        limits.mode = SearchMode::Timed;
        limits.thinking = nullptr;
        TimeRequest time = c.time;
        time.usagePercent = c.timeUsage;
        time.overheadMs = c.overheadMs;
        limits.time = searchTime(time);
        Position pos;
        ASSERT_TRUE(parseFen(pos, fen));
        const Position root = pos;
        clearTranspositionTable(tables.tt);
        const SearchResult found = searchPosition(clockWorker, pos, limits);
        EXPECT_TRUE(found.move != 0 && isLegalMove(root, moveFrom(found.move), moveTo(found.move)));
        EXPECT_GE(found.depthReached, 1);
        // Stopped by the clock within the first iterations, far below the
        // depth an unlimited search goes on to.
        EXPECT_LE(found.depthReached, 8);
    }
}
