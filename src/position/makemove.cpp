// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Make and unmake: every derived field of the position moves by table
// lookups, XOR and addition; the undo record restores the rest in blocks.
#include <cstddef>
#include <cstring>

#include "position/position.h"

// Byte i of a mask pairs with castling[i] (Q, K, q, k): a king or rook
// leaving home, or a rook taken at home, clears the matching rights.
void initCastleMask() {
    for (Square s = 0; s < 64; ++s) castleMask[s] = 0x01010101u;
    castleMask[A1] &= ~0x00000001u;  // Q
    castleMask[H1] &= ~0x00000100u;  // K
    castleMask[A8] &= ~0x00010000u;  // q
    castleMask[H8] &= ~0x01000000u;  // k
    castleMask[E1] &= ~0x00000101u;  // Q K
    castleMask[E8] &= ~0x01010000u;  // q k
}

namespace {

// The saved fields form three blocks laid out alike in the position and the
// undo record (the keys; castling .. halfmoveClock; the material pair), so
// each is saved and restored by one copy.
constexpr std::size_t KeyBlockBytes = offsetof(Position, pawnKey) + sizeof(Position::pawnKey) - offsetof(Position, key);
constexpr std::size_t StateBlockBytes =
    offsetof(Position, halfmoveClock) + sizeof(Position::halfmoveClock) - offsetof(Position, castling);
constexpr std::size_t MaterialBlockBytes =
    offsetof(Position, materialIndex) + sizeof(Position::materialIndex) - offsetof(Position, materialSignature);

#define ZELVO_SAME_PLACE(posFirst, posField, undoFirst, undoField)                        \
    static_assert(offsetof(Position, posField) - offsetof(Position, posFirst) ==          \
                      offsetof(UndoRecord, undoField) - offsetof(UndoRecord, undoFirst) && \
                  sizeof(Position::posField) == sizeof(UndoRecord::undoField))
ZELVO_SAME_PLACE(key, key, savedKey, savedKey);
ZELVO_SAME_PLACE(key, pawnKey, savedKey, savedPawnKey);
ZELVO_SAME_PLACE(castling, castling, savedCastling, savedCastling);
ZELVO_SAME_PLACE(castling, psqMiddle, savedCastling, savedPsqMiddle);
ZELVO_SAME_PLACE(castling, psqEnd, savedCastling, savedPsqEnd);
ZELVO_SAME_PLACE(castling, kingSquare, savedCastling, savedKingSquare);
ZELVO_SAME_PLACE(castling, sideToMove, savedCastling, savedSideToMove);
ZELVO_SAME_PLACE(castling, epPawnSquare, savedCastling, savedEpPawnSquare);
ZELVO_SAME_PLACE(castling, halfmoveClock, savedCastling, savedHalfmoveClock);
ZELVO_SAME_PLACE(materialSignature, materialSignature, savedMaterialSignature, savedMaterialSignature);
ZELVO_SAME_PLACE(materialSignature, materialIndex, savedMaterialSignature, savedMaterialIndex);
#undef ZELVO_SAME_PLACE

// King on `kingFrom` and rook on `rookFrom` of side `us` go to their
// standard castled squares, or back with the squares swapped. XOR of the two
// square bits (not OR) leaves a piece that does not move where it is.
void moveCastlingPieces(Position& pos, int us, Square kingFrom, Square kingTo, Square rookFrom, Square rookTo) {
    const Bitboard kingBits = squareBit(kingFrom) ^ squareBit(kingTo);
    const Bitboard rookBits = squareBit(rookFrom) ^ squareBit(rookTo);
    togglePiece(pos, us, pieceIndex(King, us), kingBits);
    togglePiece(pos, us, pieceIndex(Rook, us), rookBits);
    pos.board[kingFrom] = 0;
    pos.board[rookFrom] = 0;
    pos.board[kingTo] = pieceCode(King, us);
    pos.board[rookTo] = pieceCode(Rook, us);
}

struct CastlingSquares {
    Square kingTo, rookTo;
};
inline CastlingSquares chess960Destinations(Square kingFrom, Square rookFrom) {
    const bool kingSide = rookFrom > kingFrom;
    const int rank = rankOf(kingFrom);
    return {makeSquare(chess960KingFile(kingSide), rank), makeSquare(chess960RookFile(kingSide), rank)};
}

// Chess960 castling, move (king's square, own rook's square); the undo
// record has been filled with the saved blocks and the rights updated.
void makeChess960Castling(Position& pos, Square from, Square to, UndoRecord& undo) {
    const int us = pos.sideToMove - 1;
    const CastlingSquares d = chess960Destinations(from, to);
    const int k = pieceIndex(King, us);
    const int r = pieceIndex(Rook, us);
    undo.flags = FlagCastling | FlagChess960Castling;
    moveCastlingPieces(pos, us, from, d.kingTo, to, d.rookTo);
    pos.kingSquare[us] = static_cast<std::uint8_t>(d.kingTo);
    pos.epPawnSquare = NoEnPassant;
    pos.halfmoveClock = static_cast<std::uint8_t>(pos.halfmoveClock + 1);
    const int dMid =
        pos.psq[k][d.kingTo].middle - pos.psq[k][from].middle + pos.psq[r][d.rookTo].middle - pos.psq[r][to].middle;
    const int dEnd = pos.psq[k][d.kingTo].end - pos.psq[k][from].end + pos.psq[r][d.rookTo].end - pos.psq[r][to].end;
    pos.key ^= sideKey ^ pieceKeys[k][from] ^ pieceKeys[k][d.kingTo] ^ pieceKeys[r][to] ^ pieceKeys[r][d.rookTo];
    turnPsqSums(pos, us, dMid, dEnd);
    pos.sideToMove = static_cast<std::uint8_t>(3 - pos.sideToMove);
}

}  // namespace

