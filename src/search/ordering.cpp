// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Main-search move ordering and the killer and history tables. Near the
// leaves moves are sorted by the balance change alone; further up captures
// are made and scored by evaluation and exchange, quiet moves by killer hits
// and history.
#include "search/ordering.h"

#include <cstring>

#include "eval/eval.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"

namespace {

constexpr int CheapOrderingDepth = 2;
constexpr int GoodCaptureMargin = 300;
constexpr int KillerScores[6] = {190, 180, 170, 160, 150, 140};

inline const KillerRow& killersAt(const SearchWorker& worker, int ply) {
    static const KillerRow none{};
    return ply >= 0 && ply < KillerPlies ? worker.killerTable[ply] : none;
}

}  // namespace

void clearOrderingTables(SearchWorker& worker) {
    std::memset(worker.killerTable, 0, sizeof worker.killerTable);
    std::memset(worker.historyTable, 0, sizeof worker.historyTable);
}

void scaleOrderingTables(SearchWorker& worker) {
    for (KillerRow& row : worker.killerTable) {
        row.count1 >>= 3;
        row.count2 >>= 3;
    }
    for (HistoryEntry& entry : worker.historyTable) {
        entry.score >>= 3;
        entry.tried >>= 3;
    }
}

void halveKillerCounters(SearchWorker& worker) {
    for (KillerRow& row : worker.killerTable) {
        row.count1 >>= 1;
        row.count2 >>= 1;
    }
}

void halveHistory(SearchWorker& worker) {
    for (HistoryEntry& entry : worker.historyTable) {
        entry.score >>= 1;
        entry.tried >>= 1;
    }
}

void recordKiller(SearchWorker& worker, int ply, Move move) {
    if (ply < 0 || ply >= KillerPlies) return;
    KillerRow& row = worker.killerTable[ply];
    if (move == row.move1) {
        ++row.count1;
    } else if (move == row.move2) {
        ++row.count2;
    } else {
        row.move2 = move;
        row.count2 = 1;
    }
    if (row.count2 > row.count1) {
        const KillerRow swapped{row.move2, row.count2, row.move1, row.count1};
        row = swapped;
    }
}

namespace {

// With BestFirst the scored keys are left unsorted in `keys` but for the best,
// which goes first; sortRest orders the others when they are wanted.
template <bool BestFirst>
int orderMovesImpl(SearchWorker& worker, Position& pos, Move* list, int n, int depth, int ply, MoveKeys& keys) {
    // An empty list still goes through the full ordering's preparation: the
    // killer counters of a busy ply are halved even at a node without moves.
    if (n < 0) n = 0;
    if (n > MaxMoves) n = MaxMoves;
    // Each move goes in as it is scored: sorted at once, or merely stored.
    const auto put = [&](int i, Move m, std::int32_t score) {
        if constexpr (BestFirst) {
            keys.store(i, m, score);
        } else {
            keys.insert(i, m, score);
        }
    };
    const auto finish = [&]() {
        if constexpr (BestFirst) {
            keys.bestFirst(list, n);
        } else {
            keys.writeTo(list, n);
        }
    };

    if (depth <= CheapOrderingDepth) {
        const int before = taperedBalance(pos);
        for (int i = 0; i < n; ++i) put(i, list[i], moveGainAgainst(pos, list[i], before));
        finish();
        return 0;
    }

    const KillerRow& here = killersAt(worker, ply);
    const KillerRow& above = killersAt(worker, ply < 2 ? ply : ply - 2);
    const KillerRow& below = killersAt(worker, ply + 2);
    const Move killers[6] = {here.move1, here.move2, above.move1, above.move2, below.move1, below.move2};
    if (here.count1 > KillerCountLimit || here.count2 > KillerCountLimit) halveKillerCounters(worker);

    const int e0 = evaluate(*worker.eval, pos);
    const int side = pos.sideToMove;
    const int colour = side - 1;
    const Square ownKing = pos.kingSquare[colour];
    bool overflow = false;
    int good = 0;

    // A quiet move scores by killer hits, then by the history of its piece.
    auto quietScore = [&](Move m, int type, Square to) -> std::int32_t {
        for (int k = 0; k < 6; ++k) {
            if (m == killers[k]) {
                ++good;
                return KillerScores[k];
            }
        }
        const HistoryEntry& entry = worker.historyTable[historyIndex(colour, type, to)];
        if (entry.tried > HistoryTriedLimit) overflow = true;
        return entry.score + QuietHistoryOffset;
    };

    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        const Square from = moveFrom(m);
        const Square to = moveTo(m);
        // Only captures and king moves need the move made; any other quiet
        // move is scored from the position as it stands.
        if (from != ownKing && isQuietMove(pos, m)) {
            put(i, m, quietScore(m, typeOf(pos.board[from]), to));
            continue;
        }
        // Mover and king square are read around the move itself: in
        // Chess960 castling `to` is the rook's start, which may end empty.
        const int movedType = typeOf(pos.board[from]);
        UndoRecord undo;
        makeMove(pos, from, to, undo);
        std::int32_t score;
        if (from == ownKing && attackedByPieces(pos, pos.kingSquare[colour], side)) {
            score = UnsafeKingMoveScore;
        } else if (undo.flags & (FlagCapture | FlagPromotion | FlagEnPassant)) {
            const int balance = taperedBalance(pos);
            const int value = -evaluate(*worker.eval, pos) - staticExchange(pos, to, balance);
            if (value > e0 - GoodCaptureMargin) {
                score = value + GoodCaptureBonus;
                ++good;
            } else {
                score = value + BadCaptureOffset;
            }
        } else {
            score = quietScore(m, movedType, to);
        }
        unmakeMove(pos, undo);
        put(i, m, score);
    }
    finish();
    if (overflow) halveHistory(worker);
    return good;
}

}  // namespace

int orderMoves(SearchWorker& worker, Position& pos, Move* list, int n, int depth, int ply) {
    MoveKeys keys;
    return orderMovesImpl<false>(worker, pos, list, n, depth, ply, keys);
}

int orderBestFirst(SearchWorker& worker, Position& pos, Move* list, int n, int depth, int ply, MoveKeys& rest) {
    return orderMovesImpl<true>(worker, pos, list, n, depth, ply, rest);
}
