// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Principal-variation search of the main tree: draws, table cut-offs, static
// and null-move pruning, internal iterative deepening, extensions, late-move
// pruning and reductions, and the root's thinking lines.
#include "search/alphabeta.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "position/game.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"


const int staticMargin[7] = {0, 0, 150, 150, 250, 450, 700};
const int seeMargin[7] = {-100, -100, -200, -300, -400, -500, -800};
const int lateMoveCount[10] = {5, 8, 12, 18, 25, 33, 42, 52, 62, 74};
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
const int captureWeight[8] = {0, 0, 3, 3, 5, 9, 0, 0};
const int childNodeType[4] = {0, 3, 3, 2};
const int researchNodeType[4] = {0, 1, 3, 2};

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

void printXboardThinking(const ThinkingLine& line) {
    // The entries of the line that are moves: the table ends a line with a
    // terminator pair, which a GUI would show as a move of the line.
    char moves[2][6] = {};
    int count = 0;
    if (line.root != nullptr) {
        Position pos = *line.root;
        for (; count < 2; ++count) {
            const Move m = line.pv[count];
            if (moveFrom(m) == moveTo(m) || !isLegalMove(pos, moveFrom(m), moveTo(m))) break;
            char text[6];
            writeMoveText(pos, m, text);
            std::memcpy(moves[count], text, 4);  // xboard's line shows squares only
            UndoRecord undo;
            makeMove(pos, moveFrom(m), moveTo(m), undo);
        }
    }
    const bool ponder = line.mode == 1;
    char text[128];
    int length = std::snprintf(text, sizeof text, "%u %i %u %" PRIu64, static_cast<unsigned>(line.depth),
                               ponder ? -line.score : line.score, line.milliseconds / 10, line.nodes);
    for (int i = 0; i < count && length > 0; ++i)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                ponder && i == 0 ? " (%s)" : " %s", moves[i]);
    if (length > 0) {
        text[length++] = '\n';
        platform::writeOutput(text, static_cast<std::size_t>(length));
    }
}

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

}  // namespace

