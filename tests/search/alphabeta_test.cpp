// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The principal-variation search: its tables, keyAfterMove, draws by
// repetition and the fifty-move rule, table and child cut-offs, static and
// null-move cut-offs, the early iterations' full width, the deadline and the
// bound on the path length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "rules/game.h"
#include "search/search_test_support.h"
#include "search/state.h"

using coretest::moveText;
using coretest::mv;
using searchtest::prepared;
using searchtest::SearchTest;

namespace {

int checkerOf(const Position& pos) {
    return findAttacker(pos, pos.kingSquare[pos.sideToMove - 1], pos.sideToMove);
}

std::vector<Move> movesOf(Position& pos) {
    Move list[MaxMoves];
    const int checker = checkerOf(pos);
    const unsigned n = checker ? generateEvasions(pos, list, pos.kingSquare[pos.sideToMove - 1], checker - 64)
                               : generateMoves(pos, list, 0);
    return std::vector<Move>(list, list + n);
}

constexpr int FarBelow = -NoBound;
constexpr int FarAbove = NoBound;

}  // namespace

// ------------------------------------------------------------------ tables

TEST(ReductionTable, LogarithmicReductionValues) {
    struct Case {
        int depth, index, expected;
    };
    const Case cases[] = {
        {10, 20, 3},  // trunc(2.995732274 * 2.302585093 / 2.25 + 0.33)
        {5, 2, 0},    // trunc(0.693147181 * 1.609437912 / 2.25 + 0.33)
        {5, 1, 0},    // log 1 is 0: only the 0.33 remains
        {63, 63, 7},  // trunc(4.143134726^2 / 2.25 + 0.33)
        {200, 90, 7}, // indexes beyond the table read its last entry
    };
    for (const Case& c : cases) EXPECT_EQ(lateMoveReduction(c.depth, c.index), c.expected) << c.depth << "/" << c.index;
}

TEST(ReductionTable, LogarithmsRoundedToNineDecimals) {
    EXPECT_EQ(logTable[0], 0.0);
    EXPECT_EQ(logTable[1], 0.0);
    for (int i = 2; i < 64; ++i) EXPECT_NEAR(logTable[i], std::log(static_cast<double>(i)), 5.1e-10) << i;
}

// ----------------------------------------------------------- keyAfterMove

