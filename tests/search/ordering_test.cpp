// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Move ordering: the cheap balance sort, the full scores (captures, killers,
// history, unsafe king moves), the promising count and the table scaling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/core_test_support.h"
#include "search/ordering.h"
#include "search/search.h"

using coretest::moveText;
using coretest::mv;
using coretest::place;
using coretest::sq;

namespace {

// White: a knight can take an undefended pawn (e5), the queen a defended one
// (d5); the king's steps to e2 and f1 run into the bishop on a6.
const char* const orderingSetup = "w Ke1 Qd1 Nf3 Pa2 Ph2 kh8 pe5 pd5 pc6 ba6";

// The result keeps the generator's order, which the tie checks below depend on. Moves that leave
// the king attacked are still in it: e1e2 and e1f1 must be present for the full ordering to place
// them last.
std::vector<Move> allMoves(Position& pos) {
    Move list[MaxMoves];
    const int n = static_cast<int>(generateMoves(pos, list, 0));
    return std::vector<Move>(list, list + n);
}

std::vector<std::string> texts(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves) out.push_back(moveText(m));
    return out;
}

// A fifth argument of 2 selects the cheap ordering, while the later tests pass 3 or more to get
// the full one. Cheap ordering looks only at the immediate balance change, so d1d5 ranks near the
// top although the pawn on c6 can recapture the queen.
TEST(OrderMoves, CheapOrderingSortsByBalanceChangeAloneAndPromisesNothing) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position pos = place(orderingSetup);
    const Position before = pos;
    std::vector<Move> original = allMoves(pos);
    std::vector<Move> list = original;
    // The killers sit at ply 4, the same ply that is passed to orderMoves, so a cheap ordering
    // that consulted them would move a2a3 or h2h3 forward and fail the checks on the first two
    // places.
    worker.killerTable[4] = {mv("a2a3"), 5, mv("h2h3"), 3};

    EXPECT_EQ(orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 2, 4), 0);
    EXPECT_TRUE(samePosition(pos, before));

    // Gives a move's place in the generated list, or -1 if it was not generated.
    auto originalIndex = [&](Move m) {
        for (std::size_t i = 0; i < original.size(); ++i) {
            if (original[i] == m) return static_cast<int>(i);
        }
        return -1;
    };
    ASSERT_EQ(list.size(), original.size());
    // Equal length and membership alone would let one move replace another. The pass below closes
    // that gap: duplicates have equal gain, so they would fall in one run of ties, where the
    // original index must strictly rise.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_GE(originalIndex(list[i]), 0);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const int previous = moveGain(pos, list[i - 1]);
        const int current = moveGain(pos, list[i]);
        EXPECT_GE(previous, current) << moveText(list[i - 1]) << " " << moveText(list[i]);
        // Ties must keep generation order, so the sort has to be stable.
        if (previous == current) {
            EXPECT_LT(originalIndex(list[i - 1]), originalIndex(list[i]));
        }
    }
    // The two pawn captures gain most, the killers notwithstanding.
    const std::vector<std::string> order = texts(list);
    EXPECT_TRUE((order[0] == "d1d5" && order[1] == "f3e5") || (order[0] == "f3e5" && order[1] == "d1d5"));
}

