// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The time rules. The arithmetic is in doubles, as the limits have always
// been computed, and truncated toward zero at the steps where it always
// was: a change of order or of rounding moves limits by a millisecond and
// with them the moves of timed games.
#include "search/timeman.h"

#include <algorithm>
#include <limits>

namespace {

// Moves a game is assumed to have left when the clock does not say (sudden
// death): the clock is planned over this many.
constexpr std::uint32_t AssumedMovesLeft = 50;
// Moves a whole game is assumed to have, for the share of a new clock in
// sudden death.
constexpr std::uint32_t AssumedMovesPerGame = 60;
// The soft limit is the move's share of the clock divided by this: an
// iteration started just before the soft limit runs on well past it, and
// the move as a whole should come out near its share.
constexpr double SoftShareDivisor = 2.3;
// The hard limit is at most this many soft limits: room for the iteration
// the soft limit let start, not for one move that takes the game.
constexpr double HardPerSoft = 7.0;
// Sudden death: kept off the clock before it is shared out (also the most
// the hard limit may leave of it before the increment) ...
constexpr double SuddenDeathReserveMs = 700.0;
// ... and the hard limit never comes nearer the flag than this.
constexpr double SuddenDeathFlagMarginMs = 500.0;
// Moves to go: the margin kept on the clock by both limits, and the least
// clock the soft limit reads (so that it stays above zero at the control).
constexpr double ControlMarginMs = 1000.0;
constexpr double ControlLeastClockMs = 1100.0;
// Added to the moves to go, so that the move before the control does not
// plan with the whole clock.
constexpr double ExtraMovesToGo = 0.3;
// The hard limit leaves each other move to the control two thirds of its
// share: centiseconds to milliseconds (10) times 2/3, as the rule has
// always written it (one unit in the last place below 20.0 / 3).
constexpr double OtherMovesMsPerShareCs = 6.666666666666666;
// A search that continues the previous one's deep root entry knows the
// root's value already: it takes this share of both limits.
constexpr double ContinuedShare = 0.7;
// After an iteration: from this depth on a new best move buys the soft
// limit this factor ...
constexpr int BestMoveChangeDepth = 8;
constexpr double BestMoveChangeFactor = 1.3;
// ... and an unsettled search (a mate seen, a score that jumped by more
// than this many centipawns) this one.
constexpr int ScoreJumpCp = 110;
constexpr double UnsettledFactor = 3.0;

// Truncation toward zero into 32 bits; absurd clocks saturate instead of
// leaving the representable range.
std::int32_t truncate32(double x) {
    if (!(x > static_cast<double>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(x < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(x);
}

// A limit the clock cannot pay for is no time at all, never a negative one.
TimeLimits atLeastZero(TimeLimits limits) { return {std::max(limits.soft, 0), std::max(limits.hard, 0)}; }

}  // namespace

SearchTime searchTime(const TimeRequest& request) {
    SearchTime time;
    time.usagePercent = request.usagePercent;
    const std::int64_t overhead = request.overheadMs;
    if (request.moveTimeMs >= 0)
        time.moveTimeMs =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(request.moveTimeMs - overhead, 1, NoTimeLimitMs));
    else if (request.clockMs < 0)
        time.moveTimeMs = NoTimeLimitMs;
    if (request.clockMs >= 0) {
        // The time rules count the clock in centiseconds and the increment
        // in milliseconds, at full precision.
        const std::int64_t clockMs = std::max<std::int64_t>(request.clockMs - overhead, 0);
        time.clockCs = static_cast<std::uint32_t>(std::min<std::int64_t>(clockMs / 10, 0x7FFFFFFF));
        time.movesToGo = request.movesToGo;
        time.incrementMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(request.incrementMs, 0, 0x7FFFFFFF));
        time.moveShareCs = request.moveShareCs >= 0
                               ? static_cast<std::uint32_t>(std::min<std::int64_t>(request.moveShareCs, 0xFFFFFFFF))
                               : moveShare(time.clockCs, request.movesToGo);
    }
    return time;
}

TimeLimits searchTimeLimits(const SearchTime& time, bool timed, bool continued) {
    if (!timed) return {NoTimeLimitMs, NoTimeLimitMs};
    if (time.moveTimeMs > 0) {
        const std::int32_t fixed = truncate32(static_cast<double>(time.moveTimeMs));
        return {fixed, fixed};
    }
    const TimeLimits clock = clockLimits(time.movesToGo, time.clockCs, continued, time.incrementMs, time.moveShareCs);
    return scaleTimeLimits(clock, time.usagePercent, time.clockCs, time.movesToGo, time.incrementMs);
}

TimeLimits clockLimits(std::uint32_t movesToGo, std::uint32_t clockCs, bool continued, std::uint32_t incrementMs,
                       std::uint32_t moveShareCs) {
    const double t = static_cast<double>(clockCs) * 10.0;
    const double inc = incrementMs;
    TimeLimits limits;
    if (movesToGo == 0) {
        const std::int32_t base = truncate32((t - inc - SuddenDeathReserveMs) / SoftShareDivisor / AssumedMovesLeft);
        const double inner = static_cast<double>(truncate32(std::min(t - SuddenDeathReserveMs, HardPerSoft * base)));
        limits.hard = truncate32(std::min(t - SuddenDeathFlagMarginMs, inner + inc));
        limits.soft = truncate32(static_cast<double>(base) + inc);
    } else {
        limits.soft = truncate32((std::max(t, ControlLeastClockMs) - ControlMarginMs) / SoftShareDivisor /
                                 (movesToGo + ExtraMovesToGo));
        limits.hard = truncate32(std::min(
            t - ControlMarginMs - (movesToGo - 1.0) * moveShareCs * OtherMovesMsPerShareCs, HardPerSoft * limits.soft));
    }
    if (continued) {
        limits.soft = truncate32(limits.soft * ContinuedShare);
        limits.hard = truncate32(limits.hard * ContinuedShare);
    }
    return atLeastZero(limits);
}

TimeLimits scaleTimeLimits(TimeLimits limits, int percent, std::uint32_t clockCs, std::uint32_t movesToGo,
                           std::uint32_t incrementMs) {
    if (percent == 100) return limits;
    const double t = static_cast<double>(clockCs) * 10.0;
    const double cap = std::max(0.0, t - (movesToGo == 0 ? SuddenDeathFlagMarginMs : ControlMarginMs));
    const double increment = movesToGo == 0 ? static_cast<double>(incrementMs) : 0.0;
    auto scale = [&](std::int32_t limit) {
        const double kept = std::clamp(static_cast<double>(limit), 0.0, increment);
        return kept + (static_cast<double>(limit) - kept) * percent / 100.0;
    };
    TimeLimits scaled;
    scaled.hard = truncate32(std::min(scale(limits.hard), cap));
    scaled.soft = truncate32(std::min(scale(limits.soft), static_cast<double>(scaled.hard)));
    return atLeastZero(scaled);
}

std::int32_t softLimitAfterIteration(std::int32_t soft, int depth, bool bestMoveChanged, bool mateSeen, int scoreJump) {
    std::int32_t limit = soft;
    if (depth >= BestMoveChangeDepth && bestMoveChanged) limit = truncate32(soft * BestMoveChangeFactor);
    if (mateSeen || scoreJump > ScoreJumpCp) limit = truncate32(UnsettledFactor * soft);
    return limit;
}

std::uint32_t moveShare(std::uint32_t clockCs, std::uint32_t moves) {
    if (moves == 0 || clockCs <= ShareReserveCs) return 0;
    return (clockCs - ShareReserveCs) / moves;
}

std::uint32_t newClockShare(std::uint32_t clockCs, std::uint32_t movesPerControl) {
    return moveShare(clockCs, movesPerControl != 0 ? movesPerControl : AssumedMovesPerGame);
}

std::uint32_t firstSearchShare(std::uint32_t clockCs, std::uint32_t movesToGo) {
    return moveShare(clockCs, movesToGo != 0 ? movesToGo : AssumedMovesLeft);
}

int levelTimeUsage(int usagePercent, int levelPercent) {
    return std::max(MinTimeUsagePercent, usagePercent * levelPercent / 100);
}
