// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Iterative deepening with time control and thinking output.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "search/alphabeta.h"
#include "search/search.h"
#include "search/state.h"
#include "search/syzygy_search.h"
#include "search/tables.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace {

// The lines of one iteration of a search for several lines: each line's
// score and its principal variation, copied from row 0 of the table before
// the next line's search overwrites it.
struct RootLines {
    int count = 0;
    int score[MaxMultiPv];
    bool upperBound[MaxMultiPv];  // see ThinkingLine
    Move pv[MaxMultiPv][PvColumns];
};

// Copies row 0 up to and including its first terminator pair.
void copyLine(const Move* row, Move* out) {
    int i = 0;
    for (; i < PvColumns - 1; ++i) {
        out[i] = row[i];
        if (isPvTerminator(row[i])) break;
    }
    out[i + 1 < PvColumns ? i + 1 : PvColumns - 1] = PvEndOfLine;
}

// One iteration of a search for `wanted` lines: line K searches the root
// with the moves of lines 1..K-1 taken out (`base`, `baseCount`: the root
// moves the search may use at all). The tree reports nothing meanwhile; the
// lines are reported together, best first, once all are searched. An
// iteration cut short by the clock keeps row 0 as the search left it when
// its first line was cut, and line 1 of the iteration otherwise; either way
// it reports nothing. Returns line 1's score (the tree's value when cut in
// line 1), and row 0 holds line 1.
int searchLines(SearchWorker& worker, Position& pos, int depth, int wanted, const Move* base, int baseCount,
                bool restricted, RootLines& lines) {
    const ThinkingOutput thinking = worker.thinking;
    worker.thinking = nullptr;
    Move allowed[MaxMoves];
    lines.count = 0;
    int firstScore = -NoBound;
    for (int k = 0; k < wanted; ++k) {
        if (k == 0) {
            worker.rootMoves = restricted ? base : nullptr;
            worker.rootMoveCount = baseCount;
        } else {
            int n = 0;
            for (int i = 0; i < baseCount; ++i) {
                bool taken = false;
                for (int j = 0; j < k && !taken; ++j) taken = lines.pv[j][0] == base[i];
                if (!taken) allowed[n++] = base[i];
            }
            worker.rootMoves = allowed;
            worker.rootMoveCount = n;
        }
        worker.rootLine = k;
        const int score = alphaBeta(worker, pos, depth, 0, -NoBound, NoBound, PvNode);
        if (k == 0) firstScore = score;
        if (worker.searchAborted) break;
        lines.score[k] = score;
        lines.upperBound[k] = worker.rootUpperBound;
        copyLine(worker.pvTable[0], lines.pv[k]);
        lines.count = k + 1;
    }
    worker.rootMoves = restricted ? base : nullptr;
    worker.rootMoveCount = baseCount;
    worker.rootLine = 0;
    worker.thinking = thinking;
    if (lines.count == 0) return firstScore;
    if (lines.count < wanted) {
        copyLine(lines.pv[0], worker.pvTable[0]);
        lines.count = 0;
        return lines.score[0];
    }
    // Best first; a later line that came out better than an earlier one (the
    // tree's pruning differs with the root's moves) moves up.
    for (int i = 1; i < lines.count; ++i) {
        for (int j = i; j > 0 && lines.score[j] > lines.score[j - 1]; --j) {
            std::swap(lines.score[j], lines.score[j - 1]);
            std::swap(lines.upperBound[j], lines.upperBound[j - 1]);
            std::swap(lines.pv[j], lines.pv[j - 1]);
        }
    }
    copyLine(lines.pv[0], worker.pvTable[0]);
    return lines.score[0];
}

}  // namespace

void stopSearch(SearchControl& control) {
    control.deadline.store(platform::milliseconds() - 100, std::memory_order_relaxed);
}

void requestStop(SearchControl& control) {
    control.stop.store(true, std::memory_order_relaxed);
    stopSearch(control);
}

