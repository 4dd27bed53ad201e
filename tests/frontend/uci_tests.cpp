// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The UCI front end's lines that need no search: the identity and options,
// "position" with its legal prefix and refused set-ups, "setoption", bad
// input, and the move and score texts of the "info" lines.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "frontend/uci.h"
#include "rules/game.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;
using frontendtest::tableMark;
using frontendtest::tableMarked;

namespace {

// Adds a whole-position reading to the shared UCI fixture. Comparing positions as FEN text covers
// the side to move, castling rights, en-passant square and counters as well as the board.
class UciTest : public frontendtest::UciFrontEndTest {
protected:
    // The buffer has room to spare: a board field is at most 64 letters and 7 slashes, 71
    // characters, and the remaining fields add only a few more.
    std::string fenNow() const {
        char fen[128];
        writeFen(engine.game.position, fen);
        return fen;
    }
};

// Builds the expected FEN by playing the moves straight through the rules code, without the UCI
// reader, so the two paths check each other. Only the first four characters of each move are read,
// so a promotion letter in the list would have no effect.
std::string fenAfter(const char* fen, const std::vector<const char*>& moves) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen));
    for (const char* m : moves) {
        // File comes first, then rank, both from zero: "e2" gives 'e' - 'a' = 4 and '2' - '1' = 1.
        Square from = makeSquare(m[0] - 'a', m[1] - '1');
        Square to = makeSquare(m[2] - 'a', m[3] - '1');
        EXPECT_TRUE(isLegalMove(pos, from, to)) << m;
        UndoRecord undo;
        makeMove(pos, from, to, undo);
    }
    char out[128];
    writeFen(pos, out);
    return out;
}

}  // namespace

