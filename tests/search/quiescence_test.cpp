// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Quiescence search: candidate selection and ordering, the delta test, fail
// hard on the stand pat, fail soft on moves, mate scores, pruning and the
// node count.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/core_test_support.h"
#include "search/quiescence.h"
#include "search/search.h"

using coretest::fromFen;
using coretest::moveText;
using coretest::mv;
using coretest::place;
using coretest::sq;

namespace {

using ScoredMoves = std::vector<std::pair<std::string, int>>;

int checkerOf(const Position& pos) {
    return findAttacker(pos, pos.kingSquare[pos.sideToMove - 1], pos.sideToMove);
}

ScoredMoves candidates(Position& pos, int qdepth, int nodeType, int standPat = 0, int alpha = -NoBound) {
    Move list[MaxMoves];
    int scores[MaxMoves];
    const int n = quiescenceMoves(coretest::sharedTables().eval, pos, list, scores, checkerOf(pos), qdepth, nodeType,
                                  standPat, alpha);
    ScoredMoves out;
    for (int i = 0; i < n; ++i) out.emplace_back(moveText(list[i]), scores[i]);
    return out;
}

struct CandidateCase {
    const char* name;
    const char* fen;
    int qdepth;
    int nodeType;
    ScoredMoves expected;
};

TEST(QuiescenceMoves, SelectionAndOrderingScores) {
    const CandidateCase cases[] = {
        {"quiet knight checks at the first level below a PV node", "4k3/p7/8/8/4N3/8/8/4K3 w - - 0 1", 0, PvNode,
         {{"e4d6", 14400 - 300}, {"e4f6", 14400 - 300}}},
        {"no quiet checks one level further down", "4k3/p7/8/8/4N3/8/8/4K3 w - - 0 1", -1, PvNode, {}},
        {"no quiet checks below other nodes", "4k3/p7/8/8/4N3/8/8/4K3 w - - 0 1", 0, CutNode, {}},
        // A check along the file keeps 14400, along the rank it gets 1600.
        {"rook checks by file and by rank", "8/8/8/8/7k/1R6/8/K7 w - - 0 1", 0, PvNode,
         {{"b3b4", 14400 - 500}, {"b3h3", 1600 - 500}}},
        // Only the capture onto the last rank gets the bonus.
        {"capturing promotion before pushing promotion", "r7/1P6/7k/8/8/8/8/7K w - - 0 1", -1, AllNode,
         {{"b7a8", 16 * 500 + 12000 - 100}, {"b7b8", 14400 - 100}}},
        {"black promotions", "k7/8/8/8/8/7K/6p1/7R b - - 0 1", -1, AllNode,
         {{"g2h1", 16 * 500 + 12000 - 100}, {"g2g1", 14400 - 100}}},
        {"en passant is a diagonal move to an empty square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", -1, AllNode,
         {{"e5d6", 1600 - 100}}},
        {"captures by value of victim then mover", "4k3/8/8/2n4q/3P4/8/8/4K2R w - - 0 1", -1, AllNode,
         {{"h1h5", 16 * 900 - 500}, {"d4c5", 16 * 300 - 100}}},
        // In check every evasion stays, scored by victim and mover only.
        {"evasions", "4k3/8/8/2n5/4R3/8/8/K7 b - - 0 1", -1, AllNode,
         {{"c5e4", 16 * 500 - 300},
          {"c5e6", -300},
          {"e8d7", -1200},
          {"e8d8", -1200},
          {"e8f7", -1200},
          {"e8f8", -1200}}},
    };
    for (const CandidateCase& c : cases) {
        Position pos = fromFen(c.fen);
        const Position before = pos;
        EXPECT_EQ(candidates(pos, c.qdepth, c.nodeType), c.expected) << c.name;
        EXPECT_TRUE(samePosition(pos, before)) << c.name;
    }
}

// The exact balance change of a white move, seen from white.
int balanceChange(Position pos, Move m) {
    const int before = taperedBalance(pos);
    UndoRecord undo;
    makeMove(pos, moveFrom(m), moveTo(m), undo);
    return -taperedBalance(pos) - before;
}

TEST(QuiescenceMoves, DeltaTestDropsMovesThatCannotReachAlpha) {
    struct DeltaCase {
        const char* name;
        const char* fen;
        const char* move;
    };
    const DeltaCase cases[] = {
        {"queen takes pawn", "7k/p7/8/3p4/8/8/8/K2Q4 w - - 0 1", "d1d5"},
        // The pawn taken en passant counts in the gain.
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
    };
    for (const DeltaCase& c : cases) {
        Position pos = fromFen(c.fen);
        const int gain = balanceChange(pos, mv(c.move));
        EXPECT_GT(gain, 50) << c.name;
        const int standPat = 37;
        const ScoredMoves kept = candidates(pos, -1, AllNode, standPat, standPat + 200 + gain);
        ASSERT_EQ(kept.size(), 1u) << c.name;
        EXPECT_EQ(kept[0].first, c.move) << c.name;
        EXPECT_TRUE(candidates(pos, -1, AllNode, standPat, standPat + 201 + gain).empty()) << c.name;
    }
}

TEST(Quiescence, QuietPositionFailsHardOnTheStandPat) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position pos = place("w Ke1 Pa2 ke8 pa7");
    const int standPat = evaluate(*worker.eval, pos);
    struct WindowCase {
        int alpha;
        int beta;
        int expected;
        bool cut;
    };
    const WindowCase windows[] = {
        {standPat - 50, standPat + 50, standPat, false},
        {standPat + 10, standPat + 50, standPat + 10, false},
        {standPat - 50, standPat, standPat, true},
        {standPat - 100, standPat - 10, standPat - 10, true},
    };
    const int ply = 5;
    for (const WindowCase& w : windows) {
        worker.pvTable[ply][0] = mv("a2a3");
        worker.pvTable[ply][1] = mv("a3a4");
        worker.nodeCount = 0;
        EXPECT_EQ(quiescence(worker, pos, ply, w.alpha, w.beta, -1, AllNode), w.expected) << w.alpha << " " << w.beta;
        EXPECT_EQ(worker.nodeCount, 0u);
        if (w.cut) {
            EXPECT_EQ(worker.pvTable[ply][0], makeMoveCode(2, 2));
        } else {
            // No move raised alpha: the first entry keeps what it held and
            // the line ends after it.
            EXPECT_EQ(worker.pvTable[ply][0], mv("a2a3"));
            EXPECT_EQ(worker.pvTable[ply][1], 0);
        }
    }
}

