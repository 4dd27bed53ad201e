// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Platform layer: clock and the thread handle with a join time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace {
// A thread's work: wait until released, then count its run.
struct Work {
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
};
void waitForRelease(void* argument) {
    Work& work = *static_cast<Work*>(argument);
    while (!work.release.load()) std::this_thread::yield();
    work.runs.fetch_add(1);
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
    platform::Thread thread;
    Work work;
    EXPECT_FALSE(platform::threadRunning(thread));
    ASSERT_TRUE(platform::startThread(thread, waitForRelease, &work));
    EXPECT_TRUE(platform::threadRunning(thread));
    EXPECT_FALSE(platform::startThread(thread, waitForRelease, &work));  // one at a time
    EXPECT_FALSE(platform::joinThread(thread, 20));                      // still running: the limit expires
    work.release = true;
    while (!platform::joinThread(thread, 500)) {
    }
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_FALSE(platform::threadRunning(thread));
    EXPECT_TRUE(platform::joinThread(thread, 10));  // nothing to join
    // Joined, the handle runs the next one.
    Work again;
    again.release = true;
    ASSERT_TRUE(platform::startThread(thread, waitForRelease, &again));
    EXPECT_TRUE(platform::joinThread(thread, platform::JoinWithoutLimit));
    EXPECT_EQ(again.runs.load(), 1);
}

// Each handle is a thread of its own: two run at once, and one ends while
// the other goes on.
TEST(Platform, TwoHandlesRunSideBySide) {
    platform::Thread first, second;
    Work a, b;
    ASSERT_TRUE(platform::startThread(first, waitForRelease, &a));
    ASSERT_TRUE(platform::startThread(second, waitForRelease, &b));
    EXPECT_TRUE(platform::threadRunning(first));
    EXPECT_TRUE(platform::threadRunning(second));
    b.release = true;
    EXPECT_TRUE(platform::joinThread(second, platform::JoinWithoutLimit));
    EXPECT_EQ(b.runs.load(), 1);
    EXPECT_FALSE(platform::joinThread(first, 20));
    EXPECT_EQ(a.runs.load(), 0);
    a.release = true;
    EXPECT_TRUE(platform::joinThread(first, platform::JoinWithoutLimit));
    EXPECT_EQ(a.runs.load(), 1);
}
