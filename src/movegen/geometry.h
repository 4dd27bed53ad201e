// Square geometry, leaper attacks, empty-board rays and the multiplication-
// indexed slider lookups. All tables are built once at start-up.
#pragma once

#include <cstdint>

#include "position/types.h"

extern std::uint8_t squareDistance[64][64];
extern std::uint8_t lineStep[64][64];  // 8 rank, 1 file, 9 a1-h8, 7 a8-h1, 0 none
extern Bitboard betweenMask[64][64];
extern Bitboard kingAttacks[64];
extern Bitboard knightAttacks[64];
extern Bitboard bishopRays[64];
extern Bitboard rookRays[64];
// pawnAttackers[c][s]: squares from which a pawn of colour c attacks s.
extern const Bitboard pawnAttackers[2][64];
extern Bitboard fileMask[8];
extern Bitboard rankMask[8];

extern Bitboard rookMask[64];
extern Bitboard bishopMask[64];
extern std::uint64_t rookMagic[64];
extern std::uint64_t bishopMagic[64];
extern int rookShift[64];
extern int bishopShift[64];
extern Bitboard* rookTable[64];
extern Bitboard* bishopTable[64];
extern std::uint64_t magicSeed;

constexpr std::size_t RookAttackEntries = 102400;
constexpr std::size_t BishopAttackEntries = 5248;
constexpr std::size_t SliderAttackBytes = (RookAttackEntries + BishopAttackEntries) * sizeof(Bitboard);

// Fills the geometry and leaper tables (and castleMask first).
void initGeometryTables();
// Builds the slider tables in the store taken from the search memory block.
void initSliderAttacks();

inline Bitboard rookAttacks(Square sq, Bitboard occ) {
    assert(isSquare(sq));
    return rookTable[sq][((occ & rookMask[sq]) * rookMagic[sq]) >> rookShift[sq]];
}
inline Bitboard bishopAttacks(Square sq, Bitboard occ) {
    assert(isSquare(sq));
    return bishopTable[sq][((occ & bishopMask[sq]) * bishopMagic[sq]) >> bishopShift[sq]];
}
inline Bitboard queenAttacks(Square sq, Bitboard occ) { return rookAttacks(sq, occ) | bishopAttacks(sq, occ); }
