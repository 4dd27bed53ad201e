// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Random draws from a seed that is fixed or differs from run to run.
#include "search/draws.h"

#include <chrono>
#include <random>

GameDraws freshDraws() {
    GameDraws draws;
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    draws.state = (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
    return draws;
}

std::uint64_t nextRandom(std::uint64_t& state) {
    // SplitMix64: every state gives a well-mixed output, so seeds that
    // differ in one bit still draw differently from the first draw on.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double nextUnit(GameDraws& draws) {
    return static_cast<double>(nextRandom(draws.state) >> 11) * (1.0 / 9007199254740992.0);
}

void fixDrawSeed(GameDraws& draws, std::uint64_t seed) {
    draws.fixedSeed = true;
    draws.seed = seed;
    draws.state = seed;
}

void restartDraws(GameDraws& draws) {
    if (draws.fixedSeed) draws.state = draws.seed;
}
