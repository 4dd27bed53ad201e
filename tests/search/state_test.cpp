// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared search state: the tapered balance, the balance change of a move,
// and the principal-variation rows.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search/core_test_support.h"
#include "search/search.h"
#include "search/state.h"

using coretest::fromFen;
using coretest::mv;
using coretest::place;
using coretest::sq;

namespace {

TEST(TaperedBalance, PureMiddleGameAndPureEndgame) {
    Position start = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_EQ(start.materialIndex, 64);
    EXPECT_EQ(taperedBalance(start), start.psqMiddle);

    Position pawns = place("w Ke1 Pa2 Pf4 ke8 pc5");
    ASSERT_EQ(pawns.materialIndex, 0);
    EXPECT_EQ(taperedBalance(pawns), pawns.psqEnd);
}

TEST(TaperedBalance, HalfwayBlendTruncatesTowardZeroForEitherSide) {
    // Index 36: weight one half.
    const char* setups[] = {"Ke1 Qd1 Ra1 Nb1 ke8 qd8 ra8 nb8 Pa2 pa7", "Ke1 Qd1 Ra1 Bf4 ke8 qd8 ra8 nb8 Pc4 pa7",
                           "Kg1 Qh5 Rd1 Nc3 kb8 qd8 rh8 bg7 Pa2 pc7"};
    for (const char* setup : setups) {
        for (const char* side : {"w ", "b "}) {
            const Position pos = place(std::string(side) + setup);
            ASSERT_EQ(pos.materialIndex, 36) << setup;
            EXPECT_EQ(taperedBalance(pos), (pos.psqMiddle + pos.psqEnd) / 2) << side << setup;
        }
    }
}

TEST(TaperedBalance, SideToMoveOnlyTurnsTheSign) {
    // Index 39: a weight of 15/36, so the blend is rarely whole.
    const char* setups[] = {"Ke1 Qd1 Ra1 Nb1 Bc1 ke8 qd8 ra8 nb8 Pa2 pa7", "Kg1 Qh5 Rd1 Nc3 Bb2 kb8 qd8 rh8 bg7 Pa2 pc7",
                           "Kc1 Qd3 Rh1 Nf3 Nd2 kg8 qe7 rf8 bd6 ph7 pg6"};
    for (const char* setup : setups) {
        const Position white = place(std::string("w ") + setup);
        const Position black = place(std::string("b ") + setup);
        ASSERT_EQ(white.materialIndex, 39) << setup;
        EXPECT_EQ(taperedBalance(black), -taperedBalance(white)) << setup;
    }
}

// The exact balance change of a move for the mover.
int balanceChange(Position pos, Move m) {
    const int before = taperedBalance(pos);
    UndoRecord undo;
    makeMove(pos, moveFrom(m), moveTo(m), undo);
    return -taperedBalance(pos) - before;
}

TEST(MoveGain, MatchesTheBalanceChangeOfMakeMove) {
    struct Case {
        const char* name;
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        {"white quiet, middle game", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3"},
        {"black quiet, middle game", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "b8c6"},
        // Index 36 before, 26 or 31 after: the weight changes with the capture.
        {"white takes a queen, blended", "1k5r/2p3b1/8/3q3Q/8/2N5/P7/3R2K1 w - - 0 1", "h5d5"},
        {"white takes a rook, blended", "1k5r/2p3b1/8/3q3Q/8/2N5/P7/3R2K1 w - - 0 1", "h5h8"},
        {"black pawn takes, endgame", "4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4"},
        {"white promotion, endgame", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8"},
    };
    for (const Case& c : cases) {
        const Position pos = fromFen(c.fen);
        EXPECT_EQ(moveGain(pos, mv(c.move)), balanceChange(pos, mv(c.move))) << c.name;
    }
}

TEST(MoveGain, BlackCaptureBlendsItsOwnSumsWithWhitesEntries) {
    // The sums are the mover's view while the table entries are white's: for
    // black, a capture that changes the blend weight is not the change that
    // makeMove would cause, and the gain is read exactly as the rule states.
    const Position pos = fromFen("1k5r/2p3b1/8/3q3Q/8/2N5/P7/3R2K1 b - - 0 1");
    ASSERT_EQ(pos.materialIndex, 36);
    const PsqPair& to = pos.psq[pieceIndex(Queen, 1)][sq("h5")];
    const PsqPair& from = pos.psq[pieceIndex(Queen, 1)][sq("d5")];
    const PsqPair& taken = pos.psq[pieceIndex(Queen, 0)][sq("h5")];
    const int middle = pos.psqMiddle + to.middle - from.middle - taken.middle;
    const int end = pos.psqEnd + to.end - from.end - taken.end;
    const double weight = endgameWeight[36 - phaseWeight[Queen]];
    const int after = static_cast<int>(middle + (end - middle) * weight);
    EXPECT_EQ(moveGain(pos, mv("d5h5")), taperedBalance(pos) - after);
    EXPECT_NE(moveGain(pos, mv("d5h5")), balanceChange(pos, mv("d5h5")));
}

TEST(MoveGain, CastlingCountsTheKingsStepOnly) {
    // Index 58: the balance is the middle-game sum.
    const Position pos = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1");
    ASSERT_EQ(pos.materialIndex, 58);
    const int kingStep = pos.psq[pieceIndex(King, 0)][sq("g1")].middle - pos.psq[pieceIndex(King, 0)][sq("e1")].middle;
    EXPECT_EQ(moveGain(pos, mv("e1g1")), kingStep);
}

TEST(PvRows, BestMoveTakesTheChildLineUpToItsTerminator) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    const int ply = 10;
    worker.pvTable[ply + 1][0] = mv("e7e5");
    worker.pvTable[ply + 1][1] = mv("g1f3");
    worker.pvTable[ply + 1][2] = PvChildCut;
    worker.pvTable[ply + 1][3] = mv("b8c6");  // stale entry after the terminator
    setPvLine(worker, ply, mv("e2e4"));
    EXPECT_EQ(worker.pvTable[ply][0], mv("e2e4"));
    EXPECT_EQ(worker.pvTable[ply][1], mv("e7e5"));
    EXPECT_EQ(worker.pvTable[ply][2], mv("g1f3"));
    EXPECT_EQ(worker.pvTable[ply][3], PvChildCut);
    EXPECT_EQ(worker.pvTable[ply][4], PvEndOfLine);

    // A child row that starts with a terminator is an empty line.
    worker.pvTable[ply + 1][0] = PvStandPat;
    setPvLine(worker, ply, mv("d2d4"));
    EXPECT_EQ(worker.pvTable[ply][0], mv("d2d4"));
    EXPECT_EQ(worker.pvTable[ply][1], PvStandPat);
    EXPECT_EQ(worker.pvTable[ply][2], PvEndOfLine);
}

TEST(PvRows, DeepestLineFillsRowZeroExactly) {
    auto fresh = coretest::freshWorker();
    SearchWorker& worker = *fresh;
    // Every ply from the last row up improves: row 0 then holds one move per
    // row, the terminator of the missing row below the last, and the zero
    // pair, in exactly its 129 entries.
    for (int ply = PvRows - 1; ply >= 0; --ply) setPvLine(worker, ply, makeMoveCode(ply % 64, (ply + 1) % 64));
    EXPECT_EQ(worker.pvTable[PvRows - 1][0], makeMoveCode(62, 63));
    EXPECT_EQ(worker.pvTable[PvRows - 1][1], PvEndOfLine);
    for (int i = 0; i < PvRows; ++i) EXPECT_EQ(worker.pvTable[0][i], makeMoveCode(i % 64, (i + 1) % 64)) << i;
    EXPECT_EQ(worker.pvTable[0][PvColumns - 2], PvEndOfLine);
    EXPECT_EQ(worker.pvTable[0][PvColumns - 1], PvEndOfLine);
}

TEST(PvRows, TerminatorsAreEqualPairs) {
    EXPECT_TRUE(isPvTerminator(PvEndOfLine));
    EXPECT_TRUE(isPvTerminator(PvRepetition));
    EXPECT_TRUE(isPvTerminator(mv("h8h8")));
    EXPECT_FALSE(isPvTerminator(mv("e2e4")));
}

}  // namespace
