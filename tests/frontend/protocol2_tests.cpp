// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The xboard protocol-2 commands that GUIs send: the feature handshake and
// its echoes, ping, sd, st, memory, the ignored draw / move-now / status
// words, and the switch to UCI.
#include <string>

#include "frontend/frontend_test_support.h"
#include "search/tt.h"

using frontendtest::capturedOutput;
using frontendtest::featureLine;
using frontendtest::FrontEndTest;

namespace {

using Protocol2Test = FrontEndTest;

// A short clock and a shallow search so that each move is quick.
const char* const quickGame = "level 40 0:05 0\ntime 500\nsd 3\n";

}  // namespace

TEST_F(Protocol2Test, ProtoverAnswersWithTheSetboardLineThenEverythingEndingInDone) {
    commands("protover 2\n");
    EXPECT_EQ(output(), std::string("feature setboard=1\n") + featureLine());
    const std::string line = featureLine();
    EXPECT_EQ(line.substr(line.size() - 8), " done=1\n");
}

TEST_F(Protocol2Test, EveryFeatureEchoIsSkippedWhole) {
    // Each echo would otherwise leave its feature's name to be read as a
    // command: "analyze" would start analysing, "ping" would want a number.
    const char* const features[] = {"ping",    "myname", "sigint", "sigterm", "colors",
                                    "analyze", "setboard", "usermove", "memory", "done"};
    for (const char* feature : features) {
        SCOPED_TRACE(feature);
        capturedOutput().clear();
        block(std::string("accepted ") + feature + "\n");
        EXPECT_EQ(output(), "");
        EXPECT_FALSE(state.analyzeMode);
        EXPECT_TRUE(state.forceMode);
    }
    EXPECT_EQ(transpositionTableMegabytes(engine.tables.tt), DefaultHashMegabytes);
    // Many echoes in one block, and a command after them is still read.
    block("accepted ping\naccepted myname\naccepted done\nxboard\n");
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

TEST_F(Protocol2Test, RejectedStillReadsTheWordAfterIt) {
    // "rejected" keeps its old reading: the words after it are commands.
    // A rejected ping has no number, so it is no ping.
    block("rejected ping\nrejected memory\nrejected done\n");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(transpositionTableMegabytes(engine.tables.tt), DefaultHashMegabytes);
}

TEST_F(Protocol2Test, PingIsAnsweredAfterEverythingBeforeIt) {
    block("ping 1\nping 22\n");
    EXPECT_EQ(output(), "pong 1\npong 22\n");
    capturedOutput().clear();
    // The block makes the engine move: the answer follows the move line.
    block(std::string(quickGame) + "new\ngo\nping 3\n");
    const std::string text = output();
    const std::size_t move = text.find("move ");
    const std::size_t pong = text.find("pong 3\n");
    ASSERT_NE(move, std::string::npos) << text;
    ASSERT_NE(pong, std::string::npos) << text;
    EXPECT_LT(move, pong);
    EXPECT_EQ(text.find("pong 3\n", pong + 1), std::string::npos);  // once
    // Without a number "ping" is refused, and owes no answer.
    capturedOutput().clear();
    block("ping\nping x\n");
    EXPECT_EQ(output(), "Error (bad number): ping\nError (bad number): ping x\n");
}

TEST_F(Protocol2Test, QuitInTheBlockLeavesThePingUnanswered) {
    EXPECT_EQ(block("ping 4\nquit\n"), BlockResult::Quit);
    EXPECT_EQ(output(), "");
}

TEST_F(Protocol2Test, SdSetsTheDepthLimitUntilNew) {
    const struct {
        const char* text;
        int depth;
    } cases[] = {{"sd 5\n", 5}, {"sd 0\n", 1}, {"sd 99\n", MaxSearchDepth}, {"sd 99999999999999\n", MaxSearchDepth}};
    for (const auto& c : cases) {
        commands(c.text);
        EXPECT_EQ(state.depthLimit, c.depth) << c.text;
    }
    commands("sd 4\nnew\n");
    EXPECT_EQ(state.depthLimit, MaxSearchDepth);
}

TEST_F(Protocol2Test, StSetsSecondsPerMoveUntilLevel) {
    commands("st 5\n");
    EXPECT_EQ(engine.clock.secondsPerMove, 5);
    commands("st 10\n");
    EXPECT_EQ(engine.clock.secondsPerMove, 10);
    commands("level 40 5 0\n");
    EXPECT_EQ(engine.clock.secondsPerMove, -1);
    EXPECT_EQ(engine.clock.movesPerControl, 40u);
}

TEST_F(Protocol2Test, MemorySizesTheTableFromTheTotal) {
    // The other tables take about 11 MiB; the table gets the largest power
    // of two of what is left.
    const struct {
        const char* text;
        std::size_t table;
    } cases[] = {{"memory 64\n", 32}, {"memory 16\n", 4}, {"memory 1\n", 1}, {"memory 140\n", 128},
                 {"memory 43\n", 32}};
    for (const auto& c : cases) {
        commands(c.text);
        EXPECT_EQ(transpositionTableMegabytes(engine.tables.tt), c.table) << c.text;
        EXPECT_EQ(engine.tables.tt.slotMask + 1, (c.table << 20) / sizeof(HashEntry)) << c.text;
    }
    EXPECT_EQ(output(), "");
    // Absurd totals stop at the largest size (not allocated here: slow).
    EXPECT_EQ(allowedHashMegabytes(999999999), MaxHashMegabytes);
    EXPECT_EQ(allowedHashMegabytes(0), 1u);
}

// The options of the feature line, set by "option NAME=VALUE"; a value out
// of range is refused and changes nothing, as is an option the engine lacks.
TEST_F(Protocol2Test, OptionSetsTheEngineOptions) {
    const struct {
        const char* text;
        int overhead, usage;
        const char* reply;
    } cases[] = {
        {"option Time Usage=250\n", 0, 250, ""},
        {"option Move Overhead=120\n", 120, 250, ""},
        {"option time usage=10\n", 120, 10, ""},
        {"option Time Usage=9\n", 120, 10, "Error (bad value): Time Usage=9\n"},
        {"option Time Usage=501\n", 120, 10, "Error (bad value): Time Usage=501\n"},
        {"option Time Usage=-1\n", 120, 10, "Error (bad value): Time Usage=-1\n"},
        {"option Time Usage=99999999999999999999\n", 120, 10, "Error (bad value): Time Usage=99999999999999999999\n"},
        {"option Move Overhead=x\n", 120, 10, "Error (bad value): Move Overhead=x\n"},
        {"option Move Overhead\n", 120, 10, "Error (bad value): Move Overhead\n"},
        {"option Full PV=2\n", 120, 10, "Error (bad value): Full PV=2\n"},
        {"option OwnBook=yes\n", 120, 10, "Error (bad value): OwnBook=yes\n"},
        {"option NoSuch=3\n", 120, 10, "Error (unknown option): NoSuch\n"},
        {"option Hash=64\n", 120, 10, "Error (unknown option): Hash\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        capturedOutput().clear();
        commands(c.text);
        EXPECT_EQ(output(), c.reply);
        EXPECT_EQ(engine.moveOverheadMs, c.overhead);
        EXPECT_EQ(engine.timeUsage, c.usage);
    }
    // The next line is read as usual.
    commands("option Time Usage=100\nsd 4\n");
    EXPECT_EQ(engine.timeUsage, 100);
    EXPECT_EQ(state.depthLimit, 4);
}

TEST_F(Protocol2Test, DrawMoveNowAndStatusAreIgnored) {
    block("new\ndraw\n?\n.\nxboard\n");
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
    EXPECT_FALSE(state.forceMode);  // "new": the engine plays black
    EXPECT_FALSE(state.moveRequested);
    // After the engine has moved, "?" finds nothing to cut short.
    capturedOutput().clear();
    block(std::string(quickGame) + "new\ngo\n");
    ASSERT_NE(output().find("move "), std::string::npos);
    const Position after = engine.game.position;
    capturedOutput().clear();
    block("?\n");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(engine.game.position.key, after.key);
}

TEST_F(Protocol2Test, UciOnlyBeforeAnyXboardCommand) {
    // Unknown commands do not count; "ucinewgame" is not "uci".
    EXPECT_EQ(commands("ucinewgame\n"), BlockResult::Continue);
    EXPECT_EQ(commands("hello\nuci\nisready\n"), BlockResult::Uci);
    EXPECT_EQ(std::string("hello\nuci\nisready\n").substr(state.uciStart), "\nisready\n");
    EXPECT_EQ(output(), "Error (unknown command): ucinewgame\nError (unknown command): hello\n");
    capturedOutput().clear();

    resetFrontEnd(state);
    EXPECT_EQ(commands("xboard\nuci\n"), BlockResult::Continue);
    EXPECT_EQ(commands("uci\n"), BlockResult::Continue);
    // Within the xboard dialogue "uci" is a command it does not know.
    EXPECT_EQ(output(),
              "Zelvo 1.1 started sucessfully\nError (unknown command): uci\nError (unknown command): uci\n");

    resetFrontEnd(state);
    EXPECT_EQ(commands("e2e4\n"), BlockResult::Continue);  // a move is an xboard command
    EXPECT_EQ(commands("uci\n"), BlockResult::Continue);
}
