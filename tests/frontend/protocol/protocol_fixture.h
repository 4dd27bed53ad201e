// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one fixture of the protocol tests: a fresh engine process for each
// test, the handshakes of both protocols, the syncs that tell when the
// engine has dealt with everything sent before them, and the check, when
// the test ends, that the engine quits with exit code 0 and left no
// sanitizer report on its standard error.
//
// A sync is a question the engine answers in order: "ping N" (xboard) is
// answered by "pong N" once every command before it is done, the engine's
// own move included; "isready" (UCI) by "readyok" once every command before
// it has been read. What did not come before the answer was not printed by
// anything those commands finished; the tests never wait out a silence to
// learn that.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_process.h"

namespace protocoltest {

// The engine's first line, before it has read anything.
inline const std::string StartupLine = "Zelvo 1.1 by the Zelvo developers";
// Its answer to "xboard".
inline const std::string XboardGreeting = "Zelvo 1.1 started sucessfully";

// Sends "ping N" (N counts this engine's pings from 1) and waits for
// "pong N"; the lines that came before it.
inline std::vector<std::string> ping(EngineProcess& engine) {
    const std::string number = std::to_string(++engine.pingsSent);
    send(engine, "ping " + number + "\n");
    std::vector<std::string> before;
    EXPECT_EQ(waitForLine(engine, exactly("pong " + number), &before), "pong " + number);
    return before;
}

// Sends "isready" and waits for "readyok"; the lines that came before it.
inline std::vector<std::string> isready(EngineProcess& engine) {
    send(engine, "isready\n");
    std::vector<std::string> before;
    EXPECT_EQ(waitForLine(engine, exactly("readyok"), &before), "readyok");
    return before;
}

// Every sanitizer report goes to standard error; the engine writes nothing
// else there.
inline void expectCleanStderr(const EngineProcess& engine) {
    const std::string err = readStderr(engine);
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

// Quits the engine if it still runs (it must exit with 0), checks its
// standard error and releases it.
inline void endEngine(EngineProcess& engine) {
    if (!engine.exited) {
        send(engine, "quit\n");
        EXPECT_EQ(waitExit(engine), 0);
    }
    expectCleanStderr(engine);
    finishEngine(engine);
}

class ProtocolFixture : public ::testing::Test {
protected:
    EngineProcess engine;

    void SetUp() override { ASSERT_TRUE(startEngine(engine, ZELVO_EXE)); }

    void TearDown() override {
        endEngine(engine);
        for (const auto& other : others) endEngine(*other);
    }

    // A further engine process for the test, ended and checked as the first.
    EngineProcess& anotherEngine() {
        others.push_back(std::make_unique<EngineProcess>());
        EXPECT_TRUE(startEngine(*others.back(), ZELVO_EXE));
        return *others.back();
    }

    // What xboard sends first, answered by the feature line that ends the
    // features (done=1).
    void xboardHandshake() {
        send(engine, "xboard\nprotover 2\n");
        ASSERT_NE(waitForLine(engine,
                              [](const std::string& line) {
                                  return line.starts_with("feature ") && line.ends_with(" done=1");
                              }),
                  "");
    }

    // "uci", answered by the identity and option lines and "uciok".
    void uciHandshake() {
        send(engine, "uci\n");
        ASSERT_EQ(waitForLine(engine, exactly("uciok")), "uciok");
    }

    std::vector<std::string> ping() { return protocoltest::ping(engine); }
    std::vector<std::string> isready() { return protocoltest::isready(engine); }

    // Waits for the answer to a UCI "go"; the lines before it go to `before`.
    std::string bestmove(std::vector<std::string>* before = nullptr) {
        return waitForLine(engine, startingWith("bestmove"), before);
    }

private:
    std::vector<std::unique_ptr<EngineProcess>> others;
};

}  // namespace protocoltest
