// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Pondering and analysis through the real executable: the background search
// thread started, stopped and restarted by the commands a GUI sends.
// These are the tests the thread-sanitizer build runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "protocol_fixture.h"

using namespace protocoltest;

namespace {

const char* const fastClock = "level 40 0:10 0\ntime 1000\notim 1000\n";

using ProtocolThreads = ProtocolFixture;

// Thinking lines of a position: which side's piece the first move moves is
// told by its from-square's rank in the positions used here.
bool fromRanks(const ThinkingLine& t, char low, char high) {
    return !t.ponder && t.firstMove[1] >= low && t.firstMove[1] <= high;
}

bool hasPonderLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        ThinkingLine t;
        if (parseThinking(line, t) && t.ponder) return true;
    }
    return false;
}

}  // namespace

TEST_F(ProtocolThreads, AnalyzeThenAMoveRestartsTheAnalysis) {
    send(engine, "new\nanalyze\n");
    // White to move in the initial position: moves start on ranks 1-2.
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return fromRanks(t, '1', '2'); })), "");
    send(engine, "e2e4\n");
    ping();
    // From here on every thinking line belongs to the position after 1.e4.
    std::vector<std::string> skipped;
    std::string line = waitForLine(engine, thinking(), &skipped);
    ThinkingLine t;
    ASSERT_TRUE(parseThinking(line, t)) << line;
    EXPECT_TRUE(fromRanks(t, '7', '8')) << line;
}

// Analysis started again on the same position (xboard restarts it after
// every command) goes on from the table's exact root entry of the analysis
// it replaces. The iteration it takes from the table is not shown: its line
// would give that depth with one node and no time. The first line is the
// next iteration's, searched, with its own node count.
TEST_F(ProtocolThreads, AnalysisGoingOnFromTheTableShowsOnlySearchedLines) {
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return t.depth >= 11; })), "");
    // The ping's block restarts the analysis before the pong is sent, so the
    // first line of the restarted one may come before the pong: every line
    // on either side of it must be a searched one.
    const std::vector<std::string> before = ping();
    unsigned deepest = 11;
    for (const std::string& line : before) {
        unsigned depth = 0, centiseconds = 0;
        int score = 0;
        unsigned long long nodes = 0;
        if (std::sscanf(line.c_str(), "%u %d %u %llu", &depth, &score, &centiseconds, &nodes) != 4) continue;
        EXPECT_GT(nodes, 1u) << line;
        deepest = std::max(deepest, depth);
    }
    const std::string next = waitForLine(engine, thinking());
    unsigned depth = 0, centiseconds = 0;
    int score = 0;
    unsigned long long nodes = 0;
    ASSERT_EQ(std::sscanf(next.c_str(), "%u %d %u %llu", &depth, &score, &centiseconds, &nodes), 4) << next;
    EXPECT_GT(nodes, 1u) << next;
    // Not a fresh start from the first depths: it went on from the entry.
    EXPECT_GE(depth, deepest) << next;
    send(engine, "force\n");
    ping();
}

TEST_F(ProtocolThreads, ExitAloneDoesNotStopTheAnalysis) {
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return t.depth >= 4; })), "");
    send(engine, "exit\n");
    const std::vector<std::string> before = ping();
    unsigned deepest = 4;
    for (const std::string& line : before) {
        ThinkingLine t;
        if (parseThinking(line, t) && t.depth > deepest) deepest = t.depth;
    }
    // The same analysis goes on: no fresh start from the first depths, and
    // deeper iterations keep coming.
    std::string next = waitForLine(engine, thinking());
    ThinkingLine t;
    ASSERT_TRUE(parseThinking(next, t)) << next;
    EXPECT_GE(t.depth, deepest) << next;
    EXPECT_TRUE(fromRanks(t, '1', '2')) << next;
    unsigned target = deepest + 1;
    EXPECT_NE(waitForLine(engine, thinking([target](const ThinkingLine& l) { return l.depth >= target; })), "");
    // A stop command then ends it; "quit" still exits at once.
    send(engine, "force\n");
    ping();
}

