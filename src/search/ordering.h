// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Move ordering of the main search and the killer and history tables it
// reads. The tree search updates the tables through the helpers below.
#pragma once

#include <cstdint>

#include "movegen/geometry.h"
#include "position/position.h"
#include "search/search.h"


// colour 0 white / 1 black, type Pawn..King.
inline int historyIndex(int colour, int type, Square square) { return ((colour * 6) + type - 1) * 64 + square; }

// Counter limits beyond which ordering halves the tables.
constexpr unsigned KillerCountLimit = 8192;
constexpr std::int32_t HistoryTriedLimit = 33554432;

// Scores of the full ordering.
constexpr std::int32_t UnsafeKingMoveScore = -2050000000;
constexpr std::int32_t GoodCaptureBonus = 100000;
constexpr std::int32_t BadCaptureOffset = -2000000000;
constexpr std::int32_t QuietHistoryOffset = -1000000000;

// Ordered moves as 64-bit keys: the score's order in the high half, the list
// index reversed below it (so that of two equal scores the earlier move
// stays first), the move in the low 16 bits. Keys are distinct, so any way
// of sorting them gives the one order. keys[0] stands above every real key,
// so insertion needs no bound; move i of a list is keys[1 + i].
struct MoveKeys {
    std::uint64_t keys[MaxMoves + 1];
    int count = 0;
    MoveKeys() { keys[0] = ~std::uint64_t{0}; }

    static std::uint64_t keyOf(int i, Move move, std::int32_t score) {
        static_assert(MaxMoves <= 0x10000);
        return std::uint64_t{static_cast<std::uint32_t>(score) ^ 0x80000000u} << 32 |
               std::uint64_t{static_cast<std::uint32_t>(MaxMoves - 1 - i)} << 16 | move;
    }
    // Puts `key` at keys[at] or before, moving the smaller keys before it
    // one place up; keys[1 .. at-1] are in order.
    void place(int at, std::uint64_t key) {
        std::uint64_t* p = keys + at;
        while (p[-1] < key) {
            *p = p[-1];
            --p;
        }
        *p = key;
    }
    // Inserts move `i` of the list, all moves before it being in.
    void insert(int i, Move move, std::int32_t score) { place(1 + i, keyOf(i, move, score)); }
    void store(int i, Move move, std::int32_t score) { keys[1 + i] = keyOf(i, move, score); }
    void writeTo(Move* list, int n) const {
        for (int i = 0; i < n; ++i) list[i] = static_cast<Move>(keys[1 + i]);
    }
    // Of stored keys: the best goes first in keys and list; the rest wait.
    void bestFirst(Move* list, int n) {
        count = n;
        if (n == 0) return;
        int best = 1;
        for (int i = 2; i <= n; ++i)
            if (keys[i] > keys[best]) best = i;
        const std::uint64_t top = keys[best];
        keys[best] = keys[1];
        keys[1] = top;
        list[0] = static_cast<Move>(top);
    }
};

// orderMoves' scoring, but only the best move is put first in `list`; the
// others, kept in `rest`, are put in order by sortRest when the search gets
// past the first move (a cut node mostly never does). The order is the one
// orderMoves gives.
int orderBestFirst(SearchWorker& worker, Position& pos, Move* list, int n, int depth, int ply, MoveKeys& rest);
inline void sortRest(MoveKeys& rest, Move* list) {
    // keys[1], the best, bounds the insertion of the others.
    for (int i = 2; i <= rest.count; ++i) rest.place(i, rest.keys[i]);
    rest.writeTo(list, rest.count);
}

// First search iteration: both tables start from zero.
void clearOrderingTables(SearchWorker& worker);
// Every later iteration: killer counters and history numbers divided by 8.
void scaleOrderingTables(SearchWorker& worker);
// Halvings done by the ordering when counters grow large.
void halveKillerCounters(SearchWorker& worker);
void halveHistory(SearchWorker& worker);

// A quiet move cut off at `ply`: bump its counter or make it move2, keeping
// the pair with the higher counter first.
void recordKiller(SearchWorker& worker, int ply, Move move);

inline void addHistoryTried(SearchWorker& worker, int colour, int type, Square to, int amount) {
    worker.historyTable[historyIndex(colour, type, to)].tried += amount;
}
inline void addHistoryScore(SearchWorker& worker, int colour, int type, Square to, int amount) {
    worker.historyTable[historyIndex(colour, type, to)].score += amount;
}

// True when the move has none of the capture, promotion and en-passant
// properties (castling counts as quiet). Reads the position before the move.
inline bool isQuietMove(const Position& pos, Move move) {
    const Square from = moveFrom(move);
    const Square to = moveTo(move);
    if (pos.board[to] != 0) return false;
    if (typeOf(pos.board[from]) != Pawn) return true;
    return lineStep[from][to] <= 1 && rankOf(to) != 0 && rankOf(to) != 7;
}
