// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The endgame tables through the real executable, as a UCI client uses
// them with the 3- and 4-man tables of tests/data/syzygy: the move chosen
// in won, drawn and lost table positions keeps the tables' best result
// (this process ranks the root with the same tables to check it), the score
// shown says the result, searchmoves and MultiPV stay within the kept moves,
// a larger position reaches the tables through captures (tbhits), a broken
// path is reported once, and without a path nothing of the tables shows.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string tableFolder = std::string(ZELVO_TEST_DATA) + "/syzygy";

// The score and tbhits of an "info ... score" line.
struct Info {
    bool mate = false;
    int score = 0;
    long long tbhits = -1;  // -1: not given
    int multipv = 0;
    std::string firstMove;
};

bool parseInfo(const std::string& line, Info& out) {
    std::istringstream in(line);
    std::string word;
    bool scored = false;
    if (!(in >> word) || word != "info") return false;
    while (in >> word) {
        if (word == "score") {
            std::string kind;
            in >> kind >> out.score;
            out.mate = kind == "mate";
            scored = true;
        } else if (word == "tbhits") {
            in >> out.tbhits;
        } else if (word == "multipv") {
            in >> out.multipv;
        } else if (word == "pv") {
            in >> out.firstMove;
            break;
        }
    }
    return scored;
}

// The result a score shows for the side to move: 1 a win, 0 a draw, -1 a
// loss. Table wins lie above 9400 centipawns; a cursed win or blessed loss
// shows as a draw of +-2.
int shownResult(const Info& info) {
    if (info.mate) return info.score > 0 ? 1 : -1;
    if (info.score > 9400) return 1;
    if (info.score < -9400) return -1;
    return info.score >= -2 && info.score <= 2 ? 0 : 99;
}

int resultOf(Wdl wdl) { return wdl >= Wdl::Win ? 1 : wdl <= Wdl::Loss ? -1 : 0; }

std::string uciText(const Position& pos, Move move) {
    char text[8];
    writeMoveText(pos, move, text);
    return text;
}

class TablebaseProtocol : public ProtocolFixture {
protected:
    static void SetUpTestSuite() {
        initEngineForTests();
        if (tablebasesBuiltIn()) loadTablebases(tables(), tableFolder);
    }
    static Tablebases& tables() {
        static Tablebases t;
        return t;
    }

    void SetUp() override {
        if (!tablebasesBuiltIn()) GTEST_SKIP() << "this build has no endgame tables";
        ProtocolFixture::SetUp();
    }

    void setPath(const std::string& path) { send(engine, "setoption name SyzygyPath value " + path + "\n"); }

    // Searches `fen` with `go`, returns the bestmove's move and the info lines.
    std::string search(const std::string& fen, const std::string& go, std::vector<Info>* infos) {
        send(engine, "position fen " + fen + "\n" + go + "\n");
        std::vector<std::string> before;
        const std::string answer = bestmove(&before);
        for (const std::string& line : before) {
            Info info;
            if (parseInfo(line, info)) infos->push_back(info);
        }
        std::istringstream in(answer);
        std::string word, move;
        in >> word >> move;
        return move;
    }

    // The root's ranking by the same tables, the moves of the best rank as text.
    static RootTableProbe rank(const Position& pos) {
        RootTableProbe probe;
        EXPECT_TRUE(probeRoot(tables(), pos, RootProbeOptions{}, probe));
        return probe;
    }
    static std::vector<std::string> keptMoves(const Position& pos, const RootTableProbe& probe) {
        std::vector<std::string> kept;
        for (int i = 0; i < probe.kept; ++i) kept.push_back(uciText(pos, probe.moves[i].move));
        return kept;
    }
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

}  // namespace

