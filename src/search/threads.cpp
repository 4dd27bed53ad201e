// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The helper threads of a multi-core search.
#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "search/ordering.h"

namespace {

struct Helper {
    int id = 0;  // 1 .. threads - 1
    // The last search it has taken part in, or was created after: it waits
    // for a later one.
    std::uint64_t seenGeneration = 0;
    std::unique_ptr<SearchWorker> worker;
    std::thread thread;
};

// The pool lives as long as the process: it is never destroyed, so idle
// helpers may still wait on it while the program exits.
struct Pool {
    // Guarded by mutex: the root of the current search, the generation that
    // wakes the helpers for it, the number still searching and the quit flag.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable allIdle;
    std::uint64_t generation = 0;
    int running = 0;
    bool quitting = false;
    Position rootPosition;
    SearchTables* rootTables = nullptr;
    std::uint64_t rootGameKeys[GameRepetitionSlots];
    // The root moves the driver's search may use (a front end's list), so
    // that the helpers search the same choice; -1: every move.
    Move rootMoves[MaxMoves];
    int rootMoveCount = -1;
    std::vector<std::unique_ptr<Helper>> helpers;  // changed only by setSearchThreads
};
Pool& pool = *new Pool;

// The helpers' own stop signal: the driver's thread raises it when its
// search ends, whatever ended it.
SearchControl helperControl;
std::atomic<std::uint64_t> helperNodes{0};

constexpr std::uint32_t TenHours = 36000000;

void runHelperSearch(Helper& helper, Position& pos, SearchTables* tables) {
    SearchWorker& w = *helper.worker;
    w.tables = tables;
    w.control = &helperControl;
    w.mode = 2;
    w.thinking = nullptr;
    w.currentMove = nullptr;
    w.nodeBudget = 0;
    w.nodeCount = 0;
    w.runawayCheckAt = 0;
    w.publishedNodes = 0;
    w.nodeSink = &helperNodes;
    w.otherNodes = nullptr;
    w.searchAborted = 0;
    w.selDepth = 0;
    w.rootLine = 0;
    w.rootMoves = pool.rootMoveCount >= 0 ? pool.rootMoves : nullptr;
    w.rootMoveCount = pool.rootMoveCount >= 0 ? pool.rootMoveCount : 0;
    w.searchStartTime = platform::milliseconds();
    std::memcpy(w.repetitionKeys, pool.rootGameKeys, sizeof pool.rootGameKeys);
    std::memset(w.pvTable, 0, sizeof w.pvTable);
    clearOrderingTables(w);
    for (int depth = 1 + (helper.id & 1); depth <= 31; ++depth) {
        if (w.searchAborted || helperControl.stop.load(std::memory_order_relaxed)) break;
        w.iterationDepth = depth;
        alphaBeta(w, pos, depth, 0, -NoBound, NoBound, PvNode);
    }
    helperNodes.fetch_add(w.nodeCount - w.publishedNodes, std::memory_order_relaxed);
    w.publishedNodes = w.nodeCount;
}

void helperMain(Helper* helper) {
    std::uint64_t seen = helper->seenGeneration;
    for (;;) {
        Position pos;
        SearchTables* tables = nullptr;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.quitting || pool.generation != seen; });
            if (pool.quitting) return;
            seen = pool.generation;
            pos = pool.rootPosition;
            tables = pool.rootTables;
        }
        runHelperSearch(*helper, pos, tables);
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            if (--pool.running == 0) pool.allIdle.notify_all();
        }
    }
}

}  // namespace

void setSearchThreads(int threads) {
    if (threads < 1) threads = 1;
    if (threads > MaxSearchThreads) threads = MaxSearchThreads;
    if (static_cast<int>(pool.helpers.size()) == threads - 1) return;
    // A new helper must not take up the search that ended last: it would
    // count itself out of the next one twice, and the driver would wait for
    // ever for a count that has gone past zero. It starts from this one.
    std::uint64_t lastGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.quitting = true;
        lastGeneration = pool.generation;
    }
    pool.wake.notify_all();
    for (auto& helper : pool.helpers) helper->thread.join();
    pool.helpers.clear();
    pool.quitting = false;
    for (int id = 1; id < threads; ++id) {
        auto helper = std::make_unique<Helper>();
        helper->id = id;
        helper->seenGeneration = lastGeneration;
        helper->worker = std::make_unique<SearchWorker>();
        helper->thread = std::thread(helperMain, helper.get());
        pool.helpers.push_back(std::move(helper));
    }
}

int searchThreads() { return static_cast<int>(pool.helpers.size()) + 1; }

void startHelpers(const Position& pos, const SearchWorker& main) {
    helperNodes.store(0, std::memory_order_relaxed);
    if (pool.helpers.empty()) return;
    helperControl.reset();
    helperControl.deadline.store(platform::milliseconds() + TenHours, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.rootPosition = pos;
        pool.rootTables = main.tables;
        std::memcpy(pool.rootGameKeys, main.repetitionKeys, sizeof pool.rootGameKeys);
        pool.rootMoveCount = main.rootMoves != nullptr ? std::min(main.rootMoveCount, MaxMoves) : -1;
        if (main.rootMoves != nullptr)
            std::memcpy(pool.rootMoves, main.rootMoves, static_cast<std::size_t>(pool.rootMoveCount) * sizeof(Move));
        pool.running = static_cast<int>(pool.helpers.size());
        ++pool.generation;
    }
    pool.wake.notify_all();
}

void stopHelpers() {
    if (pool.helpers.empty()) return;
    requestStop(helperControl);
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.allIdle.wait(lock, [] { return pool.running == 0; });
}

const std::atomic<std::uint64_t>& helperNodeCount() { return helperNodes; }

int helpersSearching() {
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.running;
}