TEST_F(ProtocolThreads, HardPondersAfterTheEnginesMoveUntilTheOpponentMoves) {
    send(engine, std::string(fastClock) + "new\nhard\ne2e4\ngo\n");
    std::string reply = waitForLine(engine, startingWith("move "));
    ASSERT_EQ(reply.size(), 9u) << reply;
    // Pondering: lines with the negated score and the first move in
    // parentheses, a white move in the position after black's reply.
    std::string ponder = waitForLine(engine, thinking([](const ThinkingLine& t) { return t.ponder; }));
    ThinkingLine t;
    ASSERT_TRUE(parseThinking(ponder, t)) << ponder;
    EXPECT_TRUE(t.firstMove[1] == '1' || t.firstMove[1] == '2' || t.firstMove[1] == '4') << ponder;
    // The opponent's move stops the ponder search; the engine answers.
    send(engine, "time 900\notim 900\ng1f3\n");
    reply = waitForLine(engine, startingWith("move "));
    EXPECT_EQ(reply.size(), 9u) << reply;
    // And ponders again on the new position.
    EXPECT_NE(waitForLine(engine, thinking([](const ThinkingLine& l) { return l.ponder; })), "");
}

struct NoPonderCase {
    const char* name;
    const char* fen;
    bool ponders;
};

TEST_F(ProtocolThreads, PonderingNeedsALiveGameAndSixWhitePieces) {
    const NoPonderCase cases[] = {
        {"six white pieces", "4k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1", true},
        {"five white pieces", "4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", false},
        {"mate on the board", "6k1/5ppp/8/8/8/8/1PPPPPPP/R5K1 w - - 0 1", false},
    };
    // Each case on an engine of its own, all playing at once, so that the
    // cases without a ponder search share one wait.
    std::vector<EngineProcess*> engines;
    for (const NoPonderCase& c : cases) {
        EngineProcess& e = engines.empty() ? engine : anotherEngine();
        engines.push_back(&e);
        send(e, std::string(fastClock) + "new\nhard\nsetboard " + c.fen + "\ngo\n");
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_NE(waitForLine(*engines[i], startingWith("move ")), "");
        if (cases[i].ponders) {
            EXPECT_NE(waitForLine(*engines[i], thinking([](const ThinkingLine& t) { return t.ponder; })), "");
        }
    }
    // The absence of a ponder search is the one thing here a ping cannot
    // show: the engine starts pondering on its search thread after the move
    // line, so the pong of a ping sent after the move may come before the
    // first line of a ponder search that has just begun. That line comes
    // within the search's first iterations, milliseconds; seconds of
    // silence after the move are the absence of one. The ping after the
    // silence collects every line the engine wrote in it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (cases[i].ponders) continue;
        protocoltest::ping(*engines[i]);
        EXPECT_FALSE(hasPonderLine(engines[i]->lines)) << cases[i].name;
    }
}

TEST_F(ProtocolThreads, QuitDuringAnalysisExitsZero) {
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(ProtocolThreads, QuitWhilePonderingExitsZero) {
    send(engine, std::string(fastClock) + "new\nhard\ngo\n");
    ASSERT_NE(waitForLine(engine, startingWith("move ")), "");
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return t.ponder; })), "");
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(ProtocolThreads, NewAndSetboardDuringAnalysis) {
    // Commands that rewrite the shared tables arrive while the analysis runs.
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    send(engine, "new\nanalyze\n");
    send(engine, "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n");
    ping();
    // Every line after the marker is about the set-up position, where black
    // has only its king on e8.
    std::string line = waitForLine(engine, thinking());
    ThinkingLine t;
    ASSERT_TRUE(parseThinking(line, t)) << line;
    EXPECT_EQ(t.firstMove.substr(0, 2), "e8") << line;
    send(engine, "exit\nforce\nresult 1-0 {done}\n");
    ping();
}

