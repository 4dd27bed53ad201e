// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Basic board vocabulary shared by every subsystem: squares, bitboards,
// piece codes, moves and the bit-count primitive.
#pragma once

#include <cassert>
#include <cstdint>

using Bitboard = std::uint64_t;

// Square index = file * 8 + rank (a1 = 0, a2 = 1, b1 = 8, h8 = 63): one step
// toward rank 8 is +1, one file to the right is +8, so a file is one byte.
using Square = int;

// The squares by name, in index order: file a first, each file from rank 1
// to rank 8.
// clang-format off
enum : Square {
    A1, A2, A3, A4, A5, A6, A7, A8,
    B1, B2, B3, B4, B5, B6, B7, B8,
    C1, C2, C3, C4, C5, C6, C7, C8,
    D1, D2, D3, D4, D5, D6, D7, D8,
    E1, E2, E3, E4, E5, E6, E7, E8,
    F1, F2, F3, F4, F5, F6, F7, F8,
    G1, G2, G3, G4, G5, G6, G7, G8,
    H1, H2, H3, H4, H5, H6, H7, H8,
};
// clang-format on
// Ranks 1 and 8 of every file, where no pawn ever stands; files a and h.
constexpr Bitboard BackRanks = 0x8181818181818181ULL;
constexpr Bitboard EdgeFiles = 0xFF000000000000FFULL;

constexpr int NoEnPassant = 72;  // any epPawnSquare of 64 or more means none

constexpr bool isSquare(int s) { return s >= 0 && s < 64; }
constexpr int rankOf(Square s) { return assert(isSquare(s)), s & 7; }
constexpr int fileOf(Square s) { return assert(isSquare(s)), s >> 3; }
constexpr Square makeSquare(int file, int rank) {
    return assert(file >= 0 && file < 8 && rank >= 0 && rank < 8), file * 8 + rank;
}
// Rank mirror: the square seen from the other side of the board.
constexpr Square mirrorRank(Square s) { return assert(isSquare(s)), s ^ 7; }
constexpr Bitboard squareBit(Square s) { return assert(isSquare(s)), Bitboard{1} << s; }

// Piece codes: type in bits 0-2, bit 6 white, bit 7 black, 0 empty.
enum PieceType : int { NoPiece = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };
constexpr std::uint8_t WhiteBit = 0x40;
constexpr std::uint8_t BlackBit = 0x80;
constexpr int White = 1;  // sideToMove values
constexpr int Black = 2;

constexpr int typeOf(std::uint8_t code) { return code & 7; }
// Colour index 0 (white) / 1 (black) of a non-empty code.
constexpr int colourOf(std::uint8_t code) { return assert(code != 0), code >> 7; }
constexpr std::uint8_t pieceCode(int type, int colour) {
    return assert(type >= Pawn && type <= King && (colour == 0 || colour == 1)),
           static_cast<std::uint8_t>(type | (WhiteBit << colour));
}
// PieceIndex 0..11 = 2 * (type - 1) + colour.
constexpr int pieceIndex(int type, int colour) {
    return assert(type >= Pawn && type <= King && (colour == 0 || colour == 1)), 2 * (type - 1) + colour;
}
constexpr int pieceIndexOf(std::uint8_t code) { return pieceIndex(typeOf(code), colourOf(code)); }

// A move is two bytes: from-square in the low byte, to-square in the high byte.
// Promotion is always to a queen and is not encoded.
using Move = std::uint16_t;
constexpr Move makeMoveCode(Square from, Square to) {
    return static_cast<Move>((from & 0xFF) | ((to & 0xFF) << 8));
}
constexpr int moveFrom(Move m) { return m & 0xFF; }
constexpr int moveTo(Move m) { return m >> 8; }

// Room for any chess position's move list.
constexpr int MaxMoves = 256;

// ---------------------------------------------------------------- bit tricks

inline int popCount(Bitboard b) {
#if defined(ZELVO_HW_POPCNT)
    return __builtin_popcountll(b);
#else
    // Parallel mask-and-add: pairs, nibbles, bytes, then one multiply sums the
    // bytes into the top byte.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

inline Square lsb(Bitboard b) {
    assert(b != 0);
    return __builtin_ctzll(b);
}

inline Square msb(Bitboard b) {
    assert(b != 0);
    return 63 - __builtin_clzll(b);
}

// Removes and returns the lowest square of a non-empty set; every walk over a
// set goes from its lowest square upward through this.
inline Square popLsb(Bitboard& b) {
    assert(b != 0);
    Square s = __builtin_ctzll(b);
    b &= b - 1;
    return s;
}

inline bool moreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }

// popCount of a set that is empty most of the time: the portable count is
// skipped for an empty set.
inline int popCountIfAny(Bitboard b) {
#if defined(ZELVO_HW_POPCNT)
    return popCount(b);
#else
    return b != 0 ? popCount(b) : 0;
#endif
}

// popCount counted up to two: a set of more squares gives 2, a set of at
// most two squares its exact size.
inline int popCountUpToTwo(Bitboard b) {
#if defined(ZELVO_HW_POPCNT)
    const int n = popCount(b);
    return n < 2 ? n : 2;
#else
    return static_cast<int>(b != 0) + static_cast<int>(moreThanOne(b));
#endif
}
