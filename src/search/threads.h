// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Multi-core search: helper threads that search the same root as the thread
// that runs the driver (Lazy SMP). Off by default: with one search thread no
// helper exists and the search is exactly the single-threaded one.
//
// How it works: when the driver starts a search it hands its prepared root
// (position, game repetition keys) to the N - 1 helpers, which run their own
// iterative deepening on their own SearchWorker, silently and without a
// clock, until the driver ends its search and stops them. They share only the
// transposition table (and the pawn hash and evaluation cache, which hold
// what any thread would compute), so what they learn reaches the driver's
// thread through table moves and bounds. Odd-numbered helpers run one ply
// deeper than even ones so that the threads do not all walk the same tree in
// step. The driver's thread alone keeps the clock, prints the thinking lines
// and chooses the move: the move played is the main thread's result of its
// last accepted iteration, as in a single-threaded search.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/search.h"

constexpr int MaxSearchThreads = 64;

// Sets the number of search threads (1..MaxSearchThreads, clamped), the
// calling thread included. Must not be called while a search runs.
void setSearchThreads(int threads);
int searchThreads();

// The driver's side: start the helpers on `pos` (as prepared for the search)
// with the game part of `main`'s repetition keys, and stop them again; when
// stopHelpers returns no helper touches any shared table.
void startHelpers(const Position& pos, const SearchWorker& main);
void stopHelpers();
// Nodes the helpers have searched in the running (or last) search, as they
// last reported them.
const std::atomic<std::uint64_t>& helperNodeCount();
// Helpers that have not yet finished the search they were started on: 0
// whenever no search runs.
int helpersSearching();
