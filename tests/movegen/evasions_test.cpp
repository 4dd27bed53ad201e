// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// generateEvasions, genMovesTo and moveExposesKing.
#include "movegen/movegen_test_support.h"

using namespace movegen_test;
using Moves = std::vector<std::string>;

namespace {

// One position in check with its complete answer. The `expected` list is a vector compared as a
// whole, so a missing move, an extra one or two swapped ones all fail. In these rows captures of
// the checker come first, then king moves, then interpositions.
struct EvasionCase {
    const char* what;
    const char* fen;
    Moves expected;  // the whole list, in order
};

class EvasionTest : public ::testing::TestWithParam<EvasionCase> {};

// The reply comes back as move texts such as "e1d2", so a mismatch prints readable moves beside
// the `what` text of the row.
TEST_P(EvasionTest, ListsTheseMovesInOrder) {
    EXPECT_EQ(GetParam().expected, evasions(GetParam().fen)) << GetParam().what;
}

// The lists are not fully legal, and a caller still has to test each king move. In the double
// check e1d2 stays although the bishop on b4 covers d2, because only squares reached by the
// knight, the named checker, are dropped; e1e2 likewise takes a queen that the rook on e8
// protects. Interpositions start beside the checker: with the rook on h4 and the king on a4, e4 is
// filled before c4, so e2e4 precedes c3c4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvasionTest,
    ::testing::Values(
        EvasionCase{"double check (knight, discovered bishop): king moves only; the knight's squares removed",
                    "4k3/8/8/8/1b6/Q2n4/8/4K3 w - - 0 1",
                    {"e1d1", "e1d2", "e1e2", "e1f1"}},
        EvasionCase{"knight check: unpinned captures, then king moves, no interpositions",
                    "4k3/3R4/8/8/7b/3n4/5N2/4KB2 w - - 0 1",
                    {"d7d3", "f1d3", "e1d1", "e1d2", "e1e2"}},
        EvasionCase{"rook check on a rank: capture, king moves (not along the rank), interpositions",
                    "4k3/8/8/8/8/1N2B3/8/r3K3 w - - 0 1",
                    {"b3a1", "e1d2", "e1e2", "e1f2", "b3c1", "e3c1"}},
        EvasionCase{"queen next to the king, protected: the queen's rank is removed",
                    "4r2k/8/8/8/8/8/4q3/4K3 w - - 0 1",
                    {"e1d1", "e1e2", "e1f1"}},
        EvasionCase{"checking double step: capture, en passant from both sides, king moves",
                    "7k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1",
                    {"b4d5", "c5d6", "e5d6", "e4d3", "e4d4", "e4d5", "e4e3", "e4f3", "e4f4", "e4f5"}},
        EvasionCase{"en passant by a pinned pawn is not listed",
                    "4r2k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1",
                    {"b4d5", "c5d6", "e4d3", "e4d4", "e4d5", "e4e3", "e4f3", "e4f4", "e4f5"}},
        EvasionCase{"pinned pieces neither capture nor interpose",
                    "7k/8/8/R3r3/7b/8/5B2/4K3 w - - 0 1",
                    {"a5e5", "e1d1", "e1d2", "e1f1"}},
        EvasionCase{"interposition by a double step, nearest the checker first",
                    "7k/8/8/8/K6r/2P5/4P3/8 w - - 0 1",
                    {"a4a3", "a4a5", "a4b3", "a4b5", "e2e4", "c3c4"}},
        EvasionCase{"en passant that interposes but uncovers the king is not listed",
                    "7k/8/2K2r2/3pP3/8/8/8/7b w - d6 0 1",
                    {"e5f6", "c6b5", "c6b7", "c6c5", "c6c7", "c6d5", "c6d7", "e5e6"}},
        EvasionCase{"black: bishop check, capture and interpositions",
                    "4k3/2p5/8/1B6/8/n7/7K/3r4 b - - 0 1",
                    {"a3b5", "e8d8", "e8e7", "e8f7", "e8f8", "c7c6", "d1d7"}}));

