// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile input fed to the command loop: whatever arrives, the loop reads
// only inside its block, keeps its records in bounds and leaves a position
// with both kings. Run under the sanitizer build as well.
#include <cstring>
#include <vector>
#include <random>

#include "frontend/frontend_test_support.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;

namespace {

bool samePosition(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof(Position)) == 0; }

int countPieces(const Position& pos, std::uint8_t code) {
    int count = 0;
    for (std::uint8_t piece : pos.board) count += piece == code;
    return count;
}

// The dialogue's flags and the engine's clock and game record.
struct Snapshot {
    FrontEndState state;
    GameClock clock;
    std::uint32_t length;
    std::vector<std::uint64_t> keys;
};

Snapshot snapshot(const FrontEndState& state) {
    const Game& game = theEngine.game;
    return Snapshot{state, theEngine.clock, game.length, std::vector<std::uint64_t>(game.keys, game.keys + game.length)};
}

bool sameState(const FrontEndState& a, const Snapshot& saved) {
    const FrontEndState& b = saved.state;
    const GameClock& c = theEngine.clock;
    const GameClock& d = saved.clock;
    return a.forceMode == b.forceMode && a.moveRequested == b.moveRequested && a.analyzeMode == b.analyzeMode &&
           a.ponderEnabled == b.ponderEnabled && a.newGameFlag == b.newGameFlag &&
           c.firstSearchFlag == d.firstSearchFlag && c.movesPerControl == d.movesPerControl &&
           c.movesToGo == d.movesToGo && c.clockTime == d.clockTime && theEngine.game.length == saved.length &&
           std::vector<std::uint64_t>(theEngine.game.keys, theEngine.game.keys + saved.length) == saved.keys;
}

}  // namespace