void ponderHit(SearchControl& control) {
    control.ponderhit.store(true, std::memory_order_relaxed);
    const std::uint32_t start = control.startTime.load(std::memory_order_relaxed);
    const std::int32_t hard = control.timedHard.load(std::memory_order_relaxed);
    control.deadline.store(start + static_cast<std::uint32_t>(hard), std::memory_order_relaxed);
}

SearchResult searchPosition(SearchWorker& worker, Position& pos, const SearchLimits& limits) {
    SearchResult result;
    // The root's pawn rows laid out for its kings and its sums recomputed
    // first: every position after it, the ones the mate test makes
    // included, is consistent with them.
    orientPawnRows(pos);
    // Nothing to choose from: no search, a zero move and the game's score.
    if (const int outcome = gameResult(pos); outcome != 0) {
        result.score = outcome == 2 ? -MateScore : 0;
        return result;
    }
    const int maxDepth = limits.maxDepth > MaxSearchDepth ? MaxSearchDepth : limits.maxDepth;
    const SearchMode mode = limits.mode;
    SearchTables& tables = *worker.tables;
    SearchControl& control = limits.control != nullptr ? *limits.control : worker.ownControl;
    worker.control = &control;
    worker.mode = mode;
    worker.thinking = limits.thinking;
    worker.currentMove = limits.currentMove;
    worker.currentMoveAfterMs = limits.currentMoveAfterMs;
    worker.nodeBudget = limits.nodeBudget;
    worker.nodeSink = nullptr;
    worker.otherNodes = helperNodeCounts(tables.pool);
    worker.otherCount = searchThreads(tables.pool) - 1;
    if (limits.gameKeys != nullptr)
        std::memcpy(worker.repetitionKeys, limits.gameKeys, GameRepetitionSlots * sizeof(std::uint64_t));
    else
        std::memset(worker.repetitionKeys, 0, GameRepetitionSlots * sizeof(std::uint64_t));

    // 1. Fresh evaluation state for this position.
    clearEvalCache(*worker.eval);

    // 2. Counters and principal variations.
    worker.nodeCount = 0;
    worker.runawayCheckAt = 0;
    std::memset(worker.pvTable, 0, sizeof worker.pvTable);
    const std::uint32_t startTime = platform::milliseconds();
    worker.searchStartTime = startTime;
    worker.searchAborted = 0;

    // The root moves: all legal ones, or those of the front end's list that
    // are legal (each once).
    Move rootList[MaxMoves];
    int rootCount = legalMoves(pos, rootList);
    bool restricted = limits.rootMoves != nullptr;
    if (restricted) {
        int n = 0;
        for (int i = 0; i < limits.rootMoveCount && i < MaxMoves; ++i) {
            const Move m = limits.rootMoves[i];
            bool legal = false, seen = false;
            for (int j = 0; j < rootCount && !legal; ++j) legal = rootList[j] == m;
            for (int j = 0; j < n && !seen; ++j) seen = rootList[j] == m;
            if (legal && !seen) {
                // Moved forward in place: entries before n are the kept ones.
                for (int j = n; j < rootCount; ++j)
                    if (rootList[j] == m) {
                        std::swap(rootList[j], rootList[n]);
                        break;
                    }
                ++n;
            }
        }
        rootCount = n;
        if (rootCount == 0) return result;  // nothing may be searched
    }
    // Endgame tables: a root in them searches only the moves that keep its
    // best result, and shows the tables' score unless the search finds a
    // mate.
    tables.tbHits.store(0, std::memory_order_relaxed);
    TableRoot tableRoot;
    if (const int kept = rankRootByTables(tables, pos, rootList, rootCount, tableRoot); kept != rootCount) {
        rootCount = kept;
        restricted = true;
    }
    const bool rule50 = tables.syzygySettings.rule50;
    if (tableRoot.active && limits.thinking != nullptr)
        worker.thinking = [&limits, &tableRoot, rule50](const ThinkingLine& line) {
            ThinkingLine shown = line;
            shown.score = tableRootScore(tableRoot, rule50, line.pv[0], line.score);
            limits.thinking(shown);
        };
    worker.rootMoves = restricted ? rootList : nullptr;
    worker.rootMoveCount = rootCount;
    worker.rootLine = 0;
    const bool severalLines = limits.multiPv > 1;
    const int wantedLines = std::min({limits.multiPv, MaxMultiPv, rootCount});
    RootLines lines;
    auto shownLines = [&](int count) { return limits.shownLines > 0 ? std::min(count, limits.shownLines) : count; };
    // One line shown of several searched reads as an ordinary search's line.
    auto lineNumber = [&](int k) { return limits.shownLines == 1 ? 0 : k + 1; };

    // 3. Continue the previous search from an exact, deep root entry, or
    // start from an empty table. The entry speaks for the whole root and one
    // line only, so a search of several lines or of some root moves starts
    // afresh. An entry deeper than eight plies is worth continuing; one that
    // scores a mate within twelve plies (beyond 9988) is not continued: a
    // fresh search finds a mate that short again in its first iterations.
    HashProbe probe;
    probe.moveFrom = 0;
    probe.moveTo = 0;
    bool reused = false;
    int startDepth = 1;
    if (!severalLines && !restricted && hashProbe(tables.tt, 0, pos, probe, 0) && probe.lower == probe.upper &&
        isGeneratedMove(pos, probe.moveFrom, probe.moveTo) && probe.depth > 8 && std::abs(probe.lower) < 9988 &&
        probe.depth <= maxDepth) {
        ageTranspositionTable(tables.tt);
        reused = true;
        startDepth = probe.depth;
    } else {
        clearTranspositionTable(tables.tt);
    }

    // 4. Time limits: none when pondering or analysing, until a ponder hit
    // brings in the clock's limits.
    const TimeLimits timed = searchTimeLimits(limits.time, true, reused);
    const TimeLimits unlimited = mode == SearchMode::Timed ? timed : searchTimeLimits(limits.time, false, reused);
    control.startTime.store(startTime, std::memory_order_relaxed);
    control.timedHard.store(timed.hard, std::memory_order_relaxed);
    auto currentLimits = [&]() -> const TimeLimits& {
        return mode != SearchMode::Timed && !control.ponderhit.load(std::memory_order_relaxed) ? unlimited : timed;
    };

    // 5. Iterations, with the helper threads (if any) on the same root.
    startHelpers(tables.pool, pos, worker);
    Move (&pv)[PvRows][PvColumns] = worker.pvTable;
    Move bestByIteration[MaxSearchDepth + 1] = {};
    int lastScore = -NoBound;
    int previousScore = -NoBound;
    int mateCount = 0;
    Move savedPv[2] = {0, 0};
    int score = lastScore;
    std::uint32_t now = startTime;
    for (int i = startDepth; i <= maxDepth; ++i) {
        if (worker.searchAborted || control.stop.load(std::memory_order_relaxed)) break;
        worker.iterationDepth = i;
        pv[i][0] = 0;
        control.deadline.store(startTime + static_cast<std::uint32_t>(currentLimits().hard),
                               std::memory_order_relaxed);

        if (reused && i == startDepth) {
            // Taken from the table, not searched: nothing is reported. Its
            // line would carry the earlier search's depth and score with
            // this search's empty counts (one node, no time, an aged table);
            // the next iteration reports what this search has found.
            pv[0][0] = makeMoveCode(probe.moveFrom, probe.moveTo);
            pv[0][1] = PvTableCut;
            worker.nodeCount = 1;
            score = probe.lower;
        } else if (!severalLines) {
            worker.selDepth = 0;
            score = alphaBeta(worker, pos, i, 0, -NoBound, NoBound, PvNode);
        } else {
            worker.selDepth = 0;
            score = searchLines(worker, pos, i, wantedLines, rootList, rootCount, restricted, lines);
            if (lines.count > 0) {
                result.lineCount = lines.count;
                for (int k = 0; k < lines.count; ++k) {
                    result.lineMoves[k] = lines.pv[k][0];
                    result.lineScores[k] = lines.score[k];
                }
            }
            if (lines.count > 0 && i > 2 && worker.thinking != nullptr) {
                const std::uint32_t elapsed = platform::milliseconds() - startTime;
                for (int k = 0; k < shownLines(lines.count); ++k)
                    worker.thinking(ThinkingLine{i, lines.score[k], elapsed, totalNodes(worker), lines.pv[k], mode,
                                                 &pos, lineNumber(k), worker.selDepth, lines.upperBound[k]});
            }
        }

        bestByIteration[i] = pv[0][0];
        now = platform::milliseconds();

        // Accept or reject the iteration's result.
        const Move first = pv[0][0];
        if (!isGeneratedMove(pos, moveFrom(first), moveTo(first))) {
            score = lastScore;
            pv[0][0] = savedPv[0];
            pv[0][1] = savedPv[1];
        } else {
            // A score beyond any mate is the -NoBound of an iteration cut
            // short at its root: the last iteration's score stands.
            if (std::abs(score) < 10100) {
                previousScore = lastScore;
                lastScore = score;
            } else {
                score = lastScore;
            }
            savedPv[0] = pv[0][0];
            savedPv[1] = pv[0][1];
        }
        result.move = pv[0][0];
        result.depthReached = i;

        // The sixth iteration that scores beyond 8900, a mate's score or
        // nearly one, ends the search: the result is taken as settled.
        if (std::abs(score) > 8900 && ++mateCount > 5) break;
        // A mate goal: a mate in that many moves or fewer has been found.
        if (limits.mateIn > 0 && score >= MateScore - (2 * limits.mateIn - 1)) {
            // The first two iterations report nothing by themselves; the
            // mate found there is reported all the same.
            if (i <= 2 && worker.thinking != nullptr) {
                const std::uint32_t elapsed = now - startTime;
                if (lines.count > 0) {
                    for (int k = 0; k < shownLines(lines.count); ++k)
                        worker.thinking(ThinkingLine{i, lines.score[k], elapsed, totalNodes(worker), lines.pv[k],
                                                     mode, &pos, lineNumber(k), worker.selDepth, lines.upperBound[k]});
                } else {
                    worker.thinking(ThinkingLine{i, score, elapsed, totalNodes(worker), pv[0], mode, &pos, 0,
                                                 worker.selDepth, worker.rootUpperBound});
                }
            }
            break;
        }

        // Time for another iteration?
        const bool bestMoveChanged = bestByIteration[i - 1] != 0 && bestByIteration[i - 1] != bestByIteration[i];
        const int scoreJump = previousScore > -NoBound ? std::abs(score - previousScore) : 0;
        const std::int32_t limit =
            softLimitAfterIteration(currentLimits().soft, i, bestMoveChanged, mateCount > 0, scoreJump);
        if (now - startTime > static_cast<std::uint32_t>(limit)) break;
    }

    stopHelpers(tables.pool);
    worker.rootMoves = nullptr;
    worker.rootMoveCount = 0;
    worker.thinking = limits.thinking;  // not the tables' wrapper of this search's locals
    result.elapsed = now - startTime;
    result.score = tableRootScore(tableRoot, rule50, pv[0][0], score);
    for (int k = 0; k < result.lineCount; ++k)
        result.lineScores[k] = tableRootScore(tableRoot, rule50, result.lineMoves[k], result.lineScores[k]);
    result.line[0] = pv[0][0];
    result.line[1] = pv[0][1];
    return result;
}
