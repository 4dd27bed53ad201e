// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Replies to check: captures of the checking piece, en passant, king moves,
// interpositions nearest the checker first. As in the main generator, only
// king moves can still be illegal (onto a square a knight or slider covers).
#include "movegen/genutil.h"

namespace {

// (rank, file) walk for a signed line step.
struct Walk {
    int dRank;
    int dFile;
};

inline Walk walkFor(int signedStep) {
    switch (signedStep) {
    case FileStep: return {1, 0};
    case -FileStep: return {-1, 0};
    case RankStep: return {0, 1};
    case -RankStep: return {0, -1};
    case DiagonalStep: return {1, 1};
    case -DiagonalStep: return {-1, -1};
    case AntiDiagonalStep: return {-1, 1};
    default: return {1, -1};  // -AntiDiagonalStep
    }
}

// An en-passant move as found by genMovesTo: a pawn going diagonally.
inline bool isPawnDiagonal(const Position& pos, Square from, Square to) {
    return typeOf(pos.board[from]) == Pawn && fileOf(from) != fileOf(to);
}

// Copies the legal ones of `count` scratch moves. moveExposesKing cannot see a
// line opened by the pawn that en passant removes, so that capture is played
// out on the bitboards instead.
inline Move* keepSafe(Position& pos, Move* out, const Move* scratch, unsigned count, Square kingSquare) {
    for (unsigned i = 0; i < count; ++i) {
        const Square from = moveFrom(scratch[i]);
        const Square to = moveTo(scratch[i]);
        if (isPawnDiagonal(pos, from, to) && pos.board[to] == 0) {
            const Square victim = pos.sideToMove == White ? to - 1 : to + 1;
            if (genutil::epCaptureIsSafe(pos, from, to, victim, pos.sideToMove, kingSquare)) *out++ = scratch[i];
        } else if (!moveExposesKing(pos, from, to, kingSquare)) {
            *out++ = scratch[i];
        }
    }
    return out;
}

}  // namespace

unsigned generateEvasions(Position& pos, Move* list, Square kingSquare, Square checkerSquare) {
    assert(isSquare(kingSquare) && isSquare(checkerSquare) && pos.board[checkerSquare] != 0);
    const int s = pos.sideToMove;
    const int us = s - 1;
    const Square ks = kingSquare;
    const Square c = checkerSquare;
    const int checkerType = typeOf(pos.board[c]);
    const int checkerIndex = pieceIndexOf(pos.board[c]);
    // The list stays far below MaxMoves whatever the set-up: each genMovesTo
    // call finds at most 8 knights, 8 sliders and 3 pawns, so captures,
    // 2 en-passant captures, 8 king steps and 6 interposition squares come to
    // at most 19 + 2 + 8 + 6 * 19 = 143 entries.
    Move* out = list;
    Move scratch[32];

    // A second checker is found once the first is taken off its piece set
    // (it still blocks lines).
    pos.byPiece[checkerIndex] ^= squareBit(c);
    const bool doubleCheck = findAttacker(pos, ks, s) != 0;
    pos.byPiece[checkerIndex] ^= squareBit(c);

    if (!doubleCheck) {
        out = keepSafe(pos, out, scratch, genMovesTo(pos, scratch, c, 1), ks);

        // The checker itself just made a double step: take it en passant.
        if (checkerType == Pawn && genutil::epVictim(pos) == c) {
            const Square landing = s == White ? c + 1 : c - 1;
            const std::uint8_t ownPawn = pieceCode(Pawn, us);
            if (fileOf(c) > 0 && pos.board[c - 8] == ownPawn && genutil::epCaptureIsSafe(pos, c - 8, landing, c, s, ks))
                *out++ = makeMoveCode(c - 8, landing);
            if (fileOf(c) < 7 && pos.board[c + 8] == ownPawn && genutil::epCaptureIsSafe(pos, c + 8, landing, c, s, ks))
                *out++ = makeMoveCode(c + 8, landing);
        }
    }

    // King moves. The checker's empty-board lines are removed too: the square
    // behind the king on the checking line looks safe to an occupancy-based
    // test while the king itself still blocks it.
    Bitboard steps = genutil::kingStepTargets(pos, s, ks);
    switch (checkerType) {
    case Knight: steps &= ~knightAttacks[c]; break;
    case Bishop: steps &= ~bishopRays[c]; break;
    case Rook: steps &= ~rookRays[c]; break;
    case Queen: steps &= isStraightStep(lineStep[c][ks]) ? ~rookRays[c] : ~bishopRays[c]; break;
    default: break;
    }
    while (steps) *out++ = makeMoveCode(ks, popLsb(steps));

    if (!doubleCheck && (checkerType == Bishop || checkerType == Rook || checkerType == Queen)) {
        const int n = squareDistance[ks][c];
        if (n > 1) {
            const int k = (ks - c) / n;
            for (int i = 1; i < n; ++i)
                out = keepSafe(pos, out, scratch, genMovesTo(pos, scratch, c + i * k, 0), ks);
        }
    }
    return static_cast<unsigned>(out - list);
}

