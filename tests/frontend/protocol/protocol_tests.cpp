// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine as a GUI sees it: the real executable driven through pipes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "protocol_fixture.h"

using namespace protocoltest;

namespace {

const char* const fastClock = "level 40 0:10 0\ntime 1000\notim 1000\n";

using Protocol = ProtocolFixture;

bool hasMoveLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.compare(0, 5, "move ") == 0) return true;
    return false;
}

}  // namespace

TEST_F(Protocol, GreetingAndFeatureLinesThenQuit) {
    send(engine, "xboard\nprotover 2\nquit\n");
    EXPECT_EQ(waitExit(engine), 0);
    ASSERT_EQ(engine.lines.size(), 4u);
    EXPECT_EQ(engine.lines[0], StartupLine);
    EXPECT_EQ(engine.lines[1], XboardGreeting);
    EXPECT_EQ(engine.lines[2], "feature setboard=1");
    // A build with endgame tables (ZELVO_TABLES_BUILT_IN) offers them.
    const std::string tables = ZELVO_TABLES_BUILT_IN ? "egt=\"syzygy\" " : "";
    EXPECT_EQ(engine.lines[3], "feature ping=1 myname=\"Zelvo 1.1\" sigint=0 sigterm=0 colors=0 analyze=1 "
                               "setboard=1 usermove=0 memory=1 smp=1 exclude=1 variants=\"normal,fischerandom\" " +
                                   tables +
                               "option=\"MultiPV -spin 1 1 64\" "
                               "option=\"Move Overhead -spin 0 0 5000\" option=\"Time Usage -spin 100 10 500\" "
                               "option=\"UCI_Elo -spin 1500 1000 2200\" option=\"Variety -spin 0 0 100\" "
                               "option=\"Random Seed -spin 0 0 2147483647\" "
                               "option=\"Full PV -check 0\" option=\"Mate Scores -check 0\" "
                               "option=\"UCI_LimitStrength -check 0\" option=\"OwnBook -check 0\" option=\"Book File -file \" "
                               "option=\"Best Book Move -check 0\" done=1");
}

// A GUI that waits for the engine to speak first (Scid) gets one line before
// it has sent anything; the dialogue then starts as it always did.
TEST_F(Protocol, TheEngineNamesItselfBeforeReadingAnything) {
    EXPECT_EQ(waitForLine(engine, [](const std::string&) { return true; }), StartupLine);
    send(engine, "xboard\n");
    // Nothing else came before the answer to the first command.
    EXPECT_EQ(waitForLine(engine, [](const std::string&) { return true; }), XboardGreeting);
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
    EXPECT_EQ(engine.lines.size(), 2u);
}

TEST_F(Protocol, EndOfInputExitsCleanly) {
    send(engine, "xboard\n");
    closeInput(engine);
    EXPECT_EQ(waitExit(engine), 0);
    EXPECT_EQ(engine.lines, (std::vector<std::string>{StartupLine, XboardGreeting}));
}

