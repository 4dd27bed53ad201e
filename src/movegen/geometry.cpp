// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Geometry, leaper and slider tables, built once at start-up.
#include "movegen/geometry.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "position/types.h"

constinit GeometryTables geometryTables{};

// Multipliers that pass verification on the first try, so start-up builds
// each slice once. Any working values give identical lookups.
const std::uint64_t rookMagicStart[64] = {
#include "movegen/rook_magics.inc"
};
const std::uint64_t bishopMagicStart[64] = {
#include "movegen/bishop_magics.inc"
};

void initGeometryTables() {
    // 1. Distance and line steps.
    std::memset(lineStep, 0, sizeof lineStep);
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            const int df = (b >> 3) - (a >> 3), dr = (b & 7) - (a & 7);
            const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
            squareDistance[a][b] = static_cast<std::uint8_t>(adf > adr ? adf : adr);
            if (a == b) continue;
            if (dr == 0) lineStep[a][b] = RankStep;
            else if (df == 0) lineStep[a][b] = FileStep;
            else if (df == dr) lineStep[a][b] = DiagonalStep;
            else if (df == -dr) lineStep[a][b] = AntiDiagonalStep;
        }

    // 2. Leapers and empty-board rays; (rank step, file step) pairs.
    static const int dirs[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const int jumps[8][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
    for (Square s = 0; s < 64; ++s) {
        const int file = s >> 3, rank = s & 7;
        kingAttacks[s] = knightAttacks[s] = bishopRays[s] = rookRays[s] = 0;
        for (int d = 0; d < 8; ++d) {
            int r = rank + dirs[d][0], f = file + dirs[d][1];
            if (r >= 0 && r < 8 && f >= 0 && f < 8) kingAttacks[s] |= squareBit(f * 8 + r);
            for (; r >= 0 && r < 8 && f >= 0 && f < 8; r += dirs[d][0], f += dirs[d][1])
                (d < 4 ? bishopRays[s] : rookRays[s]) |= squareBit(f * 8 + r);
            const int jr = rank + jumps[d][0], jf = file + jumps[d][1];
            if (jr >= 0 && jr < 8 && jf >= 0 && jf < 8) knightAttacks[s] |= squareBit(jf * 8 + jr);
        }
    }

    // 3. Squares strictly between two squares on a line.
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            betweenMask[a][b] = 0;
            const int step = lineStep[a][b];
            if (!step) continue;
            const int lo = a < b ? a : b, hi = a < b ? b : a;
            for (int x = lo + step; x < hi; x += step) betweenMask[a][b] |= squareBit(x);
        }
}

namespace {

// Walks one direction step from `sq`; a step that wraps across the board
// edge lands more than one king step away and ends the walk.
Bitboard walkDirections(Square sq, const int steps[4], Bitboard blockers) {
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int current = sq;
        for (;;) {
            const int next = current + steps[d];
            if (next < 0 || next > 63 || squareDistance[next][current] != 1) break;
            result |= squareBit(next);
            if (blockers & squareBit(next)) break;
            current = next;
        }
    }
    return result;
}

// The multipliers the search tries when a stored one fails (none does at
// start-up: the stored ones are verified and kept), from a fixed seed.
constexpr std::uint64_t MagicSeed = 0x231df0e27ac6903bULL;

std::uint64_t nextCandidate(std::uint64_t& seed) {
    std::uint64_t x[3];
    for (int i = 0; i < 3; ++i) {
        seed = seed * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
        x[i] = seed;
    }
    return x[0] & x[1] & x[2];
}

void buildSliderTable(Bitboard* store, SliderMagic magics[64], const int steps[4]) {
    std::uint64_t seed = MagicSeed;
    // Scratch for one square's occupancies and their attacks (the most a
    // rook square has), on the stack: the tables are built once, at start-up.
    Bitboard subsets[4096], attacks[4096];
    magics[0].attacks = store;
    for (Square sq = 0; sq < 64; ++sq) {
        SliderMagic& m = magics[sq];
        // 1. Relevant occupancy: the rays without the board edges the square
        // does not stand on.
        const Bitboard edges = (EdgeFiles & ~fileMask[fileOf(sq)]) | (BackRanks & ~rankMask[rankOf(sq)]);
        m.mask = walkDirections(sq, steps, 0) & ~edges;
        m.shift = static_cast<unsigned>(64 - popCount(m.mask));

        // 2. Every subset, carry-rippler order.
        int count = 0;
        Bitboard subset = 0;
        do {
            subsets[count] = subset;
            attacks[count] = walkDirections(sq, steps, subset);
            ++count;
            subset = (subset - m.mask) & m.mask;
        } while (subset);

        // 3. The next square's slice follows without a gap.
        if (sq < 63) magics[sq + 1].attacks = m.attacks + count;

        // 4-5. Verify the multiplier; draw replacements until one works.
        for (;;) {
            std::memset(m.attacks, 0, sizeof(Bitboard) * static_cast<std::size_t>(count));
            bool ok = true;
            for (int i = 0; i < count && ok; ++i) {
                Bitboard& entry = m.attacks[(subsets[i] * m.magic) >> m.shift];
                if (entry && entry != attacks[i]) ok = false;
                else entry = attacks[i];
            }
            if (ok) break;
            m.magic = nextCandidate(seed);
        }
    }
}

}  // namespace

void initSliderAttacks() {
    for (int i = 0; i < 8; ++i) {
        rankMask[i] = 0x0101010101010101ULL << i;
        fileMask[i] = 0xFFULL << (8 * i);
    }
    platform::HugePages pages;
    auto* store = static_cast<Bitboard*>(platform::allocateLargeBlockOrExit(AttackStorePoolBytes, pages));
    static const int rookSteps[4] = {8, 1, -8, -1};
    for (Square sq = 0; sq < 64; ++sq) {
        rookMagics[sq].magic = rookMagicStart[sq];
        bishopMagics[sq].magic = bishopMagicStart[sq];
    }
    buildSliderTable(store, rookMagics, rookSteps);
    buildBishopTables(store + RookAttackEntries);
}

void buildBishopTables(Bitboard* store) {
    static const int bishopSteps[4] = {9, -7, -9, 7};
    buildSliderTable(store, bishopMagics, bishopSteps);
}
