// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The search threads of a set of tables: the main search thread, and the
// helpers of a multi-core search with their hand-over.
#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "search/ordering.h"
#include "search/tables.h"

namespace {

struct Helper {
    int id = 0;  // 1 .. threads - 1
    // The last search it has taken part in, or was created after: it waits
    // for a later one.
    std::uint64_t seenGeneration = 0;
    std::unique_ptr<SearchWorker> worker;
    // Its own evaluation cache and pawn table (see SearchWorker::eval).
    std::unique_ptr<EvalTables> eval;
    HelperPool* pool = nullptr;
    platform::Thread thread;
};

}  // namespace

struct HelperPool {
    // Guarded by mutex: the root of the current search, the generation that
    // wakes the helpers for it, the number still searching and the quit flag.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable allIdle;
    std::uint64_t generation = 0;
    int running = 0;
    bool quitting = false;
    Position rootPosition;
    std::uint64_t rootGameKeys[GameRepetitionSlots];
    // The root moves the driver's search may use (a front end's list), so
    // that the helpers search the same choice; -1: every move.
    Move rootMoves[MaxMoves];
    int rootMoveCount = -1;
    std::vector<std::unique_ptr<Helper>> helpers;  // changed only by setSearchThreads

    // The helpers' own stop signal: the driver's thread raises it when its
    // search ends, whatever ended it.
    SearchControl control;
    // Helper `id`'s node count is nodes[id - 1], each on its own line.
    std::unique_ptr<PublishedNodes[]> nodes{new PublishedNodes[MaxSearchThreads - 1]};
};

namespace {

void runHelperSearch(Helper& helper, Position& pos) {
    HelperPool& pool = *helper.pool;
    SearchWorker& w = *helper.worker;
    w.control = &pool.control;
    w.mode = SearchMode::Analysis;
    w.thinking = nullptr;
    w.currentMove = nullptr;
    w.nodeBudget = 0;
    w.nodeCount = 0;
    w.runawayCheckAt = 0;
    w.nodeSink = &pool.nodes[static_cast<std::size_t>(helper.id - 1)];
    w.otherNodes = nullptr;
    w.otherCount = 0;
    w.searchAborted = 0;
    w.selDepth = 0;
    w.rootLine = 0;
    w.rootMoves = pool.rootMoveCount >= 0 ? pool.rootMoves : nullptr;
    w.rootMoveCount = pool.rootMoveCount >= 0 ? pool.rootMoveCount : 0;
    w.searchStartTime = platform::milliseconds();
    std::memcpy(w.repetitionKeys, pool.rootGameKeys, sizeof pool.rootGameKeys);
    std::memset(w.pvTable, 0, sizeof w.pvTable);
    // Its scores hold the root's piece-square layout, which the driver has
    // chosen for this search, as the driver clears its own. The pawn table
    // holds what the pawns alone give, whatever the root: it is kept.
    clearEvalCache(*w.eval);
    clearOrderingTables(w);
    for (int depth = 1 + (helper.id & 1); depth <= MaxSearchDepth; ++depth) {
        if (w.searchAborted || pool.control.stop.load(std::memory_order_relaxed)) break;
        w.iterationDepth = depth;
        alphaBeta(w, pos, depth, 0, -NoBound, NoBound, PvNode);
    }
    w.nodeSink->count.store(w.nodeCount, std::memory_order_relaxed);
}

void helperMain(void* argument) {
    Helper& helper = *static_cast<Helper*>(argument);
    HelperPool& pool = *helper.pool;
    std::uint64_t seen = helper.seenGeneration;
    for (;;) {
        Position pos;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.quitting || pool.generation != seen; });
            if (pool.quitting) return;
            seen = pool.generation;
            pos = pool.rootPosition;
        }
        runHelperSearch(helper, pos);
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            if (--pool.running == 0) pool.allIdle.notify_all();
        }
    }
}

