// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers over a worker's search state: principal-variation rows, the check
// test of a quiet move and the balance change of a move. Used by quiescence
// and the tree search.
#pragma once

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"

// Terminator pairs: a row is read until an entry whose two bytes are equal.
constexpr Move pvPair(int value) { return makeMoveCode(value, value); }
constexpr Move PvEndOfLine = 0;
constexpr Move PvStandPat = pvPair(2);
constexpr Move PvQuiescenceMate = pvPair(4);
constexpr Move PvTableCut = pvPair(8);
constexpr Move PvChildCut = pvPair(9);
constexpr Move PvNullMoveCut = pvPair(10);
constexpr Move PvTablebase = pvPair(20);  // the endgame tables' result
constexpr Move PvNoLegalMove = pvPair(32);
constexpr Move PvFiftyMoves = pvPair(62);
constexpr Move PvRepetition = pvPair(63);

inline bool isPvTerminator(Move m) { return moveFrom(m) == moveTo(m); }

// Writes `entry` at column `column` of row `ply`; plies beyond the table are
// not recorded.
inline void setPvEntry(SearchWorker& worker, int ply, int column, Move entry) {
    if (ply >= 0 && ply < PvRows && column >= 0 && column < PvColumns) worker.pvTable[ply][column] = entry;
}

// Row `ply` becomes `move`, then row ply + 1 up to and including its
// terminator, then a zero pair. A child row beyond the table counts as empty.
// Rows are filled from the deepest ply upward, so a line at ply p holds at
// most 128 - p entries before its terminator; the copy is bounded anyway so
// that a row can never be overrun.
inline void setPvLine(SearchWorker& worker, int ply, Move move) {
    if (ply < 0 || ply >= PvRows) return;
    Move* row = worker.pvTable[ply];
    row[0] = move;
    int column = 1;
    if (ply + 1 < PvRows) {
        const Move* child = worker.pvTable[ply + 1];
        for (int i = 0; column < PvColumns - 1; ++i) {
            Move entry = child[i];
            row[column++] = entry;
            if (isPvTerminator(entry)) break;
        }
    } else {
        row[column++] = PvEndOfLine;
    }
    row[column] = PvEndOfLine;
}

// The check state of the side to move (see CheckUnknown): the parent's
// answer when it passed one, otherwise the attack test's.
inline int nodeCheckState(const Position& pos, int checkState) {
    const int side = pos.sideToMove;
    assert(checkState == CheckUnknown || checkState == findAttacker(pos, pos.kingSquare[side - 1], side));
    return checkState != CheckUnknown ? checkState : findAttacker(pos, pos.kingSquare[side - 1], side);
}

// The key after a move from `from` to `to`, captures included, read as an
// ordinary move: the part of keyAfterMove that every move shares. Alone it
// is exact for every move but castling, en passant and promotion.
inline std::uint64_t ordinaryMoveKey(const Position& pos, Square from, Square to) {
    const int m = pieceIndexOf(pos.board[from]);
    const std::uint8_t target = pos.board[to];
    std::uint64_t key = pos.key ^ sideKey ^ pieceKeys[m][from] ^ pieceKeys[m][to];
    if (target != 0) key ^= pieceKeys[pieceIndexOf(target)][to];
    return key;
}

// The balance change of `move` for the mover, as moveGain computes it, with
// the piece-square pair (extraMiddle, extraEnd) (white's view) taken out of
// both sums as well and no change of the endgame weight for it. Quiescence
// uses it for the pawn an en-passant capture removes.
int moveGainWithRemoval(const Position& pos, Move move, int extraMiddle, int extraEnd);

// moveGainWithRemoval for a caller that already holds the position's own
// tapered balance `before`, as a node scoring many moves does.
inline int moveGainAgainst(const Position& pos, Move move, int before, int extraMiddle = 0, int extraEnd = 0) {
    const Square from = moveFrom(move);
    const Square to = moveTo(move);
    const std::uint8_t mover = pos.board[from];
    const std::uint8_t target = pos.board[to];
    const PsqPair* moverRow = pos.psq[pieceIndexOf(mover)];

    int middle = pos.psqMiddle + moverRow[to].middle - moverRow[from].middle - extraMiddle;
    int end = pos.psqEnd + moverRow[to].end - moverRow[from].end - extraEnd;
    int index = pos.materialIndex;
    if (target != 0) {
        const PsqPair& captured = pos.psq[pieceIndexOf(target)][to];
        middle -= captured.middle;
        end -= captured.end;
        index -= phaseWeight[typeOf(target)];
    }
    const int after = blendBalance(middle, end, index);
    return pos.sideToMove == White ? after - before : before - after;
}

// The clock is looked at in nodes with more than three plies left, and a
// normal tree reaches one every few thousand nodes. A set-up crowded with
// queens can spend seconds in the last three plies and the captures below
// them without reaching one, so these look too, every 1024 nodes. They stop
// the search only when it has run RunawayMarginMs past the deadline, or past
// its own start when the deadline was already behind it (the first three
// iterations, which never look, still give a move on an almost empty
// clock, even in a build with assertions or sanitizers on a busy machine):
// an ordinary tree has stopped at the usual look long before, so ordinary
// searches end exactly where they did.
constexpr std::uint32_t RunawayMarginMs = 200;
inline bool runawayPastDeadline(SearchWorker& worker) {
    if (worker.nodeCount < worker.runawayCheckAt) return false;
    worker.runawayCheckAt = worker.nodeCount + 1024;
    const std::uint32_t now = platform::milliseconds();
    const std::uint32_t deadline = worker.control->deadline.load(std::memory_order_relaxed);
    if (now <= deadline) return false;
    const std::uint32_t from = deadline > worker.searchStartTime ? deadline : worker.searchStartTime;
    if (now - from <= RunawayMarginMs) return false;
    worker.searchAborted = 1;
    return true;
}