int alphaBeta(SearchWorker& worker, Position& pos, int depth, int ply, int alpha, int beta, int nodeType,
              int checkState) {
    const int a = depth;
    const int p = ply;
    const int side = pos.sideToMove;
    const int us = side - 1;

    // 1. Fifty moves and repetition along the game and the search path.
    if (p > 0 && pos.halfmoveClock >= 4) {
        if (pos.halfmoveClock >= 100) {
            if (gameResult(pos) == 2) {
                endRow(worker, p, PvNoLegalMove);
                return p - MateScore;
            }
            endRow(worker, p, PvFiftyMoves);
            return 0;
        }
        const std::uint64_t neutral = sideNeutralKey(pos);
        const int lowest = RepetitionPathBase + p - pos.halfmoveClock;
        for (int slot = RepetitionPathBase + p - 1; slot >= lowest; --slot) {
            const std::uint64_t k = worker.repetitionKeys[slot];
            if (k == 0) break;
            if (k == neutral) {
                endRow(worker, p, PvRepetition);
                return 0;
            }
        }
    }

    // 2-3. The path's key, then the leaves. A path too long for the
    // repetition slots is not extended further.
    if (p >= MaxSearchPly) return quiescence(worker, pos, p, alpha, beta, a < 0 ? a : 0, nodeType, checkState);
    worker.repetitionKeys[RepetitionPathBase + p] = sideNeutralKey(pos);
    if (p > worker.selDepth) worker.selDepth = p;
    if (a <= 0) return quiescence(worker, pos, p, alpha, beta, a, nodeType, checkState);

    // 4. Deadline, and the node budget where one is set. A helper thread
    // reports its nodes here.
    if (a > 3) {
        if (worker.nodeSink != nullptr) {
            worker.nodeSink->fetch_add(worker.nodeCount - worker.publishedNodes, std::memory_order_relaxed);
            worker.publishedNodes = worker.nodeCount;
        }
        if (platform::milliseconds() > worker.control->deadline.load(std::memory_order_relaxed) ||
            (worker.nodeBudget != 0 && totalNodes(worker) >= worker.nodeBudget)) {
            worker.searchAborted = 1;
            return -NoBound;
        }
    } else if (runawayPastDeadline(worker)) {
        return -NoBound;
    }

    // 5. Mate distance.
    if (alpha >= MateScore - p) return alpha;

    const bool cutOrAll = nodeType == AllNode || nodeType == CutNode;

    // 6. Table.
    Move ttMove = 0;
    if (a >= 2) {
        HashProbe probe;
        probe.moveFrom = 0;
        probe.moveTo = 0;
        if (hashProbe(worker.tables->tt, static_cast<unsigned>(a), pos, probe, p)) {
            ttMove = makeMoveCode(probe.moveFrom, probe.moveTo);
            if (cutOrAll) {
                if (probe.upper < beta) {
                    beta = probe.upper;
                    if (beta <= alpha) {
                        setRowPair(worker, p, ttMove, PvTableCut);
                        return probe.upper;
                    }
                }
                if (probe.lower > alpha) {
                    alpha = probe.lower;
                    if (alpha >= beta) {
                        setRowPair(worker, p, ttMove, PvTableCut);
                        return probe.lower;
                    }
                }
            }
        }
    }
    const int alpha0 = alpha;
    const int beta0 = beta;

    // 7. Check.
    const Square kingSquare = pos.kingSquare[us];
    const int inCheck = nodeCheckState(pos, checkState);

    // 8. Static cut-off, verified by a quiescence search above beta.
    if (a <= 6 && cutOrAll && !inCheck && std::abs(beta0) < 3000) {
        const int t = beta0 + staticMargin[a];
        if (quiescence(worker, pos, p, t - 1, t, 0, nodeType, inCheck) >= t) {
            const int d = a > 1 ? a : 1;
            endRow(worker, p, pvPair(d + 10));
            return beta0;
        }
    }

    // 9. Null move.
    int threat = 0;
    if (a >= 2 && cutOrAll && !inCheck && std::abs(beta0) < 3000 && hasPieces(pos, us)) {
        const int e = a <= 7 ? evaluate(worker.tables->eval, pos)
                             : quiescence(worker, pos, p, beta0, beta0 + 1, 0, nodeType, inCheck);
        if (e > beta0) {
            NullMoveUndo undo;
            makeNullMove(pos, undo);
            const int v = -alphaBeta(worker, pos, a - 3, p, -beta0, 1 - beta0, childNodeType[nodeType]);
            unmakeNullMove(pos, undo);
            if (v >= beta0) {
                endRow(worker, p, PvNullMoveCut);
                return v;
            }
            if (v + 700 < alpha0) threat = 1;
        }
    }

    // 10. Root bookkeeping of the ordering tables, once per iteration.
    if (p == 0 && worker.rootLine == 0) {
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
            !exchangeExceeds(pos, checker, taperedBalance(pos), 499 + worker.plyInfo[p].gain))
            extendAll = 1;
    } else {
        n = static_cast<int>(generateMoves(pos, list, 0));
    }

    // 12. Enhanced transposition cut-off over the children.
    if (a > 4 && cutOrAll && n > 0) {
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
                int lowest = RepetitionPathBase + p - pos.halfmoveClock;
                if (lowest < 0) lowest = 0;
                bool repeated = false;
                for (int slot = RepetitionPathBase + p; slot >= lowest; --slot) {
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
                    setRowPair(worker, p, m, PvChildCut);
                    return 0;
                }
            }
            HashProbe probe;
            probe.moveFrom = 0;
            probe.moveTo = 0;
            if (hashProbe(worker.tables->tt, static_cast<unsigned>(a - 1), pos, probe, p + 1) &&
                -probe.upper >= beta0) {
                setRowPair(worker, p, m, PvChildCut);
                pos.key = savedKey;
                pos.epPawnSquare = savedEp;
                return -probe.upper;
            }
            pos.key = savedKey;
            pos.epPawnSquare = savedEp;
        }
    }

    // 13. Internal iterative deepening for a first move.
    if (a > 6 && (nodeType == PvNode || nodeType == CutNode) && ttMove == 0) {
        alphaBeta(worker, pos, iidDepth[a < 15 ? a : 15], p, -NoBound, NoBound, nodeType, inCheck);
        ttMove = worker.pvTable[p][0];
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
        good = orderBestFirst(worker, pos, list, n, a, p, laterMoves);
        laterUnsorted = true;
        sorted = true;
    }

    // 15. The moves.
    int max = -NoBound;
    if (p == 0) worker.rootUpperBound = false;
    int j = 0;
    const int balance0 = taperedBalance(pos);
    const int child = childNodeType[nodeType];
    CheckSquares checks;
    findCheckSquares(pos, checks);
    // Moves from this index on are late: pruned when quiet, once a move has
    // been searched, unless they give check.
    const int lateMove = cutOrAll && !inCheck && a < 10 ? lateMoveCount[a] : MaxMoves;
    assert(p > 0 || !cutOrAll);
    for (int k = 0; k < n; ++k) {
        if (k == 1 && !sorted) {
            good = orderMoves(worker, pos, list + 1, n - 1, a, p) + 1;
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
        if (p == 0 && worker.rootMoves != nullptr && !moveInList(worker.rootMoves, worker.rootMoveCount, m)) continue;
        // The next move's table window and evaluation slot start loading
        // now, a whole subtree before they are read; loads started after the
        // move is made come too late for memory to answer in time. The list
        // is in order from the second move on.
        if (k >= 1 && k + 1 < n && k + 1 < lateMove) {
            const std::uint64_t next = childKey(pos, list[k + 1]);
            if (a >= 3) prefetchHashWindow(worker.tables->tt, next);
            prefetchEvalCache(worker.tables->eval, next);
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
        if (a >= 3) prefetchHashWindow(worker.tables->tt, pos.key);
        prefetchEvalCache(worker.tables->eval, pos.key);
        prefetchPawnTable(worker.tables->eval, pos.pawnKey);
        // The king's own square after the move: `to` names the rook in
        // Chess960 castling.
        if (from == kingSquare && attackedByPieces(pos, pos.kingSquare[side - 1], side)) {
            unmakeMove(pos, undo);
            continue;
        }
        // The root's current move, once the search has run long enough to
        // be worth watching; it reads the clock only at the root.
        if (p == 0 && worker.currentMove != nullptr &&
            platform::milliseconds() - worker.searchStartTime >= worker.currentMoveAfterMs)
            worker.currentMove(a, m, j + 1 + worker.rootLine);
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
            if (a <= 6 && pieceValue[capturedType] < pieceValue[arrivedType]) {
                const int h = taperedBalance(pos);
                if (exchangeExceeds(pos, to, h, -seeMargin[a] - h - balance0)) {
                    unmakeMove(pos, undo);
                    ++j;
                    continue;
                }
            }
        }

        PlyInfo& next = worker.plyInfo[p + 1];
        next.gain = -(taperedBalance(pos) + balance0);
        next.capture = captureWeight[capturedType];
        next.chain = next.capture - worker.plyInfo[p].chain;
        worker.plyInfo[p].extended = 0;

        // Extensions: checks answered, recaptures of equal weight, threats.
        int newDepth = a;
        const bool extended =
            extendAll == 1 ||
            (next.capture != 0 && std::abs(next.chain) < 3 && next.capture >= captureWeight[arrivedType]) ||
            (threat == 1 && (p > 0 ? worker.plyInfo[p - 1].extended : 0) <= 0 && a < 4);
        if (extended) {
            newDepth = a + 1;
            worker.plyInfo[p].extended = 1;
        }

        // Logarithmic late-move reduction.
        int r = 0;
        if (a >= 5 && !inCheck && k > good && cutOrAll && !extended && !givesCheck) r = lateMoveReduction(a, k);

        ++worker.nodeCount;

        int s;
        bool researchFailedLow = false;
        if (j == 0 && nodeType == PvNode) {
            s = -alphaBeta(worker, pos, newDepth - 1, p + 1, -beta0, -alpha, PvNode, childCheck);
        } else {
            if (r > 0) {
                s = -alphaBeta(worker, pos, newDepth - r - 1, p + 1, -alpha + 9, -alpha + 10, child, childCheck);
                if (s > alpha - 10)
                    s = -alphaBeta(worker, pos, newDepth - 1, p + 1, -alpha - 1, -alpha, child, childCheck);
            } else {
                s = -alphaBeta(worker, pos, newDepth - 1, p + 1, -alpha - 1, -alpha, child, childCheck);
            }
            if (s > alpha && (nodeType == PvNode || s < beta0)) {
                const int b = s == alpha + 1 ? alpha : s;
                s = -alphaBeta(worker, pos, newDepth - 1, p + 1, -beta0, -b, researchNodeType[nodeType], childCheck);
                // The re-search's window starts at the first search's
                // score; a result at or below it is only an upper bound.
                researchFailedLow = s <= b;
            }
        }

        unmakeMove(pos, undo);
        if (worker.searchAborted) return max;

        ++j;
        if (quiet) addHistoryTried(worker, us, movedType, to, a * a);

        if (s > max) {
            max = s;
            setPvLine(worker, p, m);
            if (p == 0) worker.rootUpperBound = researchFailedLow;
            if (p == 0 && a > 2 && worker.thinking != nullptr)
                worker.thinking(ThinkingLine{a, s, platform::milliseconds() - worker.searchStartTime,
                                             totalNodes(worker), worker.pvTable[0], worker.mode, &pos, 0,
                                             worker.selDepth, researchFailedLow});
            if (s > alpha) alpha = s;
        }

        // Cut-off; the first three iterations look at every move.
        if (s >= beta0 && worker.iterationDepth > 3) {
            if (a > 2 && quiet) recordKiller(worker, p, m);
            if (quiet) addHistoryScore(worker, us, movedType, to, a * a);
            const int penalty = (a * a) >> 3;
            for (int i = 0; i < k; ++i) {
                const Square earlierTo = moveTo(list[i]);
                if (pos.board[earlierTo] == 0)
                    addHistoryScore(worker, us, typeOf(pos.board[moveFrom(list[i])]), earlierTo, -penalty);
            }
            if (a >= 2 && (p > 0 || worker.rootMoves == nullptr))
                hashStore(worker.tables->tt, alpha0, beta0, s, worker.pvTable[p][0], a, pos, p);
            return s;
        }
    }

    // 16. End of the list.
    if (j == 0) {
        endRow(worker, p, PvNoLegalMove);
        return inCheck ? p - MateScore : 0;
    }
    if (a >= 2 && !worker.searchAborted && (p > 0 || worker.rootMoves == nullptr))
        hashStore(worker.tables->tt, alpha0, beta0, max, worker.pvTable[p][0], a, pos, p);
    return max;
}
