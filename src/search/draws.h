// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's random draws (weighted book moves, the choice among root
// moves of a weaker level or of an opening played for variety): from a seed
// that differs from run to run, or, with a fixed seed, from that seed again
// at every new game, so that a game can be replayed.
#pragma once

#include <cstdint>

struct GameDraws {
    bool fixedSeed = false;
    std::uint64_t seed = 0;
    std::uint64_t state = 0;
};

// Draws seeded from the system's entropy and the clock.
GameDraws freshDraws();
// The next 64 random bits of `state` (advanced).
std::uint64_t nextRandom(std::uint64_t& state);
// A number in [0, 1) from the draws (advanced).
double nextUnit(GameDraws& draws);
// Fixes the seed: the draws start from it now and at every new game.
void fixDrawSeed(GameDraws& draws, std::uint64_t seed);
// The draws of a new game: from the fixed seed again when there is one.
void restartDraws(GameDraws& draws);
