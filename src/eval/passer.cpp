// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Passed-pawn race of sparse endings: king-distance values of passed pawns,
// the rules that tell an uncatchable pawn, and the bonus for the side that
// promotes first by a clear margin.
#include "eval/pawns.h"
#include "eval/weights.h"
#include "movegen/geometry.h"

namespace {

constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;  // file + rank even, a1 dark

// One side's pawns seen from that side: white as it stands, black with every
// set rank-mirrored, so both move up the board and one set of rules serves.
// Rank mirroring is a symmetry of the board: slider and knight attacks,
// distances and lines map onto each other, so the rules give the same
// answers in either frame.
struct RaceFrame {
    Bitboard ownPawns;
    Bitboard enemyPawns;   // in the enemy's own (mirrored) frame
    Bitboard ownPieces;
    Bitboard enemyPieces;
    Bitboard enemyKnights, enemyBishops, enemyRooks;
    Bitboard occupied;
    Square ownKing, enemyKing;
    bool ownToMove;
    int enemyMaterial;
};

inline bool has(Bitboard b, int s) { return (b >> s) & 1; }

// Whether the enemy's single minor piece or rook can stop the pawn on p,
// which needs n more moves (0 or 1) to promote.
bool pieceStopsPawn(const RaceFrame& f, Square p, int n) {
    const Square promo = p | 7;
    const Square sq7 = promo - 1;
    const Bitboard occ = f.occupied;
    const Bitboard guarded = (f.ownPawns << 9) | (f.ownPawns >> 7);

    if (f.enemyBishops) {
        Square b = lsb(f.enemyBishops);
        if (n == 0) {
            if (has(occ, promo) || (bishopAttacks(promo, occ) & f.enemyBishops)) return true;
        } else if (n == 1) {
            bool bishopDark = (f.enemyBishops & DarkSquares) != 0;
            bool promoDark = has(DarkSquares, promo);
            if (bishopDark != promoDark) {
                int step = lineStep[sq7][b];
                if ((step == 7 || step == 9) && !(betweenMask[sq7][b] & occ) && !has(guarded, sq7)) return true;
            } else {
                Bitboard from = (bishopAttacks(b, occ) & ~f.enemyPieces) | squareBit(b);
                Bitboard to = (bishopAttacks(promo, occ) & ~f.enemyPieces) | squareBit(promo);
                if ((from & to) && !has(guarded, promo)) return true;
            }
        }
    }
    if (f.enemyKnights) {
        Square k = lsb(f.enemyKnights);
        if (n == 0) {
            if (has(occ, promo) || (knightAttacks[promo] & f.enemyKnights)) return true;
        } else if (n == 1) {
            Bitboard a = knightAttacks[k];
            if (has(a, sq7) && !has(guarded, sq7)) return true;
            if (!has(guarded, promo) && (has(a, promo) || (a & knightAttacks[promo] & ~f.enemyPieces))) return true;
        }
    }
    if (f.enemyRooks) {
        Square r = lsb(f.enemyRooks);
        if (n == 0) {
            if (has(occ, promo) || (rookAttacks(promo, occ & ~squareBit(sq7)) & f.enemyRooks)) return true;
        } else if (n == 1) {
            Bitboard a = rookAttacks(r, occ);
            if (has(a, sq7) && !has(guarded, sq7)) return true;
            Bitboard from = (a & ~f.enemyPieces) | squareBit(r);
            Bitboard to = (rookAttacks(promo, occ) & ~f.enemyPieces) | squareBit(promo);
            if (!has(guarded, promo) && (from & to)) return true;
        }
    }
    return false;
}

// King-distance values of the side's passed pawns, to its credit; `best`
// receives the fewest moves any of its uncatchable pawns needs.
int examinePassers(const RaceFrame& f, int& best) {
    const EvalWeights& w = evalWeights;
    int result = 0;
    for (Bitboard b = f.ownPawns; b;) {
        Square p = popLsb(b);
        int rank = p & 7;
        int gain = 0;
        Bitboard span = passedSpan[p];
        if (f.ownToMove && p + 1 < 64 && !has(f.occupied, p + 1)) {
            span = passedSpan[p + 1];
            gain = 1;
        }
        if ((f.enemyPawns & span) || (f.ownPawns & frontSpan[p])) continue;
        int n = 7 - rank - gain;
        if (f.enemyMaterial != 0 && n > 1) continue;

        int dOwn = squareDistance[f.ownKing][p];
        int dEnemy = squareDistance[f.enemyKing][p];
        int val = w.passerKingDistance[f.enemyMaterial == 0 ? 1 : 0][(dOwn < 4 ? dOwn : 4) - 1]
                                      [(dEnemy < 4 ? dEnemy : 4) - 1];
        result += val;

        if (pieceStopsPawn(f, p, n)) continue;

        const Square promo = p | 7;
        int moves = 7 - rank + popCount(f.ownPieces & frontSpan[p]);
        int tempo = f.ownToMove ? 0 : 1;
        int enemyToPromo = squareDistance[promo][f.enemyKing];
        int ownToPromo = squareDistance[f.ownKing][promo];
        int pawnFile = p >> 3;
        int k = -1;
        if (enemyToPromo > moves + tempo) {
            k = moves;
        } else if ((f.enemyKing & 7) == 7 && enemyToPromo == moves + tempo &&
                   [&] {
                       // The square beside promo's front square on the king's
                       // far side; off the board for an h-pawn, which counts
                       // as empty.
                       int x = (f.enemyKing >> 3) < pawnFile ? promo - 9 : promo + 7;
                       return x < 64 && has(f.occupied, x);
                   }()) {
            k = moves;
        } else if (ownToPromo == 1 && squareDistance[f.ownKing][p] == 1 &&
                   ((f.ownKing >> 3) != pawnFile || (pawnFile != 0 && pawnFile != 7))) {
            k = moves;
        } else if (ownToPromo + tempo < enemyToPromo && dOwn + tempo < dEnemy) {
            k = moves + 2;
        }
        if (k >= 0) {
            if (k < best) best = k;
            result -= val;
        }
    }
    return result;
}

}  // namespace

