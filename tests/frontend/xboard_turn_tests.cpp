// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The end-of-block step: when the engine moves, what it prints, the clock
// count-down, and when it ponders or analyses on the background thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "rules/game.h"
#include "search/threads.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;

namespace {

// A short clock so that each search takes a fraction of a second.
const char* const fastClock = "level 40 0:05 0\ntime 500\n";

// The "move" line of the captured output, or "" when there is none.
std::string moveLine(const std::string& text) {
    std::size_t at = text.find("move ");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST_F(FrontEndTest, NewThenGoPlaysWhite) {
    block(std::string(fastClock) + "new\ngo\n");
    std::string line = moveLine(output());
    ASSERT_EQ(line.size(), 9u) << output();
    Position start;
    ASSERT_TRUE(parseFen(start, initialFen));
    Square from = (line[5] - 'a') * 8 + (line[6] - '1');
    Square to = (line[7] - 'a') * 8 + (line[8] - '1');
    EXPECT_TRUE(isLegalMove(start, from, to));
    EXPECT_EQ(engine.game.position.sideToMove, Black);
    EXPECT_EQ(engine.game.length, 2u);
    EXPECT_EQ(engine.game.keys[1], sideNeutralKey(engine.game.position));
    EXPECT_FALSE(state.moveRequested);
    EXPECT_FALSE(engine.clock.firstSearchFlag);
    EXPECT_EQ(engine.clock.baseMoveTime, (500u - 300u) / 40u);  // recomputed by the first search
    EXPECT_EQ(engine.clock.movesToGo, 39u);
}

// "new" leaves force mode with the engine playing black: a person's first
// move in xboard is answered. Force mode holds the reply until "go".
TEST_F(FrontEndTest, NewAnswersTheFirstMoveAndForceHoldsTheReplyUntilGo) {
    block(std::string(fastClock) + "new\ne2e4\n");
    EXPECT_NE(moveLine(output()), "");
    EXPECT_EQ(engine.game.position.sideToMove, White);
    capturedOutput().clear();
    block("force\ng1f3\n");
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(state.moveRequested);
    block("go\n");  // the engine plays black's move
    EXPECT_NE(moveLine(output()), "");
    EXPECT_EQ(engine.game.position.sideToMove, White);
    capturedOutput().clear();
    block("a2a3\n");  // after a go a move alone is answered
    EXPECT_NE(moveLine(output()), "");
    EXPECT_EQ(engine.game.position.sideToMove, White);
    // Before start-up's first "new" the engine is in force mode.
    resetFrontEnd(state);
    capturedOutput().clear();
    block("e2e4\n");
    EXPECT_EQ(output(), "");
}

TEST_F(FrontEndTest, NoMoveInAnalyzeMode) {
    block(std::string(fastClock) + "new\ngo\n");
    capturedOutput().clear();
    block("analyze\n");
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));
    block("e7e5\n");  // a move in analyze mode is only played
    EXPECT_EQ(moveLine(output()), "");
    EXPECT_EQ(engine.game.position.sideToMove, White);
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));
    block("exit\n");
}

struct PromotionMoveCase {
    const char* fen;
    const char* line;
};

TEST_F(FrontEndTest, OwnPromotionCarriesTheQueenSuffix) {
    // The promotion is the only legal move of each position.
    const PromotionMoveCase cases[] = {
        {"7k/4P3/8/8/8/3b4/7r/K7 w - - 0 1", "move e7e8q"},
        {"k7/7R/3B4/8/8/8/4p3/7K b - - 0 1", "move e2e1q"},
    };
    for (const PromotionMoveCase& c : cases) {
        SCOPED_TRACE(c.fen);
        capturedOutput().clear();
        block(std::string(fastClock) + "new\nsetboard " + c.fen + "\ngo\n");
        EXPECT_EQ(moveLine(output()), c.line);
        EXPECT_EQ(typeOf(engine.game.position.board[(c.line[7] - 'a') * 8 + (c.line[8] - '1')]), Queen);
    }
}

TEST_F(FrontEndTest, NoMoveWhenTheGameIsOver) {
    // Asked to move when the game is over, the engine claims the result as
    // the protocol asks and plays nothing; the time control is still
    // counted down.
    const struct {
        const char* fen;
        const char* result;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}\n"},
        {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "0-1 {Black mates}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        capturedOutput().clear();
        block(std::string(fastClock) + "new\nsetboard " + c.fen + "\ngo\n");
        EXPECT_EQ(output(), c.result);
        EXPECT_FALSE(state.moveRequested);
        EXPECT_EQ(engine.clock.movesToGo, 39u);
        Position expected;
        ASSERT_TRUE(parseFen(expected, c.fen));
        EXPECT_EQ(engine.game.position.key, expected.key);
    }
}

