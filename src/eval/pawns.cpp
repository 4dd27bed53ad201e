// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Pawn structure with its pawn hash.
#include "eval/pawns.h"

#include "eval/eval.h"
#include "eval/weights.h"
#include "platform/memory.h"

namespace {

constexpr std::uint8_t WhitePawnCode = 0x41;
constexpr std::uint8_t BlackPawnCode = 0x81;

inline bool holdsPawn(const Position& pos, int s) { return typeOf(pos.board[s]) == Pawn; }

// Count of (file groups - 1) summed over the files: the extra pawns that
// stand on a file already holding one of their own, that is the pawns less
// the files that hold one. A file is one byte of the set; each byte is
// folded onto its lowest bit.
inline int extraPawnsOnFiles(Bitboard pawns) {
    Bitboard files = pawns | (pawns >> 4);
    files |= files >> 2;
    files |= files >> 1;
    files &= 0x0101010101010101ULL;
    // At most eight bits, one per byte: one multiply sums them.
    const int fileCount = static_cast<int>((files * 0x0101010101010101ULL) >> 56);
    return popCount(pawns) - fileCount;
}

// The terms of one pawn that the masks decide, in its owner's frame and to
// its owner's credit: isolated, passed or candidate, chain and levers,
// protected passer. `enemy` is the opponent's set in its mirrored frame.
inline void scoreByMasks(Square p, Bitboard own, Bitboard enemy, int& mid, int& end, int (&passers)[4]) {
    const EvalWeights& w = evalWeights;
    int r = p & 7;
    if (!(own & adjacentFiles[p >> 3])) {
        mid -= w.isolatedPawn[Middle];
        end -= w.isolatedPawn[End];
    }
    bool passed = false;
    if (!(own & frontSpan[p]) && !(enemy & fileAheadMirrored[p])) {
        if (enemy & passedSpan[p]) {
            if (popCount(own & supportSpan[p]) >= popCount(enemy & (passedSpan[p] & ~fileAheadMirrored[p]))) {
                mid += w.candidatePawn[Middle][r];
                end += w.candidatePawn[End][r];
            }
        } else {
            passed = true;
            mid += w.passedPawn[Middle][r];
            end += w.passedPawn[End][r];
            // Counters for ranks 4..7; a pawn on the last rank (only in odd
            // set-ups) belongs to none.
            if (r >= 3 && r <= 6) ++passers[r - 3];
        }
    }
    int d = popCountUpToTwo(own & defenderSquares[p]);
    int a = popCountUpToTwo(enemy & attackerSquares[p]);
    mid += w.pawnDefAttack[Middle][d][a];
    end += w.pawnDefAttack[End][d][a];
    if (passed && d >= 1) {
        mid += w.protectedPasser[Middle];
        end += w.protectedPasser[End];
    }
}

// A square ahead counts as a move when the own pawns guarding it are at
// least as many as the enemy pawns attacking it.
inline bool safeByPawnCount(Square q, Bitboard own, Bitboard enemy) {
    return popCountUpToTwo(own & defenderSquares[q]) >= popCountUpToTwo(enemy & attackerSquares[q]);
}

inline void addPassedGroup(const int (&passers)[4], int sign, int& end) {
    int n = passers[0] + passers[1] + passers[2] + passers[3];
    if (n < 2) return;
    int g = n < 4 ? n : 4;
    for (int i = 0; i < 4; ++i) end += sign * passers[i] * evalWeights.passerGroup[g - 2][i];
}

}  // namespace

PawnScore evaluatePawnsUncached(EvalTables& tables, const Position& pos) {
    const EvalWeights& w = evalWeights;
    const Bitboard white = pos.byPiece[pieceIndex(Pawn, 0)];
    const Bitboard black = pos.byPiece[pieceIndex(Pawn, 1)];
    const Bitboard mirrored = mirrorRanks(black);

    int mid = 0, end = 0;
    int x = extraPawnsOnFiles(black) - extraPawnsOnFiles(white);
    if (x != 0) {
        mid = w.doubledPawn[Middle] * x;
        end = w.doubledPawn[End] * x;
    }

    int whitePassers[4] = {0, 0, 0, 0};
    for (Bitboard b = white; b;) {
        Square p = popLsb(b);
        scoreByMasks(p, white, mirrored, mid, end, whitePassers);
        int k = 0;
        if (p + 1 < 64 && !holdsPawn(pos, p + 1)) {
            k = safeByPawnCount(p + 1, white, mirrored) ? 1 : 0;
            if ((p & 7) == 1 && !holdsPawn(pos, p + 2) && safeByPawnCount(p + 2, white, mirrored)) k += 1;
        }
        if (p >= 8 && pos.board[p - 7] == BlackPawnCode) k += 1;
        if (p <= 54 && pos.board[p + 9] == BlackPawnCode) k += 1;
        if (k > 3) k = 3;
        mid += w.pawnMobility[Middle][k];
        end += w.pawnMobility[End][k];
    }

    int blackPassers[4] = {0, 0, 0, 0};
    for (Bitboard b = mirrored; b;) {
        Square q = popLsb(b);
        Square s = q ^ 7;
        int m = 0, e = 0;
        scoreByMasks(q, mirrored, white, m, e, blackPassers);
        int k = 0;
        if (s >= 1 && !holdsPawn(pos, s - 1)) {
            k = safeByPawnCount(q + 1, mirrored, white) ? 1 : 0;
            if ((q & 7) == 1 && !holdsPawn(pos, s - 2) && safeByPawnCount(q + 2, mirrored, white)) k += 1;
        }
        if (s >= 9 && pos.board[s - 9] == WhitePawnCode) k += 1;
        if (s <= 55 && pos.board[s + 7] == WhitePawnCode) k += 1;
        if (k > 3) k = 3;
        m += w.pawnMobility[Middle][k];
        e += w.pawnMobility[End][k];
        mid -= m;
        end -= e;
    }

    addPassedGroup(whitePassers, 1, end);
    addPassedGroup(blackPassers, -1, end);

    // Central pawn pairs.
    auto has = [](Bitboard set, Square s) { return static_cast<int>((set >> s) & 1); };
    constexpr Square c4 = 19, d3 = 26, d4 = 27, e3 = 34, e4 = 35, f4 = 43;
    constexpr Square c5 = 20, d5 = 28, d6 = 29, e5 = 36, e6 = 37, f5 = 44;
    if (has(white, d4)) mid += 5 * has(white, e4) + 2 * has(white, c4) + 2 * has(white, e3);
    if (has(white, e4)) mid += 2 * has(white, f4) + 2 * has(white, d3);
    if (has(black, d5)) mid -= 5 * has(black, e5) + 2 * has(black, c5) + 2 * has(black, e6);
    if (has(black, e5)) mid -= 2 * has(black, f5) + 2 * has(black, d6);

    storeShared(pawnTableSlot(tables, pos.pawnKey),
                PawnTableEntry{static_cast<std::int16_t>(mid), static_cast<std::int16_t>(end), pawnTableCheck(pos.pawnKey)});
    return PawnScore{mid, end};
}