TEST(Quiescence, MoveAtOrAboveBetaIsReturnedAsItsOwnScore) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    // Rxa8 mates: the child's mate score comes back unclipped by beta.
    Position pos = place("w Kg1 Ra1 kh8 na8 pg7 ph7");
    const Position before = pos;
    const int standPat = evaluate(*worker.eval, pos);
    const int beta = standPat + 1;
    const int ply = 3;
    const int score = quiescence(worker, pos, ply, standPat - 1, beta, -1, AllNode);
    EXPECT_EQ(score, MateScore - (ply + 1));
    EXPECT_GT(score, beta);
    EXPECT_EQ(worker.pvTable[ply][0], mv("a1a8"));
    EXPECT_EQ(worker.pvTable[ply][1], makeMoveCode(4, 4));  // the child's mate
    EXPECT_TRUE(samePosition(pos, before));
}

TEST(Quiescence, MateInTheQuiescenceScoresPlyMinusMate) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position mated = place("b Kg1 Ra8 kh8 pg7 ph7");
    worker.nodeCount = 0;
    EXPECT_EQ(quiescence(worker, mated, 7, -NoBound, NoBound, -1, AllNode), 7 - MateScore);
    EXPECT_EQ(worker.pvTable[7][0], makeMoveCode(4, 4));
    EXPECT_EQ(worker.nodeCount, 0u);

    // With h7 free the king escapes: no mate score.
    Position escapes = place("b Kg1 Ra8 kh8 pg7");
    worker.nodeCount = 0;
    EXPECT_GT(quiescence(worker, escapes, 7, -NoBound, NoBound, -1, AllNode), 7 - MateScore);
    EXPECT_GE(worker.nodeCount, 1u);
}

TEST(Quiescence, QuietChecksAreSearchedOnlyAtTheFirstLevelBelowAPvNode) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    Position pos = fromFen("4k3/p7/8/8/4N3/8/8/4K3 w - - 0 1");
    worker.nodeCount = 0;
    quiescence(worker, pos, 2, -NoBound, NoBound, 0, PvNode);
    EXPECT_GE(worker.nodeCount, 2u);  // both checks, then the replies
    worker.nodeCount = 0;
    quiescence(worker, pos, 2, -NoBound, NoBound, -1, PvNode);
    EXPECT_EQ(worker.nodeCount, 0u);
}

TEST(Quiescence, LosingCapturesArePrunedUnlessTheyCheckOrWinMore) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    struct PruneCase {
        const char* name;
        const char* setup;
        bool searched;
    };
    const PruneCase cases[] = {
        // Qxd5 loses the queen to c6xd5: made, counted, pruned.
        {"queen takes defended pawn", "w Ka1 Qd1 kh8 pd5 pc6", false},
        // The same capture with check is searched.
        {"queen takes defended pawn with check", "w Ka1 Qd1 kd8 pd5 pc6", true},
        // A rook taking a queen is never an exchange loss.
        {"rook takes defended queen", "w Ka1 Rd1 kh8 qd5 pc6", true},
    };
    for (const PruneCase& c : cases) {
        Position pos = place(c.setup);
        const int standPat = evaluate(*worker.eval, pos);
        worker.nodeCount = 0;
        const int score = quiescence(worker, pos, 1, -NoBound, NoBound, -1, AllNode);
        if (c.searched) {
            EXPECT_GT(worker.nodeCount, 1u) << c.name;
        } else {
            EXPECT_EQ(worker.nodeCount, 1u) << c.name;
            EXPECT_EQ(score, standPat) << c.name;
        }
    }
}

TEST(Quiescence, NodeCountIsTheNumberOfLegalMovesMade) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    // One capture, answered by nothing: the child has no candidates.
    Position pos = place("w Ka1 Nc3 kh8 pd5");
    worker.nodeCount = 0;
    quiescence(worker, pos, 1, -NoBound, NoBound, -1, AllNode);
    EXPECT_EQ(worker.nodeCount, 1u);
    // A king capture onto a square covered by a slider is made, rejected
    // and not counted.
    Position covered = place("w Kb2 kh8 nc3 rc8");
    worker.nodeCount = 0;
    quiescence(worker, covered, 1, -NoBound, NoBound, -1, AllNode);
    EXPECT_EQ(worker.nodeCount, 0u);
}

}  // namespace
