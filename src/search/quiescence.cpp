// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Quiescence search: the side to move stands pat on the static evaluation or
// tries captures, promotions and en-passant captures (and, at the first level
// below a PV node, quiet checks); a side in check answers with every evasion.
#include "eval/eval.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "search/quiescence.h"
#include "search/state.h"
#include "search/tables.h"

namespace {

// A capture is not tried when the stand-pat score, its gain and this margin
// (two pawns, for what the position could add) still stay below alpha.
constexpr int DeltaMargin = 200;
// A capture of a piece worth no more than the capturer is tried only when
// it nets at least this much once the exchanges on its square are done.
constexpr int LosingExchangeMargin = 50;

// Keeps moves of equal score in generation order.
void sortByScore(Move* list, int* scores, int n) {
    for (int i = 1; i < n; ++i) {
        const Move move = list[i];
        const int score = scores[i];
        int j = i;
        while (j > 0 && scores[j - 1] < score) {
            list[j] = list[j - 1];
            scores[j] = scores[j - 1];
            --j;
        }
        list[j] = move;
        scores[j] = score;
    }
}

// Captures, promotions and en-passant captures of a node not in check that
// pass the delta test; WithChecks adds the quiet moves that give check (a
// castling king read as a king's step, the rook left where it stands).
// Candidates are compacted in place: the kept index never passes the read
// index.
template <bool WithChecks>
int tacticalCandidates(const EvalTables& eval, Position& pos, Move* list, int* scores, int standPat, int alpha,
                       int balance) {
    const int us = pos.sideToMove - 1;
    const int count = static_cast<int>(generateMoves(pos, list, WithChecks ? 0 : 1));
    CheckSquares checks;
    if constexpr (WithChecks) findCheckSquares(pos, checks);
    const int seventhRank = us == 0 ? 6 : 1;
    const int lastRank = us == 0 ? 7 : 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i];
        const Square from = moveFrom(m);
        const Square to = moveTo(m);
        const std::uint8_t mover = pos.board[from];
        const std::uint8_t target = pos.board[to];
        const bool pawn = typeOf(mover) == Pawn;
        const bool enPassant = pawn && target == 0 && lineStep[from][to] > 1;
        if constexpr (WithChecks) {
            // Chess960 castling (the king onto its own rook) is no capture.
            if ((target == 0 && !(pawn && rankOf(from) == seventhRank) && !enPassant &&
                 !ordinaryMoveGivesCheck(checks, from, to, typeOf(mover))) ||
                (target & mover & (WhiteBit | BlackBit)))
                continue;
        }

        int gain;
        if (enPassant) {
            const Square taken = enPassantVictim(from, to);
            const PsqPair& pawnEntry = pos.psq[pieceIndex(Pawn, 1 - us)][taken];
            gain = moveGainAgainst(pos, m, balance, pawnEntry.middle, pawnEntry.end);
        } else {
            gain = moveGainAgainst(pos, m, balance);
        }
        if (standPat + DeltaMargin + gain < alpha) continue;

        int score = 16 * pieceValue[typeOf(target)];
        if (score == 0) score = lineStep[from][to] <= 1 ? 14400 : 1600;
        if (pawn && target != 0 && rankOf(to) == lastRank) score += 12000;
        score -= pieceValue[typeOf(mover)];
        list[n] = m;
        scores[n] = score;
        ++n;
        // The child's evaluation slot starts loading now, while the other
        // candidates are scored and sorted. The ordinary key is wrong only
        // for promotions and en passant, rare moves whose slot then loads
        // when it is read.
        prefetchEvalCache(eval, ordinaryMoveKey(pos, from, to));
    }
    return n;
}

