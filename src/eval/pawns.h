// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Pawn structure: the masks, the pawn-hash cached score and the passed-pawn
// race of sparse endings.
#pragma once

#include <cstdint>

#include "eval/eval.h"
#include "platform/memory.h"
#include "position/position.h"

// Rank mirror of a whole set: every Square XOR 7, which reverses the bits
// inside each byte (one byte is one file). Black pawns are scored in this
// frame, as if they were white pawns moving up the board.
constexpr Bitboard mirrorRanks(Bitboard b) {
    b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
    b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
    b = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return b;
}

// Pawn masks by Square (file f, rank r), in the owner's frame. "Mirrored"
// masks describe the opponent's pawns in their rank-mirrored frame, so they
// are tested against the opponent's mirrored pawn set.
struct PawnMaskTables {
    Bitboard frontSpan[64];          // file f, ranks r+1..7
    Bitboard fileAheadMirrored[64];  // file f, ranks r+1..7, mirrored
    Bitboard passedSpan[64];         // files f-1..f+1, ranks r+1..7, mirrored; empty on ranks 1 and 7
    Bitboard supportSpan[64];        // files f-1, f+1, ranks r-1..7
    Bitboard defenderSquares[64];    // (f-1, r-1), (f+1, r-1)
    Bitboard attackerSquares[64];    // (f-1, r+1), (f+1, r+1), mirrored
    Bitboard adjacentFiles[8];       // files f-1 and f+1
};

constexpr PawnMaskTables makePawnMasks() {
    PawnMaskTables t{};
    auto bit = [](int file, int rank) { return Bitboard{1} << (file * 8 + rank); };
    for (int s = 0; s < 64; ++s) {
        int f = s >> 3, r = s & 7;
        for (int x = r + 1; x <= 7; ++x) {
            t.frontSpan[s] |= bit(f, x);
            t.fileAheadMirrored[s] |= bit(f, 7 - x);
        }
        for (int ff = f - 1; ff <= f + 1; ++ff) {
            if (ff < 0 || ff > 7) continue;
            if (r >= 1 && r <= 5)
                for (int x = r + 1; x <= 7; ++x) t.passedSpan[s] |= bit(ff, 7 - x);
            if (ff == f) continue;
            for (int x = r > 0 ? r - 1 : 0; x <= 7; ++x) t.supportSpan[s] |= bit(ff, x);
            if (r >= 1) t.defenderSquares[s] |= bit(ff, r - 1);
            if (r <= 6) t.attackerSquares[s] |= bit(ff, 6 - r);
        }
    }
    for (int f = 0; f < 8; ++f) {
        if (f > 0) t.adjacentFiles[f] |= Bitboard{0xFF} << (8 * (f - 1));
        if (f < 7) t.adjacentFiles[f] |= Bitboard{0xFF} << (8 * (f + 1));
    }
    return t;
}

inline constexpr PawnMaskTables pawnMasks = makePawnMasks();
inline constexpr const Bitboard (&frontSpan)[64] = pawnMasks.frontSpan;
inline constexpr const Bitboard (&fileAheadMirrored)[64] = pawnMasks.fileAheadMirrored;
inline constexpr const Bitboard (&passedSpan)[64] = pawnMasks.passedSpan;
inline constexpr const Bitboard (&supportSpan)[64] = pawnMasks.supportSpan;
inline constexpr const Bitboard (&defenderSquares)[64] = pawnMasks.defenderSquares;
inline constexpr const Bitboard (&attackerSquares)[64] = pawnMasks.attackerSquares;
inline constexpr const Bitboard (&adjacentFiles)[8] = pawnMasks.adjacentFiles;

struct PawnScore {
    std::int32_t middle;
    std::int32_t end;
};

// Scores a pawn structure the pawn table does not hold, and stores it there.
PawnScore evaluatePawnsUncached(EvalTables& tables, const Position& pos);

// Pawn-structure score, white's view; cached in the pawn table by pawnKey.
// The table holds nearly every structure the search meets, so its probe is
// inline and only a miss pays for a call.
inline PawnScore evaluatePawns(EvalTables& tables, const Position& pos) {
    const PawnTableEntry cached = loadShared(pawnTableSlot(tables, pos.pawnKey));
    if (cached.keyHigh == pawnTableCheck(pos.pawnKey)) return PawnScore{cached.middle, cached.end};
    return evaluatePawnsUncached(tables, pos);
}

// Most attack material (3 per minor, 5 per rook, 10 per queen) a defending
// side may have for the race to look at the other side's passers: at most
// one knight, bishop or rook.
constexpr int RaceMaterialLimit = 5;

// The race when at least one side is that bare; out of line, as it is rare.
std::int32_t passerRaceSparse(const Position& pos, int matW, int matB);

// King-distance values of passed pawns and the promotion race when the
// defending side has at most one knight, bishop or rook; white's view.
// matW / matB: attack material. With more on both sides there is no race
// and no call.
inline std::int32_t passerRace(const Position& pos, int matW, int matB) {
    if (matW > RaceMaterialLimit && matB > RaceMaterialLimit) return 0;
    return passerRaceSparse(pos, matW, matB);
}