std::int32_t passerRaceSparse(const Position& pos, int matW, int matB) {
    const Bitboard whitePawns = pos.byPiece[pieceIndex(Pawn, 0)];
    const Bitboard blackPawns = pos.byPiece[pieceIndex(Pawn, 1)];
    const Bitboard occupied = pos.byColour[0] | pos.byColour[1];
    int r = 0;
    int bestW = 99, bestB = 99;

    if (matB <= RaceMaterialLimit && whitePawns) {
        RaceFrame f{};
        f.ownPawns = whitePawns;
        f.enemyPawns = mirrorRanks(blackPawns);
        f.ownPieces = pos.byColour[0];
        f.enemyPieces = pos.byColour[1];
        f.enemyKnights = pos.byPiece[pieceIndex(Knight, 1)];
        f.enemyBishops = pos.byPiece[pieceIndex(Bishop, 1)];
        f.enemyRooks = pos.byPiece[pieceIndex(Rook, 1)];
        f.occupied = occupied;
        f.ownKing = pos.kingSquare[0];
        f.enemyKing = pos.kingSquare[1];
        f.ownToMove = pos.sideToMove == White;
        f.enemyMaterial = matB;
        r += examinePassers(f, bestW);
    }
    if (matW <= RaceMaterialLimit && blackPawns) {
        RaceFrame f{};
        f.ownPawns = mirrorRanks(blackPawns);
        f.enemyPawns = whitePawns;
        f.ownPieces = mirrorRanks(pos.byColour[1]);
        f.enemyPieces = mirrorRanks(pos.byColour[0]);
        f.enemyKnights = mirrorRanks(pos.byPiece[pieceIndex(Knight, 0)]);
        f.enemyBishops = mirrorRanks(pos.byPiece[pieceIndex(Bishop, 0)]);
        f.enemyRooks = mirrorRanks(pos.byPiece[pieceIndex(Rook, 0)]);
        f.occupied = mirrorRanks(occupied);
        f.ownKing = pos.kingSquare[1] ^ 7;
        f.enemyKing = pos.kingSquare[0] ^ 7;
        f.ownToMove = pos.sideToMove == Black;
        f.enemyMaterial = matW;
        r -= examinePassers(f, bestB);
    }

    if (bestW + bestB < 198) {
        if (pos.sideToMove == White)
            bestW -= 1;
        else
            bestB -= 1;
        int d = bestW - bestB;
        if (d <= -2) r += evalWeights.unstoppablePasser;
        if (d >= 2) r -= evalWeights.unstoppablePasser;
    }
    return r;
}
