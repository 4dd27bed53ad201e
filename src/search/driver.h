// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Time limits of the search driver, factored out so they can be checked.
#pragma once

#include <cstdint>

#include "search/search.h"

struct TimeLimits {
    std::int32_t soft;  // looked at between iterations
    std::int32_t hard;  // enforced inside the tree through searchDeadline
};

// Limits in milliseconds for a search with `clockTime` centiseconds left,
// `movesToGo` moves to the next control (0: the rest of the game), the
// increment in seconds and the front end's per-move share in centiseconds.
TimeLimits computeTimeLimits(std::uint32_t movesToGo, std::uint32_t clockTime, SearchMode mode, bool reused,
                             std::uint32_t increment, std::uint32_t moveShare);
// The same with the increment in milliseconds, at full precision.
TimeLimits computeTimeLimitsMs(std::uint32_t movesToGo, std::uint32_t clockTime, SearchMode mode, bool reused,
                               double incrementMs, std::uint32_t moveShare);

// A timed search's limits scaled by `percent` (100: unchanged), for a user
// who wants the engine to use more or less of its clock. In sudden death
// the increment (`incrementMs`) in each limit is kept as it is and only the
// share of the clock is scaled: the increment comes back after every move,
// so spending a multiple of it would drain the clock to its floor within a
// few dozen moves and leave the rest of the game to near-instant moves. The
// hard limit never goes past what the clock (`clockTime` centiseconds, the
// move overhead already taken off) can pay: half a second kept in sudden
// death, a second with moves to go; the soft limit never past the hard one.
TimeLimits scaleTimeLimits(TimeLimits limits, int percent, std::uint32_t clockTime, std::uint32_t movesToGo,
                           double incrementMs);
