// The UCI front end's use of the search driver: its limits mapped onto the
// driver's time rules, and the driver's progress reports printed as "info".
#include "frontend/uci_search.h"

#include "frontend/loop.h"
#include "position/game.h"
#include "search/alphabeta.h"
#include "search/search.h"

void prepareUciSearch(UciJob&) { thinkingOutput = false; }

UciResult runUciSearch(UciJob& job) {
    UciResult result;
    const UciLimits& limits = job.limits;
    Move move = 0;
    std::uint32_t elapsed = 0;
    int depth = 0;
    const int maxDepth = limits.depth > 0 ? limits.depth : MaxSearchDepth;
    int mode = 2;
    std::uint32_t movesToGo = 0, clockTime = 0;
    if (!limits.ponder && !limits.infinite && limits.clock >= 0) {
        mode = 0;
        movesToGo = static_cast<std::uint32_t>(limits.movesToGo);
        clockTime = static_cast<std::uint32_t>(limits.clock / 10);
        timeIncrement = static_cast<std::uint32_t>(limits.increment / 1000);
        baseMoveTime = movesToGo > 0 && clockTime > 300 ? (clockTime - 300) / movesToGo : 0;
    }
    searchPosition(job.position, move, elapsed, depth, movesToGo, clockTime, mode, maxDepth);
    result.best = isLegalMove(job.position, moveFrom(move), moveTo(move)) ? move : 0;
    return result;
}

void uciStop(UciJob&) { stopSearch(); }

void uciPonderhit(UciJob&) {}
