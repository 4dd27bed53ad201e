// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Orientation of the middle-game pawn rows by the kings' wings.
//
// The stored pawn table is laid out for a king on files a to d; for a king on
// files e to h the same values are used file-mirrored. Ranks 1 to 4 follow the
// white king, ranks 5 to 8 the black king, and both colours' pawns share the
// orientation of a square. Two kings on two wings make four layouts, all
// built at start-up; a search's root picks the one of its kings and every
// position of the search keeps it, so the incremental piece-square sums stay
// consistent whatever the kings do meanwhile.
#include <cstring>

#include "eval/eval.h"
#include "eval/weights.h"

namespace {

inline bool onQueenWing(Square king) { return king < 32; }

}  // namespace

int kingWingLayout(Square whiteKing, Square blackKing) {
    return 2 * !onQueenWing(whiteKing) + !onQueenWing(blackKing);
}

void buildPawnLayouts() {
    const int whitePawn = pieceIndex(Pawn, 0), blackPawn = pieceIndex(Pawn, 1);
    for (int layout = 1; layout < PsqLayoutCount; ++layout) {
        std::memcpy(psqLayouts[layout], psqLayouts[0], sizeof psqLayouts[0]);
        const bool whiteMirrored = (layout & 2) != 0, blackMirrored = (layout & 1) != 0;
        for (Square s = 0; s < 64; ++s) {
            const bool mirrored = (s & 7) < 4 ? whiteMirrored : blackMirrored;
            const Square t = mirrored ? s ^ 56 : s;
            psqLayouts[layout][whitePawn][s].middle = psqMiddleTable[Pawn - 1][0][t];
            psqLayouts[layout][blackPawn][s].middle = psqMiddleTable[Pawn - 1][1][t];
        }
    }
}

void orientPawnRows(Position& pos) {
    pos.psq = psqLayouts[kingWingLayout(pos.kingSquare[0], pos.kingSquare[1])];
    pos.psqMiddle = static_cast<std::int16_t>(computePsqMiddle(pos));
    pos.psqEnd = static_cast<std::int16_t>(computePsqEnd(pos));
}
