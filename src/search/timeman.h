// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The time manager: every rule that turns what a front end knows of the
// clock (the time left, the increment, the moves to the next control, a
// fixed time per move, Move Overhead, Time Usage, a strength level's share)
// into the two limits of a search. Both protocols fill a TimeRequest and
// read it with searchTime into their SearchLimits; the driver asks
// searchTimeLimits for the limits as the search starts and
// softLimitAfterIteration after each iteration. No rule gives a negative
// limit: a clock that cannot pay for the move gives limits of 0, the least
// search there is (the driver still searches a move, and stops within its
// first iterations).
#pragma once

#include <cstdint>

// Ten hours: the longest any search runs, and the limits of one that has
// none (pondering, analysis). A longer deadline could pass the wrap of the
// search's 32-bit millisecond clock.
constexpr std::int32_t NoTimeLimitMs = 36000000;

// Milliseconds from the search's start, never negative.
struct TimeLimits {
    std::int32_t soft;  // looked at between iterations: no iteration starts past it
    std::int32_t hard;  // enforced inside the tree through the search's deadline
};

// The clock's share per move keeps this much back: what is left above three
// seconds is shared out over the moves.
constexpr std::uint32_t ShareReserveCs = 300;
// The share of xboard's clock before it has said otherwise: five minutes
// for forty moves.
constexpr std::uint32_t DefaultMoveShareCs = (30000 - ShareReserveCs) / 40;
// The least Time Usage (percent): what the option takes and where a weak
// level's share of it stops.
constexpr int MinTimeUsagePercent = 10;
constexpr int MaxTimeUsagePercent = 500;

// One search's time as a front end was given it (milliseconds; -1: none).
struct TimeRequest {
    std::int64_t clockMs = -1;      // the engine's remaining time
    std::int64_t incrementMs = 0;   // added after each move
    std::uint32_t movesToGo = 0;    // to the next time control, 0: the rest of the game
    std::int64_t moveTimeMs = -1;   // a fixed time for this move
    std::int64_t moveShareCs = -1;  // the clock's share per move; -1: from this clock
    std::int64_t overheadMs = 0;    // Move Overhead: kept back from the clock and the move time
    int usagePercent = 100;         // Time Usage: percent of the clock's usual limits
};

// A request as the time rules read it (SearchLimits::time): the overhead
// taken off, each number in the rules' unit and range.
struct SearchTime {
    std::uint32_t clockCs = 0;                       // centiseconds left
    std::uint32_t movesToGo = 0;                     // to the next control; 0: the rest of the game
    std::uint32_t incrementMs = 0;                   // added after each move
    std::uint32_t moveShareCs = DefaultMoveShareCs;  // the front end's per-move share of the clock
    std::uint32_t moveTimeMs = 0;                    // both limits of the move; 0: the clock decides
    int usagePercent = 100;                          // of the clock's limits (100: the usual rule)
};

// The one reading of a request for both protocols. The overhead comes off
// the clock and the move time. A clock of 0 (or one the overhead uses up)
// and a move time of 0 are the least time, not none: the driver still
// searches a move, and stops within its first iterations. A move time is
// at least a millisecond and at most NoTimeLimitMs. A request with neither
// a clock nor a move time has no limit (NoTimeLimitMs), which only a ponder
// hit can bring in: a ponder search without a clock goes on as if unlimited.
// Without a share the clock's own share over the moves to go is taken.
SearchTime searchTime(const TimeRequest& request);

// The limits of a search: NoTimeLimitMs for both unless it is `timed`; a
// timed one has its fixed move time, or the clock's limits (clockLimits)
// scaled by its Time Usage (scaleTimeLimits). `continued`: the search goes
// on from the previous one's deep root entry (see clockLimits).
TimeLimits searchTimeLimits(const SearchTime& time, bool timed, bool continued);

// The clock's limits in milliseconds with `clockCs` centiseconds left,
// `movesToGo` moves to the next control (0: the rest of the game, sudden
// death), the increment and the front end's share per move:
// - sudden death: the clock less the increment and a reserve, spread over
//   the moves a game is assumed to have left, plus the increment (soft);
//   at most seven times that and half a second short of the flag (hard);
// - moves to go: the clock less a second's margin over the moves (soft); at
//   most seven times that, and no more than leaves the other moves two
//   thirds of their share (hard);
// - continued from the previous search: 70% of both, the root's value
//   being known already.
TimeLimits clockLimits(std::uint32_t movesToGo, std::uint32_t clockCs, bool continued, std::uint32_t incrementMs,
                       std::uint32_t moveShareCs);

// A timed search's limits scaled by `percent` (100: unchanged), for a user
// who wants the engine to use more or less of its clock. In sudden death
// the increment (`incrementMs`) in each limit is kept as it is and only the
// share of the clock is scaled: the increment comes back after every move,
// so spending a multiple of it would drain the clock to its floor within a
// few dozen moves and leave the rest of the game to near-instant moves. The
// hard limit never goes past what the clock (`clockCs` centiseconds, the
// move overhead already taken off) can pay: half a second kept in sudden
// death, a second with moves to go; the soft limit never past the hard one.
TimeLimits scaleTimeLimits(TimeLimits limits, int percent, std::uint32_t clockCs, std::uint32_t movesToGo,
                           std::uint32_t incrementMs);

// The soft limit the time spent so far is held against after an iteration
// at `depth`: 30% more once the best move has changed from one deep
// iteration to the next, three times as much while the search is unsettled
// (a mate has been seen, or the score moved by more than a pawn from the
// iteration before; `scoreJump` is that move, 0 when there is none).
std::int32_t softLimitAfterIteration(std::int32_t soft, int depth, bool bestMoveChanged, bool mateSeen, int scoreJump);

// The clock's share per move in centiseconds: what is left above the
// reserve over the moves (never negative; 0 without moves).
std::uint32_t moveShare(std::uint32_t clockCs, std::uint32_t moves);
// xboard's share when "time" reports a clock larger than any before (a new
// control has begun): over the control's moves, or over the moves a whole
// game is assumed to have when the control is the whole game.
std::uint32_t newClockShare(std::uint32_t clockCs, std::uint32_t movesPerControl);
// xboard's share taken at the game's first search, over the moves to go,
// or over the moves a game is assumed to have left when none are counted.
std::uint32_t firstSearchShare(std::uint32_t clockCs, std::uint32_t movesToGo);

// A strength level's Time Usage: its percent of the user's, never below
// the least the option takes.
int levelTimeUsage(int usagePercent, int levelPercent);