// The reply is compared as one text, so the order, the defaults, the ranges and the closing
// "uciok" are all fixed here. The Syzygy lines are expected only when tablebases are built in,
// which lets the test hold for either build.
TEST_F(UciTest, IdentityOptionsThenUciok) {
    lines("uci\n");
    EXPECT_EQ(output(),
              "id name Zelvo 1.1\n"
              "id author the Zelvo developers\n"
              "option name Threads type spin default 1 min 1 max 256\n"
              "option name Hash type spin default 32 min 1 max 33554432\n"
              "option name Clear Hash type button\n"
              "option name Ponder type check default false\n"
              "option name MultiPV type spin default 1 min 1 max 64\n"
              "option name Move Overhead type spin default 0 min 0 max 5000\n"
              "option name Time Usage type spin default 100 min 10 max 500\n"
              "option name Variety type spin default 0 min 0 max 100\n"
              "option name Random Seed type spin default 0 min 0 max 2147483647\n"
              "option name OwnBook type check default false\n"
              "option name Book File type string default <empty>\n"
              "option name Best Book Move type check default false\n" +
                  std::string(tablebasesBuiltIn() ? "option name SyzygyPath type string default <empty>\n"
                                                    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                                    "option name Syzygy50MoveRule type check default true\n"
                                                    "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                                  : "") +
              "option name UCI_Chess960 type check default false\n"
              "option name UCI_LimitStrength type check default false\n"
              "option name UCI_Elo type spin default 1500 min 1000 max 2200\n"
              "option name UCI_AnalyseMode type check default false\n"
              "uciok\n");
    EXPECT_EQ(DefaultHashMegabytes, 32u);  // the table the default search signature uses
}

// An unknown word costs only itself: the "isready" behind it on the same line is still answered.
TEST_F(UciTest, UnknownWordsAreReportedAndTheLineReadOn) {
    lines("joho isready\n");
    EXPECT_EQ(output(), "info string unknown command 'joho'\nreadyok\n");
    // Output gathers over successive calls, so it is emptied before the next comparison.
    capturedOutput().clear();
    // "debug" and "register" are taken silently together with their arguments, and empty or blank
    // lines give no reply either.
    lines("debug on\nregister later\n\n   \n");
    EXPECT_EQ(output(), "");
    // The unknown word must not hide the "quit" behind it.
    EXPECT_FALSE(lines("xyzzy quit\n"));
}

TEST_F(UciTest, PositionPlaysTheMovesInUciText) {
    lines("position startpos moves e2e4 c7c5 g1f3 d7d6 f1e2 b8c6 e1g1\n");
    EXPECT_EQ(output(), "");
    // Seven plies ending in castling. The FEN also shows that White's castling rights are gone and
    // that Black is to move.
    EXPECT_EQ(fenNow(), fenAfter(initialFen, {"e2e4", "c7c5", "g1f3", "d7d6", "f1e2", "b8c6", "e1g1"}));
    EXPECT_EQ(engine.game.position.board[makeSquare(6, 0)], pieceCode(King, 0));  // castled
    // En passant, then a promotion with and without its letter.
    lines("position fen 4k3/1P6/8/8/3p4/8/4P3/4K3 w - - 0 1 moves e2e4 d4e3 b7b8\n");
    // No output means that none of the three moves was reported as illegal.
    EXPECT_EQ(output(), "");
    // b8 is file 1, rank 7. "b7b8" came without a letter, and a queen is the default.
    EXPECT_EQ(engine.game.position.board[makeSquare(1, 7)], pieceCode(Queen, 0));
    // The pawn went from e2 to e4 and was taken by d4e3, which lands on e3. The square to look at
    // is therefore e4, which the capturing move itself never touches.
    EXPECT_EQ(engine.game.position.board[makeSquare(4, 3)], 0);  // the captured pawn is gone
    lines("position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n\n");
    EXPECT_EQ(engine.game.position.board[makeSquare(1, 7)], pieceCode(Knight, 0));
    EXPECT_TRUE(positionIsOk(engine.game.position));
    EXPECT_EQ(output(), "");
}

// Each bad word stands after two legal moves and before a third. The first two must remain played
// and the third must not be reached.
TEST_F(UciTest, ABadMoveEndsTheListAfterTheLegalPrefix) {
    // The words fail for different reasons: a blocked pawn, a rank off the board, a stray fifth
    // letter, a promotion letter on a knight move, the null move, castling through pieces, a move
    // to its own square, capitals, and one letter too many.
    const struct {
        const char* bad;
    } cases[] = {{"e4e5"}, {"e2e9"}, {"e2e4x"}, {"g1f3q"}, {"0000"}, {"e1g1"}, {"b1b1"}, {"E2E4"}, {"e7e8qq"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        capturedOutput().clear();
        // "g1f3" would be legal here, so reading on past the bad word would show up as a knight on
        // f3 in the FEN below.
        lines(std::string("position startpos moves e2e4 e7e5 ") + c.bad + " g1f3\n");
        EXPECT_EQ(output(), std::string("info string illegal move '") + c.bad + "', the moves before it are applied\n");
        EXPECT_EQ(fenNow(), fenAfter(initialFen, {"e2e4", "e7e5"}));
    }
}

TEST_F(UciTest, AnImpossibleSetUpKeepsThePreviousPosition) {
    // Starting one move away from the initial position makes a refusal that reset the game
    // visible.
    lines("position startpos moves d2d4\n");
    const std::string before = fenNow();
    const char* const fens[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                                   // no kings
        "4k3/8/8/8/8/8/8/4K2K w - - 0 1",                              // two white kings
        "kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1",                           // eight black kings
        "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on the last rank
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                             // the side that moved is in check
        "qqqqkqqq/qqqqqqqq/qqqqqqqq/8/8/8/8/4K3 b - - 0 1",            // too many pieces
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // nine ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",    // a letter that is no piece
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",     // a rank of seven squares
        "rnbqkbnr/pppp;ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // punctuation in the board
        "",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        capturedOutput().clear();
        // After d2d4 it is Black's turn and e7e5 is legal. If the move list were still played
        // after the set-up was refused, the old position would change and the FEN comparison would
        // fail.
        lines(std::string("position fen ") + fen + " moves e7e5\n");
        // Finding the text at index 0 makes this a test of the beginning only; the rest of the
        // message is left open.
        EXPECT_EQ(output().rfind("info string impossible position", 0), 0u) << output();
        EXPECT_EQ(fenNow(), before);
    }
    capturedOutput().clear();
    lines("position\nposition e2e4\nposition startpos e2e4\n");
    EXPECT_EQ(output(),
              "info string position needs 'startpos' or 'fen', the position is unchanged\n"
              "info string position needs 'startpos' or 'fen', the position is unchanged\n"
              "info string expected 'moves' but read 'e2e4', no moves applied\n");
    // The third line did set up the start position before it stopped at the missing "moves", so
    // d2d4 is gone. The two lines before it changed nothing.
    EXPECT_EQ(fenNow(), std::string(initialFen));
}

// The cases run in order on one engine, and a refused line must leave the size set by the line
// before it. Hence 1 is expected all through the refused values.
TEST_F(UciTest, SetoptionHashRoundsDownToAPowerOfTwo) {
    // 100 becomes 64 because the next power of two, 128, is too large. 18446744073709551632 is
    // 2^64 + 16 and would pass as 16 if the digits were allowed to wrap in 64 bits.
    const struct {
        const char* line;
        // In MiB, as the table stands after the line, whether or not the line was accepted.
        std::size_t size;
        const char* reply;
    } cases[] = {
        {"setoption name Hash value 64", 64, ""},
        {"setoption name hash value 100", 64, "info string Hash 100 rounded down to 64 MiB (a power of two)\n"},
        {"setoption name Hash value 1", 1, ""},
        {"setoption name Hash value 0", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        {"setoption name Hash value 33554433", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        {"setoption name Hash value lots", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        // Digits only: no sign, and no length of digits wraps into a size.
        {"setoption name Hash value +16", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        {"setoption name Hash value -1", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        {"setoption name Hash value 18446744073709551632", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        {"setoption name Hash", 1, "info string Hash takes a whole number of MiB from 1 to 33554432, the table is unchanged\n"},
        // Above the table's reserved block: a table of its own, untouched.
        {"setoption name Hash value 2000", 1024, "info string Hash 2000 rounded down to 1024 MiB (a power of two)\n"},
        {"setoption name Hash value 32", 32, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capturedOutput().clear();
        lines(std::string(c.line) + "\n");
        EXPECT_EQ(output(), c.reply);
        EXPECT_EQ(transpositionTableMegabytes(engine.tables.tt), c.size);
        // Checks the slots themselves and not just the reported size. Shifting by 20 turns MiB
        // into bytes, so 64 gives 67108864 bytes to divide by the entry size. A mask reaches every
        // slot only when their count is a power of two, which is why sizes are rounded.
        EXPECT_EQ(engine.tables.tt.slotMask + 1, (c.size << 20) / sizeof(HashEntry));
    }
}

// Refused values come while two threads are set, so a fallback to the default of 1 would be
// noticed. "3x" must not be taken as 3.
TEST_F(UciTest, SetoptionThreadsSetsTheSearchThreads) {
    const struct {
        const char* line;
        int threads;
        const char* reply;
    } cases[] = {
        {"setoption name Threads value 2", 2, ""},
        {"setoption name threads value 0", 2, "info string Threads takes a whole number from 1 to 256, unchanged\n"},
        {"setoption name Threads value 257", 2, "info string Threads takes a whole number from 1 to 256, unchanged\n"},
        {"setoption name Threads value +3", 2, "info string Threads takes a whole number from 1 to 256, unchanged\n"},
        {"setoption name Threads value 3x", 2, "info string Threads takes a whole number from 1 to 256, unchanged\n"},
        {"setoption name Threads", 2, "info string Threads takes a whole number from 1 to 256, unchanged\n"},
        {"setoption name Threads value 1", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capturedOutput().clear();
        lines(std::string(c.line) + "\n");
        EXPECT_EQ(output(), c.reply);
        // Asks the pool itself, since a silent reply alone would not show that the number took
        // effect.
        EXPECT_EQ(searchThreads(engine.tables.pool), c.threads);
    }
}

// Only the replies are compared here, not the stored values. An empty reply means that the line
// was accepted.
TEST_F(UciTest, SetoptionOtherOptionsAndBadOnes) {
    // The numeric refusals include values just past a limit: 5001 against 5000, and 2147483648
    // against 2147483647. Option names of two words must be read whole up to "value".
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"setoption name Move Overhead value 100", ""},
        {"setoption name Move Overhead value -1", "info string Move Overhead takes milliseconds from 0 to 5000, unchanged\n"},
        {"setoption name Move Overhead value 5001", "info string Move Overhead takes milliseconds from 0 to 5000, unchanged\n"},
        {"setoption name MultiPV value +2", "info string MultiPV takes a number of lines from 1 to 64, unchanged\n"},
        {"setoption name Random Seed value 2147483648", "info string Random Seed takes a seed (0: none) from 0 to 2147483647, unchanged\n"},
        // A rating beyond the levels is brought into their range, however long.
        {"setoption name UCI_Elo value 99999999999999999999", ""},
        {"setoption name Ponder value true", ""},
        {"setoption name Ponder value maybe", "info string Ponder takes true or false, unchanged\n"},
        {"setoption name Clear Hash", ""},
        {"setoption name Threads value 4", ""},
        {"setoption name Threads value 1", ""},
        {"setoption name", "info string unknown option ''\n"},
        {"setoption value 3", "info string setoption needs 'name'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capturedOutput().clear();
        lines(std::string(c.line) + "\n");
        EXPECT_EQ(output(), c.reply);
    }
}

TEST_F(UciTest, ClearHashEmptiesTheTable) {
    tableMark(engine, 5);
    // Without this check the test could pass on a mark that never reached the table.
    ASSERT_TRUE(tableMarked(engine, 5));
    lines("setoption name Clear Hash\n");
    EXPECT_FALSE(tableMarked(engine, 5));
    // The first mark is gone by now, so a new one is needed to show that "ucinewgame" empties the
    // table as well.
    tableMark(engine, 7);
    ASSERT_TRUE(tableMarked(engine, 7));
    lines("ucinewgame\n");
    EXPECT_FALSE(tableMarked(engine, 7));
    EXPECT_EQ(fenNow(), std::string(initialFen));
}

TEST_F(UciTest, MoveAndScoreTexts) {
    Position pos;
    ASSERT_TRUE(parseFen(pos, "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1"));
    char text[24];
    // The move code is built from the two squares alone. The "q" has to come from the position,
    // where a pawn is seen to reach the last rank.
    writeMoveText(pos, makeMoveCode(makeSquare(1, 6), makeSquare(1, 7)), text);
    EXPECT_STREQ(text, "b7b8q");
    // A king move from e1 to d2 gets no fifth letter.
    writeMoveText(pos, makeMoveCode(makeSquare(4, 0), makeSquare(3, 1)), text);
    EXPECT_STREQ(text, "e1d2");
    // The same board with Black to move, for a promotion on the first rank.
    ASSERT_TRUE(parseFen(pos, "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1"));
    writeMoveText(pos, makeMoveCode(makeSquare(6, 1), makeSquare(6, 0)), text);
    EXPECT_STREQ(text, "g2g1q");

    // Mate scores count plies from MateScore, while UCI wants moves, rounded up: 1 ply is mate in
    // 1, and 3 and 4 plies are both mate in 2. For the side being mated, 2 plies give -1 and 4
    // give -2, and a side already mated gets 0.
    const struct {
        int score;
        const char* text;
    } scores[] = {{0, "cp 0"},           {113, "cp 113"},        {-9800, "cp -9800"},
                  {MateScore - 1, "mate 1"}, {MateScore - 3, "mate 2"}, {MateScore - 4, "mate 2"},
                  {2 - MateScore, "mate -1"}, {4 - MateScore, "mate -2"}, {-MateScore, "mate 0"}};
    for (const auto& s : scores) {
        uciScoreText(s.score, text);
        EXPECT_STREQ(text, s.text) << s.score;
    }
}

TEST_F(UciTest, RandomLinesKeepTheGameSound) {
    // Real words and move-like text in random order, without "go": every
    // line is answered or reported, and the position stays playable.
    const char* const vocabulary[] = {"position", "startpos", "fen", "moves", "e2e4", "e7e5", "g1f3", "e1g1",
                                      "setoption", "name", "value", "Hash", "Ponder", "Move", "Overhead",
                                      "isready", "debug", "ucinewgame", "8/8/8/8/8/8/8/8", "w", "-", "0", "1",
                                      "4k3/8/8/8/8/8/8/4K3", "b", "zz", "\x01\x7f", "a7a8q", "uci", "register"};
    // A fixed seed makes every run produce the same lines. The remainders below keep that true
    // across standard libraries, whose distribution classes may differ.
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string line;
        // From 1 to 12 words, as the remainder runs from 0 to 11.
        const int words = 1 + static_cast<int>(random() % 12);
        for (int w = 0; w < words; ++w) {
            if (w > 0) line.push_back(' ');
            line += vocabulary[random() % (sizeof vocabulary / sizeof vocabulary[0])];
        }
        // The line goes in by pointer and length, without a newline. The engine is kept from round
        // to round, so each line meets whatever state the earlier ones left.
        handleUciLine(engine, line.data(), line.size());
        // The vocabulary holds an empty board and one with a lone king, so set-ups without both
        // kings do come up and must be refused. An ASSERT stops at the first broken round and
        // prints the line that caused it.
        ASSERT_EQ(popCount(engine.game.position.byPiece[pieceIndex(King, 0)]), 1) << line;
        ASSERT_EQ(popCount(engine.game.position.byPiece[pieceIndex(King, 1)]), 1) << line;
        // "Hash", "value" and "0" can fall together into a valid request for an empty table, which
        // must leave at least 1 MiB standing.
        ASSERT_GE(transpositionTableMegabytes(engine.tables.tt), 1u);
    }
}
