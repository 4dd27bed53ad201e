// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The search's state that outlives one search: the transposition table and
// the evaluation's caches, shared by every thread of a search, and the pool
// of those threads with their workers. A front end owns one set; each worker
// reaches it through its `tables` pointer, so two sets can search two
// positions side by side.
#pragma once

#include "eval/eval.h"
#include "search/threads.h"
#include "search/tt.h"

struct SearchTables {
    // The search reads the table's slot mask and base pointer at every node:
    // first in the record.
    TranspositionTable tt;
    EvalTables eval;
    // Last: its threads end before the tables they search in go.
    ThreadPool pool{*this};
};