// The target square is empty, yet pawns reach it by capture. Both capturers are listed from the
// lower square, c before e, and this holds for Black too, so the order does not mirror with the
// side.
TEST(GenMovesTo, EnPassantOntoAnEmptySquareInOrder) {
    Position white = fromFen("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    Move list[MaxMoves];
    EXPECT_EQ((Moves{"c5d6", "e5d6"}), texts(list, genMovesTo(white, list, squareAt("d6"), 0)));
    Position black = fromFen("4k3/8/8/8/2pPp3/8/8/4K3 b - d3 0 1");
    EXPECT_EQ((Moves{"c4d3", "e4d3"}), texts(list, genMovesTo(black, list, squareAt("d3"), 0)));
}

// The last argument goes with the target: 0 for the empty d4, 1 for d5, where an enemy knight
// stands. With 0 the pawn arrives by a push, with 1 by captures.
TEST(GenMovesTo, KindsInOrderPawnsKnightsSliders) {
    // Onto d4 (empty): the pawn's step, then the knight, then the sliders
    // lowest square first.
    Position pos = fromFen("4k3/8/8/8/R7/1N1P4/8/4K1Q1 w - - 0 1");
    Move list[MaxMoves];
    EXPECT_EQ((Moves{"d3d4", "b3d4", "a4d4", "g1d4"}), texts(list, genMovesTo(pos, list, squareAt("d4"), 0)));
    // Onto a piece: pawn captures from both sides.
    Position capture = fromFen("4k3/8/8/3n4/2P1P3/8/8/3QK3 w - - 0 1");
    // Between pawns the lower square leads, c4 (19) before e4 (35). The queen follows through the
    // empty d2, d3 and d4.
    EXPECT_EQ((Moves{"c4d5", "e4d5", "d1d5"}), texts(list, genMovesTo(capture, list, squareAt("d5"), 1)));
}

// `expected` is 1 when leaving the from square opens a line from an enemy slider to the mover's
// king, otherwise 0.
struct ExposeCase {
    const char* fen;
    const char* move;
    int expected;
};

class MoveExposesKingTest : public ::testing::TestWithParam<ExposeCase> {};

// The position is const and the move is never made: the answer has to come from the board before
// the move. Sides are numbered 1 and 2, hence the minus one when the mover's king square is looked
// up.
TEST_P(MoveExposesKingTest, Answers) {
    const ExposeCase& c = GetParam();
    const Position pos = fromFen(c.fen);
    const std::string m = c.move;
    EXPECT_EQ(c.expected, moveExposesKing(pos, squareAt(m.substr(0, 2)), squareAt(m.substr(2, 2)),
                                          pos.kingSquare[pos.sideToMove - 1]))
        << c.fen << " " << c.move;
}

// Rows come in near pairs that change one condition. With a rook on e8, e2c3 opens the e-file and
// gives 1; with a bishop there it gives 0, since a bishop cannot use a file. A rook going e2e5
// still stands between e1 and e8, so it gives 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveExposesKingTest,
    ::testing::Values(ExposeCase{"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 1},
                      ExposeCase{"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", 0},    // stays on the line
                      ExposeCase{"4b2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},    // bishop on a file
                      ExposeCase{"7k/8/8/8/7q/8/5N2/4K3 w - - 0 1", "f2d3", 1},     // queen on a diagonal
                      ExposeCase{"7k/8/8/8/7r/8/5N2/4K3 w - - 0 1", "f2d3", 0},     // rook on a diagonal
                      ExposeCase{"4r2k/8/8/8/8/4N3/4N3/4K3 w - - 0 1", "e3c4", 0},  // shielded by e2
                      ExposeCase{"4R2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},    // own rook behind
                      ExposeCase{"7k/8/8/8/8/8/r3N2K/8 w - - 0 1", "e2c3", 1},      // along a rank
                      ExposeCase{"7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 0}));     // nothing behind

}  // namespace
