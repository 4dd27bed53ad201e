// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers for the front-end tests: feed text to the command loop as one input
// block and capture what the front end writes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/xboard.h"
#include "frontend/uci.h"
#include "platform/platform.h"
#include "position/position.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/tt.h"

namespace frontendtest {

// The protocol-2 feature line that follows "feature setboard=1"; a build
// with endgame tables offers egt="syzygy" after the variants.
inline std::string featureLine() {
    return std::string(
               "feature ping=1 myname=\"Zelvo 1.1\" sigint=0 sigterm=0 colors=0 analyze=1 setboard=1 usermove=0 "
               "memory=1 smp=1 exclude=1 variants=\"normal,fischerandom\"") +
           (tablebasesBuiltIn() ? " egt=\"syzygy\"" : "") +
           " option=\"MultiPV -spin 1 1 64\" option=\"Move Overhead -spin 0 0 5000\" "
    "option=\"Time Usage -spin 100 10 500\" option=\"UCI_Elo -spin 1500 1000 2200\" option=\"Variety -spin 0 0 100\" "
    "option=\"Random Seed -spin 0 0 2147483647\" option=\"Full PV -check 0\" option=\"Mate Scores -check 0\" "
    "option=\"UCI_LimitStrength -check 0\" option=\"OwnBook -check 0\" option=\"Book File -file \" option=\"Best Book Move -check 0\" done=1\n";
}

// A made-up position whose table window starts at `slot`, to see whether a
// command keeps or clears the table: tableMark stores an entry for it,
// tableMarked says whether a probe still finds one.
inline Position tableMarkPosition(std::uint64_t slot) {
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    pos.key = 0x5EED000000000000ULL | slot;
    pos.epPawnSquare = NoEnPassant;
    return pos;
}
inline void tableMark(Engine& engine, std::uint64_t slot) {
    hashStore(engine.tables.tt, -1, 1, 0, 0, 5, tableMarkPosition(slot), 0);
}
inline bool tableMarked(Engine& engine, std::uint64_t slot) {
    HashProbe probe{};
    return hashProbe(engine.tables.tt, 0, tableMarkPosition(slot), probe, 0) == 1;
}

// What the front end wrote. The search thread writes too (thinking lines,
// the engine's move) while a test reads or clears it.
class CapturedText {
public:
    void append(const char* text, std::size_t length) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(text, length);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.clear();
    }
    std::string str() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

inline CapturedText& capturedOutput() {
    static CapturedText text;
    return text;
}

inline void captureOutput(const char* text, std::size_t length) { capturedOutput().append(text, length); }

// Copies `text` into a block with its terminating zero, as the loop reads it.
inline std::vector<char> makeBlock(const std::string& text) {
    std::vector<char> block(text.begin(), text.end());
    block.push_back('\0');
    return block;
}

// A fresh front end on the initial position, its output captured.
class FrontEndTest : public ::testing::Test {
protected:
    // The engine this test drives, its own.
    std::unique_ptr<Engine> ownEngine = makeEngine();
    Engine& engine = *ownEngine;
    FrontEndState state;

    void SetUp() override {
        state.engine = &engine;
        resetFrontEnd(state);
        capturedOutput().clear();
        frontEndOutput = captureOutput;
    }

    void TearDown() override {
        stopAndJoin(engine);
        frontEndOutput = platform::writeOutput;
        // "memory" may have resized the table; the next test starts from the
        // default one.
        if (transpositionTableMegabytes(engine.tables.tt) != DefaultHashMegabytes)
            resizeTranspositionTable(engine.tables.tt, DefaultHashMegabytes);
    }

    // Handles the commands of one block, without the end-of-block step.
    BlockResult commands(const std::string& text) {
        std::vector<char> block = makeBlock(text);
        return handleCommands(state, block.data(), text.size());
    }

    // A whole block: commands, then the end-of-block step.
    BlockResult block(const std::string& text) {
        std::vector<char> b = makeBlock(text);
        const BlockResult result = handleBlock(state, b.data(), text.size());
        // The engine's own move comes from the search thread: the block is
        // done when it is out.
        waitForEngineMove(state);
        return result;
    }

    std::string output() const { return capturedOutput().str(); }
};

// The same with the UCI dialogue reset around each test.
class UciFrontEndTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        resetUci(engine);
    }
    void TearDown() override {
        resetUci(engine);
        FrontEndTest::TearDown();
    }

    // Handles each line of `text`; false when one was "quit".
    bool lines(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (!handleUciLine(engine, line.data(), line.size())) return false;
        return true;
    }
};

}  // namespace frontendtest
