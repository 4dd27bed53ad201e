// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing strength and variety. A weaker level plays like a weaker player:
// it looks less deep and at fewer nodes, spends less of its clock, and
// chooses among its better root moves rather than always the best, small
// inaccuracies often and big mistakes rarely. The top level is full
// strength. Variety, without a book, draws the first moves of a game among the
// moves nearly as good as the best.
// Both are off by default; off, every search is the engine's usual one.
#pragma once

#include <cstdint>

#include "search/draws.h"
#include "search/search.h"

// The ratings the levels cover (UCI_Elo), on the scale of the calibration
// in bench/levels.sh (Stockfish 15.1's limited levels at 10 s + 0.1 s). The
// top level is full strength, and its label about what full strength
// measures on one thread at that clock: a higher label could not be honest.
constexpr int MinLevelElo = 1000;
constexpr int MaxLevelElo = 2200;
constexpr int DefaultLevelElo = 1500;

// What one level does.
struct LevelSettings {
    int elo;
    int depth;            // last iteration
    std::uint64_t nodes;  // node budget, 0: none
    int lines;            // root lines searched to choose from
    int temperature;      // centipawns (MoveChoice)
    int maxLoss;          // centipawns (MoveChoice)
    int timePercent;      // of the clock's usual limits
};

// The settings of a rating, between the table's neighbouring levels
// (clamped to the range).
LevelSettings levelSettings(int elo);

// How many of a game's first moves (of each side) variety draws.
constexpr int VarietyMoves = 8;
// Root lines searched to find the moves nearly as good as the best.
constexpr int VarietyLines = 4;

// How the move to play is chosen from the lines a search found: the best
// one (the default), or one drawn among the better ones (a weaker level, an
// opening played for variety; see levels.h).
struct MoveChoice {
    bool drawn = false;
    // A line that loses `loss` centipawns against the best is drawn with
    // weight exp(-loss / temperature); lines losing more than maxLoss never.
    int temperature = 0;
    int maxLoss = 0;
};

// What the options ask of the engine's play, and how far the game is.
struct PlayingStrength {
    bool limitStrength = false;  // UCI_LimitStrength
    int elo = 0;                 // UCI_Elo, when the strength is limited
    int variety = 0;             // centipawns: the opening moves drawn among those this close to the best
    int randomSeed = 0;          // fixes the draws; 0: they differ from game to game
    std::uint32_t movesPlayed = 0;  // of both sides since the game began or was set up
};

// Prepares a search whose move the engine will play (not analysis): the
// level's limits when the strength is limited, the extra lines variety
// needs in the first moves of the game. Returns how the move is to be
// chosen from what the search finds.
MoveChoice preparePlayingSearch(const PlayingStrength& strength, GameDraws& draws, SearchLimits& limits);

// The move to play: the search's own, or one drawn by `choice` among the
// lines it found (`draws` advanced).
Move chooseMove(const SearchResult& result, const MoveChoice& choice, GameDraws& draws);
