// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Strength levels and the choice among root lines: the level table's
// blending, the draw of a move from the lines a search found, and the
// options that set them in both protocols.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "frontend/frontend_test_support.h"
#include "search/levels.h"
#include "frontend/uci.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;

namespace {

TEST(Levels, EveryRatingStepIsAtLeastAsStrongAsTheOneBelow) {
    // Strength grows with depth, nodes (0: no budget, the most), time and
    // fewer, less loose draws; no step of ten points may go back on any.
    auto budget = [](const LevelSettings& l) { return l.nodes == 0 ? ~std::uint64_t{0} : l.nodes; };
    LevelSettings previous = levelSettings(MinLevelElo);
    EXPECT_EQ(previous.elo, MinLevelElo);
    for (int elo = MinLevelElo + 10; elo <= MaxLevelElo; elo += 10) {
        SCOPED_TRACE(elo);
        const LevelSettings level = levelSettings(elo);
        EXPECT_EQ(level.elo, elo);
        EXPECT_GE(level.depth, previous.depth);
        if (level.depth == previous.depth) {
            EXPECT_LE(budget(level) == ~std::uint64_t{0}, budget(previous) == ~std::uint64_t{0});
            if (level.nodes != 0 && previous.nodes != 0) {
                EXPECT_GE(level.nodes, previous.nodes);
            }
        }
        EXPECT_LE(level.lines, previous.lines);
        EXPECT_LE(level.temperature, previous.temperature);
        EXPECT_LE(level.maxLoss, previous.maxLoss);
        EXPECT_GE(level.timePercent, previous.timePercent);
        // A level below the top has lines to choose among; the top is full
        // strength (the usual search, tested over UCI).
        if (elo < MaxLevelElo) {
            EXPECT_GE(level.lines, 2);
        }
        previous = level;
    }
}

TEST(Levels, RatingsOutsideTheRangeTakeItsEnds) {
    const LevelSettings low = levelSettings(MinLevelElo), high = levelSettings(MaxLevelElo);
    // MinLevelElo - 1 is the nearest rating below the range; the far ones show that the distance
    // makes no difference.
    for (const int elo : {-500, 0, MinLevelElo - 1}) {
        const LevelSettings l = levelSettings(elo);
        EXPECT_EQ(l.elo, MinLevelElo);
        EXPECT_EQ(l.depth, low.depth);
        EXPECT_EQ(l.temperature, low.temperature);
    }
    for (const int elo : {MaxLevelElo + 1, 5000}) {
        const LevelSettings l = levelSettings(elo);
        EXPECT_EQ(l.elo, MaxLevelElo);
        EXPECT_EQ(l.nodes, high.nodes);
        EXPECT_EQ(l.maxLoss, high.maxLoss);
    }
}

// Lines a, b, c, d with the given losses against the best.
SearchResult linesWithLosses(std::initializer_list<int> losses, int best = 30) {
    // Line i gets the move 100 + i and the score best - loss: losses {0, 50} with best 30 give
    // moves 100 and 101 scoring 30 and -20. The search's own move is 1, which no line uses, so a
    // test can tell it from a line's move.
    SearchResult result;
    result.move = 1;
    for (const int loss : losses) {
        result.lineMoves[result.lineCount] = static_cast<Move>(100 + result.lineCount);
        result.lineScores[result.lineCount] = best - loss;
        ++result.lineCount;
    }
    return result;
}

// The weight of a line is e^(-loss / temperature). At temperature 50 a loss of 50 weighs e^-1 and
// one of 150 weighs e^-3, which makes shares of about 0.705, 0.259 and 0.035. The fixed seed makes
// the counts the same on every run.
TEST(Levels, DrawsFavourSmallLossesAndNeverExceedTheLimit) {
    GameDraws draws;
    fixDrawSeed(draws, 12345);
    MoveChoice choice;
    choice.drawn = true;
    choice.temperature = 50;
    choice.maxLoss = 200;
    const SearchResult result = linesWithLosses({0, 50, 150, 300});
    int count[4] = {};
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i) {
        const Move m = chooseMove(result, choice, draws);
        // Fatal checks, because m - 100 is used as an index into the four counters just below.
        ASSERT_GE(m, 100);
        ASSERT_LT(m, 104);
        ++count[m - 100];
    }
    // Weights 1, e^-1, e^-3 and none (300 is past the limit).
    const double total = 1 + std::exp(-1.0) + std::exp(-3.0);
    // With 20000 draws the standard error of this share is about 0.003, so a tolerance of 0.02
    // leaves ample room for chance.
    EXPECT_NEAR(count[0] / double(Draws), 1 / total, 0.02);
    EXPECT_NEAR(count[1] / double(Draws), std::exp(-1.0) / total, 0.02);
    EXPECT_NEAR(count[2] / double(Draws), std::exp(-3.0) / total, 0.01);
    EXPECT_EQ(count[3], 0);
}

