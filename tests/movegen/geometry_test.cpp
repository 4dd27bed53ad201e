// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Geometry tables and the slider lookups.
#include <gtest/gtest.h>

#include <random>

#include "movegen/geometry.h"

namespace {

// Squares count up each file in turn: a1 is 0, a8 is 7, b1 is 8 and h8 is 63, so e4 is 4 * 8 + 3 =
// 35. The name is not checked and must be a lower-case file letter followed by a rank digit.
Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// Slow reference: walk each ray square by square with file/rank arithmetic.
Bitboard slowSlider(Square s, Bitboard occ, bool rook) {
    // Each pair is a file step and a rank step.
    static const int rookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const int bishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        const int df = rook ? rookDirs[d][0] : bishopDirs[d][0];
        const int dr = rook ? rookDirs[d][1] : bishopDirs[d][1];
        // The walk starts one step away, so a bit for `s` itself in `occ` changes nothing. File
        // and rank are bounded separately, which stops a8 going up at rank 8 instead of running on
        // to index 8, which is b1.
        for (int f = (s >> 3) + df, r = (s & 7) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            // The square is added before the blocker test, so the first occupied square on a ray
            // counts as attacked, whichever side owns it.
            result |= Bitboard{1} << (f * 8 + r);
            if (occ & (Bitboard{1} << (f * 8 + r))) break;
        }
    }
    return result;
}

}  // namespace

// A line step is the index difference between neighbouring squares on the shared line, and 0 when
// there is none: a8 (7) to h1 (56) is 49 over seven steps, so 7. It carries no sign, which the
// closing loop checks for every pair.
TEST(Geometry, LineStepsAndBetween) {
    EXPECT_EQ(lineStep[sq("a1")][sq("h8")], 9);
    EXPECT_EQ(lineStep[sq("a8")][sq("h1")], 7);
    EXPECT_EQ(lineStep[sq("a1")][sq("a8")], 1);
    EXPECT_EQ(lineStep[sq("a1")][sq("h1")], 8);
    EXPECT_EQ(lineStep[sq("a1")][sq("b3")], 0);
    EXPECT_EQ(lineStep[sq("e4")][sq("e4")], 0);
    // Both ends are left out: b2 to g7 makes six squares, and neighbours such as a1 and b2 have
    // none between them.
    EXPECT_EQ(popCount(betweenMask[sq("a1")][sq("h8")]), 6);
    EXPECT_TRUE(betweenMask[sq("a1")][sq("h8")] & squareBit(sq("b2")));
    EXPECT_TRUE(betweenMask[sq("h8")][sq("a1")] & squareBit(sq("g7")));
    EXPECT_EQ(betweenMask[sq("a1")][sq("b2")], 0u);
    EXPECT_EQ(betweenMask[sq("a1")][sq("a1")], 0u);
    EXPECT_EQ(squareDistance[sq("a1")][sq("h8")], 7);
    // The larger of the file and rank differences counts: one file and seven ranks give 7.
    EXPECT_EQ(squareDistance[sq("b1")][sq("a8")], 7);
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) ASSERT_EQ(lineStep[a][b], lineStep[b][a]);
}

TEST(Geometry, Leapers) {
    EXPECT_EQ(popCount(kingAttacks[sq("a1")]), 3);
    EXPECT_EQ(popCount(kingAttacks[sq("e4")]), 8);
    EXPECT_EQ(popCount(knightAttacks[sq("a1")]), 2);
    EXPECT_EQ(popCount(knightAttacks[sq("d4")]), 8);
    EXPECT_EQ(knightAttacks[sq("a8")], squareBit(sq("b6")) | squareBit(sq("c7")));
    // The table is indexed by the attacked square and gives where the attacking pawns stand. Index
    // 0 is for pawns moving toward rank 8, so the attackers lie one rank below; index 1 looks one
    // rank above. It is pure geometry, so a1 and c1 appear although no pawn can stand there.
    EXPECT_EQ(pawnAttackers[0][sq("b2")], squareBit(sq("a1")) | squareBit(sq("c1")));
    EXPECT_EQ(pawnAttackers[1][sq("a1")], squareBit(sq("b2")));
    EXPECT_EQ(pawnAttackers[0][sq("e4")], squareBit(sq("d3")) | squareBit(sq("f3")));
    EXPECT_EQ(pawnAttackers[1][sq("e4")], squareBit(sq("d5")) | squareBit(sq("f5")));
}

