// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The static evaluation.
//
// Three sums from white's view: middle game and endgame, blended by the game
// phase, and an extra sum added unscaled. The side to move matters only for
// knight forks, queen contact (bonus and mate probe), the passed-pawn race
// and the final sign. One template serves the search (no recording) and the
// `eval` tool (every term recorded), so the two cannot disagree.
#include "eval/eval.h"


#include "eval/pawns.h"
#include "eval/trace.h"
#include "eval/weights.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "platform/memory.h"

const char* const evalTermNames[TermCount] = {
    "pawn structure",  "material table", "defended by pawns", "mobility",
    "king safety",     "knight forks",   "knight outposts",   "lines through one piece",
    "rook files",      "rook behind passer", "queen contact", "passed-pawn race"};

namespace {

constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;  // file + rank even, a1 dark
constexpr Bitboard FilesBToG = 0x00FFFFFFFFFFFF00ULL;
constexpr int MateInOne = 10000;

// Tries each square of `targets` for the queen on `from`; true when one of
// them mates (the position is restored either way).
inline bool queenMatesInOne(Position& pos, Square from, Bitboard targets, Square enemyKing, int enemySide) {
    Move list[MaxMoves];
    while (targets) {
        Square q = popLsb(targets);
        UndoRecord undo;
        makeMove(pos, from, q, undo);
        int checker = findAttacker(pos, enemyKing, enemySide);
        bool mate = checker != 0 && generateEvasions(pos, list, enemyKing, checker - 64) == 0;
        unmakeMove(pos, undo);
        if (mate) return true;
    }
    return false;
}

// A line through exactly one piece: the set holds a single square.
inline bool exactlyOne(Bitboard b) { return b != 0 && !moreThanOne(b); }

// Rook behind a passed pawn, in the board's own frame for both colours
// (index 0 white, 1 black), so neither side's pawns need mirroring. The
// pawn masks are the pawn structure's own, rank-mirrored where black's frame
// is not the board's.
struct RookPasserMasks {
    // By the rook's Square: where its pawn may stand on the rook's file,
    // ranks 3 to 7 above a white rook, ranks 6 to 2 below a black one.
    Bitboard window[2][64];
    // By the pawn's Square: own pawns in front of it, and the enemy pawns
    // that keep it from being passed (none for a pawn on its seventh rank).
    Bitboard ownFront[2][64];
    Bitboard stoppers[2][64];
};

constexpr RookPasserMasks makeRookPasserMasks() {
    RookPasserMasks t{};
    for (int s = 0; s < 64; ++s) {
        const int file = s >> 3, rank = s & 7;
        for (int x = 2; x <= 6; ++x)
            if (x > rank) t.window[0][s] |= Bitboard{1} << (file * 8 + x);
        for (int x = 1; x <= 5; ++x)
            if (x < rank) t.window[1][s] |= Bitboard{1} << (file * 8 + x);
        t.ownFront[0][s] = frontSpan[s];
        t.stoppers[0][s] = mirrorRanks(passedSpan[s]);
        t.ownFront[1][s] = mirrorRanks(frontSpan[s ^ 7]);
        t.stoppers[1][s] = passedSpan[s ^ 7];
    }
    return t;
}

constexpr RookPasserMasks rookPasserMasks = makeRookPasserMasks();

// By the king's Square: the two ranks in front of it (toward the enemy) on
// its file and the files beside it, where its pawn shield stands; index 0
// white, 1 black.
constexpr ColourSquareBitboards makeShieldMasks() {
    ColourSquareBitboards t{};
    for (int s = 0; s < 64; ++s) {
        const int file = s >> 3, rank = s & 7;
        for (int f = file - 1; f <= file + 1; ++f) {
            if (f < 0 || f > 7) continue;
            for (int step = 1; step <= 2; ++step) {
                if (rank + step <= 7) t[0][s] |= Bitboard{1} << (f * 8 + rank + step);
                if (rank - step >= 0) t[1][s] |= Bitboard{1} << (f * 8 + rank - step);
            }
        }
    }
    return t;
}

constexpr ColourSquareBitboards shieldMasks = makeShieldMasks();

template <bool Trace>
int evaluateImpl(EvalTables& tables, Position& pos, EvalTrace* trace) {
    const EvalWeights& w = evalWeights;

    EvalCacheEntry& slot = evalCacheSlot(tables, pos.key);
    const std::uint32_t keyHigh = evalCacheCheck(pos.key);
    if constexpr (Trace) {
        // The search's evaluate() has probed the cache before it calls in
        // here; the recorded evaluation probes it itself.
        const EvalCacheEntry cached = loadShared(slot);
        if (cached.keyHigh == keyHigh) {
            trace->cacheHit = true;
            trace->score = cached.score;
            return cached.score;
        }
    }

    int mid = 0, end = 0, extra = 0;
    // Adds a term to the sums; black's terms come in negated.
    auto add = [&](EvalTerm term, int m, int e, int x) {
        mid += m;
        end += e;
        extra += x;
        if constexpr (Trace) {
            trace->terms[term].middle += m;
            trace->terms[term].end += e;
            trace->terms[term].extra += x;
        }
    };

    PawnScore pawns = evaluatePawns(tables, pos);
    add(TermPawns, pawns.middle, pawns.end, 0);
    add(TermMaterial, 0, 0, materialBalance(pos.materialSignature));

    const Bitboard whitePawns = pos.byPiece[pieceIndex(Pawn, 0)], blackPawns = pos.byPiece[pieceIndex(Pawn, 1)];
    const Bitboard whiteKnights = pos.byPiece[pieceIndex(Knight, 0)], blackKnights = pos.byPiece[pieceIndex(Knight, 1)];
    const Bitboard whiteBishops = pos.byPiece[pieceIndex(Bishop, 0)], blackBishops = pos.byPiece[pieceIndex(Bishop, 1)];
    const Bitboard whiteRooks = pos.byPiece[pieceIndex(Rook, 0)], blackRooks = pos.byPiece[pieceIndex(Rook, 1)];
    const Bitboard whiteQueens = pos.byPiece[pieceIndex(Queen, 0)], blackQueens = pos.byPiece[pieceIndex(Queen, 1)];
    const Bitboard white = pos.byColour[0], black = pos.byColour[1];
    const Bitboard occupied = white | black;
    const Square whiteKing = pos.kingSquare[0], blackKing = pos.kingSquare[1];
    const bool whiteToMove = pos.sideToMove == White;

    // King zones: the king's square and neighbours, plus the neighbours moved
    // one rank toward the enemy (whole-board shifts, wrapping at the ends of
    // a file like any shifted set).
    const Bitboard zoneW = kingAttacks[whiteKing] | squareBit(whiteKing) | (kingAttacks[whiteKing] << 1);
    const Bitboard zoneB = kingAttacks[blackKing] | squareBit(blackKing) | (kingAttacks[blackKing] >> 1);
    const Bitboard pawnAttW = (whitePawns << 9) | (whitePawns >> 7);
    const Bitboard pawnAttB = (blackPawns << 7) | (blackPawns >> 9);
    Bitboard attW = pawnAttW, attB = pawnAttB;
    const Bitboard areaW = ~white & ~pawnAttB, areaB = ~black & ~pawnAttW;
    Bitboard safeW = areaW, safeB = areaB;
    int unitsW = 0, unitsB = 0;  // pressure on the white / black king
    int matW = 0, matB = 0;

    // Pieces defended by pawns.
    {
        int dn = popCountIfAny(whiteKnights & pawnAttW) - popCountIfAny(blackKnights & pawnAttB);
        int db = popCountIfAny(whiteBishops & pawnAttW) - popCountIfAny(blackBishops & pawnAttB);
        int dr = popCountIfAny(whiteRooks & pawnAttW) - popCountIfAny(blackRooks & pawnAttB);
        add(TermPawnDefended,
            w.pawnDefendedKnight[Middle] * dn + w.pawnDefendedBishop[Middle] * db + w.pawnDefendedRook[Middle] * dr,
            w.pawnDefendedKnight[End] * dn + w.pawnDefendedBishop[End] * db + w.pawnDefendedRook[End] * dr, 0);
    }

    // Knights.
    for (Bitboard b = whiteKnights; b;) {
        Square s = popLsb(b);
        const Bitboard a = knightAttacks[s];
        attW |= a;
        safeB &= ~a;
        matW += 3;
        int n = popCount(a & areaW);
        add(TermMobility, w.knightMobility[Middle][n], w.knightMobility[End][n], 0);
        unitsB += 2 * popCountIfAny(a & zoneB);
        if (whiteToMove) {
            for (Bitboard forks = a & knightAttacks[blackKing]; forks;) {
                Square q = popLsb(forks);
                if ((knightAttacks[q] & blackQueens) && (areaW & squareBit(q)) && !(knightAttacks[q] & blackKnights)) {
                    add(TermKnightForks, 0, 0, w.knightFork);
                    break;
                }
            }
        }
        if (w.outpostBonus[s] != 0 && (pawnAttW & squareBit(s))) {
            // Squares black pawns attack now or after up to three steps.
            const Bitboard reach = pawnAttB | (pawnAttB >> 1) | (pawnAttB >> 2) | (pawnAttB >> 3);
            if (!(reach & squareBit(s))) {
                int x = w.outpostBonus[s];
                const Bitboard sameColour = (DarkSquares & squareBit(s)) ? DarkSquares : ~DarkSquares;
                if (!blackKnights && !(blackBishops & sameColour)) x += w.outpostExtra[s];
                add(TermOutposts, 0, 0, x);
            }
        }
    }
    for (Bitboard b = blackKnights; b;) {
        Square s = popLsb(b);
        const Bitboard a = knightAttacks[s];
        attB |= a;
        safeW &= ~a;
        matB += 3;
        int n = popCount(a & areaB);
        add(TermMobility, -w.knightMobility[Middle][n], -w.knightMobility[End][n], 0);
        unitsW += 2 * popCountIfAny(a & zoneW);
        if (!whiteToMove) {
            for (Bitboard forks = a & knightAttacks[whiteKing]; forks;) {
                Square q = popLsb(forks);
                if ((knightAttacks[q] & whiteQueens) && (areaB & squareBit(q)) && !(knightAttacks[q] & whiteKnights)) {
                    add(TermKnightForks, 0, 0, -w.knightFork);
                    break;
                }
            }
        }
        const Square m = s ^ 7;
        if (w.outpostBonus[m] != 0 && (pawnAttB & squareBit(s))) {
            const Bitboard reach = pawnAttW | (pawnAttW << 1) | (pawnAttW << 2) | (pawnAttW << 3);
            if (!(reach & squareBit(s))) {
                int x = w.outpostBonus[m];
                const Bitboard sameColour = (DarkSquares & squareBit(s)) ? DarkSquares : ~DarkSquares;
                if (!whiteKnights && !(whiteBishops & sameColour)) x += w.outpostExtra[m];
                add(TermOutposts, 0, 0, -x);
            }
        }
    }

    // Bishops.
    for (Bitboard b = whiteBishops; b;) {
        Square s = popLsb(b);
        for (Bitboard t = bishopRays[s] & (blackQueens | squareBit(blackKing)); t;) {
            Square target = popLsb(t);
            if (exactlyOne(betweenMask[s][target] & occupied)) {
                if (bishopRays[s] & blackQueens)
                    add(TermLines, w.bishopXrayQueen[Middle], w.bishopXrayQueen[End], 0);
                else
                    add(TermLines, w.bishopXrayKing[Middle], w.bishopXrayKing[End], 0);
            }
        }
        matW += 3;
        const Bitboard a = bishopAttacks(s, occupied);
        attW |= a;
        safeB &= ~a;
        int n = popCount(a & areaW);
        add(TermMobility, w.bishopMobility[Middle][n], w.bishopMobility[End][n], 0);
        unitsB += 2 * popCountIfAny(a & zoneB);
    }
    for (Bitboard b = blackBishops; b;) {
        Square s = popLsb(b);
        for (Bitboard t = bishopRays[s] & (whiteQueens | squareBit(whiteKing)); t;) {
            Square target = popLsb(t);
            if (exactlyOne(betweenMask[s][target] & occupied)) {
                if (bishopRays[s] & whiteQueens)
                    add(TermLines, -w.bishopXrayQueen[Middle], -w.bishopXrayQueen[End], 0);
                else
                    add(TermLines, -w.bishopXrayKing[Middle], -w.bishopXrayKing[End], 0);
            }
        }
        matB += 3;
        const Bitboard a = bishopAttacks(s, occupied);
        attB |= a;
        safeW &= ~a;
        int n = popCount(a & areaB);
        add(TermMobility, -w.bishopMobility[Middle][n], -w.bishopMobility[End][n], 0);
        unitsW += 2 * popCountIfAny(a & zoneW);
    }

    // Rooks. White's are processed first, so black rooks count their moves
    // into a safe area that white's rooks have already narrowed.
    for (Bitboard b = whiteRooks; b;) {
        Square s = popLsb(b);
        for (Bitboard t = rookRays[s] & (blackQueens | squareBit(blackKing)); t;) {
            Square target = popLsb(t);
            if (exactlyOne(betweenMask[s][target] & occupied))
                add(TermLines, (rookRays[s] & blackQueens) ? w.rookXrayQueen : w.rookXrayKing, 0, 0);
        }
        const Bitboard file = Bitboard{0xFF} << (s & 56);
        if (!(whitePawns & file)) {
            if (!(blackPawns & file))
                add(TermRookFiles, w.rookOpenFile[Middle], w.rookOpenFile[End], 0);
            else
                add(TermRookFiles, w.rookHalfOpenFile[Middle], w.rookHalfOpenFile[End], 0);
        }
        const Bitboard a = rookAttacks(s, occupied);
        {
            // The first piece above the rook, if it is a white pawn on ranks 3 to 7.
            Bitboard passer = whitePawns & a & rookPasserMasks.window[0][s];
            if (passer) {
                Square p = lsb(passer);
                if (!(whitePawns & rookPasserMasks.ownFront[0][p]) && !(blackPawns & rookPasserMasks.stoppers[0][p]))
                    add(TermRookPasser, 0, w.rookBehindPasser[7 - (p & 7)], 0);
            }
        }
        attW |= a;
        matW += 5;
        safeB &= ~a;
        int n = popCount(a & safeW);
        add(TermMobility, w.rookMobility[Middle][n], w.rookMobility[End][n], 0);
        unitsB += 4 * popCountIfAny(a & zoneB);
    }
    for (Bitboard b = blackRooks; b;) {
        Square s = popLsb(b);
        for (Bitboard t = rookRays[s] & (whiteQueens | squareBit(whiteKing)); t;) {
            Square target = popLsb(t);
            if (exactlyOne(betweenMask[s][target] & occupied))
                add(TermLines, -((rookRays[s] & whiteQueens) ? w.rookXrayQueen : w.rookXrayKing), 0, 0);
        }
        const Bitboard file = Bitboard{0xFF} << (s & 56);
        if (!(blackPawns & file)) {
            if (!(whitePawns & file))
                add(TermRookFiles, -w.rookOpenFile[Middle], -w.rookOpenFile[End], 0);
            else
                add(TermRookFiles, -w.rookHalfOpenFile[Middle], -w.rookHalfOpenFile[End], 0);
        }
        const Bitboard a = rookAttacks(s, occupied);
        {
            // The first piece below the rook, if it is a black pawn on ranks 6 to 2;
            // its rank from black's side is 7 - (p & 7).
            Bitboard passer = blackPawns & a & rookPasserMasks.window[1][s];
            if (passer) {
                Square p = msb(passer);
                if (!(blackPawns & rookPasserMasks.ownFront[1][p]) && !(whitePawns & rookPasserMasks.stoppers[1][p]))
                    add(TermRookPasser, 0, -w.rookBehindPasser[p & 7], 0);
            }
        }
        attB |= a;
        matB += 5;
        safeW &= ~a;
        int n = popCount(a & safeB);
        add(TermMobility, -w.rookMobility[Middle][n], -w.rookMobility[End][n], 0);
        unitsW += 4 * popCountIfAny(a & zoneW);
    }

    // Queens.
    for (Bitboard b = whiteQueens; b;) {
        Square s = popLsb(b);
        const Bitboard a = bishopAttacks(s, occupied) | rookAttacks(s, occupied);
        const Bitboard contact = (attW | kingAttacks[whiteKing]) & kingAttacks[blackKing] & a & ~white;
        if (contact) {
            if (blackQueens) {
                Square bq = lsb(blackQueens);
                attB |= bishopAttacks(bq, occupied) | rookAttacks(bq, occupied);
            }
            const Bitboard undefended = contact & ~attB;
            if (undefended && whiteToMove) {
                if (queenMatesInOne(pos, s, undefended, blackKing, Black)) {
                    if constexpr (Trace) {
                        trace->mateProbe = true;
                        trace->score = MateInOne;
                    }
                    return MateInOne;
                }
                unitsB += 30;
                add(TermQueenContact, w.queenContact[Middle], w.queenContact[End], 0);
            }
            if (!undefended && whiteToMove) unitsB += 5;
        }
        matW += 10;
        attW |= a;
        int n = popCount(a & safeW);
        add(TermMobility, w.queenMobility[Middle][n], w.queenMobility[End][n], 0);
        unitsB += 3 * popCountIfAny(a & zoneB);
    }
    for (Bitboard b = blackQueens; b;) {
        Square s = popLsb(b);
        const Bitboard a = bishopAttacks(s, occupied) | rookAttacks(s, occupied);
        const Bitboard contact = (attB | kingAttacks[blackKing]) & kingAttacks[whiteKing] & a & ~black;
        if (contact) {
            const Bitboard undefended = contact & ~attW;
            if (undefended && !whiteToMove) {
                // Black's probe tries every contact square, defended or not.
                if (queenMatesInOne(pos, s, contact, whiteKing, White)) {
                    if constexpr (Trace) {
                        trace->mateProbe = true;
                        trace->score = MateInOne;
                    }
                    return MateInOne;
                }
                unitsW += 30;
                add(TermQueenContact, -w.queenContact[Middle], -w.queenContact[End], 0);
            }
            if (!undefended && !whiteToMove) unitsW += 5;
        }
        matB += 10;
        attB |= a;
        int n = popCount(a & safeB);
        add(TermMobility, -w.queenMobility[Middle][n], -w.queenMobility[End][n], 0);
        unitsW += 3 * popCountIfAny(a & zoneW);
    }

    // King safety.
    if (matB > 12 && blackQueens) {
        const Bitboard bp = blackPawns & FilesBToG;
        unitsW += popCountIfAny(zoneW & ((bp << 7) | (bp >> 9)));
        // A king on its first two ranks: a unit for each of the two shield
        // pawns it lacks.
        if ((whiteKing & 7) <= 1) unitsW += 2 - popCountUpToTwo(whitePawns & shieldMasks[0][whiteKing]);
        unitsW += kingSquareDanger[whiteKing];
        int safe = popCount(kingAttacks[whiteKing] & ~attB & ~kingAttacks[blackKing]);
        int attack = (w.kingAttack[unitsW < 61 ? unitsW : 61] * attackMaterialFactorAt(matB)) >> 5;
        add(TermKingSafety, 0, -w.kingSafeSquares[safe], -attack);
    }
    if (matW > 12 && whiteQueens) {
        const Bitboard wp = whitePawns & FilesBToG;
        unitsB += popCountIfAny(zoneB & ((wp << 9) | (wp >> 7)));
        if ((blackKing & 7) >= 6) unitsB += 2 - popCountUpToTwo(blackPawns & shieldMasks[1][blackKing]);
        unitsB += kingSquareDanger[blackKing ^ 7];
        int safe = popCount(kingAttacks[blackKing] & ~attW & ~kingAttacks[whiteKing]);
        int attack = (w.kingAttack[unitsB < 61 ? unitsB : 61] * attackMaterialFactorAt(matW)) >> 5;
        add(TermKingSafety, 0, w.kingSafeSquares[safe], attack);
    }

    add(TermPasserRace, 0, 0, passerRace(pos, matW, matB));

    // Blend, in the side to move's view (the position's sums already are).
    if (!whiteToMove) {
        mid = -mid;
        end = -end;
        extra = -extra;
    }
    const int m = mid + pos.psqMiddle;
    const int e = end + pos.psqEnd;
    const double weight = endgameWeightAt(pos.materialIndex);
    const double blended = (static_cast<double>(e) - static_cast<double>(m)) * weight +
                           (static_cast<double>(m) + static_cast<double>(extra));
    const int score = static_cast<int>(blended);
    storeShared(slot, EvalCacheEntry{keyHigh, score});

    if constexpr (Trace) {
        const int sign = whiteToMove ? 1 : -1;
        trace->unitsOnWhiteKing = unitsW;
        trace->unitsOnBlackKing = unitsB;
        trace->materialWhite = matW;
        trace->materialBlack = matB;
        trace->psqMiddle = sign * pos.psqMiddle;
        trace->psqEnd = sign * pos.psqEnd;
        trace->materialIndex = pos.materialIndex;
        trace->endgameWeight = weight;
        trace->middleTotal = sign * m;
        trace->endTotal = sign * e;
        trace->extraTotal = sign * extra;
        trace->blended = sign * score;
        trace->score = score;
    }
    return score;
}

}  // namespace

int evaluateUncached(EvalTables& tables, Position& pos) { return evaluateImpl<false>(tables, pos, nullptr); }

int evaluateTraced(EvalTables& tables, Position& pos, EvalTrace& trace) {
    trace = EvalTrace{};
    return evaluateImpl<true>(tables, pos, &trace);
}
