// The UCI front end's use of the search driver: its limits mapped onto the
// driver's time rules, and the driver's progress reports printed as "info".
#include "frontend/uci_search.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "frontend/loop.h"
#include "frontend/uci.h"
#include "position/game.h"
#include "search/search.h"

namespace {

// The UCI searches' own worker and signals: the xboard engine's are never
// used in a UCI session, but keeping them apart keeps each front end whole.
SearchWorker uciWorker;
SearchControl uciControl;
// The position the running search started from, for the move texts of its
// lines; written before the search thread starts, read only by it.
Position rootPosition;

// "info depth D score cp S|mate M nodes N nps X time T pv ...", the line
// played out on a copy of the root so that each move is written in UCI
// text; the line stops at its first terminator (or a move that does not
// fit, which the table's line may hold after a cut).
void printUciThinking(const ThinkingLine& line) {
    char text[4096];
    char score[24];
    uciScoreText(line.score, score);
    const std::uint64_t nps = line.milliseconds > 0 ? line.nodes * 1000u / line.milliseconds : 0;
    int length = std::snprintf(text, sizeof text, "info depth %d score %s nodes %" PRIu64 " nps %" PRIu64
                               " time %u pv", line.depth, score, line.nodes, nps, line.milliseconds);
    Position pos = rootPosition;
    for (int i = 0; i < PvColumns && length < static_cast<int>(sizeof text) - 16; ++i) {
        const Move m = line.pv[i];
        if (moveFrom(m) == moveTo(m) || !isLegalMove(pos, moveFrom(m), moveTo(m))) break;
        char move[6];
        uciMoveText(pos, m, move);
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " %s", move);
        UndoRecord undo;
        makeMove(pos, moveFrom(m), moveTo(m), undo);
    }
    text[length++] = '\n';
    text[length] = '\0';
    writeLine(text);
}

}  // namespace

void prepareUciSearch(UciJob& job) {
    rootPosition = job.position;
    uciControl.reset();
}

UciResult runUciSearch(UciJob& job) {
    const UciLimits& l = job.limits;
    SearchLimits limits;
    limits.thinking = printUciThinking;
    limits.control = &uciControl;
    limits.gameKeys = job.gameKeys;
    limits.maxDepth = l.depth > 0 ? l.depth : MaxSearchDepth;
    limits.nodeBudget = l.nodes;
    const bool clock = l.clock >= 0;
    const bool timed = clock || l.moveTime > 0;
    // Searches without any time limit are analysis; "go ponder" is a ponder
    // search that a "ponderhit" turns into the timed one.
    limits.mode = l.ponder ? 1 : (l.infinite || !timed) ? 2 : 0;
    if (l.moveTime > 0) limits.moveTime = static_cast<std::uint32_t>(std::min<std::int64_t>(l.moveTime, 36000000));
    if (clock) {
        // The clock in centiseconds, as the time rules take it; the increment
        // in milliseconds, at full precision.
        const std::int64_t centiseconds = std::min<std::int64_t>(l.clock / 10, 0x7FFFFFFF);
        limits.clockTime = static_cast<std::uint32_t>(centiseconds);
        limits.movesToGo = static_cast<std::uint32_t>(l.movesToGo);
        limits.incrementMilliseconds = static_cast<std::int32_t>(std::min<std::int64_t>(l.increment, 0x7FFFFFFF));
        // The per-move share of the clock, as the engine turn computes it for
        // its first search: what is left above three seconds over the moves
        // to go.
        limits.baseMoveTime =
            l.movesToGo > 0 && centiseconds > 300 ? static_cast<std::uint32_t>((centiseconds - 300) / l.movesToGo) : 0;
    }
    // A ponder search without a clock or a move time has nothing to be
    // timed by after "ponderhit": it goes on as if unlimited (ten hours).
    if (l.ponder && !timed) limits.moveTime = 36000000;

    const SearchResult found = searchPosition(uciWorker, job.position, limits);
    UciResult result;
    const Position& root = rootPosition;
    if (found.move == 0 || !isLegalMove(root, moveFrom(found.move), moveTo(found.move))) {
        result.best = firstLegalMove(root);
        return result;
    }
    result.best = found.move;
    // The expected reply: the line's second entry, when it is a legal move.
    if (uciWorker.pvTable[0][0] == found.move) {
        const Move reply = uciWorker.pvTable[0][1];
        Position after = root;
        UndoRecord undo;
        makeMove(after, moveFrom(found.move), moveTo(found.move), undo);
        if (moveFrom(reply) != moveTo(reply) && isLegalMove(after, moveFrom(reply), moveTo(reply)))
            result.ponder = reply;
    }
    return result;
}

void uciStop(UciJob&) { requestStop(uciControl); }

void uciPonderhit(UciJob&) { ponderHit(uciControl); }