unsigned genMovesTo(Position& pos, Move* list, Square t, int captures) {
    assert(isSquare(t));
    const int s = pos.sideToMove;
    const int us = s - 1;
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    const std::uint8_t ownPawn = pieceCode(Pawn, us);
    const std::uint8_t enemyPawn = pieceCode(Pawn, 1 - us);
    const std::uint8_t* board = pos.board;
    Move* out = list;

    // The bounds keep each neighbour's index on the board; a neighbour that
    // wraps around the board's edge lands on a back rank, where no pawn stands.
    if (s == White) {
        if (captures) {
            if (t >= 9 && board[t - 9] == ownPawn) *out++ = makeMoveCode(t - 9, t);
            if (t <= 56 && board[t + 7] == ownPawn) *out++ = makeMoveCode(t + 7, t);
        } else {
            if (rankOf(t) == 3 && board[t - 1] == 0 && board[t - 2] == ownPawn)
                *out++ = makeMoveCode(t - 2, t);
            else if (t != 0 && board[t - 1] == ownPawn)
                *out++ = makeMoveCode(t - 1, t);
            if (t >= 1 && pos.epPawnSquare == t - 1 && board[t - 1] == enemyPawn) {
                if (t >= 9 && board[t - 9] == ownPawn) *out++ = makeMoveCode(t - 9, t);
                if (t <= 56 && board[t + 7] == ownPawn) *out++ = makeMoveCode(t + 7, t);
            }
        }
    } else {
        if (captures) {
            if (t >= 7 && board[t - 7] == ownPawn) *out++ = makeMoveCode(t - 7, t);
            if (t <= 54 && board[t + 9] == ownPawn) *out++ = makeMoveCode(t + 9, t);
        } else {
            if (rankOf(t) == 4 && board[t + 1] == 0 && board[t + 2] == ownPawn)
                *out++ = makeMoveCode(t + 2, t);
            else if (t < 63 && board[t + 1] == ownPawn)
                *out++ = makeMoveCode(t + 1, t);
            if (t <= 62 && pos.epPawnSquare == t + 1 && board[t + 1] == enemyPawn) {
                if (t >= 7 && board[t - 7] == ownPawn) *out++ = makeMoveCode(t - 7, t);
                if (t <= 54 && board[t + 9] == ownPawn) *out++ = makeMoveCode(t + 9, t);
            }
        }
    }

    for (Bitboard b = knightAttacks[t] & pos.byPiece[pieceIndex(Knight, us)]; b;)
        *out++ = makeMoveCode(popLsb(b), t);

    const Bitboard queens = pos.byPiece[pieceIndex(Queen, us)];
    Bitboard sliders = (rookAttacks(t, occ) & (pos.byPiece[pieceIndex(Rook, us)] | queens)) |
                       (bishopAttacks(t, occ) & (pos.byPiece[pieceIndex(Bishop, us)] | queens));
    while (sliders) *out++ = makeMoveCode(popLsb(sliders), t);
    return static_cast<unsigned>(out - list);
}

int moveExposesKing(const Position& pos, Square from, Square to, Square kingSquare) {
    assert(isSquare(from) && isSquare(to) && isSquare(kingSquare));
    const int line = lineStep[from][kingSquare];
    if (line == 0) return 0;
    if (lineStep[to][kingSquare] == line) return 0;
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    if (occ & betweenMask[from][kingSquare]) return 0;

    const Walk w = walkFor(from > kingSquare ? line : -line);
    int rank = rankOf(from) + w.dRank;
    int file = fileOf(from) + w.dFile;
    for (; rank >= 0 && rank < 8 && file >= 0 && file < 8; rank += w.dRank, file += w.dFile) {
        const std::uint8_t code = pos.board[makeSquare(file, rank)];
        if (code == 0) continue;
        const std::uint8_t enemyBit = static_cast<std::uint8_t>((3 - pos.sideToMove) << 6);
        if (!(code & enemyBit)) return 0;
        const int type = typeOf(code);
        if (type == Queen) return 1;
        if (type == Rook && isStraightStep(line)) return 1;
        if (type == Bishop && isDiagonalStep(line)) return 1;
        return 0;
    }
    return 0;
}
