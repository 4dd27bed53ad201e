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

Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

void orientFor(const char* fen) {
    Position pos;
    ASSERT_TRUE(parseFen(pos, fen));
    orientPawnTables(pos);
}

TEST(KingWing, FirstOrientationRunsEvenForTheStoredLayout) {
    kingWingCode = 1000;
    // Dirty one entry: an identity orientation must still rewrite it.
    psqTable[WhitePawn][sq("a2")].middle = 12345;
    orientFor("2k5/pppppppp/8/8/8/8/PPPPPPPP/2K5 w - - 0 1");
    EXPECT_EQ(kingWingCode, 12);
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(psqTable[WhitePawn][s].middle, psqMiddleTable[0][0][s]) << s;
        EXPECT_EQ(psqTable[BlackPawn][s].middle, psqMiddleTable[0][1][s]) << s;
    }
}

TEST(KingWing, KingsOnTheKingsWingMirrorEveryFile) {
    orientFor("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(kingWingCode, 3);
    EXPECT_EQ(psqTable[WhitePawn][sq("d2")].middle, 109);
    EXPECT_EQ(psqTable[WhitePawn][sq("e2")].middle, 125);
    // Endgame halves are left alone.
    EXPECT_EQ(psqTable[WhitePawn][sq("d2")].end, 109 - 5);
}

TEST(KingWing, CastledKings) {
    orientFor("6k1/pppppppp/8/8/8/8/PPPPPPPP/6K1 w - - 0 1");
    EXPECT_EQ(psqTable[WhitePawn][sq("g2")].middle, 170);
    EXPECT_EQ(psqTable[WhitePawn][sq("b2")].middle, 107);
    EXPECT_EQ(psqTable[BlackPawn][sq("g7")].middle, -170);
}

TEST(KingWing, EachHalfFollowsItsOwnKing) {
    orientFor("6k1/8/8/8/8/8/8/2K5 w - - 0 1");
    EXPECT_EQ(kingWingCode, 9);
    for (Square s = 0; s < 64; ++s) {
        if ((s & 7) >= 1 && (s & 7) <= 3) {
            EXPECT_EQ(psqTable[WhitePawn][s].middle, psqMiddleTable[0][0][s]) << s;
        }
    }
    EXPECT_EQ(psqTable[WhitePawn][sq("g5")].middle, 104);
    // Both colours share the orientation of a square.
    EXPECT_EQ(psqTable[BlackPawn][sq("g5")].middle, psqMiddleTable[0][1][sq("b5")]);
}

TEST(KingWing, SameWingsLeaveTheTableUntouched) {
    orientFor("6k1/8/8/8/8/8/8/2K5 w - - 0 1");
    psqTable[WhitePawn][sq("a2")].middle = 4321;
    orientFor("5k2/8/8/8/8/8/8/1K6 w - - 0 1");  // other squares, same wings
    EXPECT_EQ(psqTable[WhitePawn][sq("a2")].middle, 4321);
    kingWingCode = 1000;
    orientFor("5k2/8/8/8/8/8/8/1K6 w - - 0 1");
    EXPECT_EQ(psqTable[WhitePawn][sq("a2")].middle, psqMiddleTable[0][0][sq("a2")]);
}

}  // namespace
