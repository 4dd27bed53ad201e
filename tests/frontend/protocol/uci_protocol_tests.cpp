// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The UCI dialogue through the real executable, as a UCI client drives it:
// the handshake, every kind of "go" on the background thread, "stop",
// "ponderhit" and "isready" while it thinks, one "bestmove" per "go", the
// "info" lines, and bad or hostile input. The thread-sanitizer build runs
// these too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol_fixture.h"
#include "position/position.h"
#include "rules/game.h"
#include "search/tablebase.h"
#include "support/engine_fixture.h"

using namespace protocoltest;

namespace {

// An "info" line with a score: its fields.
struct InfoLine {
    int depth = 0;
    bool mate = false;
    int score = 0;
    unsigned long long nodes = 0;
    bool hasTime = false;
    long long time = 0;  // milliseconds, when hasTime
    bool hasNps = false;
    int multipv = 0;    // 0: not given
    int seldepth = -1;  // -1: not given
    int hashfull = -1;  // -1: not given
    bool upperbound = false, lowerbound = false;
    std::vector<std::string> pv;
};

bool parseInfo(const std::string& line, InfoLine& out) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "info") return false;
    bool hasScore = false, hasDepth = false, hasNodes = false;
    while (in >> word) {
        if (word == "depth") {
            hasDepth = static_cast<bool>(in >> out.depth);
        } else if (word == "score") {
            std::string kind;
            in >> kind >> out.score;
            out.mate = kind == "mate";
            hasScore = kind == "mate" || kind == "cp";
        } else if (word == "nodes") {
            hasNodes = static_cast<bool>(in >> out.nodes);
        } else if (word == "time") {
            out.hasTime = static_cast<bool>(in >> out.time);
        } else if (word == "nps") {
            long long n;
            out.hasNps = static_cast<bool>(in >> n);
        } else if (word == "multipv") {
            in >> out.multipv;
        } else if (word == "seldepth") {
            in >> out.seldepth;
        } else if (word == "hashfull") {
            in >> out.hashfull;
        } else if (word == "upperbound") {
            out.upperbound = true;
        } else if (word == "lowerbound") {
            out.lowerbound = true;
        } else if (word == "pv") {
            while (in >> word) out.pv.push_back(word);
        } else if (word == "string") {
            return false;
        }
    }
    return hasScore && hasDepth && hasNodes;
}

LineTest info(const std::function<bool(const InfoLine&)>& test = nullptr) {
    return [test](const std::string& line) {
        InfoLine i;
        return parseInfo(line, i) && (!test || test(i));
    };
}

// Plays UCI move text on `pos` if it is legal there.
bool playText(Position& pos, const std::string& text) {
    if (text.size() < 4 || text.size() > 5) return false;
    if (text[0] < 'a' || text[0] > 'h' || text[2] < 'a' || text[2] > 'h') return false;
    if (text[1] < '1' || text[1] > '8' || text[3] < '1' || text[3] > '8') return false;
    const Square from = makeSquare(text[0] - 'a', text[1] - '1');
    const Square to = makeSquare(text[2] - 'a', text[3] - '1');
    if (!isLegalMove(pos, from, to)) return false;
    const bool promotion = typeOf(pos.board[from]) == Pawn && (rankOf(to) == 7 || rankOf(to) == 0);
    if (promotion != (text.size() == 5)) return false;  // promotions, and only they, carry a letter
    UndoRecord undo;
    makeMove(pos, from, to, undo);
    return true;
}

bool legalLine(const char* fen, const std::vector<std::string>& moves, std::string* bad = nullptr) {
    Position pos;
    if (!parseFen(pos, fen)) return false;
    for (const std::string& m : moves) {
        if (!playText(pos, m)) {
            if (bad) *bad = m;
            return false;
        }
    }
    return true;
}

int countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The fixture, with the engine's own tables set up in this process as well
// for the legality checks above.
class UciProtocol : public ProtocolFixture {
protected:
    static void SetUpTestSuite() { initEngineForTests(); }
};

}  // namespace

TEST_F(UciProtocol, HandshakeAnswersInOrder) {
    // The whole opening in one write, as some clients send it.
    send(engine, "uci\nisready\n");
    std::vector<std::string> lines;
    ASSERT_EQ(waitForLine(engine, exactly("readyok"), &lines), "readyok");
    ASSERT_GE(lines.size(), 4u);
    // The line the engine starts with, which UCI GUIs pass over, then the
    // answer to "uci".
    EXPECT_EQ(lines[0], StartupLine);
    EXPECT_EQ(lines[1], "id name Zelvo 1.1");
    EXPECT_EQ(lines[2].rfind("id author ", 0), 0u);
    EXPECT_EQ(lines.back(), "uciok");
    // UCI_Elo, Variety, Random Seed and UCI_LimitStrength among them, and
    // the four Syzygy options where the build has tables.
    EXPECT_EQ(countStarting(lines, "option name "), tablebasesBuiltIn() ? 20 : 16);
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(UciProtocol, AfterAnXboardCommandUciIsOnlyAWord) {
    send(engine, "xboard\nuci\nprotover 2\n");
    std::vector<std::string> before;
    ASSERT_NE(waitForLine(engine, startingWith("feature ping=1"), &before), "");
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0], StartupLine);
    EXPECT_EQ(before[1], XboardGreeting);
    EXPECT_EQ(before[2], "Error (unknown command): uci");
    EXPECT_EQ(before[3], "feature setboard=1");
    EXPECT_EQ(countStarting(engine.lines, "uciok"), 0);
}

TEST_F(UciProtocol, GoDepthPrintsInfoLinesWithTheWholeLineThenOneBestmove) {
    uciHandshake();
    send(engine, "position startpos moves e2e4 e7e5\ngo depth 7\n");
    std::vector<std::string> lines;
    const std::string best = bestmove(&lines);
    ASSERT_NE(best, "");
    const char* const fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
    int infos = 0, deepest = 0;
    std::string lastFirst;
    for (const std::string& line : lines) {
        InfoLine i;
        if (!parseInfo(line, i)) continue;
        ++infos;
        EXPECT_TRUE(i.hasTime && i.hasNps) << line;
        EXPECT_GE(i.depth, deepest) << line;
        deepest = i.depth;
        std::string bad;
        EXPECT_FALSE(i.pv.empty()) << line;
        EXPECT_TRUE(legalLine(fen, i.pv, &bad)) << line << " (bad: " << bad << ")";
        if (!i.pv.empty()) lastFirst = i.pv[0];
    }
    EXPECT_GT(infos, 0);
    EXPECT_EQ(deepest, 7);
    // "bestmove X ponder Y": both legal in turn; X is the last line's move.
    std::istringstream in(best);
    std::string word, move, ponderWord, ponder;
    in >> word >> move >> ponderWord >> ponder;
    EXPECT_EQ(move, lastFirst) << best;
    std::vector<std::string> played{move};
    if (!ponderWord.empty()) {
        EXPECT_EQ(ponderWord, "ponder") << best;
        played.push_back(ponder);
    }
    EXPECT_TRUE(legalLine(fen, played)) << best;
    // Exactly one: nothing more before the next answer.
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
}