TEST(KeyAfterMove, MatchesMakeMoveForEveryKindOfMove) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",  // castling both ways
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",      // en passant
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
        "r3k3/1P4P1/8/8/8/8/1p5p/R3K2R w - - 0 1",                          // promotions, captures onto the rank
        "r3k3/1P4P1/8/8/8/8/1p5p/R3K1NR b - - 0 1",
        "4k3/8/8/8/8/8/8/4K2r w - - 0 1",                                   // in check: evasions
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",           // Chess960 castling both ways
        "rk4r1/8/8/8/8/8/8/RK4R1 b GAga - 0 1",                             // the king lands on its rook's square
        "4k3/8/8/8/8/8/8/6KR w H - 0 1",                                    // the king does not move
    };
    int checked = 0;
    for (const char* fen : fens) {
        Position pos = coretest::fromFen(fen);
        for (Move m : movesOf(pos)) {
            Position made = pos;
            UndoRecord undo;
            makeMove(made, moveFrom(m), moveTo(m), undo);
            Position guessed = pos;
            keyAfterMove(guessed, moveFrom(m), moveTo(m));
            EXPECT_EQ(guessed.key, made.key) << fen << " " << moveText(m);
            EXPECT_EQ(guessed.epPawnSquare, made.epPawnSquare) << fen << " " << moveText(m);
            // Nothing else moves.
            guessed.key = pos.key;
            guessed.epPawnSquare = pos.epPawnSquare;
            EXPECT_TRUE(samePosition(guessed, pos)) << fen << " " << moveText(m);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// ------------------------------------------------------- draws in the tree

namespace {

// White is a queen up, so any searched line scores far from zero.
const char* const QueenUp = "4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1";

// Fills the game part and the path below `ply` with keys that match nothing.
void fillPath(SearchWorker& worker, int ply) {
    for (int slot = 0; slot < RepetitionPathBase + ply; ++slot) worker.repetitionKeys[slot] = 0x5A5A000000000000ULL + slot;
}

}  // namespace

TEST_F(SearchTest, RepetitionIsLookedForInTheReversibleStretchOfThePath) {
    struct Case {
        const char* name;
        int ply;
        int clock;
        int matchSlotBelow;  // slot 100 + ply - this holds the key
        int zeroSlotBelow;   // slot 100 + ply - this holds 0 (0: none)
        bool otherSide;      // the node has black to move; the slot holds white's twin
        bool draw;
    };
    const Case cases[] = {
        {"match at the edge of the stretch", 5, 4, 4, 0, false, true},
        {"match just outside the stretch", 5, 4, 5, 0, false, false},
        {"clock below four looks for nothing", 5, 3, 1, 0, false, false},
        {"a zero slot ends the look", 5, 6, 3, 2, false, false},
        {"the game's keys below the path count", 2, 5, 3, 0, false, true},
        {"the side to move does not matter", 5, 4, 2, 0, true, true},
        {"never at the root", 0, 10, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        resetSearchState();
        const Position white = prepared(QueenUp);
        Position pos = c.otherSide ? prepared("4k3/8/8/8/8/8/3Q4/4K3 b - - 0 1") : white;
        if (c.otherSide) {
            ASSERT_NE(pos.key, white.key);  // only the neutral forms agree
        }
        pos.halfmoveClock = static_cast<std::uint8_t>(c.clock);
        fillPath(worker, c.ply);
        worker.repetitionKeys[RepetitionPathBase + c.ply - c.matchSlotBelow] = sideNeutralKey(white);
        if (c.zeroSlotBelow) worker.repetitionKeys[RepetitionPathBase + c.ply - c.zeroSlotBelow] = 0;
        const int score = alphaBeta(worker, pos, 1, c.ply, FarBelow, FarAbove, PvNode);
        if (c.draw) {
            EXPECT_EQ(score, 0) << c.name;
            EXPECT_EQ(worker.pvTable[c.ply][0], PvRepetition) << c.name;
        } else {
            EXPECT_GT(score, 500) << c.name;
            EXPECT_NE(worker.pvTable[c.ply][0], PvRepetition) << c.name;
        }
    }
}

TEST_F(SearchTest, FiftyMovesDrawUnlessMated) {
    struct Case {
        const char* fen;
        int ply;
        int expected;
        Move row;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/3Q4/4K3 w - - 100 80", 1, 0, PvFiftyMoves},
        {"4k3/8/8/8/8/8/3Q4/4K3 b - - 120 80", 3, 0, PvFiftyMoves},
        {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 100 90", 3, 3 - MateScore, PvNoLegalMove},  // mated all the same
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(c.fen);
        const Position before = pos;
        EXPECT_EQ(alphaBeta(worker, pos, 2, c.ply, FarBelow, FarAbove, PvNode), c.expected) << c.fen;
        EXPECT_EQ(worker.pvTable[c.ply][0], c.row) << c.fen;
        EXPECT_TRUE(samePosition(pos, before));
    }
    // The root itself is not drawn: it picks a move, and its children are.
    resetSearchState();
    Position root = prepared("4k3/8/8/8/8/8/3Q4/4K3 w - - 100 80");
    EXPECT_EQ(alphaBeta(worker, root, 2, 0, FarBelow, FarAbove, PvNode), 0);
    EXPECT_EQ(isGeneratedMove(root, moveFrom(worker.pvTable[0][0]), moveTo(worker.pvTable[0][0])), 1);
    EXPECT_EQ(worker.pvTable[0][1], PvFiftyMoves);
}

TEST_F(SearchTest, NoLegalMoveIsMateInCheckAndDrawOtherwise) {
    Position mated = prepared("3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(alphaBeta(worker, mated, 1, 2, FarBelow, FarAbove, PvNode), 2 - MateScore);
    EXPECT_EQ(worker.pvTable[2][0], PvNoLegalMove);
    Position stalemate = prepared("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(alphaBeta(worker, stalemate, 1, 2, FarBelow, FarAbove, PvNode), 0);
    EXPECT_EQ(worker.pvTable[2][0], PvNoLegalMove);
}

// ------------------------------------------------------ table cut-offs

TEST_F(SearchTest, TableBoundsCutOffOnlyAtNonPvNodesWithEnoughDepth) {
    const char* fen = "r3k3/pp6/8/3N4/8/8/PP6/4K3 w - - 0 1";
    const Move stored = mv("d5c7");
    struct Case {
        const char* name;
        int storedScore;
        int storeAlpha, storeBeta;  // the window that decides the bound
        int storedDepth;
        int nodeType;
        int alpha, beta;
        bool cut;
        int expected;
    };
    const Case cases[] = {
        {"upper bound at or below alpha", -50, 0, 100, 5, CutNode, 0, 1, true, -50},
        {"lower bound at or above beta", 120, 0, 100, 5, AllNode, 0, 1, true, 120},
        {"exact score outside the window", 300, 0, 1000, 3, CutNode, 0, 1, true, 300},
        {"entry too shallow", -50, 0, 100, 2, CutNode, 0, 1, false, 0},
        {"PV node takes only the move", -50, 0, 100, 5, PvNode, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(fen);
        hashStore(searchtest::sharedTable(), c.storeAlpha, c.storeBeta, c.storedScore, stored, c.storedDepth, pos, 1);
        const int score = alphaBeta(worker, pos, 3, 1, c.alpha, c.beta, c.nodeType);
        if (c.cut) {
            EXPECT_EQ(score, c.expected) << c.name;
            EXPECT_EQ(worker.nodeCount, 0u) << c.name;
            EXPECT_EQ(worker.pvTable[1][0], stored) << c.name;
            EXPECT_EQ(worker.pvTable[1][1], PvTableCut) << c.name;
        } else {
            EXPECT_GT(worker.nodeCount, 0u) << c.name;
            EXPECT_NE(worker.pvTable[1][1], PvTableCut) << c.name;
        }
    }
}

TEST_F(SearchTest, ChildTableEntryOrRepetitionCutsOffTheParent) {
    // Only knights and pawns: no null move before the children are looked at.
    const char* fen = "4k3/pp6/8/3N4/8/8/PP6/4K3 w - - 6 30";
    const Move child = mv("d5c7");
    struct Case {
        const char* name;
        bool byRepetition;
        int alpha, beta;
        bool cut;
        int expected;
    };
    const Case cases[] = {
        {"child's upper bound refutes beta", false, 99, 100, true, 200},
        {"child repeats with beta at most zero", true, -1, 0, true, 0},
        {"child repeats with beta above zero: next move", true, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(fen);
        Position after = pos;
        UndoRecord undo;
        makeMove(after, moveFrom(child), moveTo(child), undo);
        fillPath(worker, 1);
        if (c.byRepetition)
            worker.repetitionKeys[RepetitionPathBase + 1 - 2] = sideNeutralKey(after);
        else
            hashStore(searchtest::sharedTable(), 0, 1, -200, 0, 6, after, 2);  // upper bound -200 for the child
        const int score = alphaBeta(worker, pos, 7, 1, c.alpha, c.beta, CutNode);
        if (c.cut) {
            EXPECT_EQ(score, c.expected) << c.name;
            EXPECT_EQ(worker.pvTable[1][0], child) << c.name;
            EXPECT_EQ(worker.pvTable[1][1], PvChildCut) << c.name;
            EXPECT_EQ(worker.nodeCount, 0u) << c.name;
        } else {
            EXPECT_GT(worker.nodeCount, 0u) << c.name;
        }
    }
}

// ---------------------------------------------- static and null-move cuts

TEST_F(SearchTest, StaticCutOffMarksItsDepth) {
    // White is a queen and a rook up: the quiescence search clears beta plus
    // even the largest margin.
    const char* fen = "4k3/pppp4/8/8/8/8/PPPP4/R2QK3 w - - 0 1";
    for (int depth = 1; depth <= 6; ++depth) {
        resetSearchState();
        Position pos = prepared(fen);
        EXPECT_EQ(alphaBeta(worker, pos, depth, 1, -1, 0, CutNode), 0) << depth;
        EXPECT_EQ(worker.pvTable[1][0], pvPair(depth + 10)) << depth;
        EXPECT_EQ(worker.nodeCount, 0u) << depth;
    }
    // Not with a bound near mate scores, and not at PV nodes.
    resetSearchState();
    Position pos = prepared(fen);
    alphaBeta(worker, pos, 3, 1, -3001, -3000, CutNode);
    EXPECT_NE(worker.pvTable[1][0], pvPair(13));
    resetSearchState();
    alphaBeta(worker, pos, 3, 1, -1, 0, PvNode);
    EXPECT_NE(worker.pvTable[1][0], pvPair(13));
}

TEST_F(SearchTest, NullMoveNeedsABishopRookOrQueenAndNoCheck) {
    struct Case {
        const char* name;
        const char* fen;
        int nodeType;
        bool nullCut;
    };
    const Case cases[] = {
        {"bishop and pawns", "6k1/8/8/8/8/8/PPP5/2B3K1 w - - 0 1", CutNode, true},
        {"rook at an all node", "6k1/8/8/8/8/8/PPP5/2R3K1 w - - 0 1", AllNode, true},
        {"knight and pawns only", "6k1/8/8/8/8/8/PPP5/2N3K1 w - - 0 1", CutNode, false},
        {"in check", "6k1/8/8/8/8/8/PPP3r1/2B3K1 w - - 0 1", CutNode, false},
        {"PV node", "6k1/8/8/8/8/8/PPP5/2B3K1 w - - 0 1", PvNode, false},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(c.fen);
        // Depth 7 skips the static cut-off; the window sits at zero.
        alphaBeta(worker, pos, 7, 1, -1, 0, c.nodeType);
        EXPECT_EQ(worker.pvTable[1][0] == PvNullMoveCut, c.nullCut) << c.name;
    }
}

// ------------------------------------------ late moves and extensions

namespace {

// Searched quiet moves of `colour` at a node with `depth` plies left, read from
// the history: each adds depth * depth to its entry's tried number.
int searchedQuietMoves(const SearchWorker& worker, int colour, int depth) {
    std::int64_t tried = 0;
    for (int type = Pawn; type <= King; ++type)
        for (Square s = 0; s < 64; ++s) tried += worker.historyTable[historyIndex(colour, type, s)].tried;
    return static_cast<int>(tried / (depth * depth));
}

}  // namespace

TEST_F(SearchTest, LateQuietMovesArePrunedOnlyAwayFromThePv) {
    // 22 quiet white moves, none of them a check or a capture; knights and
    // pawns only, so no null move; level material, so no static cut-off
    // against beta 500, and every child fails low.
    const char* fen = "1n2k1n1/pppppppp/8/8/8/8/PPPPPPPP/1N2K1N1 w - - 0 1";
    struct Case {
        int depth;
        int nodeType;
        int expected;
    };
    const Case cases[] = {
        {1, CutNode, 8},   // lateMoveCount[1]
        {2, AllNode, 12},  // lateMoveCount[2]
        {2, CutNode, 12},
        {1, PvNode, 22},   // every move at a PV node
        {2, PvNode, 22},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(fen);
        ASSERT_EQ(movesOf(pos).size(), 22u);
        alphaBeta(worker, pos, c.depth, 1, 499, 500, c.nodeType);
        EXPECT_EQ(searchedQuietMoves(worker, 0, c.depth), c.expected) << c.depth << " " << c.nodeType;
    }
}

TEST_F(SearchTest, CheckEvasionsAreExtendedUnlessTheCheckerCanBeWon) {
    // The node at ply 2 is in check; worker.plyInfo[2] describes the checking move.
    // Its evasions are extended when the checker is a pawn, knight or bishop,
    // or when winning the checker gains less than 500 over the check's own gain.
    const char* bishop = "4k3/8/8/8/3b4/8/8/6K1 w - - 0 1";
    const char* knight = "4k3/8/8/8/8/5n2/8/6K1 w - - 0 1";
    const char* queen = "4k3/8/8/8/8/8/6q1/6K1 w - - 0 1";  // only Kxg2 is legal
    struct Case {
        const char* name;
        const char* fen;
        int gainBelowExchange;  // worker.plyInfo[2].gain = exchangeGain(checker) - this; 0: a gain of -5000
        int extended;
    };
    const Case cases[] = {
        {"bishop check", bishop, 0, 1},
        {"knight check", knight, 0, 1},
        {"queen won for a cheap check", queen, 500, 0},
        {"queen won, but the check gained almost as much", queen, 499, 1},
    };
    for (const Case& c : cases) {
        resetSearchState();
        Position pos = prepared(c.fen);
        const int checker = checkerOf(pos);
        ASSERT_NE(checker, 0) << c.name;
        worker.plyInfo[2].gain = c.gainBelowExchange ? exchangeGain(pos, checker - 64) - c.gainBelowExchange : -5000;
        worker.plyInfo[2].chain = 0;
        worker.plyInfo[2].extended = -1;
        alphaBeta(worker, pos, 1, 2, FarBelow, FarAbove, PvNode);
        EXPECT_EQ(worker.plyInfo[2].extended, c.extended) << c.name;
    }
}

// ----------------------------------------------- iterations and deadline

TEST_F(SearchTest, EarlyIterationsSearchEveryMoveAfterAFailHigh) {
    // Every move scores above -5000, so the first already fails high.
    const char* fen = "4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - 0 1";
    std::uint64_t counts[2];
    for (int i = 0; i < 2; ++i) {
        resetSearchState(3 + i);
        Position pos = prepared(fen);
        EXPECT_GE(alphaBeta(worker, pos, 1, 1, -20000, -5000, PvNode), -5000);
        counts[i] = worker.nodeCount;
    }
    Position pos = prepared(fen);
    EXPECT_GE(counts[0], movesOf(pos).size());  // iteration 3: all moves
    EXPECT_LT(counts[1], counts[0]);            // iteration 4: stops at the cut
}

TEST_F(SearchTest, DeadlineStopsNodesWithMoreThanThreePliesLeft) {
    Position pos = prepared(QueenUp);
    // A search that starts now with its deadline already behind it (an
    // almost empty clock): the last three plies still run to the end.
    worker.searchStartTime = platform::milliseconds();
    worker.ownControl.deadline.store(worker.searchStartTime - 100);
    EXPECT_GT(alphaBeta(worker, pos, 3, 1, FarBelow, FarAbove, PvNode), 500);
    EXPECT_EQ(worker.searchAborted, 0);
    EXPECT_EQ(alphaBeta(worker, pos, 4, 1, FarBelow, FarAbove, PvNode), -NoBound);
    EXPECT_EQ(worker.searchAborted, 1);
}

TEST_F(SearchTest, MateDistancePruningReturnsAlpha) {
    Position pos = prepared(QueenUp);
    EXPECT_EQ(alphaBeta(worker, pos, 3, 4, MateScore - 4, MateScore, PvNode), MateScore - 4);
    EXPECT_EQ(worker.nodeCount, 0u);
}

// ------------------------------------------------------------ path bound

TEST_F(SearchTest, PathBeyondTheRepetitionSlotsEndsInQuiescence) {
    const char* fen = "r3k3/pp6/8/3N4/8/8/PP6/4K3 w - - 0 1";
    Position pos = prepared(fen);
    worker.repetitionKeys[RepetitionSlots - 1] = 0x1111;
    const int expected = quiescence(worker, pos, MaxSearchPly, -300, 300, 0, PvNode);
    const std::uint64_t quiescenceNodes = worker.nodeCount;
    worker.nodeCount = 0;
    EXPECT_EQ(alphaBeta(worker, pos, 5, MaxSearchPly, -300, 300, PvNode), expected);
    EXPECT_EQ(worker.nodeCount, quiescenceNodes);
    EXPECT_EQ(worker.repetitionKeys[RepetitionSlots - 1], 0x1111u);
    // The last ply of the path still records its key.
    alphaBeta(worker, pos, 1, MaxSearchPly - 1, -300, 300, PvNode);
    EXPECT_EQ(worker.repetitionKeys[RepetitionSlots - 1], sideNeutralKey(pos));
}

// ----------------------------------------------------- a whole node

TEST_F(SearchTest, SearchLeavesThePositionAsItWas) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    };
    for (const char* fen : fens) {
        resetSearchState();
        Position pos = prepared(fen);
        const Position before = pos;
        for (int depth = 1; depth <= 4; ++depth) {
            worker.iterationDepth = depth;
            alphaBeta(worker, pos, depth, 0, FarBelow, FarAbove, PvNode);
            EXPECT_TRUE(samePosition(pos, before)) << fen << " depth " << depth;
        }
        EXPECT_NE(worker.pvTable[0][0], 0) << fen;
        EXPECT_EQ(worker.searchAborted, 0);
    }
}
