// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The Polyglot book key and move field.
#include "position/polyglot.h"

namespace {

constexpr std::uint64_t polyglotRandom[781] = {
#include "position/polyglot_random.inc"
};

constexpr int CastlingOffset = 768;
constexpr int EnPassantOffset = 772;
constexpr int TurnOffset = 780;

// The format's square numbering: rank * 8 + file (a1 = 0, b1 = 1, h8 = 63).
constexpr int bookSquare(Square s) { return rankOf(s) * 8 + fileOf(s); }
constexpr Square engineSquare(int bookSq) { return makeSquare(bookSq & 7, bookSq >> 3); }

}  // namespace

std::uint64_t polyglotKey(const Position& pos) {
    std::uint64_t key = 0;
    for (Square s = 0; s < 64; ++s) {
        const std::uint8_t code = pos.board[s];
        if (code == 0) continue;
        // The format's kinds run black pawn, white pawn, black knight, ...:
        // the engine's PieceIndex with the colour bit turned round.
        const int kind = pieceIndexOf(code) ^ 1;
        key ^= polyglotRandom[64 * kind + bookSquare(s)];
    }
    // The format's castling order: white short, white long, black short,
    // black long; the engine keeps Q, K, q, k.
    constexpr int rightOfOffset[4] = {1, 0, 3, 2};
    for (int i = 0; i < 4; ++i)
        if (pos.castling[rightOfOffset[i]]) key ^= polyglotRandom[CastlingOffset + i];
    if (isSquare(pos.epPawnSquare)) {
        const Square pushed = pos.epPawnSquare;
        const int us = pos.sideToMove - 1;
        const std::uint8_t ourPawn = pieceCode(Pawn, us);
        const int file = fileOf(pushed);
        const bool capturable = (file > 0 && pos.board[pushed - 8] == ourPawn) ||
                                (file < 7 && pos.board[pushed + 8] == ourPawn);
        if (capturable) key ^= polyglotRandom[EnPassantOffset + file];
    }
    if (pos.sideToMove == White) key ^= polyglotRandom[TurnOffset];
    return key;
}

bool decodePolyglotMove(const Position& pos, std::uint16_t raw, Move& move) {
    const Square to = engineSquare(raw & 63);
    const Square from = engineSquare((raw >> 6) & 63);
    const int promotion = (raw >> 12) & 7;
    if (from == to) return false;
    const std::uint8_t piece = pos.board[from];
    if (piece == 0) return false;
    const int type = typeOf(piece);
    const bool lastRank = type == Pawn && rankOf(to) == (colourOf(piece) == 0 ? 7 : 0);
    if (promotion != 0 && (!lastRank || promotion != 4)) return false;
    if (lastRank && promotion == 0) return false;
    Square target = to;
    if (type == King && pos.board[to] == pieceCode(Rook, colourOf(piece)) && !pos.chess960) {
        // King takes its own rook: castling, toward the rook's wing.
        const bool kingSide = fileOf(to) > fileOf(from);
        target = makeSquare(kingSide ? 6 : 2, rankOf(from));  // the g or c file
    }
    move = makeMoveCode(from, target);
    return true;
}
