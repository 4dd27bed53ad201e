// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Principal-variation search of the main tree: draws, table cut-offs, static
// and null-move pruning, internal iterative deepening, extensions, late-move
// pruning and reductions, and the root's reports to the front end.
#include "search/alphabeta.h"

#include <cstdlib>

#include "eval/eval.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/syzygy_search.h"
#include "search/tables.h"
#include "search/tt.h"


// By depth left: how far above beta the quiescence search must come out
// for a node to be cut without a search (step 8); the more plies are
// skipped, the more they could change.
const int staticMargin[7] = {0, 0, 150, 150, 250, 450, 700};
// By depth left: how much a move may lose in the exchanges on its square,
// beyond what it gained, before it is dropped unsearched (a pawn near the
// leaves, most of a rook six plies up).
const int seeMargin[7] = {-100, -100, -200, -300, -400, -500, -800};
// By depth left: the list index from which quiet moves that give no check
// are late, and pruned once a move has been searched.
const int lateMoveCount[10] = {5, 8, 12, 18, 25, 33, 42, 52, 62, 74};
// By depth left: the depth of the internal iterative deepening search that
// finds a first move (run from seven plies on; four less, at most six).
const int iidDepth[16] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6};
// Natural logarithms rounded to nine decimals; 0 for 0 and 1.
const double logTable[64] = {
    0.0,         0.0,         0.693147181, 1.098612289, 1.386294361, 1.609437912, 1.791759469, 1.945910149,
    2.079441542, 2.197224577, 2.302585093, 2.397895273, 2.484906650, 2.564949357, 2.639057330, 2.708050201,
    2.772588722, 2.833213344, 2.890371758, 2.944438979, 2.995732274, 3.044522438, 3.091042453, 3.135494216,
    3.178053830, 3.218875825, 3.258096538, 3.295836866, 3.332204510, 3.367295830, 3.401197382, 3.433987204,
    3.465735903, 3.496507561, 3.526360525, 3.555348061, 3.583518938, 3.610917913, 3.637586160, 3.663561646,
    3.688879454, 3.713572067, 3.737669618, 3.761200116, 3.784189634, 3.806662490, 3.828641396, 3.850147602,
    3.871201011, 3.891820298, 3.912023005, 3.931825633, 3.951243719, 3.970291914, 3.988984047, 4.007333185,
    4.025351691, 4.043051268, 4.060443011, 4.077537444, 4.094344562, 4.110873864, 4.127134385, 4.143134726,
};
// By piece type, the weight of a capture for the recapture extension:
// minor pieces 3, rook 5, queen 9. Taking a pawn weighs nothing, so a pawn
// trade is never a recapture worth a ply.
const int captureWeight[8] = {0, 0, 3, 3, 5, 9, 0, 0};
// By node type, what a child searched with a null window is expected to be:
// the children of PV and All nodes cut off, those of Cut nodes fail low ...
const int childNodeType[4] = {0, CutNode, CutNode, AllNode};
// ... and a child searched again with the wider window: a PV node's child
// is a PV node, All and Cut swap.
const int researchNodeType[4] = {0, PvNode, CutNode, AllNode};

// The logarithmic reduction: ln(index) * ln(depth) / 2.25, rounded up from
// two thirds.
int lateMoveReduction(int depth, int index) {
    int r = static_cast<int>(logTable[index < 63 ? index : 63] * logTable[depth < 63 ? depth : 63] / 2.25 + 0.33);
    return r < 0 ? 0 : r;
}