TEST_F(UciProtocol, EveryLimitEndsWithOneLegalBestmove) {
    uciHandshake();
    const char* const goes[] = {
        "go movetime 300",
        "go nodes 20000",
        "go wtime 2000 btime 2000 winc 100 binc 100",
        "go wtime 3000 btime 1 movestogo 5",
        "go btime 100 wtime 50",  // almost no clock left
        "go depth 2 movetime 60000",
    };
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    for (const char* go : goes) {
        SCOPED_TRACE(go);
        send(engine, std::string("position fen ") + fen + "\n" + go + "\n");
        std::vector<std::string> lines;
        const std::string best = bestmove(&lines);
        ASSERT_NE(best, "");
        std::istringstream in(best);
        std::string word, move;
        in >> word >> move;
        EXPECT_TRUE(legalLine(fen, {move})) << best;
        EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
    }
}

TEST_F(UciProtocol, NodeBudgetIsKept) {
    uciHandshake();
    send(engine, "position startpos\ngo nodes 30000\n");
    std::vector<std::string> lines;
    ASSERT_NE(bestmove(&lines), "");
    for (const std::string& line : lines) {
        InfoLine i;
        if (parseInfo(line, i)) {
            EXPECT_LE(i.nodes, 30000u) << line;
        }
    }
}

TEST_F(UciProtocol, InfiniteAnswersOnlyAfterStopAndIsreadyIsAnsweredMeanwhile) {
    uciHandshake();
    send(engine, "position startpos moves d2d4\ngo infinite\n");
    ASSERT_NE(waitForLine(engine, info([](const InfoLine& i) { return i.depth >= 5; })), "");
    // While it thinks: answered at once, and no "bestmove" yet.
    const std::vector<std::string> before = isready();
    EXPECT_EQ(countStarting(before, "bestmove"), 0);
    send(engine, "stop\n");
    const std::string best = bestmove();
    ASSERT_NE(best, "");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
    // A second "stop" with nothing running prints nothing.
    send(engine, "stop\n");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
}

TEST_F(UciProtocol, AnInfiniteSearchThatEndsByItselfStillWaitsForStop) {
    uciHandshake();
    // Mate in one: six mate iterations end the search very soon, the last
    // at depth 6 (the first two report nothing by themselves).
    send(engine, "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo infinite\n");
    std::vector<std::string> before;
    ASSERT_NE(waitForLine(engine, info([](const InfoLine& i) { return i.mate && i.score == 1 && i.depth == 6; }),
                          &before),
              "");
    // The search has ended by itself. A search that answered when it ended
    // would print its bestmove at once after its last line, on the same
    // thread, while the "isready" sent after reading that line is still on
    // its way to the engine: the answer to it would come first.
    ASSERT_EQ(countStarting(before, "bestmove"), 0);
    ASSERT_EQ(countStarting(isready(), "bestmove"), 0);
    send(engine, "stop\n");
    EXPECT_EQ(bestmove(), "bestmove a1a8");
    // A "go" without any limit is not "infinite": it answers when the
    // search ends.
    send(engine, "go\n");
    EXPECT_EQ(bestmove(), "bestmove a1a8");
}

TEST_F(UciProtocol, MateScoresAreCountedInMovesWithTheirSign) {
    uciHandshake();
    // A back-rank mate in one.
    send(engine, "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n");
    std::vector<std::string> lines;
    ASSERT_EQ(bestmove(&lines), "bestmove a1a8");
    bool sawMate = false;
    for (const std::string& line : lines) {
        InfoLine i;
        if (parseInfo(line, i) && i.mate) {
            EXPECT_EQ(i.score, 1) << line;
            sawMate = true;
        }
    }
    EXPECT_TRUE(sawMate);
    // The side that gets mated sees a negative count: Kb8 is forced, Rh8#.
    send(engine, "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1\ngo depth 5\n");
    lines.clear();
    ASSERT_EQ(bestmove(&lines).substr(0, 13), "bestmove a8b8");
    sawMate = false;
    for (const std::string& line : lines) {
        InfoLine i;
        if (parseInfo(line, i) && i.mate) {
            EXPECT_EQ(i.score, -1) << line;
            sawMate = true;
        }
    }
    EXPECT_TRUE(sawMate);
}

// A root without a legal move: its score at once, as the one line of the
// "go" (a GUI would otherwise go on showing the previous position's
// analysis), and "bestmove 0000" when the search ends: at once, or after
// "stop" for an infinite search and after "ponderhit" for a ponder one.
TEST_F(UciProtocol, NoLegalMoveSaysItsScoreAtOnceAndAnswersBestmove0000) {
    struct Case {
        const char* fen;
        const char* score;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "info depth 0 score mate 0"},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},         // stalemate
    };
    const char* const goes[] = {"go depth 5", "go movetime 100", "go wtime 1000 btime 1000", "go nodes 100",
                                "go mate 2"};
    uciHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        send(engine, std::string("position fen ") + c.fen + "\n");
        for (const char* go : goes) {
            SCOPED_TRACE(go);
            send(engine, std::string(go) + "\n");
            std::vector<std::string> before;
            EXPECT_EQ(bestmove(&before), "bestmove 0000");
            EXPECT_EQ(before, std::vector<std::string>{c.score});
        }
        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            SCOPED_TRACE(go);
            send(engine, std::string(go) + "\n");
            // Said before the search ends, and nothing more until it may answer.
            EXPECT_EQ(isready(), std::vector<std::string>{c.score});
            send(engine, go[3] == 'i' ? "stop\n" : "ponderhit\n");
            std::vector<std::string> before;
            EXPECT_EQ(bestmove(&before), "bestmove 0000");
            EXPECT_TRUE(before.empty());
        }
    }
}

