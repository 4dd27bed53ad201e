// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// findAttacker and attackedByPieces: which attacker is named, what blocks.
#include "movegen/movegen_test_support.h"

using namespace movegen_test;

namespace {

struct AttackCase {
    const char* fen;
    const char* square;
    int side;
    int attacker;  // expected findAttacker: 0 or 64 + square
    int byPieces;  // expected attackedByPieces
};

class AttackTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(AttackTest, NamesTheExpectedAttacker) {
    const AttackCase& c = GetParam();
    const Position pos = fromFen(c.fen);
    EXPECT_EQ(c.attacker, findAttacker(pos, squareAt(c.square), c.side)) << c.fen << " " << c.square;
    EXPECT_EQ(c.byPieces, attackedByPieces(pos, squareAt(c.square), c.side)) << c.fen << " " << c.square;
}

constexpr int d3 = 26, d4 = 27, a8 = 7, e5 = 36, c4 = 19, c3 = 18, b1 = 8, b4 = 11;

INSTANTIATE_TEST_SUITE_P(
    Cases, AttackTest,
    ::testing::Values(
        // The enemy king alone never counts.
        AttackCase{"8/8/8/8/8/8/3k4/K7 w - - 0 1", "d1", 1, 0, 0},
        // A knight gives check.
        AttackCase{"4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", "e1", 1, 64 + d3, 1},
        // Pawn and queen both attack d4 (from the black side): the pawn is named,
        // the piece-only test still sees the queen.
        AttackCase{"4k3/8/8/4p3/8/8/3q4/K7 w - - 0 1", "d4", 1, 64 + e5, 1},
        // Only a pawn: the piece-only test says no.
        AttackCase{"4k3/8/8/4p3/8/8/8/K7 w - - 0 1", "d4", 1, 64 + e5, 0},
        // A rook down an open file; any piece on a4 blocks it.
        AttackCase{"r3k3/8/8/8/8/8/8/K7 w - - 0 1", "a1", 1, 64 + a8, 1},
        AttackCase{"r3k3/8/8/8/P7/8/8/K7 w - - 0 1", "a1", 1, 0, 0},
        AttackCase{"r3k3/8/8/8/p7/8/8/K7 w - - 0 1", "a1", 1, 0, 0},
        // White pawns attack toward rank 8: d4 covers c5 and e5, not c3.
        AttackCase{"4k3/8/8/8/3P4/8/8/4K3 b - - 0 1", "c5", 2, 64 + d4, 0},
        AttackCase{"4k3/8/8/8/3P4/8/8/4K3 b - - 0 1", "e5", 2, 64 + d4, 0},
        AttackCase{"4k3/8/8/8/3P4/8/8/4K3 b - - 0 1", "c3", 2, 0, 0},
        // Priority: knight before diagonal slider before straight slider;
        // lowest square first within a kind.
        AttackCase{"3rk3/8/8/8/b7/2n5/8/3K4 w - - 0 1", "d1", 1, 64 + c3, 1},
        AttackCase{"4k3/8/3r4/8/8/8/8/1r1K4 w - - 0 1", "d1", 1, 64 + b1, 1},
        AttackCase{"4k3/8/8/8/1b2q3/8/8/3K4 w - - 0 1", "e1", 1, 64 + b4, 1},
        AttackCase{"4k3/8/8/8/2b5/8/8/5K2 w - - 0 1", "f1", 1, 64 + c4, 1}));

}  // namespace