TEST_F(ProtocolThreads, EndOfInputDuringAnalysisExitsZero) {
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    closeInput(engine);
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(ProtocolThreads, OutputClosedDuringAnalysisEndsTheEngine) {
    // The GUI stops listening but keeps our input open: the analysis would
    // otherwise run for ever.
    send(engine, "new\nanalyze\n");
    ASSERT_NE(waitForLine(engine, thinking()), "");
    close(engine.fromEngine);
    engine.fromEngine = -1;
    EXPECT_EQ(waitExit(engine), 0);
}

// ------------------------------------------- the dialogue while the engine thinks

namespace {

// A search of the engine's own move that would take 60 seconds: the
// commands below must cut it short long before that.
const char* const longThink = "new\nst 60\ngo\n";

long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Waits until the engine reports depth 4 of its own move.
void waitForThinking(EngineProcess& engine) {
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return t.depth >= 4; })), "");
}

}  // namespace

TEST_F(ProtocolThreads, MoveNowPlaysTheBestMoveFoundSoFar) {
    send(engine, longThink);
    waitForThinking(engine);
    const auto asked = std::chrono::steady_clock::now();
    send(engine, "?\n");
    const std::string move = waitForLine(engine, startingWith("move "), nullptr, 30000);
    const long took = millisecondsSince(asked);
    ASSERT_EQ(move.size(), 9u) << move;
    EXPECT_TRUE(move[6] == '1' || move[6] == '2') << move;  // white's first move
    RecordProperty("MoveNowMilliseconds", static_cast<int>(took));
    EXPECT_LT(took, 30000) << "the move came when the search's own time ran out";
    // The game goes on after the move: black's reply is taken and answered.
    send(engine, "force\nnew\nsd 3\ngo\n");
    EXPECT_NE(waitForLine(engine, startingWith("move ")), "");
}

// A "?" that comes with the "go" still plays a searched move: the first
// iterations, which take milliseconds, finish, and the move is the one the
// last thinking line shows (not a stand-in such as the first legal move).
TEST_F(ProtocolThreads, MoveNowRightAfterGoPlaysASearchedMove) {
    send(engine, "new\nst 60\ngo\n?\n");
    std::vector<std::string> before;
    const std::string move = waitForLine(engine, startingWith("move "), &before, 30000);
    ASSERT_EQ(move.size(), 9u) << move;
    std::string last;
    for (const std::string& line : before) {
        ThinkingLine t;
        if (parseThinking(line, t)) last = t.firstMove;
    }
    ASSERT_FALSE(last.empty()) << "no thinking line before the move";
    EXPECT_EQ(move.substr(5), last);
}

// Each of these ends the engine's thinking at once, and no move is printed
// or played: the GUI has taken the engine out of that game position.
TEST_F(ProtocolThreads, CommandsThatEndTheGamesCourseDropTheMove) {
    const char* const commands[] = {"force\n", "new\n", "result 1-0 {White resigns}\n", "undo\n", "remove\n"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        send(engine, longThink);
        waitForThinking(engine);
        const auto asked = std::chrono::steady_clock::now();
        send(engine, command);
        const std::vector<std::string> before = ping();
        EXPECT_LT(millisecondsSince(asked), 30000);
        for (const std::string& line : before) EXPECT_NE(line.compare(0, 5, "move "), 0) << line;
        // The engine's move was not played: white is still to move in the
        // initial position (after "force", "new" or "result" alike).
        send(engine, "new\nsd 2\ngo\n");
        const std::string move = waitForLine(engine, startingWith("move "));
        EXPECT_TRUE(move.size() == 9 && (move[6] == '1' || move[6] == '2')) << move;
    }
}

