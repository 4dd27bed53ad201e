// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Platform layer: clock and the background thread with a join time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace {
std::atomic<bool> release{false};
std::atomic<int> runs{0};
void waitForRelease() {
    while (!release.load()) std::this_thread::yield();
    runs.fetch_add(1);
}
}  // namespace

TEST(Platform, ClockDoesNotGoBackwards) {
    // The clock measured against time known to have passed: here the sleep
    // is the yardstick, not a wait for something to happen.
    const std::uint32_t a = platform::milliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t b = platform::milliseconds();
    // Unsigned difference, as the engine computes it across a wrap.
    EXPECT_GE(static_cast<std::uint32_t>(b - a), 15u);
    EXPECT_LT(static_cast<std::uint32_t>(b - a), 60000u);
}

TEST(Platform, JoinWithLimitWaitsForTheThread) {
    release = false;
    runs = 0;
    ASSERT_TRUE(platform::startThread(waitForRelease));
    EXPECT_TRUE(platform::threadRunning());
    EXPECT_FALSE(platform::startThread(waitForRelease));  // one at a time
    EXPECT_FALSE(platform::joinThread(20));               // still running: the limit expires
    release = true;
    while (!platform::joinThread(500)) {
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(platform::threadRunning());
    EXPECT_TRUE(platform::joinThread(10));  // nothing to join
}