TEST_F(FrontEndTest, TimeControlCountsDownAndRestarts) {
    block(std::string("level 2 0:05 0\ntime 500\n") + "new\ngo\n");
    EXPECT_EQ(engine.clock.movesToGo, 1u);
    block("e7e5\n");
    EXPECT_EQ(engine.clock.movesToGo, 2u);  // 1 becomes the moves per control again
    block("level 0 0:05 0\nforce\nnew\ngo\n");
    EXPECT_EQ(engine.clock.movesToGo, 0u);  // sudden death stays at 0
}

struct PonderCase {
    const char* fen;
    bool ponders;
};

TEST_F(FrontEndTest, PondersOnlyWithALiveGameAndSixWhitePieces) {
    const PonderCase cases[] = {
        {"4k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1", true},       // white: king and five pawns
        {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", false},       // white: king and four pawns
        {"4k3/pppppppp/8/8/8/8/PPP5/4K3 b - - 0 1", false}, // black to move, white has four
        {"6k1/5ppp/8/8/8/8/1PPPPPPP/R5K1 w - - 0 1", false}, // the engine mates at once
    };
    for (const PonderCase& c : cases) {
        SCOPED_TRACE(c.fen);
        block(std::string(fastClock) + "new\nhard\nsetboard " + c.fen + "\ngo\n");
        ASSERT_NE(moveLine(output()), "");
        // The search thread goes on with the ponder search, or ends.
        EXPECT_EQ(engine.searchMode.load() == SearchMode::Pondering, c.ponders);
        block("force\n");
        stopAndJoin(engine);
        capturedOutput().clear();
    }
}

TEST_F(FrontEndTest, PonderSearchStopsForTheOpponentsMove) {
    block(std::string(fastClock) + "new\nhard\ne2e4\ngo\n");
    ASSERT_NE(moveLine(output()), "");
    ASSERT_TRUE(searchThreadRunning(engine.tables.pool));
    capturedOutput().clear();
    block("g1f3\n");  // legal whatever black answered
    EXPECT_NE(moveLine(output()), "");
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));  // pondering the new position
    EXPECT_EQ(engine.game.position.sideToMove, White);
}

TEST_F(FrontEndTest, AnalysisRestartsAfterEveryBlock) {
    block("analyze\n");
    ASSERT_TRUE(searchThreadRunning(engine.tables.pool));
    block(".\n");
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));
    block("e2e4\n");
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));
    EXPECT_EQ(engine.game.position.sideToMove, Black);
    // "exit" leaves the running analysis alone; the next stop command ends it.
    block("exit\n");
    EXPECT_FALSE(state.analyzeMode);
    block("force\n");
    stopAndJoin(engine);
    EXPECT_FALSE(searchThreadRunning(engine.tables.pool));
}

TEST_F(FrontEndTest, NoAnalysisOfAFinishedGame) {
    block("setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1\nanalyze\n");
    EXPECT_FALSE(searchThreadRunning(engine.tables.pool));
}

TEST_F(FrontEndTest, BackgroundSearchEndsInTimedMode) {
    block("analyze\n");
    ASSERT_TRUE(searchThreadRunning(engine.tables.pool));
    block("exit\nforce\n");
    stopAndJoin(engine);
    EXPECT_EQ(engine.searchMode.load(), SearchMode::Timed);
}

struct JoinCase {
    const char* command;
    bool joins;
};

TEST_F(FrontEndTest, CommandsThatRewriteTheGameJoinTheBackgroundSearch) {
    // Commands that clear the shared tables or change the position wait for
    // the background search to end; the others leave it running.
    const JoinCase cases[] = {
        {"new\n", true},
        {"result 1-0 {White mates}\n", true},
        {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n", true},
        {"e2e4\n", true},
        {"exit\n", false},
        {"xboard\n", false},
        {"time 5000\n", false},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.command);
        commands("new\n");
        block("analyze\n");
        ASSERT_TRUE(searchThreadRunning(engine.tables.pool));
        commands(c.command);
        EXPECT_EQ(searchThreadRunning(engine.tables.pool), !c.joins);
        commands("exit\n");
        stopAndJoin(engine);
    }
}

namespace {

// A stand-in for a background search whose next iteration overwrote the
// stop: once it sees the deadline in the past it writes a fresh one an hour
// ahead, as the driver does at an iteration's start, and ends only when the
// deadline has been pushed into the past again.
std::atomic<int> overwrites{0};

void searchThatOverwritesTheStop(void* argument) {
    Engine& engine = *static_cast<Engine*>(argument);
    auto stopped = [&engine] {
        return static_cast<std::int32_t>(engine.control.deadline.load() - platform::milliseconds()) < 0;
    };
    while (!stopped()) std::this_thread::yield();
    engine.control.deadline.store(platform::milliseconds() + 3600000u);
    overwrites.fetch_add(1);
    while (!stopped()) std::this_thread::yield();
}

}  // namespace

