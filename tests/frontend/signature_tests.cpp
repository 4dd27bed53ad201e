// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// A fixed-depth search depends on the position alone: nothing a previous
// search or the game left behind may change its node count.
#include "frontend/frontend_test_support.h"
#include "search/bench.h"

using frontendtest::FrontEndTest;

namespace {

// A silent analysis-mode search of the game position with the front end's
// own worker and limits, cut at `depth`.
std::uint64_t searchNodes(Engine& engine, int depth) {
    Position pos = engine.game.position;
    SearchLimits limits = searchLimits(engine, SearchMode::Analysis);
    limits.maxDepth = depth;
    limits.thinking = nullptr;
    const SearchResult result = searchPosition(mainWorker(engine.tables.pool), pos, limits);
    EXPECT_EQ(result.depthReached, depth);
    return mainWorker(engine.tables.pool).nodeCount;
}

}  // namespace

TEST_F(FrontEndTest, SameSearchAfterNewAndAfterSetboardCountsTheSameNodes) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11",
    };
    commands("new\n");
    const std::uint64_t afterNew = searchNodes(engine, 6);
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        commands(std::string("setboard ") + fen + "\n");
        const std::uint64_t first = searchNodes(engine, 6);
        // A game played on in between, then the same set-up again.
        commands("new\ne2e4\ne7e5\n");
        searchNodes(engine, 5);
        commands(std::string("setboard ") + fen + "\n");
        EXPECT_EQ(searchNodes(engine, 6), first);
    }
    commands("new\n");
    EXPECT_EQ(searchNodes(engine, 6), afterNew);
    // The same search as a bench search (a fresh game on that position, in
    // tables of its own).
    Move move = 0;
    int score = 0;
    SearchTables tables;
    EXPECT_EQ(benchSearch(tables, fens[0], 6, move, score), afterNew);
}

TEST_F(FrontEndTest, DepthLimitBoundsTheEnginesOwnSearch) {
    engine.depthLimit = 3;
    block("level 40 5 0\ntime 30000\nnew\ngo\n");
    engine.depthLimit = MaxSearchDepth;
    EXPECT_EQ(mainWorker(engine.tables.pool).iterationDepth, 3);
    EXPECT_NE(output().find("move "), std::string::npos) << output();
}
