// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// How the search uses the endgame tables: the root's moves cut down to those
// that keep the tables' best result, the scores the root shows for them, and
// the win/draw/loss probe of interior nodes. The prober itself is
// search/tablebase.h; this is what the driver and the tree call.
//
// Scores: a table win for the side to move is TablebaseWinScore less the
// plies to the capture or pawn move that reaches the won table position
// (from the root: its distance to zeroing), a loss the negative; they lie
// between TablebaseBound and MateBound, above every evaluation and below
// every mate. A cursed win (lost to the 50-move rule) scores
// CursedWinScore and a blessed loss its negative while the rule counts.
#pragma once

#include "position/position.h"
#include "search/search.h"
#include "search/tablebase.h"

struct SearchTables;

constexpr int TablebaseWinScore = 9600;
constexpr int TablebaseBound = 9400;
constexpr int CursedWinScore = 2;
static_assert(TablebaseWinScore < MateBound && TablebaseBound > 9000);
inline bool isTablebaseScore(int score) {
    return !isMateScore(score) && (score > TablebaseBound || score < -TablebaseBound);
}

// The root as the tables rank it, for one search.
struct TableRoot {
    bool active = false;  // the root is in the tables and its moves were cut down
    RootTableProbe probe;
};

// Ranks the root moves when the root is in the loaded tables (within the
// probe limit, no castling rights) and keeps in rootList[0 .. result) the
// moves of `rootList` that share the best rank among them (with the 50-move
// rule off, every move that wins, or that draws, counts as one rank). Sets
// tables.syzygyCardinality for the interior probes of this search: none
// where the root was ranked by distance to zeroing (the ranking already
// keeps the result, as Stockfish does), otherwise the largest tables within
// the limit. Returns rootCount unchanged when the tables do not rank the
// root.
int rankRootByTables(SearchTables& tables, const Position& pos, Move* rootList, int rootCount, TableRoot& root);

// The score the root shows for root move `move` whose search scored
// `searchScore`: the search's own when it has found a mate (or the root is
// not in the tables), the tables' otherwise.
int tableRootScore(const TableRoot& root, bool rule50, Move move, int searchScore);

// The probe of an interior node (ply > 0) with `depth` plies left: false
// when the node is not probed or the tables have no answer; otherwise the
// score for the side to move and its bound (BoundLower for a win, BoundUpper
// for a loss, BoundExact for a draw), and the hit counted.
struct TableNodeScore {
    int score;
    std::uint8_t bound;
};
bool probeTablesInSearch(SearchTables& tables, const Position& pos, int depth, int ply, TableNodeScore& out);
