// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Static exchange: attacker order, the light capture and its undo, pins,
// uncovered queens, x-rays, promotions, and the position left untouched.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/core_test_support.h"
#include "search/search.h"

using coretest::place;
using coretest::sq;

namespace {

struct AttackerCase {
    const char* setup;
    const char* target;
    int colour;
    const char* expected;  // nullptr: no attacker
};

const AttackerCase attackerCases[] = {
    // Two pawns: the lower square wins.
    {"w Ka1 Pc4 Pe4 Nb4 kh8", "d5", 0, "c4"},
    // Knight before bishop.
    {"w Ka1 Nf4 Ba2 kh8", "d5", 0, "f4"},
    // A blocked bishop does not attack; the rook does.
    {"w Ka1 Ba2 pc4 Rd1 kh8", "d5", 0, "d1"},
    // Queen before king.
    {"w Ke6 Qh1 kh8", "d5", 0, "h1"},
    // The king alone.
    {"w Ke6 kh8", "d5", 0, "e6"},
    // Black pawns attack downward; a white pawn is not a black attacker.
    {"b Ka1 Pe4 pe6 kh8", "d5", 1, "e6"},
    {"w Ka1 Pe4 pe6 kh8", "d5", 0, "e4"},
    {"w Ka1 pe6 kh8", "d5", 0, nullptr},
    // Two rooks on the file: the lower square wins.
    {"w Ka1 Rd1 Rd8 kh1", "d5", 0, "d1"},
    // Bishop behind a queen on the same diagonal: the queen blocks it.
    {"w Ka1 Qc4 Bb3 kh8", "d5", 0, "c4"},
};

TEST(LeastValuableAttacker, CheapestKindThenLowestSquare) {
    for (const AttackerCase& c : attackerCases) {
        const Position pos = place(c.setup);
        const int expected = c.expected ? 64 + sq(c.expected) : 0;
        EXPECT_EQ(leastValuableAttacker(pos, sq(c.target), c.colour), expected) << c.setup;
    }
}

struct CaptureCase {
    const char* setup;
    const char* from;
    const char* to;
    bool promotes;
};

const CaptureCase captureCases[] = {
    {"w Ke1 Pd4 ke8 re5", "d4", "e5", false},
    {"b Ke1 Nd4 ke8 nc6", "c6", "d4", false},
    {"w Ke1 Pg7 kc8 rh8", "g7", "h8", true},
    {"b Ke1 Rh1 kc8 pg2", "g2", "h1", true},
    {"w Kd3 pd4 kh8", "d3", "d4", false},
    {"b Ke1 Qa1 kb2", "b2", "a1", false},
};

TEST(ExchangeCapture, KeepsBoardSetsAndSumsAndUndoesExactly) {
    for (const CaptureCase& c : captureCases) {
        Position pos = place(c.setup);
        const Position before = pos;
        const std::uint8_t mover = pos.board[sq(c.from)];
        const std::uint8_t captured = pos.board[sq(c.to)];
        UndoRecord undo;
        makeExchangeCapture(pos, sq(c.from), sq(c.to), undo);

        const int us = colourOf(mover);
        const std::uint8_t arrived = c.promotes ? pieceCode(Queen, us) : mover;
        EXPECT_EQ(pos.board[sq(c.to)], arrived) << c.setup;
        EXPECT_EQ(pos.board[sq(c.from)], 0) << c.setup;
        EXPECT_EQ(pos.sideToMove, 3 - before.sideToMove) << c.setup;
        EXPECT_EQ(undo.flags, c.promotes ? FlagCapture | FlagPromotion : FlagCapture) << c.setup;
        EXPECT_EQ(undo.capturedPiece, captured) << c.setup;
        if (typeOf(mover) == King) {
            EXPECT_EQ(pos.kingSquare[us], sq(c.to)) << c.setup;
        }

        // The sets and both sums agree with a rebuild from the square array.
        Position rebuilt = pos;
        rebuildBitboards(rebuilt);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(pos.byPiece[i], rebuilt.byPiece[i]) << c.setup << " set " << i;
        EXPECT_EQ(pos.byColour[0], rebuilt.byColour[0]) << c.setup;
        EXPECT_EQ(pos.byColour[1], rebuilt.byColour[1]) << c.setup;
        EXPECT_EQ(pos.psqMiddle, static_cast<std::int16_t>(computePsqMiddle(pos))) << c.setup;
        EXPECT_EQ(pos.psqEnd, static_cast<std::int16_t>(computePsqEnd(pos))) << c.setup;
        // Material counters and keys belong to the starting position.
        EXPECT_EQ(pos.materialIndex, before.materialIndex) << c.setup;
        EXPECT_EQ(pos.key, before.key) << c.setup;

        unmakeExchangeCapture(pos, undo);
        EXPECT_TRUE(samePosition(pos, before)) << c.setup;
    }
}

// Gain of one capture with nothing to follow, read off the balance.
int singleCaptureGain(Position pos, const char* from, const char* to) {
    const int before = taperedBalance(pos);
    UndoRecord undo;
    makeExchangeCapture(pos, sq(from), sq(to), undo);
    return -before - taperedBalance(pos);
}

TEST(StaticExchange, UndefendedRookTakenByPawnGivesTheBalanceChange) {
    // Full material: the balance is the middle-game sum throughout.
    Position pos = coretest::fromFen("rnbqkbnr/pppp1ppp/8/4r3/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1");
    const int expected = pos.psq[pieceIndex(Pawn, 0)][sq("e5")].middle -
                         pos.psq[pieceIndex(Pawn, 0)][sq("d4")].middle -
                         pos.psq[pieceIndex(Rook, 1)][sq("e5")].middle;
    EXPECT_EQ(exchangeGain(pos, sq("e5")), expected);
    EXPECT_GT(expected, 300);
}

struct ValueCase {
    const char* name;
    const char* setup;
    const char* target;
    int expected;  // -1: the gain of `alone` (from, to) below
    const char* from;
    const char* to;
};

TEST(StaticExchange, OutcomesOfTypicalExchanges) {
    const ValueCase cases[] = {
        {"no attacker", "w Ka1 Nb1 kh8 pd5", "d5", 0, nullptr, nullptr},
        {"queen takes pawn defended by pawn", "w Ka1 Qd1 kh8 pd5 pc6", "d5", 0, nullptr, nullptr},
        {"king takes defended pawn", "w Kd3 kh8 pd4 pe5", "d4", 0, nullptr, nullptr},
        {"king takes undefended pawn", "w Kd3 kh8 pd4", "d4", -1, "d3", "d4"},
        {"target is the king", "b Kd3 ke8 pe4", "d3", 10000, nullptr, nullptr},
        // The bishop on e2 is pinned by the rook on e8: the rook on d1 takes.
        {"pinned bishop skipped", "w Ke1 Be2 Rd1 re8 kh8 nd3", "d3", -1, "d1", "d3"},
        {"pinned bishop alone", "w Ke1 Be2 re8 kh8 nd3", "d3", 0, nullptr, nullptr},
        {"unpinned bishop takes", "w Ke1 Be2 ra8 kh8 nd3", "d3", -1, "e2", "d3"},
        {"pinned queen ends the exchange", "w Ke1 Qe2 re8 kh8 rd3", "d3", 0, nullptr, nullptr},
        {"unpinned queen takes", "w Ke1 Qe2 ra8 kh8 rd3", "d3", -1, "e2", "d3"},
        // The king is attacked along its rank by a rook that is nowhere near
        // the knight's file: the knight still counts as pinned.
        {"pin test reads every enemy rook the king sees", "b Kh1 Ra8 Rd5 ke8 ne7", "d5", 0, nullptr, nullptr},
        {"no rook sees the king", "b Kh1 Ra1 Rd5 ke8 ne7", "d5", -1, "e7", "d5"},
        // The knight leaves the file between its queen and an enemy rook.
        {"uncovered queen on a file", "w Ka1 Qd1 Nd4 rd8 kh8 pe6", "e6", 0, nullptr, nullptr},
        {"uncovered queen, queen captured", "w Ka1 Qd1 Nd4 rd8 kh8 qe6", "e6", -1, "d4", "e6"},
        {"uncovered queen on a diagonal", "w Ke1 Qa1 Nc3 bh8 kb8 pd5", "d5", 0, nullptr, nullptr},
        // Behind the diagonal only bishops count, not queens.
        {"enemy queen on the diagonal does not count", "w Ke1 Qa1 Nc3 qh8 kb8 pd5", "d5", -1, "c3", "d5"},
    };
    for (const ValueCase& c : cases) {
        Position pos = place(c.setup);
        const Position before = pos;
        const int expected = c.expected >= 0 ? c.expected : singleCaptureGain(pos, c.from, c.to);
        EXPECT_EQ(exchangeGain(pos, sq(c.target)), expected) << c.name;
        EXPECT_TRUE(samePosition(pos, before)) << c.name;
        if (c.expected < 0) {
            EXPECT_GT(expected, 0) << c.name;
        }
    }
}

TEST(StaticExchange, RearRookJoinsOnceTheFrontRookHasCaptured) {
    Position xray = place("w Kh1 Rd1 Rd2 kh8 rd7 rd8");
    Position single = place("w Kh1 Rd2 kh8 rd7 rd8");
    const int withRear = exchangeGain(xray, sq("d7"));
    const int withoutRear = exchangeGain(single, sq("d7"));
    // Rook for nothing against an even trade.
    EXPECT_GT(withRear, 400);
    EXPECT_LT(withoutRear, 150);
    EXPECT_GT(withRear - withoutRear, 400);
}

TEST(StaticExchange, PawnCapturingOnTheLastRankGoesOnAsAQueen) {
    Position pos = place("w Ke1 Pg7 kc8 rh8 nf7");
    const int balance = taperedBalance(pos);
    UndoRecord undo;
    makeExchangeCapture(pos, sq("g7"), sq("h8"), undo);
    // The knight's reply now wins a queen; nothing recaptures.
    const int reply = staticExchange(pos, sq("h8"), taperedBalance(pos));
    EXPECT_EQ(reply, singleCaptureGain(pos, "f7", "h8"));
    EXPECT_GT(reply, 1000);
    unmakeExchangeCapture(pos, undo);
    EXPECT_EQ(taperedBalance(pos), balance);

    // The defended promotion is worth less than the free one, but still
    // wins the rook for the pawn.
    Position undefended = place("w Ke1 Pg7 kc8 rh8");
    const int defendedValue = exchangeGain(pos, sq("h8"));
    const int freeValue = exchangeGain(undefended, sq("h8"));
    EXPECT_GT(defendedValue, 0);
    EXPECT_GT(freeValue, defendedValue + 1000);
}

TEST(StaticExchange, PinRuleLeavesEverySetAsItWas) {
    // Pins on both sides at several levels of the exchange.
    const char* setups[] = {
        "w Ke1 Be2 Rd1 re8 kh8 nd3 bf5",
        "b Kh1 Ra8 Rd5 Bg2 ke8 ne7 qd8",
        "w Ke1 Qe2 Nb1 re8 kh8 rd3 pc4",
    };
    const char* targets[] = {"d3", "d5", "d3"};
    for (int i = 0; i < 3; ++i) {
        Position pos = place(setups[i]);
        const Position before = pos;
        (void)exchangeGain(pos, sq(targets[i]));
        EXPECT_TRUE(samePosition(pos, before)) << setups[i];
    }
}

// The threshold question against the full value, on every square the side
// to move can capture on, along random games from the perft positions (pins,
// promotions, long exchanges): just below the value it must say yes, at the
// value no, and the position must come back as it was.
TEST(StaticExchange, ThresholdAnswerAgreesWithTheValue) {
    std::vector<std::string> fens;
    std::ifstream in(std::string(ZELVO_TEST_DATA) + "/perft_table.txt");
    ASSERT_TRUE(in.good());
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(';')));
    std::mt19937 random(2718);
    long exchanges = 0, deep = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 3; ++game) {
            Position pos = coretest::fromFen(fen.c_str());
            for (int ply = 0; ply < 80; ++ply) {
                const int us = pos.sideToMove - 1;
                for (Bitboard targets = pos.byColour[1 - us]; targets;) {
                    const Square target = popLsb(targets);
                    if (leastValuableAttacker(pos, target, us) == 0) continue;
                    const Position before = pos;
                    const int balance = taperedBalance(pos);
                    const int value = staticExchange(pos, target, balance);
                    ++exchanges;
                    if (value > 0 && leastValuableAttacker(pos, target, 1 - us) != 0) ++deep;
                    const int thresholds[] = {-1, 0, value - 1, value, value - 150, value + 150};
                    for (int t : thresholds)
                        ASSERT_EQ(exchangeExceeds(pos, target, balance, t), value > t)
                            << fen << " ply " << ply << " on " << int(target) << " threshold " << t;
                    ASSERT_TRUE(samePosition(pos, before)) << fen << " ply " << ply;
                }
                Move list[MaxMoves];
                const int side = pos.sideToMove;
                const int checker = findAttacker(pos, pos.kingSquare[side - 1], side);
                const unsigned count = checker ? generateEvasions(pos, list, pos.kingSquare[side - 1], checker - 64)
                                               : generateMoves(pos, list, 0);
                std::vector<Move> legal;
                for (unsigned i = 0; i < count; ++i) {
                    Position child = pos;
                    UndoRecord undo;
                    makeMove(child, moveFrom(list[i]), moveTo(list[i]), undo);
                    if (findAttacker(child, child.kingSquare[side - 1], 3 - child.sideToMove) == 0)
                        legal.push_back(list[i]);
                }
                if (legal.empty()) break;
                const Move pick = legal[random() % legal.size()];
                UndoRecord undo;
                makeMove(pos, moveFrom(pick), moveTo(pick), undo);
            }
        }
    }
    // The walk must have met exchanges that go on past the first capture.
    EXPECT_GT(exchanges, 1000);
    EXPECT_GT(deep, 100);
}

}  // namespace
