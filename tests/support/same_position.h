// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one equality of positions for every test program and fuzz harness.
#pragma once

#include <cstring>

#include "position/position.h"

// Every field of the record, the castling layout and the rights masks
// included. Field by field: the record has padding bytes, which a copy need
// not carry over. A field added to Position belongs here too; the size check
// is there to make that hard to forget.
inline bool samePosition(const Position& a, const Position& b) {
    static_assert(sizeof(Position) == 488, "a field of Position is missing from samePosition");
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.key == b.key && a.pawnKey == b.pawnKey && same(a.byColour, b.byColour) && same(a.byPiece, b.byPiece) &&
           same(a.board, b.board) && same(a.castling, b.castling) && a.psqMiddle == b.psqMiddle &&
           a.psqEnd == b.psqEnd && same(a.kingSquare, b.kingSquare) && a.sideToMove == b.sideToMove &&
           a.epPawnSquare == b.epPawnSquare && a.halfmoveClock == b.halfmoveClock &&
           a.materialSignature == b.materialSignature && a.materialIndex == b.materialIndex && a.psq == b.psq &&
           same(a.castlingRookSquare, b.castlingRookSquare) && same(a.castlingKingSquare, b.castlingKingSquare) &&
           a.chess960 == b.chess960 && a.shredderFen == b.shredderFen && same(a.rightsMask, b.rightsMask);
}
