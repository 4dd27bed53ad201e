// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The piece values of the searches and the balance change of a move.
#include "search/state.h"

const int pieceValue[8] = {0, 100, 300, 300, 500, 900, 1200, 0};


int moveGainWithRemoval(const Position& pos, Move move, int extraMiddle, int extraEnd) {
    return moveGainAgainst(pos, move, taperedBalance(pos), extraMiddle, extraEnd);
}

int moveGain(const Position& pos, Move move) { return moveGainAgainst(pos, move, taperedBalance(pos)); }