// quiescenceMoves for a node that already holds its tapered balance
// (`balance`, read only when not in check).
int candidateMoves(const EvalTables& eval, Position& pos, Move* list, int* scores, int inCheck, int qdepth,
                   int nodeType, int standPat, int alpha, int balance) {
    int n;
    if (inCheck) {
        const int us = pos.sideToMove - 1;
        n = static_cast<int>(generateEvasions(pos, list, pos.kingSquare[us], inCheck - 64));
        for (int i = 0; i < n; ++i) {
            const Move m = list[i];
            scores[i] = 16 * pieceValue[typeOf(pos.board[moveTo(m)])] - pieceValue[typeOf(pos.board[moveFrom(m)])];
        }
    } else if (nodeType == PvNode && qdepth == 0) {
        n = tacticalCandidates<true>(eval, pos, list, scores, standPat, alpha, balance);
    } else {
        n = tacticalCandidates<false>(eval, pos, list, scores, standPat, alpha, balance);
    }
    sortByScore(list, scores, n);
    return n;
}

}  // namespace

int quiescenceMoves(const EvalTables& eval, Position& pos, Move* list, int* scores, int inCheck, int qdepth,
                    int nodeType, int standPat, int alpha) {
    return candidateMoves(eval, pos, list, scores, inCheck, qdepth, nodeType, standPat, alpha,
                          inCheck ? 0 : taperedBalance(pos));
}

int quiescence(SearchWorker& worker, Position& pos, int ply, int alpha, int beta, int qdepth, int nodeType,
               int checkState) {
    const int side = pos.sideToMove;
    const int us = side - 1;
    const Square ownKing = pos.kingSquare[us];
    const int inCheck = nodeCheckState(pos, checkState);
    if (runawayPastDeadline(worker)) return alpha;
    if (ply > worker.selDepth) worker.selDepth = ply;
    EvalTables& eval = *worker.eval;

    int standPat = 0;
    int balance0 = 0;  // read only when not in check
    if (!inCheck) {
        standPat = evaluate(eval, pos);
        if (standPat >= beta) {
            setPvEntry(worker, ply, 0, PvStandPat);
            return beta;
        }
        if (standPat > alpha) alpha = standPat;
        balance0 = taperedBalance(pos);
    }

    Move list[MaxMoves];
    int scores[MaxMoves];
    const int n = candidateMoves(eval, pos, list, scores, inCheck, qdepth, nodeType, standPat, alpha, balance0);

    int legal = 0;
    for (int i = 0; i < n; ++i) {
        const Square from = moveFrom(list[i]);
        const Square to = moveTo(list[i]);
        UndoRecord undo;
        makeMove(pos, from, to, undo);
        // A capture's slot was requested when it was listed; an evasion's
        // is requested here.
        if (inCheck) prefetchEvalCache(eval, pos.key);
        prefetchPawnTable(eval, pos.pawnKey);
        if (from == ownKing && attackedByPieces(pos, to, side)) {
            unmakeMove(pos, undo);
            continue;
        }
        ++legal;
        ++worker.nodeCount;

        // After an evasion the child finds its own check state.
        int childCheck = CheckUnknown;
        if (!inCheck) {
            const int them = 1 - us;
            childCheck = findAttacker(pos, pos.kingSquare[them], them + 1);
            if (childCheck == 0) {
                const int balance = taperedBalance(pos);
                const int gain = -(balance + balance0);
                if (standPat + DeltaMargin + gain < alpha) {
                    unmakeMove(pos, undo);
                    continue;
                }
                if (pieceValue[typeOf(undo.capturedPiece)] <= pieceValue[typeOf(pos.board[to])] &&
                    exchangeExceeds(pos, to, balance, gain - LosingExchangeMargin)) {
                    unmakeMove(pos, undo);
                    continue;
                }
            }
        }

        const int score = -quiescence(worker, pos, ply + 1, -beta, -alpha, qdepth - 1, nodeType, childCheck);
        unmakeMove(pos, undo);
        if (worker.searchAborted) return alpha;
        if (score > alpha) {
            setPvLine(worker, ply, list[i]);
            alpha = score;
        }
        if (score >= beta) return score;
    }

    if (legal == 0 && inCheck) {
        setPvEntry(worker, ply, 0, PvQuiescenceMate);
        return ply - MateScore;
    }
    setPvEntry(worker, ply, 1, PvEndOfLine);
    return alpha;
}
