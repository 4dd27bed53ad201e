// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The search's threads: the main search thread, on which a front end runs
// the driver, and the helper threads of a multi-core search (Lazy SMP), one
// pool per set of search tables. Helpers are off by default: with one
// search thread no helper exists and the search is exactly the
// single-threaded one.
//
// How it works: when the driver starts a search it hands its prepared root
// (position, game repetition keys) to the N - 1 helpers, which run their own
// iterative deepening on their own SearchWorker, silently and without a
// clock, until the driver ends its search and stops them. They share only the
// transposition table, so what they learn reaches the driver's thread
// through table moves and bounds. Each thread evaluates with its own
// evaluation cache and pawn table (4 MiB each: 8 MiB a thread): shared,
// their lines would bounce between the cores at every few nodes. Odd-numbered
// helpers run one ply deeper than even ones so that the threads do not all
// walk the same tree in step. The driver's thread alone keeps the clock,
// prints the thinking lines and chooses the move: the move played is the
// main thread's result of its last accepted iteration, as in a
// single-threaded search.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "search/search.h"

constexpr int MaxSearchThreads = 256;

struct HelperPool;  // the helpers' threads, workers and hand-over (threads.cpp)

// The pool of one set of search tables: it owns every thread that searches
// with them and every such thread's worker. Made with its tables; the
// helpers are made again only when their number changes.
struct ThreadPool {
    explicit ThreadPool(SearchTables& tables);
    ~ThreadPool();  // waits for the main search thread, then ends the helpers
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    SearchTables& tables;
    // The main search thread's worker: its killer and history tables carry
    // over from one search to the next.
    std::unique_ptr<SearchWorker> main;
    platform::Thread mainThread;
    std::unique_ptr<HelperPool> helpers;
};

// The worker of the main search thread (also the one to search with on the
// caller's own thread, when no thread is started).
inline SearchWorker& mainWorker(ThreadPool& pool) { return *pool.main; }

// The main search thread: runs entry(argument), which searches with
// mainWorker; one search at a time. startSearchThread is false when the
// last one has not been joined yet or the system gives no thread.
bool startSearchThread(ThreadPool& pool, platform::ThreadEntry entry, void* argument);
// Waits up to `timeoutMs` for it to end: true when it has ended (or none ran).
bool joinSearchThread(ThreadPool& pool, std::uint32_t timeoutMs);
// Started and not yet joined.
bool searchThreadRunning(const ThreadPool& pool);

// Sets the number of search threads (1..MaxSearchThreads, clamped), the
// calling thread included. Must not be called while a search runs.
void setSearchThreads(ThreadPool& pool, int threads);
int searchThreads(const ThreadPool& pool);

// The driver's side: start the helpers on `pos` (as prepared for the search)
// with the game part of `main`'s repetition keys, and stop them again; when
// stopHelpers returns no helper touches any shared table.
void startHelpers(ThreadPool& pool, const Position& pos, const SearchWorker& main);
void stopHelpers(ThreadPool& pool);
// Nodes each helper has searched in the running (or last) search, as it
// last reported them: searchThreads(pool) - 1 counts.
const PublishedNodes* helperNodeCounts(const ThreadPool& pool);
// Helpers that have not yet finished the search they were started on: 0
// whenever no search runs.
int helpersSearching(ThreadPool& pool);