TEST(Sliders, EdgeCases) {
    EXPECT_EQ(rookAttacks(sq("a1"), 0), 0x01010101010101FEULL);
    // The a8 walk must not wrap to b1 (index 8).
    EXPECT_EQ(rookAttacks(sq("a8"), 0), 0x808080808080807FULL);
    EXPECT_FALSE(rookAttacks(sq("h1"), 0) & squareBit(sq("g8")));
    EXPECT_EQ(popCount(bishopAttacks(sq("a1"), 0)), 7);
    // The mask drops h8: a piece on the last square of a ray cannot shorten it, so six of the
    // seven attacked squares matter.
    EXPECT_EQ(popCount(bishopMagics[sq("a1")].mask), 6);
    // d8 is seen whatever stands on it, when d5..d7 are empty.
    EXPECT_TRUE(rookAttacks(sq("d4"), squareBit(sq("d8"))) & squareBit(sq("d8")));
    EXPECT_TRUE(rookAttacks(sq("d4"), 0) & squareBit(sq("d8")));
    // The shift is 64 minus the number of mask bits. A rook on a1 has 6 + 6 = 12, giving 52 and a
    // slice of 4096 entries; on d4 it has 5 + 5 = 10, giving 54.
    EXPECT_EQ(rookMagics[sq("a1")].shift, 52u);
    EXPECT_EQ(rookMagics[sq("a4")].shift, 53u);
    EXPECT_EQ(rookMagics[sq("d4")].shift, 54u);
    EXPECT_EQ(bishopMagics[sq("a1")].shift, 58u);
    EXPECT_EQ(bishopMagics[sq("d4")].shift, 55u);
    EXPECT_EQ(bishopMagics[sq("c3")].shift, 57u);
    EXPECT_EQ(bishopMagics[sq("b2")].shift, 59u);
    // Slices lie in square order without gaps.
    EXPECT_EQ(rookMagics[1].attacks - rookMagics[0].attacks, 4096);
    EXPECT_EQ(bishopMagics[0].attacks, rookMagics[0].attacks + RookAttackEntries);
}

TEST(Sliders, MatchSlowReferenceOnRandomOccupancies) {
    std::mt19937_64 rng(7);
    for (Square s = 0; s < 64; ++s)
        for (int i = 0; i < 300; ++i) {
            // Combining two random words with AND leaves each square occupied with a chance of one
            // in four, about 16 pieces, so rays of many lengths turn up. The fixed seed makes a
            // failure repeatable.
            const Bitboard occ = rng() & rng();
            ASSERT_EQ(rookAttacks(s, occ), slowSlider(s, occ, true)) << s;
            ASSERT_EQ(bishopAttacks(s, occ), slowSlider(s, occ, false)) << s;
            ASSERT_EQ(queenAttacks(s, occ), slowSlider(s, occ, true) | slowSlider(s, occ, false));
        }
    for (Square s = 0; s < 64; ++s) {
        ASSERT_EQ(rookAttacks(s, 0), rookRays[s]);
        ASSERT_EQ(bishopAttacks(s, 0), bishopRays[s]);
    }
}

TEST(Sliders, ZeroMultipliersAreReplacedByWorkingOnes) {
    // Rebuild the bishop tables from zero multipliers into a scratch store:
    // every zero fails verification and is replaced, and the lookups agree.
    SliderMagic saved[64];
    // Whole entries are saved, not just multipliers, because the rebuild works on the global table
    // that the other slider tests read too.
    for (int i = 0; i < 64; ++i) saved[i] = bishopMagics[i], bishopMagics[i].magic = 0;
    static Bitboard scratch[BishopAttackEntries];
    buildBishopTables(scratch);
    std::mt19937_64 rng(11);
    for (Square s = 0; s < 64; ++s) {
        EXPECT_NE(bishopMagics[s].magic, 0u);
        for (int i = 0; i < 100; ++i) {
            const Bitboard occ = rng() & rng();
            ASSERT_EQ(bishopAttacks(s, occ), slowSlider(s, occ, false));
        }
    }
    for (int i = 0; i < 64; ++i) bishopMagics[i] = saved[i];
}