// Won, drawn and lost 3- and 4-man roots: the chosen move is one the tables
// keep (the best result, converted within the 50-move rule), and the last
// score shows the root's result.
TEST_F(TablebaseProtocol, RootMoveKeepsTheTablesResult) {
    uciHandshake();
    setPath(tableFolder);
    struct Case {
        const char* fen;
        int result;  // for the side to move
    } const cases[] = {
        // (The results and moves of tests/search/tablebase_positions.txt,
        // recorded from Debian's fathom: every case has moves that spoil it.)
        {"8/8/8/8/8/8/1k6/R3K3 w - - 0 1", 1},          // KRvK: half the moves draw
        {"8/8/8/8/8/8/1k6/R3K3 w - - 81 60", 1},        // only Ra4 wins within the 50-move rule
        {"8/8/8/8/8/8/1k6/R3K3 b - - 0 1", 0},          // only Kxa1 draws
        {"8/8/8/4k3/8/8/8/3QK3 b - - 68 60", -1},       // KQvK lost, two moves bring the 50-move draw nearer
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1},         // KPvK: only Kd6 and Kf6 win
        {"8/8/8/8/8/4k3/4p3/6K1 b - - 0 1", 1},         // black's pawn: no under-promotion, no king step away
        {"8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1", 1},        // KBNvK: Bf4 draws
        {"8/8/3k4/8/2r5/8/4K3/4R3 w - - 0 1", 0},       // KRvKR: Rc1 loses
        {"8/8/8/3k4/8/8/1r6/2Q1K3 w - - 0 1", 1},       // KQvKR: Qd2 draws, five queen moves lose
        {"8/8/8/3k4/8/8/1r6/2Q1K3 w - - 70 80", 1},     // near the rule: only Qxb2
        {"8/8/8/3k4/8/8/1r6/2Q1K3 b - - 0 1", -1},      // the rook's side loses
        {"8/4K3/8/pP6/8/8/8/2k5 w - a6 0 1", 1},        // only the en-passant capture wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Position pos;
        ASSERT_TRUE(parseFen(pos, c.fen));
        const RootTableProbe probe = rank(pos);
        ASSERT_GT(probe.kept, 0);
        ASSERT_EQ(resultOf(probe.moves[0].wdl), c.result) << "the case's own result is wrong";
        std::vector<Info> infos;
        const std::string move = search(c.fen, "go depth 9", &infos);
        EXPECT_TRUE(contains(keptMoves(pos, probe), move)) << move << " is not among the " << probe.kept << " kept";
        ASSERT_FALSE(infos.empty());
        EXPECT_EQ(shownResult(infos.back()), c.result) << "score " << infos.back().score;
        EXPECT_GE(infos.back().tbhits, 0) << "tables loaded: tbhits is given";
    }
}

// searchmoves narrows the moves first, the tables keep the best of those:
// given only the moves outside the root's best rank, the engine plays one of
// the best rank among them. MultiPV shows only kept moves, at most as many
// lines as there are.
TEST_F(TablebaseProtocol, SearchmovesAndMultiPvStayWithinTheKeptMoves) {
    uciHandshake();
    setPath(tableFolder);
    // Near the 50-move rule the ranks differ by the distance to zeroing.
    for (const char* fen : {"8/8/8/8/8/8/1k6/R3K3 w - - 81 60", "8/8/8/3k4/8/8/1r6/2Q1K3 w - - 70 80"}) {
        SCOPED_TRACE(fen);
        Position pos;
        ASSERT_TRUE(parseFen(pos, fen));
        const RootTableProbe probe = rank(pos);
        ASSERT_LT(probe.kept, probe.count) << "the case needs moves outside the best rank";
        std::string given;
        std::vector<std::string> bestOfGiven;
        for (int i = probe.kept; i < probe.count; ++i) {
            given += " " + uciText(pos, probe.moves[i].move);
            if (probe.moves[i].rank == probe.moves[probe.kept].rank) bestOfGiven.push_back(uciText(pos, probe.moves[i].move));
        }
        std::vector<Info> infos;
        const std::string move = search(fen, "go depth 6 searchmoves" + given, &infos);
        EXPECT_TRUE(contains(bestOfGiven, move)) << move << " of" << given;

        send(engine, "setoption name MultiPV value 5\n");
        infos.clear();
        const std::vector<std::string> kept = keptMoves(pos, probe);
        search(fen, "go depth 6", &infos);
        int lines = 0;
        for (const Info& info : infos) {
            if (info.multipv == 0) continue;
            lines = std::max(lines, info.multipv);
            EXPECT_TRUE(contains(kept, info.firstMove)) << info.firstMove;
            EXPECT_EQ(shownResult(info), 1);
        }
        EXPECT_EQ(lines, std::min(5, probe.kept));
        send(engine, "setoption name MultiPV value 1\n");
    }
}

