// Time limits of the search driver, factored out so they can be checked.
#pragma once

#include <cstdint>

struct TimeLimits {
    std::int32_t soft;  // looked at between iterations
    std::int32_t hard;  // enforced inside the tree through searchDeadline
};

// Limits in milliseconds for a search with `clockTime` centiseconds left,
// `movesToGo` moves to the next control (0: the rest of the game), the
// increment in seconds and the front end's per-move share in centiseconds.
TimeLimits computeTimeLimits(std::uint32_t movesToGo, std::uint32_t clockTime, int mode, bool reused,
                             std::uint32_t increment, std::uint32_t moveShare);
// The same with the increment in milliseconds, at full precision.
TimeLimits computeTimeLimitsMs(std::uint32_t movesToGo, std::uint32_t clockTime, int mode, bool reused,
                               double incrementMs, std::uint32_t moveShare);