TEST_F(Protocol, NewThenGoPlaysAMove) {
    send(engine, std::string("xboard\n") + fastClock + "new\ngo\n");
    std::string move = waitForLine(engine, startingWith("move "));
    ASSERT_EQ(move.size(), 9u) << move;
    // White's first move starts on rank 1 or 2.
    EXPECT_TRUE(move[6] == '1' || move[6] == '2') << move;
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

// xboard's game against a person: "new", then the person's move, which the
// engine answers as black; force mode holds the reply until "go".
TEST_F(Protocol, NewThenAMoveIsAnsweredAndForceHoldsTheReplyUntilGo) {
    send(engine, std::string(fastClock) + "new\ne2e4\n");
    std::string reply = waitForLine(engine, startingWith("move "));
    ASSERT_EQ(reply.size(), 9u) << reply;
    EXPECT_TRUE(reply[6] == '7' || reply[6] == '8') << reply;  // black answers
    send(engine, "force\nb1c3\n");
    EXPECT_FALSE(hasMoveLine(ping()));
    send(engine, "go\n");
    reply = waitForLine(engine, startingWith("move "));
    ASSERT_EQ(reply.size(), 9u) << reply;
    // After one move of its own, every black man stands on rank 5 or higher.
    EXPECT_TRUE(reply[6] >= '5') << reply;
    send(engine, "g1f3\n");  // after a go a move alone is answered
    reply = waitForLine(engine, startingWith("move "));
    EXPECT_EQ(reply.size(), 9u) << reply;
}

TEST_F(Protocol, OwnPromotionCarriesTheQueenSuffix) {
    // The promotion is the only legal move.
    send(engine, std::string(fastClock) + "new\nsetboard 7k/4P3/8/8/8/3b4/7r/K7 w - - 0 1\ngo\n");
    EXPECT_EQ(waitForLine(engine, startingWith("move ")), "move e7e8q");
}

TEST_F(Protocol, IllegalMoveIsAnsweredAndIgnored) {
    send(engine, std::string(fastClock) + "new\ngo\n");
    ASSERT_NE(waitForLine(engine, startingWith("move ")), "");
    send(engine, "e2e5\n");
    EXPECT_EQ(waitForLine(engine, startingWith("Illegal move")), "Illegal move: e2e5");
    EXPECT_FALSE(hasMoveLine(ping()));
}

TEST_F(Protocol, BrokenSetboardIsRefused) {
    send(engine, "setboard rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1\n");
    EXPECT_EQ(waitForLine(engine, startingWith("tellusererror")), "tellusererror Illegal position");
    // The previous position (the initial one) is still the game.
    send(engine, std::string(fastClock) + "go\ne2e4\n");
    std::string reply = waitForLine(engine, startingWith("move "));
    EXPECT_TRUE(reply.size() == 9 && (reply[6] == '7' || reply[6] == '8')) << reply;
}

TEST_F(Protocol, ImpossibleSetupsAreRefusedAndTheGameGoesOn) {
    // Searching either of these once read past a table (a pawn on h1) or made
    // a move from an empty square after taking a king.
    // Two white kings, nine kings, and board fields that were once read as
    // other positions (a letter that is no piece, a rank of seven squares)
    // left a GUI waiting for a move that never came.
    const char* const fens[] = {"8/4k3/8/8/4P3/8/8/K6p w - - 0 1",
                                "5k2/8/8/8/8/8/8/4KR2 w - - 0 1",
                                "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",
                                "kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1",
                                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
                                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        send(engine, std::string(fastClock) + "new\nforce\nsetboard " + fen + "\n");
        EXPECT_EQ(waitForLine(engine, startingWith("tellusererror")), "tellusererror Illegal position");
        // Still the initial position: white's reply to go starts on rank 1 or 2.
        send(engine, "go\n");
        std::string move = waitForLine(engine, startingWith("move "));
        EXPECT_TRUE(move.size() == 9 && (move[6] == '1' || move[6] == '2')) << move;
    }
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(Protocol, InterruptSignalIsIgnored) {
    // xboard interrupts the engine before most commands.
    xboardHandshake();
    kill(engine.pid, SIGINT);
    send(engine, std::string(fastClock) + "new\ngo\n");
    EXPECT_NE(waitForLine(engine, startingWith("move ")), "");
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(Protocol, QuitDuringTheEnginesOwnSearchExitsZero) {
    // The main thread reads "quit" once its search has moved.
    send(engine, "level 40 5 0\ntime 30000\nnew\ngo\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(Protocol, QuitInTheSameBlockAsGoEndsBeforeSearching) {
    send(engine, "new\ngo\nquit\n");
    EXPECT_EQ(waitExit(engine), 0);
    EXPECT_FALSE(hasMoveLine(engine.lines));
}

// A GUI's protocol-2 opening as xboard sends it, with every feature echoed,
// a ping and a depth limit: the pong comes after the engine's move, and the
// search goes no deeper than asked.
TEST_F(Protocol, Protocol2OpeningPingAndDepthLimit) {
    send(engine, "xboard\nprotover 2\n");
    const std::string features = waitForLine(engine, startingWith("feature ping=1"));
    ASSERT_NE(features, "");
    ASSERT_EQ(features.substr(features.size() - 7), " done=1");
    send(engine, "accepted ping\naccepted myname\naccepted sigint\naccepted sigterm\naccepted colors\n"
                 "accepted analyze\naccepted setboard\naccepted usermove\naccepted memory\naccepted done\n"
                 "memory 64\nping 1\n");
    ASSERT_EQ(waitForLine(engine, startingWith("pong")), "pong 1");
    send(engine, std::string("new\n") + fastClock + "sd 4\ngo\nping 2\n");
    std::vector<std::string> before;
    ASSERT_EQ(waitForLine(engine, startingWith("pong"), &before), "pong 2");
    EXPECT_TRUE(hasMoveLine(before));
    for (const std::string& line : before) {
        ThinkingLine t;
        if (parseThinking(line, t)) {
            EXPECT_LE(t.depth, 4u) << line;
        }
    }
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(Protocol, BurstOfLinesCutsNoCommand) {
    // 3000 lines of 7 bytes in one write: the reads stop in the middle of
    // lines, and every line is still obeyed once.
    const int lines = 3000;
    std::string burst;
    for (int i = 0; i < lines; ++i) burst += "xboard\n";
    send(engine, burst + "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
    while (readSome(engine, 1000)) {
    }  // what the engine wrote before it ended
    ASSERT_FALSE(engine.lines.empty());
    EXPECT_EQ(engine.lines.front(), StartupLine);
    int features = 0;
    for (std::size_t i = 1; i < engine.lines.size(); ++i) {
        const std::string& line = engine.lines[i];
        EXPECT_EQ(line, XboardGreeting);
        features += line == XboardGreeting;
    }
    EXPECT_EQ(features, lines);
}

TEST_F(Protocol, OverlongLineIsDroppedAndTheNextCommandsAreObeyed) {
    std::string longLine;
    while (longLine.size() < 40000) longLine += "ping 7 ";
    send(engine, "xboard\n" + longLine + "\nxboard\nquit\n");
    EXPECT_EQ(waitExit(engine), 0);
    while (readSome(engine, 1000)) {
    }
    EXPECT_EQ(engine.lines, (std::vector<std::string>{StartupLine, XboardGreeting, XboardGreeting}));
}

TEST_F(Protocol, OutputClosedDuringTheEnginesOwnSearchEndsTheEngine) {
    // The GUI closes our output and keeps our input open: the engine must
    // not search on and then wait for ever.
    send(engine, "level 40 5 0\ntime 30000\nnew\ngo\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    close(engine.fromEngine);
    engine.fromEngine = -1;
    EXPECT_EQ(waitExit(engine), 0);
}

// "st 1" with an hour on the clock: every thinking line of the move comes
// within the second (the clock alone would allow a minute and more).
TEST_F(Protocol, StLimitsTheMoveTime) {
    send(engine, "xboard\nnew\nlevel 40 60 0\ntime 360000\notim 360000\nst 1\ngo\nping 1\n");
    std::vector<std::string> before;
    ASSERT_EQ(waitForLine(engine, startingWith("pong"), &before), "pong 1");
    EXPECT_TRUE(hasMoveLine(before));
    for (const std::string& line : before) {
        unsigned depth, centiseconds;
        int score;
        if (std::sscanf(line.c_str(), "%u %d %u", &depth, &score, &centiseconds) == 3) {
            EXPECT_LE(centiseconds, 100u) << line;
        }
    }
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(Protocol, OutputClosedBeforeTheSearchEndsTheEngineCleanly) {
    // A GUI that stops reading before the engine's move: the first failed
    // write (a thinking line or the move line) ends the engine with exit
    // code 0, never through a broken-pipe signal. Its input stays open and
    // nothing more comes: the engine must end by itself.
    xboardHandshake();
    close(engine.fromEngine);
    engine.fromEngine = -1;
    send(engine, std::string(fastClock) + "new\ngo\n");
    EXPECT_EQ(waitExit(engine), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZELVO_SANITIZED 1
#endif
#endif

TEST(ProtocolMemory, NoRoomForTheSearchTablesIsToldAndEnds) {
#ifdef ZELVO_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than any limit leaves";
#else
    if (const char* other = std::getenv("ZELVO_ENGINE_UNDER_TEST"); other != nullptr && *other != '\0')
        GTEST_SKIP() << "the limit would bind the program that starts the engine (wine), not the engine";
    // 100 MB of address space: enough to start, not for the tables (about
    // 138 MiB), as `ulimit -v 100000` would leave.
    EngineProcess engine;
    ASSERT_TRUE(startEngine(engine, ZELVO_EXE, rlim_t{100000} * 1024));
    send(engine, "xboard\n");
    EXPECT_EQ(waitExit(engine), 1);
    EXPECT_EQ(engine.lines, std::vector<std::string>{"tellusererror Not enough memory for the search tables"});
    finishEngine(engine);
#endif
}

// "go" plays the side to move whatever came before it. A GUI's analysis
// (ChessX) sends a set-up, "post", "st" and "go" with no "new": the engine
// once stayed silent there until it was told to quit.
TEST_F(Protocol, GoAnswersAfterASetupOrForceModeWithoutNew) {
    const struct {
        const char* commands;
        char rank;  // where the engine's move starts
    } cases[] = {
        {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\npost\nst 0\ngo\n", '1'},
        {"force\nsetboard 4k3/4p3/8/8/8/8/8/4K3 b - - 0 1\nst 0\ngo\n", '7'},
        {"force\ne2e4\nst 0\ngo\n", '7'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands);
        send(engine, "new\nforce\n");
        ping();
        send(engine, c.commands);
        const std::string move = waitForLine(engine, startingWith("move "));
        ASSERT_EQ(move.size(), 9u) << move;
        EXPECT_TRUE(move[6] == c.rank || move[6] == c.rank + 1 || move[6] == c.rank - 1) << move;
    }
}

// A clock at or below zero is the least time there is, never no limit: the
// engine once read "time -5" as 497 days and never moved.
TEST_F(Protocol, ANegativeOrZeroClockStillGetsAMove) {
    for (const char* clock : {"time -5\n", "time 0\n", "st 0\n", "sd 0\n"}) {
        SCOPED_TRACE(clock);
        send(engine, std::string("new\nlevel 40 5 0\n") + clock + "otim 1000\ngo\n");
        const std::string move = waitForLine(engine, startingWith("move "));
        EXPECT_EQ(move.size(), 9u) << move;
    }
}

// Commands and options the engine does not know are answered as the
// protocol asks; the commands it ignores on purpose stay silent.
TEST_F(Protocol, UnknownCommandsAndOptionsAreAnswered) {
    xboardHandshake();
    send(engine, "help\nfoo bar\naccepted done\nrejected usermove\ncomputer\nname Some One\nrating 2000 1900\n"
                 "ics -\nrandom\nhard\neasy\npost\nnopost\nhint\nbk\ntime abc\noption NoSuch=3\n"
                 "option Time Usage=9999\n");
    const std::vector<std::string> before = ping();
    const std::vector<std::string> expected = {
        "Error (unknown command): help",  "Error (unknown command): foo",
        "Error (bad number): time abc",   "Error (unknown option): NoSuch",
        "Error (bad value): Time Usage=9999",
    };
    EXPECT_EQ(before, expected);
}
