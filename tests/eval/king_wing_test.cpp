// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Orientation of the middle-game pawn rows by the kings' wings.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/weights.h"
#include "eval_test_support.h"

namespace {

const int WhitePawn = pieceIndex(Pawn, 0);
const int BlackPawn = pieceIndex(Pawn, 1);

// A name is a file letter and a rank digit, taken without checks: "g5" gives file 6 and rank 4, so
// square 6 * 8 + 4 = 52.
Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

Position oriented(const char* fen) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen)) << fen;
    orientPawnRows(pos);
    return pos;
}

TEST(KingWing, EachPairOfWingsHasItsLayout) {
    struct Case {
        const char* fen;
        int layout;
    } cases[] = {
        {"2k5/pppppppp/8/8/8/8/PPPPPPPP/2K5 w - - 0 1", 0},  // both on the queen's wing: the stored layout
        {"6k1/8/8/8/8/8/8/2K5 w - - 0 1", 1},
        {"2k5/8/8/8/8/8/8/6K1 w - - 0 1", 2},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},  // e-file kings count as the king's wing
    };
    for (const Case& c : cases) {
        const Position pos = oriented(c.fen);
        EXPECT_EQ(pos.psq, psqLayouts[c.layout]) << c.fen;
        EXPECT_TRUE(positionIsOk(pos)) << c.fen;
    }
}

TEST(KingWing, TheStoredLayoutIsThePawnTableAsStored) {
    const Position pos = oriented("2k5/pppppppp/8/8/8/8/PPPPPPPP/2K5 w - - 0 1");
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(pos.psq[WhitePawn][s].middle, psqMiddleTable[0][0][s]) << s;
        EXPECT_EQ(pos.psq[BlackPawn][s].middle, psqMiddleTable[0][1][s]) << s;
    }
}

TEST(KingWing, KingsOnTheKingsWingMirrorEveryFile) {
    const Position pos = oriented("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(pos.psq[WhitePawn][sq("d2")].middle, 109);
    EXPECT_EQ(pos.psq[WhitePawn][sq("e2")].middle, 125);
    // Endgame halves are left alone.
    EXPECT_EQ(pos.psq[WhitePawn][sq("d2")].end, 109 - 5);
    // So is every piece but the pawns.
    for (int piece = pieceIndex(Knight, 0); piece < 12; ++piece)
        for (Square s = 0; s < 64; ++s) {
            EXPECT_EQ(pos.psq[piece][s].middle, psqLayouts[0][piece][s].middle) << piece << " " << s;
            EXPECT_EQ(pos.psq[piece][s].end, psqLayouts[0][piece][s].end) << piece << " " << s;
        }
}

TEST(KingWing, CastledKings) {
    const Position pos = oriented("6k1/pppppppp/8/8/8/8/PPPPPPPP/6K1 w - - 0 1");
    EXPECT_EQ(pos.psq[WhitePawn][sq("g2")].middle, 170);
    EXPECT_EQ(pos.psq[WhitePawn][sq("b2")].middle, 107);
    EXPECT_EQ(pos.psq[BlackPawn][sq("g7")].middle, -170);
}

TEST(KingWing, EachHalfFollowsItsOwnKing) {
    const Position pos = oriented("6k1/8/8/8/8/8/8/2K5 w - - 0 1");
    for (Square s = 0; s < 64; ++s) {
        if ((s & 7) >= 1 && (s & 7) <= 3) {
            EXPECT_EQ(pos.psq[WhitePawn][s].middle, psqMiddleTable[0][0][s]) << s;
        }
    }
    EXPECT_EQ(pos.psq[WhitePawn][sq("g5")].middle, 104);
    // Both colours share the orientation of a square.
    EXPECT_EQ(pos.psq[BlackPawn][sq("g5")].middle, psqMiddleTable[0][1][sq("b5")]);
}

// The orientation belongs to the position: orienting one leaves another as
// it was, and the moves after the root keep the root's layout, so the sums
// agree with a recount at every step, kings crossing wings included.
TEST(KingWing, APositionKeepsItsOwnLayoutThroughItsMoves) {
    Position queenWing = oriented("2k5/pp3ppp/8/8/8/8/PP3PPP/2K5 w - - 0 1");
    const Position before = queenWing;
    const Position kingWing = oriented("6k1/pp3ppp/8/8/8/8/PP3PPP/6K1 w - - 0 1");
    EXPECT_NE(kingWing.psq, queenWing.psq);
    EXPECT_EQ(queenWing.psq, before.psq);
    EXPECT_EQ(queenWing.psqMiddle, before.psqMiddle);

    const char* const moves[] = {"c1d1", "c8d8", "d1e1", "d8e8", "e1f1", "e8f8", "a2a4", "h7h5"};
    for (const char* text : moves) {
        UndoRecord undo;
        makeMove(queenWing, sq(text), sq(text + 2), undo);
        EXPECT_EQ(queenWing.psq, before.psq) << text;
        EXPECT_TRUE(positionIsOk(queenWing)) << text;
    }
    // On the same squares but oriented for its kings now, the position
    // counts its pawns in the other layout.
    Position again = queenWing;
    orientPawnRows(again);
    EXPECT_EQ(again.psq, psqLayouts[3]);
    EXPECT_NE(again.psqMiddle, queenWing.psqMiddle);
    EXPECT_TRUE(positionIsOk(again));
}

}  // namespace
