// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The search's state that outlives one search: the transposition table and
// the evaluation's caches, shared by every thread of a search, and the pool
// of those threads with their workers. A front end owns one set; each worker
// reaches it through its `tables` pointer, so two sets can search two
// positions side by side.
#pragma once

#include <atomic>
#include <cstdint>

#include "eval/eval.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

// The options of the endgame tables, as the conventional engines read them.
struct TablebaseSettings {
    // Interior nodes with as many men as the largest tables probe only this
    // many plies from the leaves or more (fewer men: at any depth).
    int probeDepth = 1;
    // No position with more men than this is probed, at the root or below.
    int probeLimit = 7;
    // The 50-move rule counts: a cursed win scores as a draw, a blessed loss
    // too, and the root converts within the rule.
    bool rule50 = true;
};

struct SearchTables {
    // The search reads the table's slot mask and base pointer at every node:
    // first in the record.
    TranspositionTable tt;
    EvalTables eval;
    // The Syzygy tables and their options, set by the front end between
    // searches.
    Tablebases syzygy;
    TablebaseSettings syzygySettings;
    // Set by the driver for each search, read by every thread: the most men
    // an interior node may have to be probed (0: no probes).
    int syzygyCardinality = 0;
    // Successful table probes of the running search, all threads together
    // (each probe already holds the tables' lock, so one relaxed add more
    // costs nothing beside it).
    std::atomic<std::uint64_t> tbHits{0};
    // Last: its threads end before the tables they search in go.
    ThreadPool pool{*this};
};
