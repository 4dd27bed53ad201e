// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Small helpers for the exchange, quiescence, ordering and state tests:
// squares and moves by name, positions from a piece list, field-wise
// position comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "position/position.h"
#include "search/search.h"
#include "search/tables.h"
#include "support/same_position.h"

namespace coretest {

inline Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

inline Move mv(const char* text) { return makeMoveCode(sq(text), sq(text + 2)); }

inline std::string moveText(Move m) {
    std::string s;
    s += static_cast<char>('a' + moveFrom(m) / 8);
    s += static_cast<char>('1' + moveFrom(m) % 8);
    s += static_cast<char>('a' + moveTo(m) / 8);
    s += static_cast<char>('1' + moveTo(m) % 8);
    return s;
}

inline Position fromFen(const char* fen) {
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    EXPECT_TRUE(parseFen(pos, fen)) << fen;
    return pos;
}

// "w Ke1 Qd1 ke8 pd5": side letter, then pieces (upper case white) on squares.
inline std::string fenOf(const std::string& setup) {
    std::istringstream in(setup);
    std::string side;
    in >> side;
    char grid[8][8];
    std::memset(grid, 0, sizeof grid);
    std::string piece;
    while (in >> piece) grid[piece[2] - '1'][piece[1] - 'a'] = piece[0];
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            if (grid[rank][file] == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += grid[rank][file];
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    return fen + " " + side + " - - 0 1";
}

inline Position place(const std::string& setup) { return fromFen(fenOf(setup).c_str()); }

// The search tables of the test program, made once: every fresh worker
// searches with them.
inline SearchTables& sharedTables() {
    static SearchTables tables;
    return tables;
}

// Makes `worker` a fresh one in place: every table zero, iteration
// `iteration`, a deadline an hour away, no thinking lines, the shared
// search tables.
inline void renewWorker(SearchWorker& worker, int iteration = 5) {
    worker.~SearchWorker();
    ::new (static_cast<void*>(&worker)) SearchWorker();
    worker.tables = &sharedTables();
    worker.eval = &sharedTables().eval;
    worker.iterationDepth = iteration;
    worker.searchStartTime = platform::milliseconds();
    worker.ownControl.deadline.store(worker.searchStartTime + 3600000u);
    worker.thinking = nullptr;
}

// A fresh worker (see renewWorker) of its own.
inline std::unique_ptr<SearchWorker> freshWorker(int iteration = 5) {
    auto worker = std::make_unique<SearchWorker>();
    renewWorker(*worker, iteration);
    return worker;
}

}  // namespace coretest