TEST_F(ProtocolThreads, QuitWhileThinkingOnItsMoveExitsAtOnce) {
    send(engine, longThink);
    waitForThinking(engine);
    const auto asked = std::chrono::steady_clock::now();
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine, 30000), 0);
    const long took = millisecondsSince(asked);
    RecordProperty("QuitMilliseconds", static_cast<int>(took));
    EXPECT_LT(took, 30000);
    for (std::size_t i = engine.consumed; i < engine.lines.size(); ++i)
        EXPECT_NE(engine.lines[i].compare(0, 5, "move "), 0) << engine.lines[i];
}

TEST_F(ProtocolThreads, PingWhileThinkingIsAnsweredAfterTheMove) {
    send(engine, longThink);
    waitForThinking(engine);
    send(engine, "ping 17\n?\n");
    std::vector<std::string> before;
    ASSERT_EQ(waitForLine(engine, exactly("pong 17"), &before, 30000), "pong 17");
    bool moved = false;
    for (const std::string& line : before) moved = moved || line.compare(0, 5, "move ") == 0;
    EXPECT_TRUE(moved) << "pong before the move";
}

// Take-backs reach the game: in analysis the engine analyses the earlier
// position again; in a game the move pair is gone.
TEST_F(ProtocolThreads, UndoInAnalysisAndRemoveInAGame) {
    send(engine, "new\nforce\ne2e4\nanalyze\n");
    // Black to move: its moves start on ranks 7-8.
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return fromRanks(t, '7', '8'); })), "");
    send(engine, "undo\n");
    ping();
    std::vector<std::string> after;
    ASSERT_NE(waitForLine(engine, thinking([](const ThinkingLine& t) { return t.depth >= 4; }), &after), "");
    ThinkingLine t;
    for (const std::string& line : after) {
        if (parseThinking(line, t)) {
            EXPECT_TRUE(fromRanks(t, '1', '2')) << line;
        }
    }
    send(engine, "exit\n");

    // A game: 1.e4 and the engine's reply, taken back as a pair.
    send(engine, std::string(fastClock) + "new\ne2e4\n");
    const std::string reply = waitForLine(engine, startingWith("move "));
    ASSERT_EQ(reply.size(), 9u);
    send(engine, "remove\n");
    // The initial position again: d2d4 is legal and answered by black.
    send(engine, "d2d4\n");
    std::vector<std::string> lines;
    const std::string second = waitForLine(engine, startingWith("move "), &lines);
    EXPECT_TRUE(second.size() == 9 && (second[6] == '7' || second[6] == '8')) << second;
    for (const std::string& line : lines) EXPECT_EQ(line.find("Illegal"), std::string::npos) << line;
    // Nothing left to take back after two more take-backs: refused.
    send(engine, "force\nremove\nundo\n");
    EXPECT_EQ(waitForLine(engine, startingWith("Error")), "Error (no move to take back): undo");
}

namespace {

// The thinking lines among `lines`, by depth in their order.
std::map<unsigned, std::vector<ThinkingLine>> thinkingByDepth(const std::vector<std::string>& lines) {
    std::map<unsigned, std::vector<ThinkingLine>> byDepth;
    for (const std::string& line : lines) {
        ThinkingLine t;
        if (parseThinking(line, t)) byDepth[t.depth].push_back(t);
    }
    return byDepth;
}

// Waits for the analysis to go past `depth` and hands back every line read
// on the way, so that every depth up to `depth` is complete. The "ping"
// after it starts the analysis afresh (every block does), so the lines up to
// its "pong" are dropped: the fresh search may print before the pong.
std::vector<std::string> analysisTo(EngineProcess& engine, unsigned depth) {
    std::vector<std::string> lines;
    const std::string deeper =
        waitForLine(engine, thinking([depth](const ThinkingLine& t) { return t.depth > depth; }), &lines);
    EXPECT_NE(deeper, "");
    lines.push_back(deeper);
    ping(engine);
    return lines;
}

}  // namespace