void keyAfterMove(Position& pos, Square from, Square to) {
    const std::uint8_t mover = pos.board[from];
    const std::uint8_t target = pos.board[to];
    const int us = pos.sideToMove - 1;
    const int m = pieceIndexOf(mover);
    std::uint64_t key = ordinaryMoveKey(pos, from, to);
    std::uint8_t ep = NoEnPassant;
    const int type = typeOf(mover);
    if (type == Pawn) {
        if (target == 0 && lineStep[from][to] > 1) key ^= pieceKeys[1 - us][enPassantVictim(from, to)];
        if (rankOf(to) == (us == 0 ? 7 : 0)) key ^= pieceKeys[pieceIndex(Queen, us)][to];
        if (squareDistance[from][to] == 2) ep = static_cast<std::uint8_t>(to);
    } else if (type == King) {
        // As in makeMove: a king onto its own rook is Chess960 castling;
        // otherwise the king's squares alone decide, and the rook's colour
        // follows the home rank.
        if (target & mover & (WhiteBit | BlackBit)) {
            // Chess960 castling: the rook has left `to` above as if
            // captured; the king lands on its castled square, not on `to`,
            // and the rook on its own.
            const bool kingSide = to > from;
            const Square kingTo = makeSquare(chess960KingFile(kingSide), rankOf(from));
            const Square rookTo = makeSquare(chess960RookFile(kingSide), rankOf(from));
            key ^= pieceKeys[m][to] ^ pieceKeys[m][kingTo] ^ pieceKeys[pieceIndexOf(target)][rookTo];
        } else if (isCastling(from, to)) {
            const CastlingRook r = castlingRook(to);
            const int rook = pieceIndex(Rook, from == 32 ? 0 : 1);
            key ^= pieceKeys[rook][r.from] ^ pieceKeys[rook][r.to];
        }
    }
    pos.key = key;
    pos.epPawnSquare = ep;
}

namespace {

// The key after `move`, the position left as it was.
std::uint64_t childKey(Position& pos, Move move) {
    const std::uint64_t savedKey = pos.key;
    const std::uint8_t savedEp = pos.epPawnSquare;
    keyAfterMove(pos, moveFrom(move), moveTo(move));
    const std::uint64_t key = pos.key;
    pos.key = savedKey;
    pos.epPawnSquare = savedEp;
    return key;
}

}  // namespace

namespace {

// Row p ends at once with the given terminator pair.
inline void endRow(SearchWorker& worker, int ply, Move pair) { worker.pvTable[ply][0] = pair; }

// Row p becomes `first` followed by `second` (a table move and its reason).
inline void setRowPair(SearchWorker& worker, int ply, Move first, Move second) {
    worker.pvTable[ply][0] = first;
    worker.pvTable[ply][1] = second;
}

inline bool hasPieces(const Position& pos, int colour) {
    return (pos.byPiece[pieceIndex(Bishop, colour)] | pos.byPiece[pieceIndex(Rook, colour)] |
            pos.byPiece[pieceIndex(Queen, colour)]) != 0;
}

inline bool moveInList(const Move* list, int n, Move move) {
    for (int i = 0; i < n; ++i)
        if (list[i] == move) return true;
    return false;
}

constexpr std::uint32_t NonQuietFlags = FlagCapture | FlagPromotion | FlagEnPassant;

// A reduced move is searched with a null window this far below alpha, (alpha
// - 10, alpha - 9) from this node's side: it stays reduced, and is dropped,
// only when the shallow search shows it at least this much worse than the
// best so far. One that comes within the margin, not only one above alpha,
// is searched again at full depth, as the shallow search's score is the
// less certain.
constexpr int ReducedWindowMargin = 10;
// The static cut-off and the null move are not tried with beta this far
// from zero: near mate scores a margin or a pass says nothing.
constexpr int NoPruningBeyond = 3000;
// A null move that loses by more than this (a rook and two pawns) shows a
// threat against the side to move: within three plies of the leaves the
// node's moves are extended (unless the move before it was).
constexpr int ThreatMargin = 700;
// In check from a rook or a queen, the evasions are extended unless taking
// the checker wins more than this beyond what the checking move had gained:
// a heavy piece that gives itself away for a check threatens nothing.
constexpr int CheckerGivenAway = 499;

}  // namespace

