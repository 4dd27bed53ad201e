// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The tables at the root and in the tree (see syzygy_search.h).
#include "search/syzygy_search.h"

#include <algorithm>

#include "search/tables.h"
#include "search/tt.h"

namespace {

int menOf(const Position& pos) { return popCount(pos.byColour[0] | pos.byColour[1]); }

bool anyCastling(const Position& pos) {
    return (pos.castling[0] | pos.castling[1] | pos.castling[2] | pos.castling[3]) != 0;
}

int sign(int x) { return (x > 0) - (x < 0); }

// With the 50-move rule off a cursed win is a win and a blessed loss a loss.
Wdl counted(Wdl wdl, bool rule50) {
    if (rule50) return wdl;
    if (wdl == Wdl::CursedWin) return Wdl::Win;
    if (wdl == Wdl::BlessedLoss) return Wdl::Loss;
    return wdl;
}

}  // namespace

int rankRootByTables(SearchTables& tables, const Position& pos, Move* rootList, int rootCount, TableRoot& root) {
    root.active = false;
    tables.syzygyCardinality = 0;
    const int limit = std::min(tables.syzygy.largest, tables.syzygySettings.probeLimit);
    if (limit <= 0) return rootCount;
    tables.syzygyCardinality = limit;
    if (menOf(pos) > limit || anyCastling(pos)) return rootCount;
    if (!probeRoot(tables.syzygy, pos, RootProbeOptions{}, root.probe)) return rootCount;
    const bool rule50 = tables.syzygySettings.rule50;
    // The best of the moves the search may make at all (searchmoves), then
    // those of its rank.
    auto allowed = [&](Move m) { return std::find(rootList, rootList + rootCount, m) != rootList + rootCount; };
    const RootTableMove* best = nullptr;
    for (int i = 0; i < root.probe.count && best == nullptr; ++i)
        if (allowed(root.probe.moves[i].move)) best = &root.probe.moves[i];
    if (best == nullptr) return rootCount;
    int kept = 0;
    for (int i = 0; i < root.probe.count; ++i) {
        const RootTableMove& m = root.probe.moves[i];
        if (!allowed(m.move)) continue;
        const bool same = rule50 ? m.rank == best->rank : sign(m.rank) == sign(best->rank);
        if (same) rootList[kept++] = m.move;
    }
    root.active = true;
    // Ranked by distance, the root's moves already keep the result; and a
    // root that is not won has nothing to gain from the tree's probes.
    if (root.probe.byDtz || counted(best->wdl, rule50) <= Wdl::Draw) tables.syzygyCardinality = 0;
    return kept;
}

int tableRootScore(const TableRoot& root, bool rule50, Move move, int searchScore) {
    if (!root.active || isMateScore(searchScore)) return searchScore;
    for (int i = 0; i < root.probe.count; ++i) {
        const RootTableMove& m = root.probe.moves[i];
        if (m.move != move) continue;
        const int distance = std::max(1, m.dtz < 0 ? -m.dtz : m.dtz);
        switch (counted(m.wdl, rule50)) {
            case Wdl::Win: return TablebaseWinScore - distance;
            case Wdl::CursedWin: return CursedWinScore;
            case Wdl::Draw: return 0;
            case Wdl::BlessedLoss: return -CursedWinScore;
            case Wdl::Loss: return -TablebaseWinScore + distance;
        }
    }
    return searchScore;
}

bool probeTablesInSearch(SearchTables& tables, const Position& pos, int depth, int ply, TableNodeScore& out) {
    const int men = menOf(pos);
    const int cardinality = tables.syzygyCardinality;
    if (men > cardinality || (men == cardinality && depth < tables.syzygySettings.probeDepth)) return false;
    const std::optional<Wdl> wdl = probeWdl(tables.syzygy, pos);
    if (!wdl) return false;
    tables.tbHits.fetch_add(1, std::memory_order_relaxed);
    switch (counted(*wdl, tables.syzygySettings.rule50)) {
        case Wdl::Win: out = {TablebaseWinScore - ply, BoundLower}; break;
        case Wdl::CursedWin: out = {CursedWinScore, BoundExact}; break;
        case Wdl::Draw: out = {0, BoundExact}; break;
        case Wdl::BlessedLoss: out = {-CursedWinScore, BoundExact}; break;
        case Wdl::Loss: out = {-TablebaseWinScore + ply, BoundUpper}; break;
    }
    return true;
}