// Analysis with MultiPV 3: one thinking line per line at each depth, three
// different first moves. "exclude" takes moves out of the root, "exclude
// all" with "include" leaves only the included move, and a new position
// brings every move back.
TEST_F(ProtocolThreads, AnalysisShowsSeveralLinesAndObeysExclusions) {
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    xboardHandshake();
    send(engine, std::string("option MultiPV=3\nsetboard ") + fen + "\nanalyze\n");
    auto expectLines = [](const std::vector<std::string>& lines, std::size_t count,
                          const std::set<std::string>& banned) -> std::set<std::string> {
        const auto byDepth = thinkingByDepth(lines);
        EXPECT_FALSE(byDepth.empty());
        std::set<std::string> lastFirst;
        for (const auto& [depth, group] : byDepth) {
            // The deepest depth may still be in progress, and the search may
            // have printed the first depth's lines partly before the pong.
            const bool edge = depth == byDepth.rbegin()->first || depth == byDepth.begin()->first;
            if (edge && group.size() < count) continue;
            EXPECT_EQ(group.size(), count) << "depth " << depth;
            std::set<std::string> first;
            for (const ThinkingLine& t : group) {
                first.insert(t.firstMove);
                EXPECT_EQ(banned.count(t.firstMove), 0u) << t.firstMove;
            }
            EXPECT_EQ(first.size(), group.size()) << "depth " << depth;
            lastFirst = first;
        }
        return lastFirst;
    };
    const std::set<std::string> first = expectLines(analysisTo(engine, 6), 3, {});
    ASSERT_EQ(first.size(), 3u);
    const std::string a = *first.begin(), b = *std::next(first.begin());

    send(engine, "exclude " + a + "\nexclude " + b + "\n");
    ping();
    expectLines(analysisTo(engine, 6), 3, {a, b});

    send(engine, "exclude all\ninclude " + a + "\n");
    ping();
    const std::set<std::string> only = expectLines(analysisTo(engine, 5), 1, {});
    EXPECT_EQ(only, std::set<std::string>{a});

    // An illegal move is refused; a new position clears the exclusions.
    send(engine, "exclude e1e5\n");
    EXPECT_EQ(waitForLine(engine, startingWith("Error (not a legal move): e1e5")), "Error (not a legal move): e1e5");
    send(engine, std::string("setboard ") + fen + "\n");
    ping();
    EXPECT_EQ(expectLines(analysisTo(engine, 6), 3, {}).size(), 3u);
}

// The xboard options of the thinking lines: off, a mate in three shows as
// MateScore less the plies and two moves; with "Mate Scores" as 100003 and
// with "Full PV" as the whole mating line.
TEST_F(ProtocolThreads, ThinkingLineOptionsShowMateScoresAndTheWholeLine) {
    const char* const mateInThree = "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1";
    struct Case {
        const char* options;
        int score;
        bool wholeLine;
    };
    const Case cases[] = {
        {"", 9995, false},
        {"option Mate Scores=1\noption Full PV=0\n", 100003, false},
        {"option Mate Scores=0\noption Full PV=1\n", 9995, true},
        {"option Mate Scores=1\noption Full PV=1\n", 100003, true},
    };
    xboardHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        send(engine, std::string(c.options) + "setboard " + mateInThree + "\nanalyze\n");
        const std::string line =
            waitForLine(engine, thinking([&c](const ThinkingLine& t) { return t.score == c.score; }));
        ASSERT_NE(line, "");
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // depth, score, time, nodes, then the moves: the mate takes five plies.
        EXPECT_EQ(words.size() - 4, c.wholeLine ? 5u : 2u) << line;
        send(engine, "exit\n");
        ping();
    }
    send(engine, "option Mate Scores=2\n");
    EXPECT_NE(waitForLine(engine, exactly("Error (bad value): Mate Scores=2")), "");
}