void makeMove(Position& pos, Square from, Square to, UndoRecord& undo) {
    assert(isSquare(from) && isSquare(to) && pos.board[from] != 0);
    const std::uint8_t mover = pos.board[from];
    const std::uint8_t target = pos.board[to];
    const int us = pos.sideToMove - 1;
    const int them = 1 - us;
    const int m = pieceIndexOf(mover);

    // 1. Save what the incremental updates cannot undo by themselves.
    std::memcpy(&undo.savedKey, &pos.key, KeyBlockBytes);
    std::memcpy(undo.savedCastling, pos.castling, StateBlockBytes);
    std::memcpy(&undo.savedMaterialSignature, &pos.materialSignature, MaterialBlockBytes);
    undo.flags = 0;
    undo.capturedPiece = 0;
    undo.fromSquare = static_cast<std::uint8_t>(from);
    undo.toSquare = static_cast<std::uint8_t>(to);

    // 2. Castling rights, as one 32-bit word.
    std::uint32_t rights;
    std::memcpy(&rights, pos.castling, 4);
    if (rights) {
        rights &= pos.rightsMask[from] & pos.rightsMask[to];
        std::memcpy(pos.castling, &rights, 4);
    }

    // Only Chess960 castling lands on a piece of the mover's own colour.
    if (target & mover & (WhiteBit | BlackBit)) {
        makeChess960Castling(pos, from, to, undo);
        return;
    }

    // 3. Deltas from white's point of view, applied at the end.
    int dMid = pos.psq[m][to].middle - pos.psq[m][from].middle;
    int dEnd = pos.psq[m][to].end - pos.psq[m][from].end;
    std::uint64_t keyDelta = pieceKeys[m][from] ^ pieceKeys[m][to];
    std::uint64_t pawnDelta = 0;

    // 4. The mover leaves its square.
    togglePiece(pos, us, m, squareBit(from) | squareBit(to));
    pos.epPawnSquare = NoEnPassant;

    if (target) {
        // 5. Capture.
        const int c = pieceIndexOf(target);
        undo.flags = FlagCapture;
        undo.capturedPiece = target;
        undo.captureSquare = static_cast<std::uint8_t>(to);
        dMid -= pos.psq[c][to].middle;
        dEnd -= pos.psq[c][to].end;
        if (typeOf(mover) == Pawn) pawnDelta = keyDelta;
        keyDelta ^= pieceKeys[c][to];
        pawnDelta ^= pawnKeys[c][to];
        pos.materialSignature -= signatureWeight[c];
        pos.materialIndex -= phaseWeight[typeOf(target)];
        togglePiece(pos, them, c, squareBit(to));
        pos.halfmoveClock = 0;
    } else if (typeOf(mover) != Pawn) {
        // 6. Quiet piece move.
        pos.halfmoveClock = static_cast<std::uint8_t>(pos.halfmoveClock + 1);
    } else {
        // 7. Pawn move to an empty square: en passant, double step or push.
        pos.halfmoveClock = 0;
        pawnDelta = keyDelta;
        if (leavesFile(from, to)) {
            const Square e = enPassantVictim(from, to);
            const int victim = pieceIndex(Pawn, them);
            undo.flags = FlagCapture | FlagEnPassant;
            undo.captureSquare = static_cast<std::uint8_t>(e);
            keyDelta ^= pieceKeys[victim][e];
            pawnDelta = keyDelta;
            pos.materialSignature -= signatureWeight[victim];
            dMid -= pos.psq[victim][e].middle;
            dEnd -= pos.psq[victim][e].end;
            undo.capturedPiece = pos.board[e];
            pos.board[e] = 0;
            togglePiece(pos, them, victim, squareBit(e));
        } else if (isDoubleStep(from, to)) {
            pos.epPawnSquare = static_cast<std::uint8_t>(to);
        }
    }

    // 8. The square array.
    pos.board[to] = mover;
    pos.board[from] = 0;

    // 9. Promotion, always to a queen. The pawn's piece-square entry on the last
    // rank already holds the queen's values, and its keys there are zero.
    if (typeOf(mover) == Pawn && (rankOf(to) == 0 || rankOf(to) == 7)) {
        const int queen = pieceIndex(Queen, us);
        undo.flags += FlagPromotion;
        pos.board[to] = static_cast<std::uint8_t>(mover + (Queen - Pawn));  // the colour bits stay
        keyDelta ^= pieceKeys[queen][to];
        pos.materialSignature += signatureWeight[queen] - signatureWeight[pieceIndex(Pawn, us)];
        togglePromotion(pos, us, to);
        pos.materialIndex += 10;  // phaseWeight[Queen]; a pawn's is 0
    }

    // 10. King move; the king's two squares alone decide castling.
    if (typeOf(mover) == King) {
        pos.kingSquare[us] = static_cast<std::uint8_t>(to);
        if (isCastling(from, to)) {
            undo.flags = FlagCastling;
            const CastlingRook r = castlingRook(to);
            const int ri = pieceIndex(Rook, us);
            pos.board[r.to] = pieceCode(Rook, us);
            pos.board[r.from] = 0;
            keyDelta ^= pieceKeys[ri][r.to] ^ pieceKeys[ri][r.from];
            dMid += pos.psq[ri][r.to].middle - pos.psq[ri][r.from].middle;
            dEnd += pos.psq[ri][r.to].end - pos.psq[ri][r.from].end;
            togglePiece(pos, us, ri, squareBit(r.from) | squareBit(r.to));
        }
    }

    // 11-13. Keys, sums turned to the new side to move, side to move.
    pos.key ^= sideKey ^ keyDelta;
    pos.pawnKey ^= pawnDelta;
    turnPsqSums(pos, us, dMid, dEnd);
    pos.sideToMove = static_cast<std::uint8_t>(3 - pos.sideToMove);
    ZELVO_ASSERT_POSITION(pos);
}

