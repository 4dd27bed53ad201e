// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Engines are objects: two in one process search side by side, each with
// its own game, tables and threads, and find what each finds alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "frontend/engine.h"
#include "rules/game.h"

namespace {

struct Found {
    Move move = 0;
    int score = 0;
    std::uint64_t nodes = 0;
};

// A silent fixed-depth search of `fen` on the engine's own search thread,
// waited for.
Found searchToDepth(Engine& engine, const char* fen, int depth) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen));
    setGamePosition(engine, pos, false);
    clearTables(engine);
    SearchLimits limits = searchLimits(engine, SearchMode::Analysis);
    limits.maxDepth = depth;
    Found found;
    const SearchFinish finish = [&found](Engine& e, const SearchResult& result) {
        return deliverAnswer(e, [&](bool) {
            found = Found{result.move, result.score, mainWorker(e.tables.pool).nodeCount};
            return false;
        });
    };
    EXPECT_TRUE(startSearch(engine, limits, finish));
    waitForAnswer(engine);
    stopAndJoin(engine);
    return found;
}

constexpr const char* Middlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* Endgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

TEST(Engines, TwoSearchSideBySideAsEachDoesAlone) {
    const std::unique_ptr<Engine> first = makeEngine();
    const std::unique_ptr<Engine> second = makeEngine();
    const Found aloneFirst = searchToDepth(*first, Middlegame, 8);
    const Found aloneSecond = searchToDepth(*second, Endgame, 11);
    ASSERT_NE(aloneFirst.move, 0);
    ASSERT_NE(aloneSecond.move, 0);

    Found togetherFirst, togetherSecond;
    std::thread a([&] { togetherFirst = searchToDepth(*first, Middlegame, 8); });
    std::thread b([&] { togetherSecond = searchToDepth(*second, Endgame, 11); });
    a.join();
    b.join();
    EXPECT_EQ(togetherFirst.move, aloneFirst.move);
    EXPECT_EQ(togetherFirst.score, aloneFirst.score);
    EXPECT_EQ(togetherFirst.nodes, aloneFirst.nodes);
    EXPECT_EQ(togetherSecond.move, aloneSecond.move);
    EXPECT_EQ(togetherSecond.score, aloneSecond.score);
    EXPECT_EQ(togetherSecond.nodes, aloneSecond.nodes);
    // Each engine kept its own game.
    Position middlegame;
    ASSERT_TRUE(parseFen(middlegame, Middlegame));
    EXPECT_EQ(first->game.position.key, middlegame.key);
}

}  // namespace