// Ends every helper and waits for their threads.
void endHelpers(HelperPool& pool) {
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.quitting = true;
    }
    pool.wake.notify_all();
    for (auto& helper : pool.helpers) platform::joinThread(helper->thread, platform::JoinWithoutLimit);
    pool.helpers.clear();
    pool.quitting = false;
}

}  // namespace

ThreadPool::ThreadPool(SearchTables& owner)
    : tables(owner), main(std::make_unique<SearchWorker>()), helpers(std::make_unique<HelperPool>()) {
    main->tables = &owner;
    main->eval = &owner.eval;
}

ThreadPool::~ThreadPool() {
    platform::joinThread(mainThread, platform::JoinWithoutLimit);
    endHelpers(*helpers);
}

bool startSearchThread(ThreadPool& pool, platform::ThreadEntry entry, void* argument) {
    return platform::startThread(pool.mainThread, entry, argument);
}

bool joinSearchThread(ThreadPool& pool, std::uint32_t timeoutMs) {
    return platform::joinThread(pool.mainThread, timeoutMs);
}

bool searchThreadRunning(const ThreadPool& pool) { return platform::threadRunning(pool.mainThread); }

void setSearchThreads(ThreadPool& threads, int count) {
    if (count < 1) count = 1;
    if (count > MaxSearchThreads) count = MaxSearchThreads;
    HelperPool& pool = *threads.helpers;
    if (static_cast<int>(pool.helpers.size()) == count - 1) return;
    // A new helper must not take up the search that ended last: it would
    // count itself out of the next one twice, and the driver would wait for
    // ever for a count that has gone past zero. It starts from this one.
    std::uint64_t lastGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        lastGeneration = pool.generation;
    }
    endHelpers(pool);
    for (int id = 1; id < count; ++id) {
        auto helper = std::make_unique<Helper>();
        helper->id = id;
        helper->seenGeneration = lastGeneration;
        helper->worker = std::make_unique<SearchWorker>();
        helper->worker->tables = &threads.tables;
        helper->eval = std::make_unique<EvalTables>();
        helper->worker->eval = helper->eval.get();
        helper->pool = &pool;
        // A helper the system gives no thread for is left out.
        if (!platform::startThread(helper->thread, helperMain, helper.get())) break;
        pool.helpers.push_back(std::move(helper));
    }
}

int searchThreads(const ThreadPool& pool) { return static_cast<int>(pool.helpers->helpers.size()) + 1; }

void startHelpers(ThreadPool& threads, const Position& pos, const SearchWorker& main) {
    HelperPool& pool = *threads.helpers;
    for (std::size_t i = 0; i < pool.helpers.size(); ++i) pool.nodes[i].count.store(0, std::memory_order_relaxed);
    if (pool.helpers.empty()) return;
    pool.control.reset();
    pool.control.deadline.store(platform::milliseconds() + NoTimeLimitMs, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.rootPosition = pos;
        std::memcpy(pool.rootGameKeys, main.repetitionKeys, sizeof pool.rootGameKeys);
        pool.rootMoveCount = main.rootMoves != nullptr ? std::min(main.rootMoveCount, MaxMoves) : -1;
        if (main.rootMoves != nullptr)
            std::memcpy(pool.rootMoves, main.rootMoves, static_cast<std::size_t>(pool.rootMoveCount) * sizeof(Move));
        pool.running = static_cast<int>(pool.helpers.size());
        ++pool.generation;
    }
    pool.wake.notify_all();
}

void stopHelpers(ThreadPool& threads) {
    HelperPool& pool = *threads.helpers;
    if (pool.helpers.empty()) return;
    requestStop(pool.control);
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.allIdle.wait(lock, [&pool] { return pool.running == 0; });
}

const PublishedNodes* helperNodeCounts(const ThreadPool& pool) { return pool.helpers->nodes.get(); }

int helpersSearching(ThreadPool& threads) {
    HelperPool& pool = *threads.helpers;
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.running;
}