// The expected tiers, from the top, are the winning capture, killers, quiet moves by history, the
// losing capture and finally king steps onto attacked squares.
TEST(OrderMoves, FullOrderingScoresCapturesKillersHistoryAndUnsafeKingMoves) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position pos = place(orderingSetup);
    const Position before = pos;
    std::vector<Move> list = allMoves(pos);
    const int ply = 4;
    // No piece stands on b1, so this entry can match nothing and its higher counter of 5 must not
    // add to the promising count.
    worker.killerTable[ply] = {mv("b1b2"), 5, mv("a2a3"), 3};  // move1 is not in the list
    worker.killerTable[ply + 2] = {mv("h2h3"), 2, 0, 0};
    // The score lifts f3g5 above the other quiet moves, yet the returned count stays at 3: a good
    // history does not make a move promising.
    worker.historyTable[historyIndex(0, Knight, sq("g5"))].score = 500;

    const int good = orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 3, ply);
    EXPECT_TRUE(samePosition(pos, before));
    // The winning capture and two killer hits.
    EXPECT_EQ(good, 3);

    const std::vector<std::string> order = texts(list);
    // The checks index four places from the front and three from the back. With at least eight
    // moves the two groups cannot overlap, and one more move lies between them.
    ASSERT_GE(order.size(), 8u);
    EXPECT_EQ(order[0], "f3e5");  // good capture
    EXPECT_EQ(order[1], "a2a3");  // move2 of this ply, 180
    EXPECT_EQ(order[2], "h2h3");  // move1 of ply + 2, 150
    EXPECT_EQ(order[3], "f3g5");  // best history
    const std::size_t n = order.size();
    EXPECT_EQ(order[n - 3], "d1d5");  // losing capture below every quiet move
    EXPECT_EQ(order[n - 2], "e1e2");  // king steps into the bishop's line,
    EXPECT_EQ(order[n - 1], "e1f1");  // in list order
}

TEST(OrderMoves, NearTheRootTheKillersOfThisPlyCount) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position pos = place(orderingSetup);
    std::vector<Move> list = allMoves(pos);
    // Both counters are 1, so the slots decide: move1 is expected ahead of move2. The count of 3
    // is again f3e5 plus the two killers.
    worker.killerTable[1] = {mv("h2h4"), 1, mv("a2a4"), 1};
    EXPECT_EQ(orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 4, 1), 3);
    EXPECT_EQ(texts(list)[1], "h2h4");
    EXPECT_EQ(texts(list)[2], "a2a4");
}

TEST(OrderMoves, KillerCountersAboveTheLimitHalveEveryPly) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    struct Case {
        std::uint16_t count1;
        bool emptyList;  // a node without moves is ordered too
        bool halves;
    };
    const Case cases[] = {{8193, false, true}, {8192, false, false}, {8193, true, true}, {8192, true, false}};
    for (const Case& c : cases) {
        // One worker serves all the cases, so its tables are emptied to keep one case from
        // affecting the next.
        clearOrderingTables(worker);
        Position pos = place(orderingSetup);
        std::vector<Move> list = allMoves(pos);
        if (c.emptyList) list.clear();
        // Only the counters matter here, as both moves are 0. Row 100 is far from the ply being
        // ordered and shows whether the halving reaches the whole table.
        worker.killerTable[4] = {0, c.count1, 0, 3};
        worker.killerTable[100] = {0, 10, 0, 7};
        const int good = orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 3, 4);
        if (c.emptyList) {
            EXPECT_EQ(good, 0);
        }
        // Halving drops the remainder: 8193 becomes 4096, 3 becomes 1 and 7 becomes 3. A counter
        // of exactly 8192 is still within the limit.
        if (c.halves) {
            EXPECT_EQ(worker.killerTable[4].count1, c.count1 >> 1);
            EXPECT_EQ(worker.killerTable[4].count2, 1);
            EXPECT_EQ(worker.killerTable[100].count1, 5);
            EXPECT_EQ(worker.killerTable[100].count2, 3);
        } else {
            EXPECT_EQ(worker.killerTable[4].count1, c.count1);
            EXPECT_EQ(worker.killerTable[100].count1, 10);
        }
    }
}

