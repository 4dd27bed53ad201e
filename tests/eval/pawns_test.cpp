// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Pawn structure: masks, per-pawn terms, groups and the pawn hash.
#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "eval/weights.h"
#include "eval_test_support.h"

namespace {

PawnScore pawnsOf(const std::string& fen) {
    Position pos = rootPosition(fen);
    return evaluatePawns(testTables(), pos);
}

TEST(PawnMasks, SpansOfOneSquare) {
    const Square b5 = makeSquare(1, 4);
    EXPECT_EQ(frontSpan[b5], squareBit(makeSquare(1, 5)) | squareBit(makeSquare(1, 6)) | squareBit(makeSquare(1, 7)));
    // The opponent's mirrored frame: ranks 6..8 of files a to c become ranks 3..1.
    Bitboard expected = 0;
    for (int f = 0; f <= 2; ++f)
        for (int r = 0; r <= 2; ++r) expected |= squareBit(makeSquare(f, r));
    EXPECT_EQ(passedSpan[b5], expected);
    EXPECT_EQ(fileAheadMirrored[b5], squareBit(makeSquare(1, 0)) | squareBit(makeSquare(1, 1)) | squareBit(makeSquare(1, 2)));
    EXPECT_EQ(defenderSquares[b5], squareBit(makeSquare(0, 3)) | squareBit(makeSquare(2, 3)));
    EXPECT_EQ(attackerSquares[b5], squareBit(makeSquare(0, 2)) | squareBit(makeSquare(2, 2)));
    EXPECT_EQ(popCount(supportSpan[b5]), 10);  // files a and c, ranks 4..8
    EXPECT_EQ(adjacentFiles[0], Bitboard{0xFF} << 8);
    EXPECT_EQ(adjacentFiles[4], (Bitboard{0xFF} << 24) | (Bitboard{0xFF} << 40));
}

TEST(PawnMasks, PassedSpanIsEmptyOnRanksOneAndSevenAndAdjacentFilesElsewhere) {
    for (Square s = 0; s < 64; ++s) {
        int r = s & 7, f = s >> 3;
        if (r == 0 || r >= 6) {
            EXPECT_EQ(passedSpan[s], 0u) << s;
            continue;
        }
        EXPECT_EQ(passedSpan[s] & fileAheadMirrored[s], fileAheadMirrored[s]) << s;
        Bitboard sides = passedSpan[s] & ~fileAheadMirrored[s];
        EXPECT_EQ(sides & ~adjacentFiles[f], 0u) << s;
        EXPECT_EQ(popCount(sides), (7 - r) * ((f > 0) + (f < 7))) << s;
    }
}

TEST(PawnMasks, MirrorRanksReversesEachFile) {
    EXPECT_EQ(mirrorRanks(squareBit(0)), squareBit(7));
    EXPECT_EQ(mirrorRanks(squareBit(makeSquare(4, 1))), squareBit(makeSquare(4, 6)));
    EXPECT_EQ(mirrorRanks(0x0123456789ABCDEFULL), 0x80C4A2E691D5B3F7ULL);
    EXPECT_EQ(mirrorRanks(mirrorRanks(0xDEADBEEF12345678ULL)), 0xDEADBEEF12345678ULL);
}

TEST(EvaluatePawns, HandCountedStructures) {
    struct Case {
        const char* name;
        const char* fen;
        int middle, end;
    } cases[] = {
        {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
        // Isolated (-7, -16), passed on rank index 3 (5, 27), no defender or
        // attacker (3, 5), one move (9, 20).
        {"lone e4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 10, 36},
        // Doubled (-5, -14); e2: isolated, blocked, (3, 5), no move (2, 14);
        // e3: isolated, passed on rank index 2 (0, 7), (3, 5), one move (9, 20).
        {"e2 and e3", "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", -2, 5},
        // a4 (12, 25); b5 candidate (21, 44), one defender one attacker
        // (-8, -40), step plus capture (15, 27); black a6 (9, -12) subtracted.
        {"candidate b5", "4k3/8/p7/1P6/P7/8/8/4K3 w - - 0 1", 31, 68},
        // Both passed on rank index 3 (5, 27), not isolated, (3, 5), one
        // move each (9, 20); a group of two on rank 4 (2 x 6); d4 with e4 +5.
        {"central pair d4 e4", "4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", 39, 116},
        // d3 passed on rank index 2 (0, 7); e4 passed (5, 27), defended by d3
        // (12, 16), protected passer (11, -4); one move each; e4 with d3 +2.
        {"e4 guarded by d3", "4k3/8/8/8/4P3/3P4/8/4K3 w - - 0 1", 51, 91},
        // A piece on the front square does not block the step.
        {"knight in front", "4k3/8/8/4n3/4P3/8/8/4K3 w - - 0 1", 10, 36},
        // e2: e3 is attacked by d4 and unguarded, so no single step, but e4
        // is safe and the double step still counts: isolated, (3, 5), one
        // move (9, 20) = (5, 9). Black d4: isolated, (3, 5), its front
        // square d3 attacked by e2, no move (2, 14) = (-2, 3).
        {"double step past an attacked square", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", 7, 6},
        // e2: step, double step and two captures count as three moves
        // (-35, -60); two attackers, no defender (59, 3); isolated. Each
        // black pawn: isolated, one attacker (1, -23), a step and the capture
        // of e2 (15, 27) = (9, -12).
        {"moves capped at three", "4k3/8/8/8/8/3p1p2/4P3/4K3 w - - 0 1", -1, -49},
    };
    for (const Case& c : cases) {
        PawnScore s = pawnsOf(c.fen);
        EXPECT_EQ(s.middle, c.middle) << c.name;
        EXPECT_EQ(s.end, c.end) << c.name;
    }
}

TEST(EvaluatePawns, PawnInFrontBlocksTheStep) {
    PawnScore free = pawnsOf("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    PawnScore blocked = pawnsOf("4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1");
    // White e4: not passed any more and no move; black e5 is its mirror, so
    // the two cancel completely.
    EXPECT_NE(free.middle, blocked.middle);
    EXPECT_EQ(blocked.middle, 0);
    EXPECT_EQ(blocked.end, 0);
}

TEST(EvaluatePawns, AdvancedPassersFormGroups) {
    // a5 and c6 are both passed and isolated and do not touch each other:
    // together they add only the group bonus for ranks 5 and 6.
    PawnScore a5 = pawnsOf("4k3/8/8/P7/8/8/8/4K3 w - - 0 1");
    PawnScore c6 = pawnsOf("4k3/8/2P5/8/8/8/8/4K3 w - - 0 1");
    PawnScore both = pawnsOf("4k3/8/2P5/P7/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(both.middle, a5.middle + c6.middle);
    EXPECT_EQ(both.end, a5.end + c6.end + 26 + 56);
    // Black's group mirrors white's.
    PawnScore black = pawnsOf("4k3/8/8/8/p7/2p5/8/4K3 w - - 0 1");
    EXPECT_EQ(black.middle, -both.middle);
    EXPECT_EQ(black.end, -both.end);
}

TEST(EvaluatePawns, ResultIsCachedByPawnKey) {
    Position pos = rootPosition("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    PawnTableEntry& entry = testTables().pawns[pos.pawnKey & 0x7FFFF];
    PawnScore first = evaluatePawns(testTables(), pos);
    EXPECT_EQ(entry.keyHigh, static_cast<std::uint32_t>(pos.pawnKey >> 32));
    EXPECT_EQ(entry.middle, first.middle);
    EXPECT_EQ(entry.end, first.end);
    // A planted entry is returned as it stands, sign-extended.
    entry.middle = -1234;
    entry.end = 321;
    PawnScore second = evaluatePawns(testTables(), pos);
    EXPECT_EQ(second.middle, -1234);
    EXPECT_EQ(second.end, 321);
}

TEST(EvaluatePawns, ColourFlipNegatesTheScore) {
    for (const std::string& fen : positionsFromPlay(1500)) {
        PawnScore s = pawnsOf(fen);
        PawnScore f = pawnsOf(flipFen(fen));
        ASSERT_EQ(f.middle, -s.middle) << fen;
        ASSERT_EQ(f.end, -s.end) << fen;
    }
}

}  // namespace
