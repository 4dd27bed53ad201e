// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile input fed to the command loop: whatever arrives, the loop reads
// only inside its block, keeps its records in bounds and leaves a position
// with both kings. Run under the sanitizer build as well.
#include <cstring>
#include <vector>
#include <random>

#include "frontend/frontend_test_support.h"
#include "support/same_position.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;

namespace {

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
    // Each line's first word is answered as an unknown command, in short,
    // printable replies; nothing else is said.
    const std::string said = output();
    std::size_t lines = 0;
    for (std::size_t at = 0; at < said.size(); ++lines) {
        const std::size_t end = said.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = said.substr(at, end - at);
        EXPECT_EQ(line.rfind("Error (unknown command): ", 0), 0u) << line;
        EXPECT_LE(line.size(), 25u + 64u) << line;
        for (const char c : line) EXPECT_TRUE(c >= ' ' && c < 0x7F) << line;
        at = end + 1;
    }
    EXPECT_GT(lines, 0u);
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
    EXPECT_EQ(output(), "Error (unknown command): " + std::string(64, 'q') +
                            "\nIllegal move: e2e4x\ntellusererror Illegal position\n");
    EXPECT_EQ(countPieces(theEngine.game.position, pieceCode(King, 0)), 1);
}

struct NumberCase {
    const char* text;
    std::uint32_t clock;
};

TEST_F(FrontEndTest, HugeAndNegativeClocksAreBroughtIntoRange) {
    // Nothing wraps: 2^32 + 1 once became a clock of 1 centisecond and a
    // negative clock one of 497 days. The largest clock the time rules can
    // hold is about 24 days; at or below zero is the least time there is.
    const std::uint32_t largest = 0x7FFFFFFF / 10;
    const NumberCase cases[] = {
        {"time 30000\n", 30000u},
        {"time 4294967297\n", largest},
        {"time 99999999999999999999\n", largest},
        {"time -5\n", 0u},
        {"time 0\n", 0u},
        {"time  7\n", 7u},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        commands(c.text);
        EXPECT_EQ(theEngine.clock.clockTime, c.clock);
    }
    EXPECT_EQ(output(), "");
    EXPECT_EQ(theEngine.clock.largestClock, largest);
    EXPECT_EQ(theEngine.clock.baseMoveTime, (largest - 300u) / 40u);
    commands("level 99999999999999999999 99999999:99 4294967298\n");
    EXPECT_EQ(theEngine.clock.movesPerControl, 1000u);
    EXPECT_EQ(theEngine.clock.incrementMs, 36000000u);
}

// Less than the three seconds kept in reserve leaves no share per move; it
// once wrapped around to a share of 107 million centiseconds.
TEST_F(FrontEndTest, ClockBelowTheReserveGivesNoShare) {
    commands("time 100\n");
    EXPECT_EQ(theEngine.clock.baseMoveTime, 0u);
}

// A number that is not one is refused with an error, and the command
// changes nothing (the first character was once taken as a digit unchecked:
// "time x" set a clock of 72 centiseconds).
TEST_F(FrontEndTest, BrokenNumbersAreRefusedAndChangeNothing) {
    const char* lines[] = {
        "time x",  "time abc", "time 12a", "time", "time +5", "otim q", "st -1", "st 1.5", "sd x", "sd -2",
        "level 40 x 0", "level 40 5", "level 40 5 -1", "level 40 5:x 0", "level -1 5 0", "memory -3",
        "cores x", "ping x",
    };
    commands("time 30000\nlevel 40 5 0\nst 7\nsd 9\n");
    capturedOutput().clear();
    const GameClock clock = theEngine.clock;
    const int depth = state.depthLimit;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        commands(std::string(line) + "\n");
        EXPECT_EQ(output(), std::string("Error (bad number): ") + line + "\n");
        capturedOutput().clear();
        EXPECT_EQ(theEngine.clock.clockTime, clock.clockTime);
        EXPECT_EQ(theEngine.clock.movesPerControl, clock.movesPerControl);
        EXPECT_EQ(theEngine.clock.incrementMs, clock.incrementMs);
        EXPECT_EQ(theEngine.clock.secondsPerMove, clock.secondsPerMove);
        EXPECT_EQ(state.depthLimit, depth);
    }
    EXPECT_EQ(state.pendingPongs, "");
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