TEST_F(FrontEndTest, StopOverwrittenByANewIterationIsRepeatedAtOnce) {
    // Found in fast games with pondering: the opponent's move came while the
    // ponder search was in its first iterations, and the engine lost on time
    // waiting half a second for the next stop.
    overwrites = 0;
    engine.control.deadline.store(platform::milliseconds() + 3600000u);
    ASSERT_TRUE(startSearchThread(engine.tables.pool, searchThatOverwritesTheStop, &engine));
    const std::uint32_t start = platform::milliseconds();
    stopAndJoin(engine);
    const std::uint32_t waited = platform::milliseconds() - start;
    EXPECT_EQ(overwrites.load(), 1);
    EXPECT_FALSE(searchThreadRunning(engine.tables.pool));
    // A generous bound, far above StopRetryMs and far below a clock's worth.
    EXPECT_LT(waited, 250u);
}

TEST_F(FrontEndTest, NoSearchWhenWhiteOrBlackLeavesTheOtherKingInCheck) {
    // Found by fuzzing: white is in check from the rook on a3 and "black"
    // hands the move to black, who could take the king.
    block("level 40 0:10 0\ntime 1000\nnew\nforce\nsetboard 8/2p5/3p4/K5Pr/1R3p1k/rP6/8/8 w - - 0 1\nblack\ngo\n");
    EXPECT_EQ(output().find("move "), std::string::npos) << output();
    block("analyze\n");
    EXPECT_FALSE(searchThreadRunning(engine.tables.pool));
    // The same set-up with white to move is a legal game and is played.
    block("exit\nnew\nforce\nsetboard 8/2p5/3p4/K5Pr/1R3p1k/rP6/8/8 w - - 0 1\ngo\n");
    EXPECT_NE(output().find("move "), std::string::npos) << output();
}

// ------------------------------------------------------- several threads

TEST_F(FrontEndTest, CoresSetsTheSearchThreadsForPlayPonderAndAnalysis) {
    commands("cores 2\n");
    EXPECT_EQ(searchThreads(engine.tables.pool), 2);
    // The engine plays a legal move with two threads ...
    block(std::string(fastClock) + "hard\nnew\ngo\n");
    const std::string line = moveLine(output());
    ASSERT_EQ(line.size(), 9u) << output();
    Position start;
    ASSERT_TRUE(parseFen(start, initialFen));
    EXPECT_TRUE(isLegalMove(start, (line[5] - 'a') * 8 + (line[6] - '1'), (line[7] - 'a') * 8 + (line[8] - '1')));
    // ... ponders after it and answers the opponent's move ...
    EXPECT_TRUE(searchThreadRunning(engine.tables.pool));
    capturedOutput().clear();
    block("e7e5\n");
    EXPECT_EQ(moveLine(output()).size(), 9u) << output();
    // ... and analyses until told to stop; "cores" itself ends a running
    // background search before the helpers change.
    block("easy\nforce\nanalyze\n");
    ASSERT_TRUE(searchThreadRunning(engine.tables.pool));
    commands("cores 1\n");
    EXPECT_FALSE(searchThreadRunning(engine.tables.pool));
    EXPECT_EQ(searchThreads(engine.tables.pool), 1);
    commands("exit\n");
    // Out-of-range counts are clamped; a missing number is refused.
    commands("cores 0\n");
    EXPECT_EQ(searchThreads(engine.tables.pool), 1);
    commands("cores 999\n");
    EXPECT_EQ(searchThreads(engine.tables.pool), MaxSearchThreads);
    capturedOutput().clear();
    commands("cores\n");
    EXPECT_EQ(output(), "Error (bad number): cores\n");
    EXPECT_EQ(searchThreads(engine.tables.pool), MaxSearchThreads);
    commands("cores 1\n");
    EXPECT_EQ(searchThreads(engine.tables.pool), 1);
}

// ------------------------------------------------------- thinking lines

namespace {

Move moveOf(const char* text) {
    return makeMoveCode(makeSquare(text[0] - 'a', text[1] - '1'), makeSquare(text[2] - 'a', text[3] - '1'));
}

}  // namespace