// A full block of bytes that can start no command and no move.
TEST_F(FrontEndTest, FullBlockOfGarbageHasNoEffect) {
    const char alphabet[] = "zyjkmivZYXWVU0123456789!#$%&()*+,-/:;<=>?@[]^_{|}~\t\x01\x7f\xfe\xff \n\r";
    std::mt19937 random(12345);
    std::string text(InputBlockBytes - 1, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    commands("e2e4\n");
    Position before = theEngine.game.position;
    const Snapshot saved = snapshot(state);
    capturedOutput().clear();
    EXPECT_EQ(commands(text), BlockResult::Continue);
    EXPECT_TRUE(samePosition(theEngine.game.position, before));
    EXPECT_TRUE(sameState(state, saved));
    EXPECT_EQ(output(), "");
}

TEST_F(FrontEndTest, OverlongWordsAndLinesAreSkipped) {
    std::string word(InputBlockBytes - 1, 'q');  // "qqqq..." is not "quit"
    EXPECT_EQ(commands(word), BlockResult::Continue);
    // A move's squares, then a huge word: no move (its fifth letter is no
    // promotion), and the rest is skipped.
    std::string move = "e2e4" + std::string(InputBlockBytes - 5, 'x');
    commands(move);
    EXPECT_EQ(theEngine.game.position.board[makeSquare(4, 1)], pieceCode(Pawn, 0));
    std::string fen = "setboard " + std::string(InputBlockBytes - 10, '1');
    commands(fen);
    EXPECT_EQ(output(), "Illegal move: e2e4x\ntellusererror Illegal position\n");
    EXPECT_EQ(countPieces(theEngine.game.position, pieceCode(King, 0)), 1);
}

struct NumberCase {
    const char* text;
    std::uint32_t clock;
};

TEST_F(FrontEndTest, HugeNumbersWrapAsUnsigned) {
    // 2^32 = 4294967296, so 4294967297 wraps to 1; 99999999999999999999 is
    // 99999999999999999999 mod 2^32 = 1661992959.
    const NumberCase cases[] = {
        {"time 4294967297\n", 1u},
        {"time 99999999999999999999\n", 1661992959u},
        {"time 4294967295\n", 4294967295u},
        {"time 0\n", 0u},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        commands(c.text);
        EXPECT_EQ(theEngine.clock.clockTime, c.clock);
    }
    // The largest clock makes (clock - 300) / 40.
    EXPECT_EQ(theEngine.clock.largestClock, 4294967295u);
    EXPECT_EQ(theEngine.clock.baseMoveTime, (4294967295u - 300u) / 40u);
    commands("level 99999999999999999999 99999999:99 4294967298\n");
    EXPECT_EQ(theEngine.clock.movesPerControl, 1661992959u);
    EXPECT_EQ(theEngine.clock.incrementMs, 2000u);
}

// Less than the three seconds kept in reserve leaves no share per move; it
// once wrapped around to a share of 107 million centiseconds.
TEST_F(FrontEndTest, ClockBelowTheReserveGivesNoShare) {
    commands("time 100\n");
    EXPECT_EQ(theEngine.clock.baseMoveTime, 0u);
}

TEST_F(FrontEndTest, FirstNumberCharacterIsTakenUnchecked) {
    // "time x": the first character counts as a digit whatever it is.
    commands("time x\n");
    EXPECT_EQ(theEngine.clock.clockTime, static_cast<std::uint32_t>('x' - '0'));
    commands("time  5\n");  // the space is the unchecked "digit", then 5
    EXPECT_EQ(theEngine.clock.clockTime, static_cast<std::uint32_t>(' ' - '0') * 10u + 5u);
}

// Every command cut off at every length, as the last bytes of a block.
TEST_F(FrontEndTest, TruncatedCommandsStopAtTheBlockEnd) {
    const char* lines[] = {
        "option foo", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "rating 2000 1800", "name Somebody",
        "time 12345", "otim 12345", "level 40 2:30 12", "result 1-0 {White mates}", "e7e8n", "protover 2",
        "accepted setboard", "st 10", "analyze", "exit", "ping 12", "sd 7", "st 30", "memory 64",
        "accepted ping", "draw", "?",
    };
    for (const char* line : lines) {
        std::size_t length = std::strlen(line);
        for (std::size_t cut = 1; cut <= length; ++cut) {
            SCOPED_TRACE(std::string(line, cut));
            // An exact-size heap block: reading past its zero is caught by
            // the address sanitizer.
            char* block = new char[cut + 1];
            std::memcpy(block, line, cut);
            block[cut] = '\0';
            EXPECT_EQ(handleCommands(state, block, cut), BlockResult::Continue);
            delete[] block;
            EXPECT_EQ(countPieces(theEngine.game.position, pieceCode(King, 0)), 1);
            EXPECT_EQ(countPieces(theEngine.game.position, pieceCode(King, 1)), 1);
        }
    }
}

TEST_F(FrontEndTest, RandomBytesKeepTheGameSound) {
    std::mt19937 random(2024);
    // Bytes biased toward command letters, move characters and separators so
    // that commands and moves actually occur.
    const char alphabet[] = "abcdefgh12345678 \n\r{}qnbrnewtimelevelsetboardresultgoforcexboard0:/-*\x00\xff";
    for (int round = 0; round < 400; ++round) {
        std::size_t n = 1 + random() % 600;
        std::vector<char> block(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (random() % 4 == 0)
                block[i] = static_cast<char>(random() % 256);
            else
                block[i] = alphabet[random() % (sizeof alphabet - 1)];
        }
        block[n] = '\0';
        handleCommands(state, block.data(), n);
        ASSERT_GE(theEngine.game.length, 1u);
        ASSERT_LE(theEngine.game.length, GameRecordCapacity);
        ASSERT_EQ(countPieces(theEngine.game.position, pieceCode(King, 0)), 1);
        ASSERT_EQ(countPieces(theEngine.game.position, pieceCode(King, 1)), 1);
        buildRepetitionList(theEngine);
    }
}