TEST_F(UciProtocol, BareKingsStillAnswerALegalMove) {
    uciHandshake();
    const char* const fen = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    send(engine, std::string("position fen ") + fen + "\ngo depth 6\n");
    const std::string best = bestmove();
    std::istringstream in(best);
    std::string word, move;
    in >> word >> move;
    EXPECT_TRUE(legalLine(fen, {move})) << best;
}

TEST_F(UciProtocol, PonderhitTurnsThePonderSearchIntoATimedOne) {
    uciHandshake();
    send(engine, "setoption name Ponder value true\n");
    // Pondering: no answer however long it takes. A timed search never
    // spends the whole clock on one move; this one reports a line after
    // more than the whole clock of its side (300 ms), and still no answer.
    send(engine, "position startpos moves e2e4 e7e5 g1f3\ngo ponder wtime 300 btime 300\n");
    const std::string past = waitForLine(engine, [](const std::string& line) {
        InfoLine i;
        return line.starts_with("bestmove") || (parseInfo(line, i) && i.hasTime && i.time > 300);
    });
    ASSERT_NE(past, "");
    ASSERT_FALSE(past.starts_with("bestmove")) << past;
    ASSERT_EQ(countStarting(isready(), "bestmove"), 0);
    send(engine, "ponderhit\n");
    const std::string best = bestmove();
    ASSERT_NE(best, "");
    std::istringstream in(best);
    std::string word, move;
    in >> word >> move;
    EXPECT_TRUE(legalLine("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", {move})) << best;
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
}

TEST_F(UciProtocol, StopEndsAPonderSearch) {
    uciHandshake();
    send(engine, "position startpos moves e2e4\ngo ponder wtime 100000 btime 100000\n");
    ASSERT_NE(waitForLine(engine, info([](const InfoLine& i) { return i.depth >= 4; })), "");
    send(engine, "stop\n");
    EXPECT_NE(bestmove(), "");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
}

TEST_F(UciProtocol, QuitWhileThinkingExitsAtOnce) {
    uciHandshake();
    send(engine, "position startpos\ngo infinite\n");
    ASSERT_NE(waitForLine(engine, info()), "");
    send(engine, "quit\n");
    EXPECT_EQ(waitExit(engine), 0);
}

TEST_F(UciProtocol, AGoWhileThinkingFirstAnswersTheOldOne) {
    uciHandshake();
    send(engine, "position startpos\ngo infinite\n");
    ASSERT_NE(waitForLine(engine, info()), "");
    send(engine, "go depth 3\n");
    ASSERT_NE(bestmove(), "");
    ASSERT_NE(bestmove(), "");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
}

// A "position" read while the search thread is starting: the kings of the
// two positions stand on opposite wings, so each search lays out its pawn
// tables afresh while the front end reads the next set-up. The search keeps
// its own position (white to move), and the next "go" searches the new one
// (black to move). The thread-sanitizer build checks that the two threads
// never touch the same tables unordered.
TEST_F(UciProtocol, APositionWhileThinkingWaitsForTheNextGo) {
    uciHandshake();
    const char* const queenWing = "1k6/ppp2ppp/8/8/8/8/PPP2PPP/1K6 w - - 0 1";
    const char* const kingWing = "6k1/ppp2ppp/8/8/8/8/PPP2PPP/6K1 b - - 0 1";
    const char* const pairs[2][2] = {{queenWing, kingWing}, {"6k1/ppp2ppp/8/8/8/8/PPP2PPP/6K1 w - - 0 1",
                                                             "1k6/ppp2ppp/8/8/8/8/PPP2PPP/1K6 b - - 0 1"}};
    for (int round = 0; round < 8; ++round) {
        const char* const searched = pairs[round & 1][0];
        const char* const next = pairs[round & 1][1];
        SCOPED_TRACE(searched);
        send(engine, std::string("position fen ") + searched + "\ngo infinite\nposition fen " + next + "\n");
        ASSERT_NE(waitForLine(engine, startingWith("info string position while thinking")), "");
        send(engine, "stop\n");
        std::string word, move;
        std::istringstream(bestmove()) >> word >> move;
        EXPECT_TRUE(legalLine(searched, {move})) << move;
        send(engine, "go depth 3\n");
        std::istringstream(bestmove()) >> word >> move;
        EXPECT_TRUE(legalLine(next, {move})) << move;
    }
}

TEST_F(UciProtocol, BadInputIsReportedAndChangesNothing) {
    uciHandshake();
    send(engine,
         "flurb\n"
         "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
         "position startpos moves e2e4 e7e5 e4e5 g1f3\n"
         "setoption name Hash value 0\n"
         "setoption name Nonsense value 3\n"
         "go depth 3 frobnicate\n");
    std::vector<std::string> lines;
    const std::string best = bestmove(&lines);
    const std::vector<std::string> expected = {
        "info string unknown command 'flurb'",
        "info string impossible position '8/8/8/8/8/8/8/8 w - - 0 1', the position is unchanged",
        "info string illegal move 'e4e5', the moves before it are applied",
        "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged",
        "info string unknown option 'Nonsense'",
        "info string unknown go parameter 'frobnicate', left out",
    };
    std::vector<std::string> strings;
    for (const std::string& line : lines)
        if (line.rfind("info string", 0) == 0) strings.push_back(line);
    EXPECT_EQ(strings, expected);
    // The search ran on the legal prefix: White to move after 1.e4 e5.
    std::istringstream in(best);
    std::string word, move;
    in >> word >> move;
    EXPECT_TRUE(legalLine("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", {move})) << best;
}