// The xboard line shows the moves of the table's line, never the terminator
// pair that ends it (a GUI shows "g1f3 b1b1" as two moves): two moves as
// squares, or the whole line with "Full PV"; "Mate Scores" writes a mate as
// 100000 + N. While pondering the score is turned and the pondered move
// bracketed.
TEST_F(FrontEndTest, XboardThinkingLineForms) {
    struct Case {
        const char* fen;
        int depth;
        int score;  // the search's own, for the side to move at the root
        std::uint32_t centiseconds;
        std::uint64_t nodes;
        std::vector<const char*> moves;  // then a terminator
        bool ponder, wholeLine, mateScores;
        const char* expected;
    };
    const char* const promotion = "7k/P7/8/8/8/8/8/K7 w - - 0 1";
    const Case cases[] = {
        {initialFen, 7, 35, 12, 45678, {"e2e4", "e7e5"}, false, false, false, "7 35 12 45678 e2e4 e7e5\n"},
        {initialFen, 12, -120, 0, 1, {"g1f3"}, false, false, false, "12 -120 0 1 g1f3\n"},
        {promotion, 31, 9995, 400000000u, 12345678901234ULL, {"a7a8"}, false, false, false,
         "31 9995 400000000 12345678901234 a7a8\n"},
        {initialFen, 5, 40, 3, 999, {"d2d4"}, true, false, false, "5 -40 3 999 (d2d4)\n"},
        {initialFen, 6, -20, 4, 1000, {"d2d4", "g8f6"}, true, false, false, "6 20 4 1000 (d2d4) g8f6\n"},
        // A second entry that is no move of the line (white's move again).
        {initialFen, 8, 10, 5, 2000, {"e2e4", "d2d4"}, false, false, false, "8 10 5 2000 e2e4\n"},
        {initialFen, 4, 15, 1, 300, {"e2e4", "e7e5", "g1f3", "b8c6"}, false, false, false, "4 15 1 300 e2e4 e7e5\n"},
        {initialFen, 4, 15, 1, 300, {"e2e4", "e7e5", "g1f3", "b8c6"}, false, true, false,
         "4 15 1 300 e2e4 e7e5 g1f3 b8c6\n"},
        {initialFen, 4, -15, 1, 300, {"e2e4", "e7e5", "g1f3"}, true, true, false, "4 15 1 300 (e2e4) e7e5 g1f3\n"},
        {promotion, 3, 9999, 0, 10, {"a7a8"}, false, true, false, "3 9999 0 10 a7a8q\n"},
        // Mates: in 3 moves (five plies), suffered in 2 (four), and a
        // pondering search's opponent mated in 2, which xboard reads as the
        // engine's mate in 2.
        {promotion, 9, MateScore - 5, 2, 50, {"a7a8"}, false, false, true, "9 100003 2 50 a7a8\n"},
        {promotion, 9, MateScore - 5, 2, 50, {"a7a8"}, false, false, false, "9 9995 2 50 a7a8\n"},
        {promotion, 9, 4 - MateScore, 2, 50, {"a7a8"}, false, false, true, "9 -100002 2 50 a7a8\n"},
        {initialFen, 9, 4 - MateScore, 2, 50, {"e2e4"}, true, false, true, "9 100002 2 50 (e2e4)\n"},
        {initialFen, 9, 35, 2, 50, {"e2e4"}, false, false, true, "9 35 2 50 e2e4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Position root;
        ASSERT_TRUE(parseFen(root, c.fen));
        std::vector<Move> pv;
        for (const char* m : c.moves) pv.push_back(moveOf(m));
        pv.push_back(makeMoveCode(8, 8));  // a terminator pair
        const ThinkingLine line{c.depth, c.score, c.centiseconds * 10 + 9, c.nodes, pv.data(),
                                c.ponder ? SearchMode::Pondering : SearchMode::Analysis, &root};
        capturedOutput().clear();
        printXboardThinking(line, c.wholeLine, c.mateScores);
        EXPECT_EQ(output(), c.expected);
    }
}

// The engine's own search prints its thinking lines through the front end's
// sink, before its move, with the engine's xboard options.
TEST_F(FrontEndTest, XboardThinkingLinesGoThroughTheSink) {
    for (const bool wholeLine : {false, true}) {
        SCOPED_TRACE(wholeLine);
        capturedOutput().clear();
        engine.xboardWholeLine = wholeLine;
        block("new\nst 30\nsd 5\ngo\n");
        const std::string text = output();
        const std::size_t move = text.find("move ");
        ASSERT_NE(move, std::string::npos) << text;
        std::istringstream lines(text.substr(0, move));
        int count = 0, deepest = 0;
        std::size_t longest = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            std::istringstream fields(line);
            int depth = 0, score = 0;
            unsigned centiseconds = 0;
            std::uint64_t nodes = 0;
            std::string first;
            ASSERT_TRUE(fields >> depth >> score >> centiseconds >> nodes >> first) << line;
            if (count == 0) {
                EXPECT_EQ(depth, 3);  // the first two iterations report nothing
            }
            deepest = std::max(deepest, depth);
            std::size_t moves = 1;
            for (std::string m; fields >> m;) ++moves;
            longest = std::max(longest, moves);
        }
        EXPECT_GT(count, 0);
        EXPECT_EQ(deepest, 5);
        if (wholeLine) {
            EXPECT_GT(longest, 2u);
        } else {
            EXPECT_LE(longest, 2u);
        }
    }
    engine.xboardWholeLine = false;
}