// Five men, beyond the tables: the search reaches them through captures,
// counts its probes and takes the knight into a won 4-man table.
TEST_F(TablebaseProtocol, LargerPositionReachesTheTablesThroughCaptures) {
    uciHandshake();
    setPath(tableFolder);
    const char* fen = "4k3/8/8/3p4/3n4/8/3R4/4K3 w - - 0 1";
    std::vector<Info> infos;
    const std::string move = search(fen, "go depth 8", &infos);
    ASSERT_FALSE(infos.empty());
    EXPECT_GT(infos.back().tbhits, 0);
    EXPECT_EQ(shownResult(infos.back()), 1) << "score " << infos.back().score;
    Position pos;
    ASSERT_TRUE(parseFen(pos, fen));
    MoveInput input;
    ASSERT_TRUE(readMoveText(pos, move.c_str(), move.size(), input)) << move;
    UndoRecord undo;
    makeMove(pos, input.from, input.to, undo);
    const std::optional<Wdl> after = probeWdl(tables(), pos);
    ASSERT_TRUE(after.has_value()) << move << " does not capture into the tables";
    EXPECT_EQ(*after, Wdl::Loss) << "the opponent is left in a lost table position";
}

// A folder that is not there is reported once, with what did load; the
// engine plays on. A path of no tables at all still plays.
TEST_F(TablebaseProtocol, BrokenPathIsReportedOnceAndTheEnginePlaysOn) {
    uciHandshake();
    setPath(tableFolder + std::string(1, TablebasePathSeparator) + "no-such-folder-here");
    std::vector<std::string> before = isready();
    int reports = 0;
    for (const std::string& line : before)
        if (line.starts_with("info string") && line.find("no-such-folder-here") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
    std::vector<Info> infos;
    EXPECT_EQ(search("8/8/8/8/8/1k6/2p5/K7 w - - 0 1", "go depth 5", &infos).size(), 4u);
    EXPECT_EQ(shownResult(infos.back()), 0);
    // Nothing more about the folder with the next searches.
    before = isready();
    for (const std::string& line : before) EXPECT_EQ(line.find("no-such-folder-here"), std::string::npos) << line;

    setPath("no-such-folder-here");
    before = isready();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(before[0].find("no-such-folder-here"), std::string::npos);
    infos.clear();
    EXPECT_EQ(search("8/8/8/4k3/8/8/8/KR6 w - - 0 1", "go depth 5", &infos).size(), 4u);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().tbhits, -1) << "no tables loaded: no tbhits";
}

// Without a path (and once it is cleared again) nothing of the tables shows.
TEST_F(TablebaseProtocol, NoPathNoTables) {
    uciHandshake();
    std::vector<Info> infos;
    search("4k3/8/8/3p4/3n4/8/3R4/4K3 w - - 0 1", "go depth 6", &infos);
    for (const Info& info : infos) EXPECT_EQ(info.tbhits, -1);
    setPath(tableFolder);
    setPath("<empty>");
    infos.clear();
    search("8/8/8/4k3/8/8/8/KR6 b - - 0 1", "go depth 6", &infos);
    ASSERT_FALSE(infos.empty());
    for (const Info& info : infos) EXPECT_EQ(info.tbhits, -1);
    EXPECT_GT(infos.back().score, -9400) << "the search's own score, not the tables'";
}

// xboard sends egtpath with every new game: the same path again loads and
// reports nothing more, a new path is told once, and a reload leaves nothing
// on standard error (Fathom's release writes "munmap: ..." lines there,
// which xboard takes for an engine that failed to start).
TEST_F(TablebaseProtocol, XboardEgtpathEachGameReportsOnceAndStaysQuiet) {
    send(engine, "xboard\nprotover 2\n");
    ASSERT_NE(waitForLine(engine, [](const std::string& l) { return l.ends_with(" done=1"); }), "");
    const std::string broken = tableFolder + std::string(1, TablebasePathSeparator) + "no-such-folder-here";
    auto reports = [&](const std::vector<std::string>& lines) {
        int n = 0;
        for (const std::string& line : lines) n += line.starts_with("telluser") && line.find("no-such-folder-here") != std::string::npos;
        return n;
    };
    // The tables play (and are mapped): the only winning move of a KRvK
    // near the rule.
    send(engine, "egtpath syzygy " + tableFolder + "\nnew\nforce\nsetboard 8/8/8/8/8/8/1k6/R3K3 w - - 81 60\nsd 6\ngo\n");
    EXPECT_EQ(waitForLine(engine, startingWith("move ")), "move a1a4");
    send(engine, "egtpath syzygy " + broken + "\nnew\negtpath syzygy " + broken + "\nnew\n");
    EXPECT_EQ(reports(ping()), 1);
    send(engine, "egtpath gaviota " + tableFolder + "\n");
    EXPECT_NE(waitForLine(engine, startingWith("Error (unknown tablebase kind)")), "");
    ping();
    EXPECT_EQ(readStderr(engine).find("munmap"), std::string::npos) << readStderr(engine);
}