void unmakeMove(Position& pos, const UndoRecord& undo) {
    const int s = undo.savedSideToMove;
    const int us = s - 1;
    const Square from = undo.fromSquare;
    const Square to = undo.toSquare;

    std::memcpy(&pos.key, &undo.savedKey, KeyBlockBytes);
    std::memcpy(pos.castling, undo.savedCastling, StateBlockBytes);
    std::memcpy(&pos.materialSignature, &undo.savedMaterialSignature, MaterialBlockBytes);

    if (undo.flags & (FlagPromotion | FlagChess960Castling)) {
        if (undo.flags & FlagChess960Castling) {
            const CastlingSquares d = chess960Destinations(from, to);
            moveCastlingPieces(pos, us, d.kingTo, from, d.rookTo, to);
            ZELVO_ASSERT_POSITION(pos);
            return;
        }
        pos.board[to] = pieceCode(Pawn, us);
        togglePromotion(pos, us, to);
    }
    togglePiece(pos, us, pieceIndexOf(pos.board[to]), squareBit(from) | squareBit(to));
    pos.board[from] = pos.board[to];
    pos.board[to] = 0;

    if (undo.flags & FlagCapture) {
        pos.board[undo.captureSquare] = undo.capturedPiece;
        togglePiece(pos, 1 - us, pieceIndexOf(undo.capturedPiece), squareBit(undo.captureSquare));
    } else if (undo.flags & FlagCastling) {
        const CastlingRook r = castlingRook(to);
        pos.board[r.from] = pos.board[r.to];
        pos.board[r.to] = 0;
        togglePiece(pos, us, pieceIndex(Rook, us), squareBit(r.from) | squareBit(r.to));
    }
    ZELVO_ASSERT_POSITION(pos);
}