int alphaBeta(SearchWorker& worker, Position& pos, int depth, int ply, int alpha, int beta, int nodeType,
              int checkState) {
    const int side = pos.sideToMove;
    const int us = side - 1;

    // 1. Fifty moves and repetition along the game and the search path.
    if (ply > 0 && pos.halfmoveClock >= 4) {
        if (pos.halfmoveClock >= 100) {
            if (gameResult(pos) == 2) {
                endRow(worker, ply, PvNoLegalMove);
                return ply - MateScore;
            }
            endRow(worker, ply, PvFiftyMoves);
            return 0;
        }
        const std::uint64_t neutral = sideNeutralKey(pos);
        const int lowest = RepetitionPathBase + ply - pos.halfmoveClock;
        for (int slot = RepetitionPathBase + ply - 1; slot >= lowest; --slot) {
            const std::uint64_t k = worker.repetitionKeys[slot];
            if (k == 0) break;
            if (k == neutral) {
                endRow(worker, ply, PvRepetition);
                return 0;
            }
        }
    }

    // 2-3. The path's key, then the leaves. A path too long for the
    // repetition slots is not extended further.
    if (ply >= MaxSearchPly)
        return quiescence(worker, pos, ply, alpha, beta, depth < 0 ? depth : 0, nodeType, checkState);
    worker.repetitionKeys[RepetitionPathBase + ply] = sideNeutralKey(pos);
    if (ply > worker.selDepth) worker.selDepth = ply;
    if (depth <= 0) return quiescence(worker, pos, ply, alpha, beta, depth, nodeType, checkState);

    // 4. Deadline, and the node budget where one is set. A helper thread
    // reports its nodes here.
    if (depth > 3) {
        if (worker.nodeSink != nullptr) worker.nodeSink->count.store(worker.nodeCount, std::memory_order_relaxed);
        if (platform::milliseconds() > worker.control->deadline.load(std::memory_order_relaxed) ||
            (worker.nodeBudget != 0 && totalNodes(worker) >= worker.nodeBudget)) {
            worker.searchAborted = 1;
            return -NoBound;
        }
    } else if (runawayPastDeadline(worker)) {
        return -NoBound;
    }

    // 5. Mate distance.
    if (alpha >= MateScore - ply) return alpha;

    const bool cutOrAll = nodeType == AllNode || nodeType == CutNode;

    // 6. Table.
    Move ttMove = 0;
    if (depth >= 2) {
        HashProbe probe;
        probe.moveFrom = 0;
        probe.moveTo = 0;
        if (hashProbe(worker.tables->tt, static_cast<unsigned>(depth), pos, probe, ply)) {
            ttMove = makeMoveCode(probe.moveFrom, probe.moveTo);
            if (cutOrAll) {
                if (probe.upper < beta) {
                    beta = probe.upper;
                    if (beta <= alpha) {
                        setRowPair(worker, ply, ttMove, PvTableCut);
                        return probe.upper;
                    }
                }
                if (probe.lower > alpha) {
                    alpha = probe.lower;
                    if (alpha >= beta) {
                        setRowPair(worker, ply, ttMove, PvTableCut);
                        return probe.lower;
                    }
                }
            }
        }
    }
    // 6b. Endgame tables, right after a capture or pawn move: a draw is
    // exact, a win a lower bound and a loss an upper one (the search below
    // may find the mate itself), kept in the table deeper than the node's
    // depth. A bound outside the window cuts; inside it (a PV node) the
    // node is searched with its own window and its score kept within the
    // bound.
    int tableLow = -NoBound, tableHigh = NoBound;
    if (ply > 0 && worker.tables->syzygyCardinality != 0 && pos.halfmoveClock == 0) {
        TableNodeScore t;
        if (probeTablesInSearch(*worker.tables, pos, depth, ply, t)) {
            if (t.bound == BoundExact || (t.bound == BoundLower ? t.score >= beta : t.score <= alpha)) {
                // The window that makes hashStore read the score as its bound.
                hashStore(worker.tables->tt, t.bound == BoundUpper ? t.score : t.score - 1,
                          t.bound == BoundLower ? t.score : t.score + 1, t.score, 0, depth + 6, pos, ply);
                endRow(worker, ply, PvTablebase);
                return t.score;
            }
            (t.bound == BoundLower ? tableLow : tableHigh) = t.score;
        }
    }

    const int alpha0 = alpha;
    const int beta0 = beta;

    // 7. Check.
    const Square kingSquare = pos.kingSquare[us];
    const int inCheck = nodeCheckState(pos, checkState);

    // 8. Static cut-off, verified by a quiescence search above beta.
    if (depth <= 6 && cutOrAll && !inCheck && std::abs(beta0) < NoPruningBeyond) {
        const int t = beta0 + staticMargin[depth];
        if (quiescence(worker, pos, ply, t - 1, t, 0, nodeType, inCheck) >= t) {
            // The terminator tells the depth of the cut (11 to 16).
            const int d = depth > 1 ? depth : 1;
            endRow(worker, ply, pvPair(d + 10));
            return beta0;
        }
    }

    // 9. Null move, searched three plies shallower: its own ply and two more.
    int threat = 0;
    if (depth >= 2 && cutOrAll && !inCheck && std::abs(beta0) < NoPruningBeyond && hasPieces(pos, us)) {
        const int e = depth <= 7 ? evaluate(*worker.eval, pos)
                                 : quiescence(worker, pos, ply, beta0, beta0 + 1, 0, nodeType, inCheck);
        if (e > beta0) {
            NullMoveUndo undo;
            makeNullMove(pos, undo);
            const int v = -alphaBeta(worker, pos, depth - 3, ply, -beta0, 1 - beta0, childNodeType[nodeType]);
            unmakeNullMove(pos, undo);
            if (v >= beta0) {
                endRow(worker, ply, PvNullMoveCut);
                return v;
            }
            if (v + ThreatMargin < alpha0) threat = 1;
        }
    }

    // 10. Root bookkeeping of the ordering tables, once per iteration.
    if (ply == 0 && worker.rootLine == 0) {
        if (worker.iterationDepth == 1)
            clearOrderingTables(worker);
        else
            scaleOrderingTables(worker);
    }

    // 11. Moves.
    Move list[MaxMoves];
    int n;
    int extendAll = 0;
    if (inCheck) {
        const Square checker = inCheck - 64;
        n = static_cast<int>(generateEvasions(pos, list, kingSquare, checker));
        const int checkerType = typeOf(pos.board[checker]);
        if (checkerType == Pawn || checkerType == Knight || checkerType == Bishop ||
            !exchangeExceeds(pos, checker, taperedBalance(pos), CheckerGivenAway + worker.plyInfo[ply].gain))
            extendAll = 1;
    } else {
        n = static_cast<int>(generateMoves(pos, list, 0));
    }

    // 12. Enhanced transposition cut-off over the children.
    if (depth > 4 && cutOrAll && n > 0) {
        const std::uint64_t savedKey = pos.key;
        const std::uint8_t savedEp = pos.epPawnSquare;
        // Every child's key first, so that all their windows load at once.
        std::uint64_t childKeys[MaxMoves];
        std::uint8_t childEp[MaxMoves];
        for (int k = 0; k < n; ++k) {
            keyAfterMove(pos, moveFrom(list[k]), moveTo(list[k]));
            childKeys[k] = pos.key;
            childEp[k] = pos.epPawnSquare;
            prefetchHashWindow(worker.tables->tt, pos.key);
            pos.key = savedKey;
            pos.epPawnSquare = savedEp;
        }
        for (int k = 0; k < n; ++k) {
            const Move m = list[k];
            pos.key = childKeys[k];
            pos.epPawnSquare = childEp[k];
            if (pos.halfmoveClock >= 3) {
                const std::uint64_t childNeutral = side == White ? pos.key ^ sideKey : pos.key;
                int lowest = RepetitionPathBase + ply - pos.halfmoveClock;
                if (lowest < 0) lowest = 0;
                bool repeated = false;
                for (int slot = RepetitionPathBase + ply; slot >= lowest; --slot) {
                    const std::uint64_t key = worker.repetitionKeys[slot];
                    if (key == 0) break;
                    if (key == childNeutral) {
                        repeated = true;
                        break;
                    }
                }
                if (repeated) {
                    pos.key = savedKey;
                    pos.epPawnSquare = savedEp;
                    if (beta0 > 0) continue;
                    setRowPair(worker, ply, m, PvChildCut);
                    return 0;
                }
            }
            HashProbe probe;
            probe.moveFrom = 0;
            probe.moveTo = 0;
            if (hashProbe(worker.tables->tt, static_cast<unsigned>(depth - 1), pos, probe, ply + 1) &&
                -probe.upper >= beta0) {
                setRowPair(worker, ply, m, PvChildCut);
                pos.key = savedKey;
                pos.epPawnSquare = savedEp;
                return -probe.upper;
            }
            pos.key = savedKey;
            pos.epPawnSquare = savedEp;
        }
    }

    // 13. Internal iterative deepening for a first move.
    if (depth > 6 && (nodeType == PvNode || nodeType == CutNode) && ttMove == 0) {
        alphaBeta(worker, pos, iidDepth[depth < 15 ? depth : 15], ply, -NoBound, NoBound, nodeType, inCheck);
        ttMove = worker.pvTable[ply][0];
    }

    // 14. Ordering: the table's move first, the rest after it has been tried.
    int good;
    bool sorted;
    MoveKeys laterMoves;  // the moves after the first, put in order at the second
    bool laterUnsorted = false;
    if (ttMove != 0 && moveInList(list, n, ttMove)) {
        for (int i = 0; i < n; ++i) {
            if (list[i] == ttMove) {
                list[i] = list[0];
                list[0] = ttMove;
                break;
            }
        }
        good = n;
        sorted = false;
    } else {
        good = orderBestFirst(worker, pos, list, n, depth, ply, laterMoves);
        laterUnsorted = true;
        sorted = true;
    }

    // 15. The moves.
    int max = -NoBound;
    if (ply == 0) worker.rootUpperBound = false;
    int j = 0;
    const int balance0 = taperedBalance(pos);
    const int child = childNodeType[nodeType];
    CheckSquares checks;
    findCheckSquares(pos, checks);
    // Moves from this index on are late: pruned when quiet, once a move has
    // been searched, unless they give check.
    const int lateMove = cutOrAll && !inCheck && depth < 10 ? lateMoveCount[depth] : MaxMoves;
    assert(ply > 0 || !cutOrAll);
    for (int k = 0; k < n; ++k) {
        if (k == 1 && !sorted) {
            good = orderMoves(worker, pos, list + 1, n - 1, depth, ply) + 1;
            sorted = true;
        } else if (k == 1 && laterUnsorted) {
            sortRest(laterMoves, list);
            laterUnsorted = false;
        }
        // Late quiet moves that give no check are pruned (see below) without
        // being made. King moves are made first for their legality. The
        // root, a PV node, has no late moves.
        if (k >= lateMove && max > -NoBound) {
            for (; k < n; ++k) {
                const Square from = moveFrom(list[k]);
                if (from == kingSquare || !isQuietMove(pos, list[k]) ||
                    ordinaryMoveGivesCheck(checks, from, moveTo(list[k]), typeOf(pos.board[from])))
                    break;
                ++j;
            }
            if (k == n) break;
        }
        const Move m = list[k];
        if (ply == 0 && worker.rootMoves != nullptr && !moveInList(worker.rootMoves, worker.rootMoveCount, m)) continue;
        // The next move's table window and evaluation slot start loading
        // now, a whole subtree before they are read; loads started after the
        // move is made come too late for memory to answer in time. The list
        // is in order from the second move on.
        if (k >= 1 && k + 1 < n && k + 1 < lateMove) {
            const std::uint64_t next = childKey(pos, list[k + 1]);
            if (depth >= 3) prefetchHashWindow(worker.tables->tt, next);
            prefetchEvalCache(*worker.eval, next);
        }
        const Square from = moveFrom(m);
        const Square to = moveTo(m);
        const int movedType = typeOf(pos.board[from]);

        UndoRecord undo;
        makeMove(pos, from, to, undo);
        // Children two plies or more from the leaves probe the table; nearly
        // every child evaluates. From the third move on the two loads were
        // started a move ahead; asking again for a line on its way costs
        // next to nothing, and skipping the request measured no faster.
        if (depth >= 3) prefetchHashWindow(worker.tables->tt, pos.key);
        prefetchEvalCache(*worker.eval, pos.key);
        prefetchPawnTable(*worker.eval, pos.pawnKey);
        // The king's own square after the move: `to` names the rook in
        // Chess960 castling.
        if (from == kingSquare && attackedByPieces(pos, pos.kingSquare[side - 1], side)) {
            unmakeMove(pos, undo);
            continue;
        }
        // The root's current move, once the search has run long enough to
        // be worth watching; it reads the clock only at the root.
        if (ply == 0 && worker.currentMove != nullptr &&
            platform::milliseconds() - worker.searchStartTime >= worker.currentMoveAfterMs)
            worker.currentMove(depth, m, j + 1 + worker.rootLine);
        const bool quiet = (undo.flags & NonQuietFlags) == 0;
        const int childCheck = checkStateAfter(pos, checks, undo);
        const bool givesCheck = childCheck != 0;
        const int capturedType = typeOf(undo.capturedPiece);
        const int arrivedType = typeOf(pos.board[to]);

        // Pruning of late quiet moves and losing exchanges.
        if (max > -NoBound && cutOrAll && !inCheck && !givesCheck) {
            if (k >= lateMove && quiet) {
                unmakeMove(pos, undo);
                ++j;
                continue;
            }
            if (depth <= 6 && pieceValue[capturedType] < pieceValue[arrivedType]) {
                const int h = taperedBalance(pos);
                if (exchangeExceeds(pos, to, h, -seeMargin[depth] - h - balance0)) {
                    unmakeMove(pos, undo);
                    ++j;
                    continue;
                }
            }
        }

        PlyInfo& next = worker.plyInfo[ply + 1];
        next.gain = -(taperedBalance(pos) + balance0);
        next.capture = captureWeight[capturedType];
        next.chain = next.capture - worker.plyInfo[ply].chain;
        worker.plyInfo[ply].extended = 0;

        // Extensions: checks answered, recaptures of equal weight, threats.
        int newDepth = depth;
        const bool extended =
            extendAll == 1 ||
            (next.capture != 0 && std::abs(next.chain) < 3 && next.capture >= captureWeight[arrivedType]) ||
            (threat == 1 && (ply > 0 ? worker.plyInfo[ply - 1].extended : 0) <= 0 && depth < 4);
        if (extended) {
            newDepth = depth + 1;
            worker.plyInfo[ply].extended = 1;
        }

        // Logarithmic late-move reduction.
        int r = 0;
        if (depth >= 5 && !inCheck && k > good && cutOrAll && !extended && !givesCheck) r = lateMoveReduction(depth, k);

        ++worker.nodeCount;

        int s;
        bool researchFailedLow = false;
        if (j == 0 && nodeType == PvNode) {
            s = -alphaBeta(worker, pos, newDepth - 1, ply + 1, -beta0, -alpha, PvNode, childCheck);
        } else {
            if (r > 0) {
                s = -alphaBeta(worker, pos, newDepth - r - 1, ply + 1, -alpha + ReducedWindowMargin - 1,
                               -alpha + ReducedWindowMargin, child, childCheck);
                if (s > alpha - ReducedWindowMargin)
                    s = -alphaBeta(worker, pos, newDepth - 1, ply + 1, -alpha - 1, -alpha, child, childCheck);
            } else {
                s = -alphaBeta(worker, pos, newDepth - 1, ply + 1, -alpha - 1, -alpha, child, childCheck);
            }
            if (s > alpha && (nodeType == PvNode || s < beta0)) {
                const int b = s == alpha + 1 ? alpha : s;
                s = -alphaBeta(worker, pos, newDepth - 1, ply + 1, -beta0, -b, researchNodeType[nodeType], childCheck);
                // The re-search's window starts at the first search's
                // score; a result at or below it is only an upper bound.
                researchFailedLow = s <= b;
            }
        }

        unmakeMove(pos, undo);
        if (worker.searchAborted) return max;

        ++j;
        if (quiet) addHistoryTried(worker, us, movedType, to, depth * depth);

        if (s > max) {
            max = s;
            setPvLine(worker, ply, m);
            if (ply == 0) worker.rootUpperBound = researchFailedLow;
            if (ply == 0 && depth > 2 && worker.thinking != nullptr)
                worker.thinking(ThinkingLine{depth, s, platform::milliseconds() - worker.searchStartTime,
                                             totalNodes(worker), worker.pvTable[0], worker.mode, &pos, 0,
                                             worker.selDepth, researchFailedLow});
            if (s > alpha) alpha = s;
        }

        // Cut-off; the first three iterations look at every move.
        if (s >= beta0 && worker.iterationDepth > 3) {
            if (depth > 2 && quiet) recordKiller(worker, ply, m);
            if (quiet) addHistoryScore(worker, us, movedType, to, depth * depth);
            // The quiet moves tried before lose an eighth of the winner's bonus.
            const int penalty = (depth * depth) >> 3;
            for (int i = 0; i < k; ++i) {
                const Square earlierTo = moveTo(list[i]);
                if (pos.board[earlierTo] == 0)
                    addHistoryScore(worker, us, typeOf(pos.board[moveFrom(list[i])]), earlierTo, -penalty);
            }
            if (s > tableHigh) s = tableHigh;  // 6b
            if (depth >= 2 && (ply > 0 || worker.rootMoves == nullptr))
                hashStore(worker.tables->tt, alpha0, beta0, s, worker.pvTable[ply][0], depth, pos, ply);
            return s;
        }
    }

    // 16. End of the list.
    if (j == 0) {
        endRow(worker, ply, PvNoLegalMove);
        return inCheck ? ply - MateScore : 0;
    }
    max = max < tableLow ? tableLow : max > tableHigh ? tableHigh : max;  // 6b
    if (depth >= 2 && !worker.searchAborted && (ply > 0 || worker.rootMoves == nullptr))
        hashStore(worker.tables->tt, alpha0, beta0, max, worker.pvTable[ply][0], depth, pos, ply);
    return max;
}
