// What the UCI front end asks of the search driver, and what it gets back.
// One job at a time, run on the background thread.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/search.h"

struct UciLimits {
    int depth = 0;               // deepest iteration; 0 for no limit
    std::uint64_t nodes = 0;     // node budget; 0 for no limit
    std::int64_t moveTime = -1;  // milliseconds for this move; -1 for none
    std::int64_t clock = -1;     // the engine's remaining time (ms); -1 for none
    std::int64_t increment = 0;  // milliseconds added after each move
    std::int64_t movesToGo = 0;  // moves to the next time control; 0 for the rest of the game
    bool ponder = false;         // no time limit until "ponderhit"
    bool infinite = false;       // no time limit at all
};

struct UciJob {
    Position position;  // the search's own copy of the game position
    UciLimits limits;
    // The game's repeated positions, slots 99 downward, ended by a zero slot.
    std::uint64_t gameKeys[GameRepetitionSlots];
};

struct UciResult {
    Move best = 0;    // 0 when the position has no legal move
    Move ponder = 0;  // the expected reply, 0 when there is none
};

// On the main thread, before the search thread starts.
void prepareUciSearch(UciJob& job);
// On the search thread: the whole search, with its "info" lines.
UciResult runUciSearch(UciJob& job);
// On the main thread while the search runs: end it soon.
void uciStop(UciJob& job);
// On the main thread while a pondering search runs: the clock now counts.
void uciPonderhit(UciJob& job);
