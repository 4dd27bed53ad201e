// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The passed-pawn race of sparse endings.
#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "eval_test_support.h"

namespace {

// Attack material as the evaluation counts it.
int attackMaterial(const Position& pos, int colour) {
    return 3 * popCount(pos.byPiece[pieceIndex(Knight, colour)] | pos.byPiece[pieceIndex(Bishop, colour)]) +
           5 * popCount(pos.byPiece[pieceIndex(Rook, colour)]) + 10 * popCount(pos.byPiece[pieceIndex(Queen, colour)]);
}

int race(const std::string& fen) {
    Position pos = rootPosition(fen);
    return passerRace(pos, attackMaterial(pos, 0), attackMaterial(pos, 1));
}

TEST(PasserRace, EdgeCases) {
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    } cases[] = {
        // Value 377 added and withdrawn; the pawn needs 3 moves, one fewer
        // with white to move, against 99: the race bonus.
        {"uncatchable a-pawn", "7k/8/8/P7/8/8/8/7K w - - 0 1", 860},
        // King distances 4+ and 3 keep 329; nothing makes it uncatchable.
        {"king in the square", "1k6/8/8/P7/8/8/8/7K w - - 0 1", 329},
        // Knight c8 attacks a7: stoppable, the king-distance value
        // passerKingDistance[0][3][3] stays.
        {"knight covers a7", "2n5/P7/8/8/7k/8/8/7K b - - 0 1", 126},
        // White to move, a7 empty: the pawn gains a step and the knight
        // stops it on its front square.
        {"knight stops the step", "2n5/8/P7/8/7k/8/8/7K w - - 0 1", 126},
        // A knight that reaches neither a7 nor a8 nor a square next to a8.
        {"knight too far", "7n/P7/8/8/7k/8/8/7K b - - 0 1", 860},
        // Rook on the board and the pawn two moves or more away: skipped.
        {"rook, pawn on rank 5", "7k/8/8/P7/8/8/r7/7K b - - 0 1", 0},
        // Both sides uncatchable in 3 moves: the side to move gains one step,
        // a margin of one gives no bonus; the king values cancel out.
        {"equal race, white to move", "7k/8/8/P7/7p/8/8/K7 w - - 0 1", 0},
        {"equal race, black to move", "7k/8/8/P7/7p/8/8/K7 b - - 0 1", 0},
        {"white one move ahead", "7k/8/P7/8/7p/8/8/K7 w - - 0 1", 860},
        {"black one move ahead", "7k/8/8/P7/8/7p/8/K7 b - - 0 1", -860},
        // The side to move looks from the square in front: with white to move
        // b6 looks from b7, whose span holds no rank-7 square, so c7 beside
        // it does not count (b6 uncatchable in 2; c7 skipped, b6 stands in
        // its span). With black to move c7 looks from c6, past b6; b6 is
        // skipped and c7 gets there in 8 against 99.
        {"rank-7 span, white to move", "8/2p5/1P6/8/8/8/k7/7K w - - 0 1", 860},
        {"rank-7 span, black to move", "8/2p5/1P6/8/8/8/k7/7K b - - 0 1", -860},
    };
    for (const Case& c : cases) EXPECT_EQ(race(c.fen), c.expected) << c.name;
}

TEST(PasserRace, EscortedPawnIsUncatchable) {
    // The black king c6 is exactly in the square (two moves, pawn and tempo)
    // and the bishop h2 cannot reach a7, so only the escort decides: with the
    // white king on b8 the pawn counts as uncatchable, without it the
    // king-distance value passerKingDistance[0][3][1] stays.
    EXPECT_EQ(race("1K6/P7/2k5/8/8/8/7b/8 b - - 0 1"), 860);
    EXPECT_EQ(race("8/P7/2k5/8/8/8/7b/7K b - - 0 1"), 6);
}

TEST(PasserRace, ColourFlipNegatesTheRace) {
    int nonZero = 0;
    for (const std::string& fen : positionsFromPlay(3000)) {
        int r = race(fen);
        ASSERT_EQ(race(flipFen(fen)), -r) << fen;
        nonZero += r != 0;
    }
    EXPECT_GT(nonZero, 0);
}

}  // namespace
