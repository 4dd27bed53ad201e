// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads that end in the middle of a line: the loop keeps the unfinished line
// and handles it whole with the next read. Driven through the real loop with
// a scripted reader in place of standard input.
#include <deque>
#include <memory>
#include <string>

#include "frontend/dialogue.h"
#include "frontend/frontend_test_support.h"

using frontendtest::FrontEndTest;

namespace {

// The reads the loop will get, in order; each read hands over at most the
// capacity offered and leaves the rest of its chunk for the next read. After
// the last chunk every read returns 0 (end of input).
std::deque<std::string>& scriptedReads() {
    static std::deque<std::string> reads;
    return reads;
}
std::size_t readCount = 0;

std::size_t scriptedRead(char* buffer, std::size_t capacity) {
    ++readCount;
    std::deque<std::string>& reads = scriptedReads();
    if (reads.empty()) return 0;
    std::string& chunk = reads.front();
    const std::size_t n = chunk.size() < capacity ? chunk.size() : capacity;
    std::memcpy(buffer, chunk.data(), n);
    chunk.erase(0, n);
    if (chunk.empty()) reads.pop_front();
    return n;
}

class InputLines : public FrontEndTest {
protected:
    std::unique_ptr<LineAssembler> in = std::make_unique<LineAssembler>();
    std::string feature;  // the answer to "protover 2", taken whole

    void SetUp() override {
        FrontEndTest::SetUp();
        commands("protover 2\n");
        feature = output();
        resetFrontEnd(state);
        frontendtest::capturedOutput().clear();
    }

    // Runs the dialogue over `reads`; returns the one held at the end.
    Dialogue run(std::initializer_list<std::string> reads) {
        scriptedReads().assign(reads.begin(), reads.end());
        readCount = 0;
        return runDialogue(state, *in, scriptedRead);
    }

    static std::string repeat(const std::string& text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += text;
        return out;
    }
};

const std::string greeting = "Zelvo 1.1 started sucessfully\n";

}  // namespace

TEST_F(InputLines, CommandCutBetweenTwoReadsIsHandledWhole) {
    struct Case {
        std::string first, second, expected;
    };
    const Case cases[] = {
        {"xboard\nprot", "over 2\n", greeting + feature},
        {"xboard\nprotover 2", "\n", greeting + feature},
        {"xbo", "ard\n", greeting},
        {"x", "board\nprotover 2\n", greeting + feature},
        {"xboard\r", "\nprotover 2\n", greeting + feature},  // CR LF split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + "|" + c.second);
        frontendtest::capturedOutput().clear();
        EXPECT_EQ(run({c.first, c.second}), Dialogue::Xboard);
        EXPECT_EQ(output(), c.expected);
    }
}

TEST_F(InputLines, MoveAndSetboardCutMidWay) {
    EXPECT_EQ(run({"e2e", "4\ne7", "e5\n"}), Dialogue::Xboard);
    EXPECT_EQ(theEngine.game.position.board[makeSquare(4, 3)], pieceCode(Pawn, 0));
    EXPECT_EQ(theEngine.game.position.board[makeSquare(4, 4)], pieceCode(Pawn, 1));
    EXPECT_EQ(theEngine.game.length, 3u);

    const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1";
    EXPECT_EQ(run({"setboard " + fen.substr(0, 12), fen.substr(12), "\n"}), Dialogue::Xboard);
    char text[100];
    writeFen(theEngine.game.position, text);
    EXPECT_EQ(std::string(text), fen);
    EXPECT_EQ(output(), "");
}

TEST_F(InputLines, BlocksThatEndAtALineEndAreHandledOneByOne) {
    // The end-of-block step runs after each read, as it always did: a move
    // request with force mode off starts the engine's search before the next
    // read, and a later command other than the few that cut it short ("?",
    // "force", "quit", ...) waits for the move.
    EXPECT_EQ(run({"level 40 0:10 0\ntime 1000\nnew\nforce\ne2e4\n", "go\n", "time 900\n", "quit\n"}), Dialogue::Xboard);
    const std::string out = output();
    EXPECT_NE(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(readCount, 4u);  // "quit" ended the loop; no read after it
}

TEST_F(InputLines, BurstThatFillsTheBlockCutsNoCommand) {
    // Lines of 11 bytes past the block's size: the first read stops inside a
    // line.
    const std::size_t lines = InputBlockBytes / 11 + 100;
    ASSERT_GT(lines * 11, InputBlockBytes);
    EXPECT_EQ(run({repeat("protover 2\n", lines)}), Dialogue::Xboard);
    EXPECT_EQ(output(), repeat(feature, lines));
}

TEST_F(InputLines, OverlongLineIsDroppedAndTheNextLinesAreHandled) {
    // "xboard" words on one line longer than the block: none of them is
    // obeyed.
    const std::string longLine = repeat("xboard ", InputBlockBytes / 7 + 100);
    ASSERT_GT(longLine.size(), InputBlockBytes);
    EXPECT_EQ(run({"protover 2\n" + longLine + "\nprotover 2\n"}), Dialogue::Xboard);
    EXPECT_EQ(output(), feature + feature);

    // The same line cut into many small reads, and a line of exactly the
    // block's size without its line end, ended by the next read.
    frontendtest::capturedOutput().clear();
    EXPECT_EQ(run({longLine.substr(0, 5000), longLine.substr(5000, InputBlockBytes / 2), longLine.substr(5000 + InputBlockBytes / 2), "\nxboard\n"}), Dialogue::Xboard);
    EXPECT_EQ(output(), greeting);
    frontendtest::capturedOutput().clear();
    EXPECT_EQ(run({std::string(InputBlockBytes - 1, 'x'), "\n", "xboard\n"}), Dialogue::Xboard);
    EXPECT_EQ(output(), greeting);
}

TEST_F(InputLines, LongestLineThatFitsIsStillHandled) {
    // InputBlockBytes - 2 bytes and its line end fill the block exactly.
    std::string line = "xboard" + std::string(InputBlockBytes - 2 - 6, ' ') + "\n";
    EXPECT_EQ(run({line.substr(0, 100), line.substr(100), "protover 2\n"}), Dialogue::Xboard);
    EXPECT_EQ(output(), greeting + feature);
}

TEST_F(InputLines, LastLineWithoutItsLineEndIsObeyedAtTheEndOfInput) {
    EXPECT_EQ(run({"xboard\nprotover 2"}), Dialogue::Xboard);
    EXPECT_EQ(output(), greeting + feature);
    frontendtest::capturedOutput().clear();
    // ...but not a dropped over-long line.
    EXPECT_EQ(run({std::string(InputBlockBytes + 10, 'x') + " xboard"}), Dialogue::Xboard);
    EXPECT_EQ(output(), "");
}
