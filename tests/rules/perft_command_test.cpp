// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The perft command: root moves in generated order and the total, the FEN in
// any of its argument forms, and one line on stderr with exit code 2 for
// every argument or set-up it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rules/perft_command.h"

namespace {

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

CommandRun runCommand(std::vector<std::string> args) {
    args.insert(args.begin(), {"zelvo", "perft"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = perftCommand(static_cast<int>(args.size()), argv.data(), out, err);
    return {code, readAll(out), readAll(err)};
}

TEST(PerftCommand, RootMovesInGeneratedOrderThenTotal) {
    const CommandRun run = runCommand({"2"});
    EXPECT_EQ(0, run.code);
    EXPECT_EQ("b1a3: 20\nb1c3: 20\ng1f3: 20\ng1h3: 20\na2a4: 20\nb2b4: 20\nc2c4: 20\nd2d4: 20\ne2e4: 20\n"
              "f2f4: 20\ng2g4: 20\nh2h4: 20\na2a3: 20\nb2b3: 20\nc2c3: 20\nd2d3: 20\ne2e3: 20\nf2f3: 20\n"
              "g2g3: 20\nh2h3: 20\n\nNodes searched: 400\n",
              run.out);
    EXPECT_EQ("", run.err);
}

TEST(PerftCommand, FenAsSeparateFieldsOrOneArgument) {
    const CommandRun split = runCommand({"1", "7k/8/2n1p2b/3pP3/4K3/r7/8/8", "w", "-", "d6", "0", "1"});
    EXPECT_EQ(0, split.code);
    EXPECT_EQ("e5d6: 1\n\nNodes searched: 1\n", split.out);
    const CommandRun whole = runCommand({"1", "7k/8/2n1p2b/3pP3/4K3/r7/8/8 w - d6 0 1"});
    EXPECT_EQ(split.out, whole.out);
}

TEST(PerftCommand, PromotionsPrintSquaresOnly) {
    const CommandRun run = runCommand({"1", "8/P1k5/K7/8/8/8/8/8", "w", "-", "-", "0", "1"});
    EXPECT_EQ(0, run.code);
    EXPECT_EQ("a7a8: 1\na6a5: 1\na6b5: 1\n\nNodes searched: 3\n", run.out);
}

TEST(PerftCommand, MateAndDepthZero) {
    const CommandRun mate = runCommand({"3", "4R1k1/5ppp/8/8/8/8/8/6K1", "b", "-", "-", "0", "1"});
    EXPECT_EQ(0, mate.code);
    EXPECT_EQ("\nNodes searched: 0\n", mate.out);
    const CommandRun zero = runCommand({"0"});
    EXPECT_EQ("\nNodes searched: 1\n", zero.out);
}

struct BadCommand {
    std::vector<std::string> args;
};

class PerftCommandRefuses : public ::testing::TestWithParam<BadCommand> {};

TEST_P(PerftCommandRefuses, WithOneLineOnStderrAndCodeTwo) {
    const CommandRun run = runCommand(GetParam().args);
    EXPECT_EQ(2, run.code);
    EXPECT_EQ("", run.out);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PerftCommandRefuses,
    ::testing::Values(BadCommand{{}}, BadCommand{{"x"}}, BadCommand{{"-1"}}, BadCommand{{"3x"}},
                      BadCommand{{"99"}},
                      // no black king
                      BadCommand{{"1", "8/8/8/8/8/8/8/4K3", "w", "-", "-", "0", "1"}},
                      // more than 64 cells
                      BadCommand{{"1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8", "w", "-", "-", "0", "1"}},
                      // the side not to move is in check
                      BadCommand{{"1", "4k3/8/8/8/8/8/8/4R1K1", "w", "-", "-", "0", "1"}},
                      // kings side by side
                      BadCommand{{"1", "8/8/8/8/8/8/3k4/4K3", "w", "-", "-", "0", "1"}},
                      // a pawn on the last rank
                      BadCommand{{"1", "P3k3/8/8/8/8/8/8/4K3", "w", "-", "-", "0", "1"}}));

}  // namespace
