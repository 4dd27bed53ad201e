// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Every number the evaluation works with: piece values, piece-square tables,
// the weights of each evaluation term and the two constant king-safety tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position/types.h"

// Phase index of the two-phase weights.
constexpr int Middle = 0;
constexpr int End = 1;

// Weights of the evaluation terms. Ranks are counted from the owner's side.
// doubledPawn, isolatedPawn, kingSafeSquares, noPawnsPenalty and
// minorOnlyPenalty are subtracted from the side they concern; every other
// member is added to the side that has the feature.
struct EvalWeights {
    std::int32_t knightMobility[2][9];
    std::int32_t bishopMobility[2][14];
    std::int32_t rookMobility[2][15];
    std::int32_t queenMobility[2][28];
    std::int32_t pawnDefendedKnight[2];
    std::int32_t pawnDefendedBishop[2];
    std::int32_t pawnDefendedRook[2];
    std::int32_t knightFork;           // unscaled
    std::int32_t outpostBonus[64];     // by Square, white's view, unscaled
    std::int32_t outpostExtra[64];     // by Square, white's view, unscaled
    std::int32_t bishopXrayQueen[2];
    std::int32_t bishopXrayKing[2];
    std::int32_t rookXrayQueen;        // middle game only
    std::int32_t rookXrayKing;         // middle game only
    std::int32_t rookOpenFile[2];
    std::int32_t rookHalfOpenFile[2];
    std::int32_t rookBehindPasser[8];  // endgame only, by 7 - the pawn's rank
    std::int32_t queenContact[2];
    std::int32_t kingAttack[62];       // by attack units, unscaled
    std::int32_t kingSafeSquares[9];   // endgame only
    // [defender has a piece ? 0 : 1][own king distance 1..4+][enemy king distance 1..4+]
    std::int32_t passerKingDistance[2][4][4];
    std::int32_t unstoppablePasser;    // unscaled
    std::int32_t bishopPair;
    std::int32_t noPawnsPenalty;
    std::int32_t minorOnlyPenalty;
    std::int32_t rookByPawns[2][9];    // by own pawn count
    std::int32_t bishopByPawns[2][9];
    std::int32_t knightByPawns[2][9];
    std::int32_t doubledPawn[2];
    std::int32_t isolatedPawn[2];
    std::int32_t passedPawn[2][8];     // by rank
    std::int32_t candidatePawn[2][8];
    std::int32_t pawnDefAttack[2][3][3];  // [phase][own defenders][enemy attackers]
    std::int32_t protectedPasser[2];
    std::int32_t pawnMobility[2][4];   // by move count 0..3
    std::int32_t passerGroup[3][4];    // endgame only: [2, 3, 4+ passers][rank 4..7]
};

extern const EvalWeights evalWeights;

// King-attack scaling by the attacker's piece material (3 per minor, 5 per
// rook, 10 per queen), in 32nds.
extern const std::int32_t attackMaterialFactor[43];
// Attack units for the king's own square, by Square, white's view.
extern const std::int32_t kingSquareDanger[64];

// Piece values and positional tables. psqBase is indexed rank * 8 + file
// (a1, b1, ..., h8), unlike everything else; buildPsqTables converts.
extern const std::int32_t psqPieceValue[2][6];
extern const std::int16_t (&psqBase)[2][6][64];

// Per type (pawn..king), colour and Square: value plus positional part, black
// entries negated and rank-mirrored. Fixed after start-up; the piece-square
// layouts (psqLayouts) are built from them.
extern std::int16_t psqMiddleTable[6][2][64];
extern std::int16_t psqEndTable[6][2][64];

// Number of materialTable entries written at start-up: every combination of
// up to 8 pawns, 1 queen and 2 each of rooks, bishops and knights per side.
constexpr std::int32_t MaterialTableEntries = 236196;
// The material table: one byte per signature, built at start-up
// (buildMaterialTable) and constant afterwards.
constexpr std::size_t MaterialTableBytes = 256u << 10;
static_assert(MaterialTableEntries <= static_cast<std::int32_t>(MaterialTableBytes));
extern std::uint8_t materialTable[MaterialTableBytes];

// The materialTable byte of a signature. Signatures the table does not cover
// (only reachable from set-ups with more than eight pawns a side, or similar)
// read the last written entry, so no read ever leaves the table.
inline std::int32_t materialBalance(std::int32_t signature) {
    std::int32_t i = signature < 0 ? 0 : (signature >= MaterialTableEntries ? MaterialTableEntries - 1 : signature);
    return 2 * materialTable[i] - 254;
}

// Attack-material scaling with more material than the table covers (three
// queens after promotions) held at the table's last entry.
inline std::int32_t attackMaterialFactorAt(int material) {
    return attackMaterialFactor[material > 42 ? 42 : material];
}
