// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Orientation of the middle-game pawn rows by the kings' wings.
//
// The stored pawn table is laid out for a king on files a to d; for a king on
// files e to h the same values are used file-mirrored. Ranks 1 to 4 follow the
// white king, ranks 5 to 8 the black king, and both colours' pawns share the
// orientation of a square. Runs before a search, never inside one, so the
// incremental piece-square sums stay consistent during the search.
#include "eval/eval.h"
#include "eval/weights.h"

std::int32_t kingWingCode = 1000;

namespace {

inline bool onQueenWing(Square king) { return king < 32; }

}  // namespace

void orientPawnTables(const Position& pos) {
    const Square whiteKing = pos.kingSquare[0], blackKing = pos.kingSquare[1];
    const std::int32_t code = 8 * onQueenWing(whiteKing) + 4 * onQueenWing(blackKing) +
                              2 * !onQueenWing(whiteKing) + 1 * !onQueenWing(blackKing);
    if (code == kingWingCode) return;

    const int whitePawn = pieceIndex(Pawn, 0), blackPawn = pieceIndex(Pawn, 1);
    for (Square s = 0; s < 64; ++s) {
        Square governing = (s & 7) < 4 ? whiteKing : blackKing;
        Square t = onQueenWing(governing) ? s : s ^ 56;
        psqTable[whitePawn][s].middle = psqMiddleTable[Pawn - 1][0][t];
        psqTable[blackPawn][s].middle = psqMiddleTable[Pawn - 1][1][t];
    }
    kingWingCode = code;
}
