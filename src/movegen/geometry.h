// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Square geometry, leaper attacks, empty-board rays and the multiplication-
// indexed slider lookups. All tables are built once at start-up.
#pragma once

#include <cstdint>

#include "position/types.h"

// A bitboard for each colour and square, built at compile time. Indexed by
// the engine's int colours and squares, as a plain array is (std::array's
// subscript is unsigned).
struct ColourSquareBitboards {
    using BySquare = Bitboard[64];
    BySquare byColour[2];
    constexpr BySquare& operator[](int colour) { return byColour[colour]; }
    constexpr const BySquare& operator[](int colour) const { return byColour[colour]; }
};

// pawnAttackers[c][s]: squares from which a pawn of colour c attacks s.
// White pawns attack up the board, so a white pawn on (file -1, rank -1) or
// (file +1, rank -1) of s attacks it; black mirrors with rank +1.
constexpr ColourSquareBitboards makePawnAttackers() {
    ColourSquareBitboards t{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) {
            const int file = s >> 3, fromRank = (s & 7) + (c == 0 ? -1 : 1);
            if (fromRank < 0 || fromRank > 7) continue;
            if (file > 0) t[c][s] |= Bitboard{1} << ((file - 1) * 8 + fromRank);
            if (file < 7) t[c][s] |= Bitboard{1} << ((file + 1) * 8 + fromRank);
        }
    return t;
}
inline constexpr ColourSquareBitboards pawnAttackers = makePawnAttackers();

// One square's slider lookup: relevant-occupancy mask, multiplier, the
// square's slice of the attack store and the shift, side by side, so that a
// lookup reads one record instead of four tables.
struct SliderMagic {
    Bitboard mask;
    std::uint64_t magic;
    Bitboard* attacks;
    unsigned shift;
};

// The tables are members of one record, reached under their own names. The
// engine is built position-independent, where every table of its own costs
// an address computation wherever a function reads it; members of one record
// share one base address, which the compiler computes once.
struct GeometryTables {
    SliderMagic rookMagics[64];
    SliderMagic bishopMagics[64];
    Bitboard kingAttacks[64];
    Bitboard knightAttacks[64];
    Bitboard bishopRays[64];
    Bitboard rookRays[64];
    Bitboard fileMask[8];
    Bitboard rankMask[8];
    std::uint8_t squareDistance[64][64];
    std::uint8_t lineStep[64][64];  // one of the steps below, 0 off every line
    Bitboard betweenMask[64][64];
};
extern GeometryTables geometryTables;

// lineStep's values: the index step from one square to the next along the
// line the two squares share (a file is 8 squares, so one file over is +8).
constexpr int FileStep = 1;          // both on one file
constexpr int RankStep = 8;          // both on one rank
constexpr int DiagonalStep = 9;      // on an a1-h8 diagonal
constexpr int AntiDiagonalStep = 7;  // on an a8-h1 diagonal
constexpr bool isStraightStep(int step) { return step == FileStep || step == RankStep; }
constexpr bool isDiagonalStep(int step) { return step == DiagonalStep || step == AntiDiagonalStep; }

inline constexpr std::uint8_t (&squareDistance)[64][64] = geometryTables.squareDistance;
inline constexpr std::uint8_t (&lineStep)[64][64] = geometryTables.lineStep;
inline constexpr Bitboard (&betweenMask)[64][64] = geometryTables.betweenMask;
inline constexpr Bitboard (&kingAttacks)[64] = geometryTables.kingAttacks;
inline constexpr Bitboard (&knightAttacks)[64] = geometryTables.knightAttacks;
inline constexpr Bitboard (&bishopRays)[64] = geometryTables.bishopRays;
inline constexpr Bitboard (&rookRays)[64] = geometryTables.rookRays;

inline constexpr Bitboard (&fileMask)[8] = geometryTables.fileMask;
inline constexpr Bitboard (&rankMask)[8] = geometryTables.rankMask;
inline constexpr SliderMagic (&rookMagics)[64] = geometryTables.rookMagics;
inline constexpr SliderMagic (&bishopMagics)[64] = geometryTables.bishopMagics;

constexpr std::size_t RookAttackEntries = 102400;
constexpr std::size_t BishopAttackEntries = 5248;
constexpr std::size_t SliderAttackBytes = (RookAttackEntries + BishopAttackEntries) * sizeof(Bitboard);
// The block the slider tables live in: one huge page where the system gives
// them, which every lookup of the search stays within.
constexpr std::size_t AttackStorePoolBytes = 2u << 20;
static_assert(SliderAttackBytes <= AttackStorePoolBytes);

// Fills the geometry and leaper tables.
void initGeometryTables();
// Builds the slider tables in a block of their own, taken from the system.
void initSliderAttacks();
// Builds (or rebuilds) the bishop slices at `store` from the multipliers in
// bishopMagics, replacing any that fails verification.
void buildBishopTables(Bitboard* store);

inline Bitboard sliderAttacks(const SliderMagic& m, Bitboard occ) {
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}
inline Bitboard rookAttacks(Square sq, Bitboard occ) {
    assert(isSquare(sq));
    return sliderAttacks(rookMagics[sq], occ);
}
inline Bitboard bishopAttacks(Square sq, Bitboard occ) {
    assert(isSquare(sq));
    return sliderAttacks(bishopMagics[sq], occ);
}
inline Bitboard queenAttacks(Square sq, Bitboard occ) { return rookAttacks(sq, occ) | bishopAttacks(sq, occ); }

// Those of `sliders` that reach `sq` along a diagonal, or along a file or
// rank, on the board `occ`. Mostly none of them stands on the square's
// empty-board lines at all, and then the lookup is skipped.
inline Bitboard diagonalSlidersReaching(Square sq, Bitboard occ, Bitboard sliders) {
    return (bishopRays[sq] & sliders) ? bishopAttacks(sq, occ) & sliders : 0;
}
inline Bitboard straightSlidersReaching(Square sq, Bitboard occ, Bitboard sliders) {
    return (rookRays[sq] & sliders) ? rookAttacks(sq, occ) & sliders : 0;
}
