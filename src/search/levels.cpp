// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The strength levels and the choice of the move to play.
#include "search/levels.h"

#include <algorithm>
#include <cmath>

#include "search/timeman.h"

namespace {

// The levels by rating, weakest first. A rating between two rows takes the
// lower row's depth and lines and blends the rest (the node budget on a
// logarithmic scale), so a higher rating never plays weaker. A label is a
// rating on the scale of Stockfish 15.1's own limited levels at 10 s + 0.1 s
// a move, measured by bench/levels.sh (docs/gui.md has the figures and their
// intervals). Up to 1400 the depth limits the search (three or four plies,
// reached at once at any clock); from 1600 to 2000 the node budget does, so
// those levels play alike at every clock; 2200, the top, is full strength
// (the usual search and its move), which grows stronger with a slower clock.
constexpr LevelSettings levelTable[] = {
    // elo  depth  nodes     lines  temperature  maxLoss  time%
    {1000, 3, 0, 8, 120, 500, 30},
    {1200, 3, 0, 6, 65, 240, 35},
    {1400, 4, 0, 6, 60, 220, 40},
    {1600, 7, 45000, 5, 29, 112, 57},
    {1800, 10, 200000, 4, 16, 65, 70},
    {2000, 16, 1000000, 3, 6, 22, 100},
    {2200, MaxSearchDepth, 0, 1, 0, 0, 100},
};
constexpr int levelCount = static_cast<int>(sizeof levelTable / sizeof levelTable[0]);
static_assert(levelTable[0].elo == MinLevelElo && levelTable[levelCount - 1].elo == MaxLevelElo);

int blend(int low, int high, double t) { return static_cast<int>(std::lround(low + (high - low) * t)); }

// The draws follow the Random Seed option: fixed from it while it is set,
// from where they stand otherwise.
void followSeed(const PlayingStrength& strength, GameDraws& draws) {
    const auto seed = static_cast<std::uint64_t>(strength.randomSeed);
    if (seed != 0 && (!draws.fixedSeed || draws.seed != seed)) fixDrawSeed(draws, seed);
    if (seed == 0) draws.fixedSeed = false;
}

}  // namespace

LevelSettings levelSettings(int elo) {
    elo = std::clamp(elo, MinLevelElo, MaxLevelElo);
    int i = 0;
    while (i + 1 < levelCount - 1 && levelTable[i + 1].elo <= elo) ++i;
    const LevelSettings& low = levelTable[i];
    const LevelSettings& high = levelTable[i + 1];
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    if (t >= 1.0) return high;
    LevelSettings level = low;
    level.elo = elo;
    level.temperature = blend(low.temperature, high.temperature, t);
    level.maxLoss = blend(low.maxLoss, high.maxLoss, t);
    level.timePercent = blend(low.timePercent, high.timePercent, t);
    if (low.nodes != 0 && high.nodes != 0)
        level.nodes = static_cast<std::uint64_t>(
            std::llround(std::exp(std::log(double(low.nodes)) + (std::log(double(high.nodes)) - std::log(double(low.nodes))) * t)));
    return level;
}

MoveChoice preparePlayingSearch(const PlayingStrength& strength, GameDraws& draws, SearchLimits& limits) {
    MoveChoice choice;
    // The top level is full strength: one line, the search as usual.
    const bool limited = strength.limitStrength && levelSettings(strength.elo).lines > 1;
    // The first moves of each side since the game began (or was set up).
    const bool opening = strength.variety > 0 && strength.movesPlayed < 2 * VarietyMoves;
    if (!limited && !opening) return choice;
    followSeed(strength, draws);
    limits.shownLines = limits.multiPv;
    if (limited) {
        const LevelSettings level = levelSettings(strength.elo);
        limits.maxDepth = std::min(limits.maxDepth, level.depth);
        if (level.nodes != 0)
            limits.nodeBudget = limits.nodeBudget == 0 ? level.nodes : std::min(limits.nodeBudget, level.nodes);
        limits.multiPv = std::max(limits.multiPv, level.lines);
        limits.time.usagePercent = levelTimeUsage(limits.time.usagePercent, level.timePercent);
        choice.temperature = level.temperature;
        choice.maxLoss = level.maxLoss;
    } else {
        limits.multiPv = std::max(limits.multiPv, VarietyLines);
        // Nearly as likely among the moves within the margin.
        choice.temperature = 2 * strength.variety;
        choice.maxLoss = strength.variety;
    }
    choice.drawn = true;
    return choice;
}

Move chooseMove(const SearchResult& result, const MoveChoice& choice, GameDraws& draws) {
    if (!choice.drawn || result.lineCount < 2) return result.move;
    // A mate found (or suffered) in the best line is not thrown away, and no
    // line is drawn whose loss reads a mate score.
    const int best = result.lineScores[0];
    double weights[MaxMultiPv];
    double total = 0.0;
    for (int k = 0; k < result.lineCount; ++k) {
        const int loss = best - result.lineScores[k];
        const bool allowed = loss <= choice.maxLoss && std::abs(result.lineScores[k]) < MateBound;
        weights[k] = k == 0 ? 1.0 : allowed ? std::exp(-static_cast<double>(loss) / std::max(1, choice.temperature)) : 0.0;
        total += weights[k];
    }
    double draw = nextUnit(draws) * total;
    for (int k = 0; k < result.lineCount; ++k) {
        if (draw < weights[k]) return result.lineMoves[k];
        draw -= weights[k];
    }
    return result.lineMoves[0];
}