TEST(OrderMoves, HistoryTriedAboveTheLimitHalvesEveryEntryOnce) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    struct Case {
        std::int32_t tried;
        bool halves;
    };
    const Case cases[] = {{33554433, true}, {33554432, false}};
    // The generated move a2a3 looks up this entry, so it can trigger the halving. The other entry
    // belongs to a black rook, which this position lacks, and changes only if the whole table is
    // halved.
    const int listed = historyIndex(0, Pawn, sq("a3"));
    const int other = historyIndex(1, Rook, sq("h8"));
    for (const Case& c : cases) {
        clearOrderingTables(worker);
        Position pos = place(orderingSetup);
        std::vector<Move> list = allMoves(pos);
        worker.historyTable[listed].tried = c.tried;
        worker.historyTable[other] = {-1001, 64};
        orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 5, 4);
        if (c.halves) {
            EXPECT_EQ(worker.historyTable[listed].tried, c.tried >> 1);
            // Shifting rounds down, so -1001 gives -501 where division would give -500. The 32
            // below, from 64, shows that a single call halves only once.
            EXPECT_EQ(worker.historyTable[other].score, -501);  // arithmetic shift
            EXPECT_EQ(worker.historyTable[other].tried, 32);
        } else {
            EXPECT_EQ(worker.historyTable[listed].tried, c.tried);
            EXPECT_EQ(worker.historyTable[other].score, -1001);
        }
    }
    // The cheap ordering never reads history and never halves it.
    clearOrderingTables(worker);
    Position pos = place(orderingSetup);
    std::vector<Move> list = allMoves(pos);
    worker.historyTable[listed].tried = 33554433;
    orderMoves(worker, pos, list.data(), static_cast<int>(list.size()), 2, 4);
    EXPECT_EQ(worker.historyTable[listed].tried, 33554433);
}

// The steps build on each other in one row. A move already in the row raises its own counter; a
// new one replaces move2 with a count of 1. The pairs then swap only if the second counter is
// strictly greater, so move1 is never evicted directly.
TEST(KillerTable, HitsCountAndTheBusierPairStandsFirst) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    const Move a = mv("e2e4");
    const Move b = mv("d2d4");
    const Move c = mv("g1f3");
    struct Step {
        Move move;
        KillerRow expected;
    };
    const Step steps[] = {
        {a, {a, 1, 0, 0}},  // new move2 with 1 beats count1 0: swapped
        {b, {a, 1, b, 1}},  // equal counters: no swap
        {b, {b, 2, a, 1}},  // b overtakes
        {c, {b, 2, c, 1}},  // c replaces move2
        {c, {b, 2, c, 2}},
        {c, {c, 3, b, 2}},
    };
    for (const Step& s : steps) {
        recordKiller(worker, 7, s.move);
        const KillerRow& row = worker.killerTable[7];
        EXPECT_EQ(row.move1, s.expected.move1);
        EXPECT_EQ(row.count1, s.expected.count1);
        EXPECT_EQ(row.move2, s.expected.move2);
        EXPECT_EQ(row.count2, s.expected.count2);
    }
}

// Counters and scores are shifted right by three while the killer moves stay. Thus 17 becomes 2,
// -17 becomes -3, and a tried count of 7 falls to 0 although its score of 100 leaves 12, so a zero
// count can accompany a nonzero score.
TEST(OrderingTables, IterationScalingDividesByEight) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    worker.killerTable[3] = {mv("e2e4"), 17, mv("d2d4"), 8};
    worker.historyTable[5] = {-17, 17};
    worker.historyTable[700] = {100, 7};
    scaleOrderingTables(worker);
    EXPECT_EQ(worker.killerTable[3].count1, 2);
    EXPECT_EQ(worker.killerTable[3].count2, 1);
    EXPECT_EQ(worker.killerTable[3].move1, mv("e2e4"));
    EXPECT_EQ(worker.historyTable[5].score, -3);  // arithmetic shift
    EXPECT_EQ(worker.historyTable[5].tried, 2);
    EXPECT_EQ(worker.historyTable[700].score, 12);
    EXPECT_EQ(worker.historyTable[700].tried, 0);
}

// Looking at the destination square is not enough: it is empty for the en passant capture on d6
// and for both promotions, yet none of these is quiet. Castling, written as the king's move e1g1,
// does count as quiet.
TEST(OrderingTables, QuietMeansNoCapturePromotionOrEnPassant) {
    struct Case {
        const char* fen;
        const char* move;
        bool quiet;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", true},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", false},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", false},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", true},
    };
    for (const Case& c : cases) {
        const Position pos = coretest::fromFen(c.fen);
        EXPECT_EQ(isQuietMove(pos, mv(c.move)), c.quiet) << c.fen << " " << c.move;
    }
}

}  // namespace