TEST(Levels, TheSearchsOwnMoveWhenNothingIsDrawn) {
    GameDraws draws;
    fixDrawSeed(draws, 1);
    MoveChoice drawn;
    drawn.drawn = true;
    // Temperature and limit are set so wide that neither can keep a line out; what stops a draw
    // here has to be another rule.
    drawn.temperature = 1000;
    drawn.maxLoss = 100000;
    struct Case {
        const char* what;
        SearchResult result;
        MoveChoice choice;
        Move expected;
    };
    // Expecting 1 means that the search's own move came back, expecting 100 that the first line's
    // move did.
    const Case cases[] = {
        {"choice off", linesWithLosses({0, 1, 2}), MoveChoice{}, 1},
        {"one line", linesWithLosses({0}), drawn, 1},
        {"no lines", SearchResult{}, drawn, 0},
        // Winning by mate: the other lines lose the mate and are never drawn.
        {"a mate to play", linesWithLosses({0, 9900, 9950}, MateScore - 3), drawn, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchResult result = c.result;
        if (std::string(c.what) == "no lines") result.move = 0;
        // A single draw could hit the expected move by luck, hence the fifty repeats.
        for (int i = 0; i < 50; ++i) EXPECT_EQ(chooseMove(result, c.choice, draws), c.expected);
    }
    // Being mated in every line but the best: those lines are never drawn.
    const SearchResult mated = linesWithLosses({0, 5, 10}, -MateScore + 20);
    // The other lines lose only 5 and 10 points, far inside maxLoss, so the limit is not what
    // excludes them.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(chooseMove(mated, drawn, draws), 100);
}

class LevelOptions : public frontendtest::UciFrontEndTest {
protected:
    void TearDown() override {
        resetUci(engine);
        resetEngine(engine);
        FrontEndTest::TearDown();
    }
    void uci(const std::string& text) { lines(text); }
};

TEST_F(LevelOptions, UciClampsTheRatingAndSetsTheLimit) {
    uci("setoption name UCI_LimitStrength value true\n");
    EXPECT_TRUE(engine.limitStrength.load());
    const std::pair<const char*, int> cases[] = {
        {"1800", 1800}, {"99999", MaxLevelElo}, {"-3", MinLevelElo}, {"999", MinLevelElo}, {"2401", MaxLevelElo}};
    for (const auto& [value, expected] : cases) {
        uci(std::string("setoption name UCI_Elo value ") + value + "\n");
        EXPECT_EQ(engine.elo, expected) << value;
    }
    capturedOutput().clear();
    uci("setoption name UCI_Elo value strong\nsetoption name UCI_LimitStrength value maybe\n");
    EXPECT_EQ(engine.elo, MaxLevelElo);  // unchanged
    EXPECT_TRUE(engine.limitStrength.load());
    EXPECT_NE(capturedOutput().str().find("info string UCI_Elo takes a rating"), std::string::npos);
    EXPECT_NE(capturedOutput().str().find("info string UCI_LimitStrength takes true or false"), std::string::npos);
    uci("setoption name UCI_LimitStrength value false\n");
    EXPECT_FALSE(engine.limitStrength.load());
}

TEST_F(LevelOptions, XboardClampsTheRatingAndSetsTheLimit) {
    commands("option UCI_LimitStrength=1\noption UCI_Elo=5000\n");
    EXPECT_TRUE(engine.limitStrength.load());
    EXPECT_EQ(engine.elo, MaxLevelElo);
    commands("option UCI_Elo=10\n");
    EXPECT_EQ(engine.elo, MinLevelElo);
    commands("option UCI_Elo=1650\noption UCI_LimitStrength=0\n");
    EXPECT_EQ(engine.elo, 1650);
    EXPECT_FALSE(engine.limitStrength.load());
}

}  // namespace
