// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// A search on a thread of its own, watched through its reports, for the
// tests that stop it, hit it or wait for it while it runs: they wait until
// the search itself says it has got as far as they need (an iteration
// begun, an iteration reported, so much of its own time spent) instead of
// sleeping and hoping that the machine was fast enough.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>

#include "platform/platform.h"
#include "search/search.h"

namespace searchtest {

// What the watched search has reported so far. The hooks are plain
// functions, so one watched search runs at a time.
struct SearchProgress {
    int announcedDepth = 0;      // the deepest iteration a root move was announced in
    int reportedDepth = 0;       // the deepest iteration reported by a thinking line
    std::uint32_t startedAt = 0;  // the search's clock at its first root move
    bool ended = false;
};

namespace progressdetail {
inline std::mutex mutex;
inline std::condition_variable changed;
inline SearchProgress progress;

inline void announce(int depth, Move, int) {
    std::lock_guard<std::mutex> lock(mutex);
    if (progress.announcedDepth == 0) progress.startedAt = platform::milliseconds();
    if (depth > progress.announcedDepth) progress.announcedDepth = depth;
    changed.notify_all();
}

inline void report(const ThinkingLine& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (line.depth > progress.reportedDepth) progress.reportedDepth = line.depth;
    changed.notify_all();
}
}  // namespace progressdetail

// Starts `limits`' search of `pos` on a thread of its own, with every root
// move announced from the first millisecond and every iteration reported to
// the watch (neither changes the search). `worker`, `pos` and `limits` must
// outlive the search.
inline std::future<SearchResult> startWatchedSearch(SearchWorker& worker, Position& pos, SearchLimits& limits) {
    {
        std::lock_guard<std::mutex> lock(progressdetail::mutex);
        progressdetail::progress = SearchProgress{};
    }
    limits.currentMove = progressdetail::announce;
    limits.currentMoveAfterMs = 0;
    limits.thinking = progressdetail::report;
    return std::async(std::launch::async, [&worker, &pos, &limits] {
        const SearchResult found = searchPosition(worker, pos, limits);
        std::lock_guard<std::mutex> lock(progressdetail::mutex);
        progressdetail::progress.ended = true;
        progressdetail::changed.notify_all();
        return found;
    });
}

// Waits until the watched search's reports pass `reached`, or it has ended;
// the progress then. The minute only bounds a failing test.
inline SearchProgress waitForProgress(const std::function<bool(const SearchProgress&)>& reached) {
    std::unique_lock<std::mutex> lock(progressdetail::mutex);
    progressdetail::changed.wait_for(lock, std::chrono::minutes(1), [&reached] {
        return progressdetail::progress.ended || reached(progressdetail::progress);
    });
    return progressdetail::progress;
}

// Waits until the watched search has run `ms` milliseconds by its own clock
// (from its first root move, a moment after its start), or has ended; the
// progress then. For the tests whose point is that time passes: a search
// that must outlast a limit it should not know of.
inline SearchProgress waitForSearchTime(std::uint32_t ms) {
    waitForProgress([](const SearchProgress& p) { return p.announcedDepth > 0; });
    std::unique_lock<std::mutex> lock(progressdetail::mutex);
    for (;;) {
        const SearchProgress& p = progressdetail::progress;
        const std::uint32_t ran = platform::milliseconds() - p.startedAt;
        if (p.ended || p.announcedDepth == 0 || ran >= ms) return p;
        progressdetail::changed.wait_for(lock, std::chrono::milliseconds(ms - ran));
    }
}

}  // namespace searchtest