TEST_F(UciProtocol, HostileBytesNeverStopTheDialogue) {
    uciHandshake();
    std::mt19937 random(7);
    const char alphabet[] = "abcdefgh12345678 \r\t\n\x00\xffpositionstartfenmovessetoptionnamevalueHashisready";
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const std::size_t n = 1 + random() % 400;
        for (std::size_t i = 0; i < n; ++i)
            text.push_back(random() % 5 == 0 ? static_cast<char>(random() % 256)
                                              : alphabet[random() % (sizeof alphabet - 1)]);
        // A "go" spelt by chance starts a search, which the "stop" below
        // ends; nothing here spells "quit".
        send(engine, text + "\n");
    }
    // An overlong line, then the dialogue goes on.
    send(engine, std::string(100000, 'x') + "\n");
    std::vector<std::string> before = isready();
    EXPECT_EQ(countStarting(before, "info string line longer than 64 KiB ignored"), 1);
    send(engine, "stop\n");
    isready();
    send(engine, "position startpos moves e2e4\ngo depth 3\n");
    std::vector<std::string> lines;
    std::string best = bestmove(&lines);
    std::istringstream in(best);
    std::string word, move;
    in >> word >> move;
    EXPECT_TRUE(legalLine("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {move})) << best;
}

TEST_F(UciProtocol, SetoptionHashKeepsSearching) {
    uciHandshake();
    send(engine, "setoption name Hash value 4\nsetoption name Clear Hash\nucinewgame\nposition startpos\ngo depth 6\n");
    ASSERT_NE(bestmove(), "");
    send(engine, "setoption name Hash value 64\nsetoption name Move Overhead value 50\n"
                 "position startpos\ngo wtime 1000 btime 1000\n");
    ASSERT_NE(bestmove(), "");
}

namespace {

// A field of /proc/PID/status or /proc/meminfo in KiB (Linux); -1 where it is
// not known.
long kibFrom(const std::string& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

}  // namespace

// A new hash table is set up when it is asked for, not inside the first
// search's clock (a 1 GiB table's pages cost the first search about a
// second when it had to fault them in one by one): once the command after
// "setoption name Hash" (UCI) or "memory" (xboard) is answered, the table's
// pages are resident in the engine.
TEST(HashSetUp, ANewTableIsResidentBeforeTheNextAnswer) {
    if (const char* other = std::getenv("ZELVO_ENGINE_UNDER_TEST"); other != nullptr && *other != '\0')
        GTEST_SKIP() << "the engine's memory is that of the program that starts it (wine)";
    const long available = kibFrom("/proc/meminfo", "MemAvailable");
    if (available < 0) GTEST_SKIP() << "no /proc/meminfo";
    if (available < 2048 * 1024) GTEST_SKIP() << "too little free memory for a 256 MiB table to be made resident";
    struct Case {
        const char* opening;  // answered by `ready`
        const char* resize;   // then answered by `resized`
        const char* ready;
        const char* resized;
    };
    const Case cases[] = {
        {"uci\nisready\n", "setoption name Hash value 256\nisready\n", "readyok", "readyok"},
        // 300 MB of the engine's memory: 256 MiB of table beside the other tables.
        {"xboard\nprotover 2\nping 1\n", "memory 300\nping 2\n", "pong 1", "pong 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resize);
        EngineProcess engine;
        ASSERT_TRUE(startEngine(engine, ZELVO_EXE));
        const std::string status = "/proc/" + std::to_string(engine.pid) + "/status";
        send(engine, c.opening);
        ASSERT_EQ(waitForLine(engine, exactly(c.ready)), c.ready);
        const long before = kibFrom(status, "VmRSS");
        send(engine, c.resize);
        ASSERT_EQ(waitForLine(engine, exactly(c.resized)), c.resized);
        const long after = kibFrom(status, "VmRSS");
        ASSERT_GE(before, 0);
        EXPECT_GE(after - before, 250 * 1024) << "resident " << before << " KiB, then " << after << " KiB";
        send(engine, "quit\n");
        EXPECT_EQ(waitExit(engine), 0);
        finishEngine(engine);
    }
}

// "go infinite" on a position reports, iteration by iteration, the depth,
// score and node count that xboard analysis of the same position reports,
// each in a fresh process.
TEST(UciSameSearch, InfiniteMatchesXboardAnalysis) {
    initEngineForTests();
    const char* const fens[] = {
        startFen,
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "8/2k5/8/2P5/4K3/8/8/8 w - - 0 1",
        "r3k2r/ppp2ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPP2PPP/R3K2R b KQkq - 0 8",
    };
    const unsigned depth = 10;  // compare every line of iterations below it
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        struct Report {
            unsigned depth;
            int score;
            unsigned long long nodes;
            bool operator==(const Report&) const = default;
        };
        std::vector<Report> xboard, uci;

        EngineProcess x;
        ASSERT_TRUE(startEngine(x, ZELVO_EXE));
        send(x, std::string("xboard\nsetboard ") + fen + "\nanalyze\n");
        std::vector<std::string> lines;
        ASSERT_NE(waitForLine(x, thinking([&](const ThinkingLine& t) { return t.depth >= depth; }), &lines), "");
        send(x, "quit\n");
        waitExit(x);
        finishEngine(x);
        for (const std::string& line : lines) {
            unsigned d, t;
            int s;
            unsigned long long n;
            if (std::sscanf(line.c_str(), "%u %d %u %llu", &d, &s, &t, &n) == 4) xboard.push_back({d, s, n});
        }

        EngineProcess u;
        ASSERT_TRUE(startEngine(u, ZELVO_EXE));
        send(u, std::string("uci\nposition fen ") + fen + "\ngo infinite\n");
        lines.clear();
        ASSERT_NE(waitForLine(u, info([&](const InfoLine& i) { return i.depth >= static_cast<int>(depth); }), &lines),
                  "");
        send(u, "quit\n");
        waitExit(u);
        finishEngine(u);
        for (const std::string& line : lines) {
            InfoLine i;
            if (!parseInfo(line, i)) continue;
            // Back from moves to the engine's score: the positions here have
            // no mate within reach.
            ASSERT_FALSE(i.mate) << line;
            uci.push_back({static_cast<unsigned>(i.depth), i.score, i.nodes});
        }
        ASSERT_FALSE(xboard.empty());
        EXPECT_EQ(uci, xboard);
    }
}

// ------------------------------------------------------------ analysis

namespace {

std::string bestmoveOf(const std::string& line) {
    std::istringstream in(line);
    std::string word, move;
    in >> word >> move;
    return move;
}

// The info lines of `lines` by depth, in their order.
std::map<int, std::vector<InfoLine>> infoByDepth(const std::vector<std::string>& lines) {
    std::map<int, std::vector<InfoLine>> byDepth;
    for (const std::string& line : lines) {
        InfoLine i;
        if (parseInfo(line, i)) byDepth[i.depth].push_back(i);
    }
    return byDepth;
}

}  // namespace

// Several lines: every depth reports lines 1..N in order, each with its own
// legal first move, each line legal move by move, scores best first, and the
// answer is line 1's move of the last depth. Fewer legal moves than lines
// asked for give one line per move.
TEST_F(UciProtocol, MultiPvReportsDistinctLegalLinesBestFirst) {
    struct Case {
        const char* fen;
        int asked;
    };
    const Case cases[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 3},
        {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7", 5},
        {"7k/8/8/8/8/8/6PP/7K w - - 0 1", 8},    // five legal moves
        {"k7/7p/1K6/8/8/8/8/7R b - - 0 1", 5},  // three legal moves: a8b8, h7h6, h7h5
    };
    uciHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Position pos;
        ASSERT_TRUE(parseFen(pos, c.fen));
        Move legal[MaxMoves];
        const int legalCount = legalMoves(pos, legal);
        const int lines = std::min(c.asked, legalCount);
        send(engine, "setoption name MultiPV value " + std::to_string(c.asked) + "\nposition fen " + c.fen +
                         "\ngo depth 8\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        ASSERT_NE(best, "");
        const auto byDepth = infoByDepth(before);
        ASSERT_FALSE(byDepth.empty());
        for (const auto& [depth, infos] : byDepth) {
            SCOPED_TRACE("depth " + std::to_string(depth));
            ASSERT_EQ(static_cast<int>(infos.size()), lines);
            std::set<std::string> firstMoves;
            for (int k = 0; k < lines; ++k) {
                const InfoLine& i = infos[static_cast<std::size_t>(k)];
                EXPECT_EQ(i.multipv, k + 1);
                ASSERT_FALSE(i.pv.empty());
                std::string bad;
                EXPECT_TRUE(legalLine(c.fen, i.pv, &bad)) << "line " << k + 1 << " bad: " << bad;
                firstMoves.insert(i.pv[0]);
                if (k > 0) {
                    const InfoLine& previous = infos[static_cast<std::size_t>(k - 1)];
                    // Mates count above every centipawn score, shorter ones higher.
                    auto rank = [](const InfoLine& l) {
                        return l.mate ? (l.score > 0 ? 100000 - l.score : -100000 - l.score) : l.score;
                    };
                    EXPECT_GE(rank(previous), rank(i)) << "line " << k + 1;
                }
            }
            EXPECT_EQ(static_cast<int>(firstMoves.size()), lines);
        }
        EXPECT_EQ(bestmoveOf(best), byDepth.rbegin()->second.front().pv[0]) << best;
        EXPECT_EQ(byDepth.rbegin()->first, 8);
    }
    // Back to one line: the info lines carry no "multipv" again.
    send(engine, "setoption name MultiPV value 1\nposition startpos\ngo depth 5\n");
    std::vector<std::string> before;
    ASSERT_NE(bestmove(&before), "");
    for (const auto& [depth, infos] : infoByDepth(before))
        for (const InfoLine& i : infos) EXPECT_EQ(i.multipv, 0);
}

// With several threads the reported lines are the main thread's and stay
// distinct and legal.
TEST_F(UciProtocol, MultiPvWithThreadsKeepsLinesDistinct) {
    uciHandshake();
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    send(engine, std::string("setoption name Threads value 3\nsetoption name MultiPV value 4\nposition fen ") + fen +
                     "\ngo depth 9\n");
    std::vector<std::string> before;
    const std::string best = bestmove(&before);
    ASSERT_NE(best, "");
    const auto byDepth = infoByDepth(before);
    ASSERT_FALSE(byDepth.empty());
    for (const auto& [depth, infos] : byDepth) {
        ASSERT_EQ(infos.size(), 4u) << depth;
        std::set<std::string> firstMoves;
        for (const InfoLine& i : infos) {
            ASSERT_FALSE(i.pv.empty());
            EXPECT_TRUE(legalLine(fen, i.pv));
            firstMoves.insert(i.pv[0]);
        }
        EXPECT_EQ(firstMoves.size(), 4u) << depth;
    }
    EXPECT_EQ(bestmoveOf(best), byDepth.rbegin()->second.front().pv[0]);
}

// searchmoves: the answer and every line's first move are in the set, with
// a depth, a node budget and several lines; illegal entries are dropped
// with an info string; a list with no legal move searches everything.
TEST_F(UciProtocol, SearchmovesKeepsTheSearchToTheGivenMoves) {
    struct Case {
        const char* go;
        std::set<std::string> allowed;
        int dropped;  // info strings about moves left out
    };
    const Case cases[] = {
        {"go depth 7 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}, 0},
        {"go nodes 40000 searchmoves g2g3", {"g2g3"}, 0},
        {"go depth 6 searchmoves b1c3 e2e5 e1e2 b1a3", {"b1c3", "b1a3"}, 2},
        {"go depth 6 searchmoves e2e4 d2d4 c2c4 g1f3", {"e2e4", "d2d4", "c2c4", "g1f3"}, 0},
    };
    uciHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        send(engine, "setoption name MultiPV value 2\nposition startpos\n" + std::string(c.go) + "\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        ASSERT_NE(best, "");
        EXPECT_EQ(c.allowed.count(bestmoveOf(best)), 1u) << best;
        int dropped = 0, infos = 0;
        for (const std::string& line : before) {
            if (line.find("info string searchmoves") == 0) ++dropped;
            InfoLine i;
            if (!parseInfo(line, i)) continue;
            ++infos;
            ASSERT_FALSE(i.pv.empty()) << line;
            EXPECT_EQ(c.allowed.count(i.pv[0]), 1u) << line;
            EXPECT_TRUE(legalLine(startFen, i.pv)) << line;
        }
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_GT(infos, 0);
    }
    // Nothing legal in the list: said so, and the whole root is searched.
    send(engine, "setoption name MultiPV value 1\nposition startpos\ngo depth 4 searchmoves e1e2 a1a8\n");
    std::vector<std::string> before;
    const std::string best = bestmove(&before);
    EXPECT_TRUE(legalLine(startFen, {bestmoveOf(best)})) << best;
    EXPECT_EQ(countStarting(before, "info string searchmoves names no legal move"), 1);
}

// go mate N: known mates in 1 to 4 are reported as "score mate N" with the
// mating line, and the search stops by itself (no "stop" is sent).
TEST_F(UciProtocol, GoMateFindsKnownMatesAndStops) {
    struct Case {
        const char* fen;
        int moves;
        const char* firstMove;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, "a1a8"},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
        {"k7/8/8/8/3K4/8/8/6Q1 w - - 0 1", 4, nullptr},  // several first moves mate in four
    };
    uciHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        send(engine, std::string("position fen ") + c.fen + "\ngo mate " + std::to_string(c.moves) + "\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        ASSERT_NE(best, "");
        InfoLine last;
        bool any = false;
        for (const std::string& line : before) {
            InfoLine i;
            if (!parseInfo(line, i)) continue;
            last = i;
            any = true;
        }
        ASSERT_TRUE(any);
        EXPECT_TRUE(last.mate);
        EXPECT_GE(last.score, 1);
        EXPECT_LE(last.score, c.moves);
        if (c.firstMove != nullptr) {
            EXPECT_EQ(bestmoveOf(best), c.firstMove);
        }
        EXPECT_EQ(bestmoveOf(best), last.pv.at(0));
        EXPECT_TRUE(legalLine(c.fen, last.pv));
    }
    // A mate goal beyond reach of a depth limit ends at that depth.
    send(engine, "position startpos\ngo mate 2 depth 4\n");
    std::vector<std::string> before;
    ASSERT_NE(bestmove(&before), "");
    int deepest = 0;
    for (const auto& [depth, infos] : infoByDepth(before)) deepest = depth;
    EXPECT_EQ(deepest, 4);
}

// seldepth reaches at least the iteration's depth in an ordinary middle
// game, and hashfull is a per-mille figure that grows as the table fills.
TEST_F(UciProtocol, InfoLinesCarrySeldepthAndHashfull) {
    uciHandshake();
    send(engine, "setoption name Hash value 1\nposition fen "
                 "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7\ngo depth 11\n");
    std::vector<std::string> before;
    ASSERT_NE(bestmove(&before), "");
    int infos = 0, fullest = 0;
    for (const std::string& line : before) {
        InfoLine i;
        if (!parseInfo(line, i)) continue;
        ++infos;
        EXPECT_GE(i.seldepth, i.depth) << line;
        EXPECT_GE(i.hashfull, 0) << line;
        EXPECT_LE(i.hashfull, 1000) << line;
        fullest = std::max(fullest, i.hashfull);
    }
    EXPECT_GT(infos, 0);
    // A 1 MiB table after a depth-11 search is far from empty.
    EXPECT_GT(fullest, 100);
}

// The root is searched with the full window, so a score is a bound only
// when a root move's re-search (after its null-window search had shown it
// better) comes out at or below the score that search had shown. Here that
// happens at depth 3: g4h4 is reported as the new best with an upper bound.
// No line is ever a lower bound.
TEST_F(UciProtocol, ARootReSearchThatFailsLowIsReportedAsAnUpperBound) {
    uciHandshake();
    const char* fen = "6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - - 4 44";
    send(engine, std::string("position fen ") + fen + "\ngo depth 6\n");
    std::vector<std::string> lines;
    ASSERT_NE(bestmove(&lines), "");
    int bounds = 0, exact = 0;
    for (const std::string& line : lines) {
        InfoLine i;
        if (!parseInfo(line, i)) continue;
        EXPECT_FALSE(i.lowerbound) << line;
        EXPECT_TRUE(legalLine(fen, i.pv)) << line;
        if (!i.upperbound) {
            ++exact;
            continue;
        }
        ++bounds;
        EXPECT_EQ(i.depth, 3) << line;
        ASSERT_FALSE(i.pv.empty());
        EXPECT_EQ(i.pv[0], "g4h4") << line;
        // The word stands right after the score.
        EXPECT_NE(line.find(" score cp " + std::to_string(i.score) + " upperbound nodes "), std::string::npos) << line;
    }
    EXPECT_EQ(bounds, 1);
    EXPECT_GT(exact, 3);
}

// After the search's first second the root's current move is announced:
// legal root moves, numbered from 1 within each iteration, at the depth of
// the iteration under way. A short search announces nothing.
TEST_F(UciProtocol, CurrmoveLinesFollowTheFirstSecond) {
    uciHandshake();
    send(engine, "position startpos moves e2e4 e7e5\ngo depth 5\n");
    std::vector<std::string> quick;
    ASSERT_NE(bestmove(&quick), "");
    EXPECT_GT(countStarting(quick, "info depth"), 0);
    for (const std::string& line : quick) EXPECT_EQ(line.find("currmove"), std::string::npos) << line;

    // Searched until the announcements have started and counted past the
    // first move, however slow the build: a fixed movetime may end before
    // the next root move starts.
    send(engine, "position startpos moves e2e4 e7e5\ngo infinite\n");
    std::vector<std::string> lines;
    const std::string past = waitForLine(
        engine,
        [](const std::string& line) {
            return line.find(" currmove ") != std::string::npos &&
                   line.find(" currmovenumber 1") == std::string::npos;
        },
        &lines);
    ASSERT_NE(past, "") << "no root move after the first was announced";
    lines.push_back(past);
    send(engine, "stop\n");
    ASSERT_NE(bestmove(&lines), "");
    const std::string root = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
    int announced = 0, lastDepth = 0, lastNumber = 0, searchedDepth = 0;
    for (const std::string& line : lines) {
        InfoLine i;
        if (parseInfo(line, i)) {
            searchedDepth = std::max(searchedDepth, i.depth);
            continue;
        }
        std::istringstream in(line);
        std::string info, depthWord, moveWord, move, numberWord;
        int depth = 0, number = 0;
        if (!(in >> info >> depthWord >> depth >> moveWord >> move >> numberWord >> number) || moveWord != "currmove")
            continue;
        ++announced;
        EXPECT_EQ(numberWord, "currmovenumber") << line;
        EXPECT_TRUE(legalLine(root.c_str(), {move})) << line;
        EXPECT_GE(depth, searchedDepth) << line;
        EXPECT_LE(depth, searchedDepth + 1) << line;
        // Within an iteration the numbers count up by one; a new iteration
        // starts again from 1.
        if (depth == lastDepth) {
            EXPECT_EQ(number, lastNumber + 1) << line;
        } else if (lastDepth != 0) {
            EXPECT_EQ(number, 1) << line;
        }
        lastDepth = depth;
        lastNumber = number;
    }
    EXPECT_GT(announced, 0);
}

TEST_F(UciProtocol, AnalyseModeIsAcceptedAndChangesNothing) {
    uciHandshake();
    send(engine, "position startpos\ngo depth 6\n");
    std::vector<std::string> plain;
    const std::string first = bestmove(&plain);
    send(engine, "setoption name UCI_AnalyseMode value true\nucinewgame\nposition startpos\ngo depth 6\n");
    std::vector<std::string> analysed;
    const std::string second = bestmove(&analysed);
    EXPECT_EQ(first, second);
    EXPECT_EQ(countStarting(analysed, "info string"), 0);
    send(engine, "setoption name UCI_AnalyseMode value maybe\n");
    EXPECT_EQ(countStarting(isready(), "info string UCI_AnalyseMode takes true or false"), 1);
}

// ------------------------------------------------------------ go limits

// Every number of "go" is a whole word of digits (a minus allowed), and a
// limit at or below zero asks for as little search as gives a move, never
// for no limit: each "go" here answers by itself with a legal move (a GUI
// that sends a clock run below zero would otherwise lose on time while the
// engine thinks on). A number that is no number is reported and left out.
TEST_F(UciProtocol, LimitsAtOrBelowZeroAnswerAtOnceWithASearchedMove) {
    struct Case {
        const char* go;
        int deepest;       // the deepest line reported at most (-1: not checked)
        const char* note;  // the one info string expected, or nullptr
    };
    const Case cases[] = {
        {"go wtime -5 btime -5", -1, nullptr},
        {"go wtime 0 btime 0 winc 0 binc 0", -1, nullptr},
        {"go btime -100 wtime -100 winc -20 binc -20 movestogo 3", -1, nullptr},
        {"go movetime -1", -1, nullptr},
        {"go movetime 0", -1, nullptr},
        {"go depth -1", 1, nullptr},
        {"go depth 0", 1, nullptr},
        {"go nodes 0", -1, nullptr},
        {"go nodes -5", -1, nullptr},
        {"go mate 0", 1, nullptr},
        {"go mate -3", 1, nullptr},
        {"go depth 99999999999999999999 nodes 20000", -1, nullptr},  // depth brought down to the deepest
        // Bad numbers: reported and left out; the limits that remain answer.
        {"go depth +3 movetime 0", -1, "info string go depth takes a whole number, not '+3', left out"},
        {"go movetime 1e3 depth 2", 2, "info string go movetime takes a whole number, not '1e3', left out"},
        {"go depth wtime 0 btime 0", -1, "info string go depth needs a whole number, left out"},
        {"go movestogo -1 wtime 0 btime 0", -1, "info string go movestogo takes a whole number, not '-1', left out"},
    };
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    uciHandshake();
    send(engine, std::string("position fen ") + fen + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        send(engine, std::string(c.go) + "\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        ASSERT_NE(best, "") << "no answer";
        EXPECT_TRUE(legalLine(fen, {bestmoveOf(best)})) << best;
        std::vector<std::string> notes;
        int deepest = 0;
        for (const std::string& line : before) {
            if (line.rfind("info string", 0) == 0) notes.push_back(line);
            InfoLine i;
            if (parseInfo(line, i)) deepest = std::max(deepest, i.depth);
        }
        EXPECT_EQ(notes, c.note != nullptr ? std::vector<std::string>{c.note} : std::vector<std::string>{});
        if (c.deepest >= 0) {
            EXPECT_LE(deepest, c.deepest);
        }
    }
    // A ponder search on a clock run out answers at once after "ponderhit".
    send(engine, "go ponder wtime -5 btime -5\n");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
    send(engine, "ponderhit\n");
    EXPECT_TRUE(legalLine(fen, {bestmoveOf(bestmove())}));
    // A clock too long to honour is ten hours, not no time: the engine thinks
    // until told to stop.
    send(engine, "go wtime 99999999999999999999 btime 99999999999999999999 movestogo 1\n");
    ASSERT_NE(waitForLine(engine, info([](const InfoLine& i) { return i.depth >= 5; })), "");
    EXPECT_EQ(countStarting(isready(), "bestmove"), 0);
    send(engine, "stop\n");
    EXPECT_TRUE(legalLine(fen, {bestmoveOf(bestmove())}));
}

// ------------------------------------------------------------ continued searches

// The same position searched again (a GUI's take-back, analysis of a
// position on the line just shown, a ponder search on the expected reply)
// goes on from the table's exact root entry: its first iteration is taken
// from the table, not searched. Its answer still names the expected reply,
// from the table where its line has only the one move (a GUI that gets a
// "bestmove" without "ponder" stops pondering for the rest of the game), and
// it reports no line for the iteration it did not search (that line read
// "nodes 1 nps 0 hashfull 0 time 0"): every line it prints is a searched one.
TEST_F(UciProtocol, AContinuedSearchNamesAPonderMoveAndReportsOnlyWhatItSearched) {
    struct Case {
        const char* go;
        int deepest;  // the deepest line reported; 0: none
    };
    const Case cases[] = {
        {"go depth 11", 0},  // the entry's own depth: nothing is searched
        {"go depth 12", 12},
        {"go infinite\nstop", -1},  // stopped at once: as far as it got (-1: any)
        {"go wtime 1 btime 1", -1},  // no time: the table's iteration and what three more plies give
    };
    const char* const fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    uciHandshake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        // A first search leaves the exact depth-11 root entry.
        send(engine, "ucinewgame\nposition startpos moves e2e4\ngo depth 11\n");
        ASSERT_NE(bestmove(), "");
        send(engine, std::string(c.go) + "\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        std::istringstream in(best);
        std::string word, move, ponderWord, reply;
        in >> word >> move >> ponderWord >> reply;
        EXPECT_EQ(ponderWord, "ponder") << best;
        EXPECT_TRUE(legalLine(fen, {move, reply})) << best;
        int deepest = 0;
        for (const std::string& line : before) {
            InfoLine i;
            if (!parseInfo(line, i)) continue;
            // Searched: a node count of its own and the iteration's deepest ply.
            EXPECT_GT(i.nodes, 1u) << line;
            EXPECT_GE(i.seldepth, i.depth) << line;
            EXPECT_GE(i.depth, 12) << line;
            deepest = std::max(deepest, i.depth);
        }
        if (c.deepest >= 0) {
            EXPECT_EQ(deepest, c.deepest);
        }
    }
}

// ------------------------------------------------------------ strength levels

namespace {

const char* const levelPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
    "r3k2r/pp1n1ppp/2p1pn2/q7/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 2 9",
    "8/5pk1/6p1/3R4/1r6/6P1/5PK1/8 w - - 0 40",
    "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1N1P3/1PQ2PPP/2R2RK1 w - - 0 18",
};

// The bestmove's move text.
std::string moveOf(const std::string& bestmoveLine) {
    std::istringstream in(bestmoveLine);
    std::string word, move;
    in >> word >> move;
    return move;
}

}  // namespace

class UciLevels : public UciProtocol {
protected:
    // The moves a level plays in each of `levelPositions` with a seed, each
    // checked to be legal there.
    std::vector<std::string> levelMoves(int elo, int seed, const std::string& go) {
        send(engine, "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " +
                         std::to_string(elo) + "\nsetoption name Random Seed value " + std::to_string(seed) +
                         "\nucinewgame\n");
        std::vector<std::string> moves;
        for (const char* fen : levelPositions) {
            send(engine, std::string("position fen ") + fen + "\n" + go + "\n");
            const std::string move = moveOf(bestmove());
            EXPECT_TRUE(legalLine(fen, {move})) << fen << ": " << move;
            moves.push_back(move);
        }
        return moves;
    }
};

TEST_F(UciLevels, AFixedSeedReplaysTheMovesAndOtherSeedsDrawOthers) {
    uciHandshake();
    for (const int elo : {1000, 1700}) {
        SCOPED_TRACE(elo);
        const std::vector<std::string> first = levelMoves(elo, 7, "go depth 6");
        EXPECT_EQ(levelMoves(elo, 7, "go depth 6"), first);
        int differing = 0;
        for (const int seed : {8, 9, 10}) {
            const std::vector<std::string> other = levelMoves(elo, seed, "go depth 6");
            for (std::size_t i = 0; i < other.size(); ++i) differing += other[i] != first[i];
        }
        EXPECT_GT(differing, 0);
    }
}

TEST_F(UciLevels, LevelsPlayOnlyLegalMovesThroughAWholeGame) {
    // The engine plays both sides from the initial position on the clock,
    // each side at another level, until the game ends or 120 plies: every
    // bestmove must be legal in the position the game has reached.
    uciHandshake();
    send(engine, "setoption name UCI_LimitStrength value true\nucinewgame\n");
    Position pos;
    ASSERT_TRUE(parseFen(pos, startFen));
    std::string moves;
    for (int ply = 0; ply < 120; ++ply) {
        Move legal[MaxMoves];
        if (legalMoves(pos, legal) == 0) break;
        const int elo = ply % 2 == 0 ? 1000 : 2400;
        send(engine, "setoption name UCI_Elo value " + std::to_string(elo) + "\nposition startpos" +
                         (moves.empty() ? "" : " moves" + moves) + "\ngo wtime 2000 btime 2000 winc 20 binc 20\n");
        const std::string move = moveOf(bestmove());
        ASSERT_TRUE(playText(pos, move)) << "ply " << ply << " (" << elo << "): " << move << " after" << moves;
        moves += " " + move;
        if (pos.halfmoveClock >= 100) break;
    }
}

TEST_F(UciLevels, WithTheLimitOffOrAtTheTopTheSearchIsTheUsualOne) {
    // Levels and variety set up and turned off again, or the limit on at the
    // top level (full strength): the same lines, node counts and move as an
    // engine that never saw them.
    enum Setup { Untouched, TurnedOff, TopLevel };
    // The top level: UCI_Elo's maximum, as the option list announces it.
    std::vector<std::string> options;
    send(engine, "uci\n");
    ASSERT_EQ(waitForLine(engine, exactly("uciok"), &options), "uciok");
    std::string top;
    for (const std::string& line : options)
        if (line.rfind("option name UCI_Elo ", 0) == 0) top = line.substr(line.rfind(" max ") + 5);
    ASSERT_FALSE(top.empty());
    auto search = [this, &top](Setup setup) {
        if (setup == TurnedOff) {
            send(engine, "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1300\n"
                         "setoption name Random Seed value 5\nposition startpos\ngo depth 5\n");
            bestmove();
            send(engine, "setoption name UCI_LimitStrength value false\nsetoption name Variety value 0\n");
        }
        if (setup == TopLevel)
            send(engine, "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + top + "\n");
        send(engine, std::string("ucinewgame\nposition fen ") + levelPositions[3] + "\ngo depth 9\n");
        std::vector<std::string> before;
        const std::string best = bestmove(&before);
        std::vector<std::string> shown;
        for (const std::string& line : before) {
            InfoLine i;
            if (!parseInfo(line, i)) continue;
            std::string pv;
            for (const std::string& m : i.pv) pv += " " + m;
            shown.push_back(std::to_string(i.depth) + " " + std::to_string(i.score) + " " +
                            std::to_string(i.nodes) + " multipv " + std::to_string(i.multipv) + pv);
        }
        shown.push_back(best);
        return shown;
    };
    const std::vector<std::string> usual = search(Untouched);
    EXPECT_EQ(search(TurnedOff), usual);
    EXPECT_EQ(search(TopLevel), usual);
}

TEST_F(UciLevels, VarietyDrawsAmongTheOpeningMovesOnly) {
    uciHandshake();
    std::set<std::string> firstMoves;
    for (int seed = 1; seed <= 8; ++seed) {
        send(engine, "setoption name Variety value 40\nsetoption name Random Seed value " + std::to_string(seed) +
                         "\nucinewgame\nposition startpos\ngo depth 6\n");
        firstMoves.insert(moveOf(bestmove()));
    }
    EXPECT_GT(firstMoves.size(), 1u);
    // Past the opening the move is the search's own, whatever the seed.
    const std::string late = std::string("position startpos moves") +
                             " g1f3 g8f6 c2c4 e7e6 b1c3 d7d5 d2d4 f8e7 c1f4 e8g8 e2e3 c7c5 d4c5 e7c5 a2a3 b8c6 d1c2\n";
    std::set<std::string> lateMoves;
    for (int seed = 1; seed <= 4; ++seed) {
        send(engine, "setoption name Random Seed value " + std::to_string(seed) + "\n" + late + "go depth 6\n");
        lateMoves.insert(moveOf(bestmove()));
    }
    EXPECT_EQ(lateMoves.size(), 1u);
}
