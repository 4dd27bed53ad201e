// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The board record, FEN set-up, keys, material counters and make/unmake.
#pragma once

#include <cstdint>

#include "position/types.h"

// Piece-square pairs, white-positive, piece values included, by PieceIndex
// and Square. Filled by the evaluation at start-up in one layout per
// orientation of the middle-game pawn rows (see eval/king_wing.cpp), constant
// afterwards; a position points to the layout its sums use.
struct PsqPair {
    std::int16_t middle;
    std::int16_t end;
};
// Layout 0 is the stored one (both kings on the queen's wing); the others
// mirror the files of the pawn rows' middle halves on the ranks of a king on
// the king's wing.
constexpr int PsqLayoutCount = 4;

struct Position {
    std::uint64_t key;      // pieces and side to move
    std::uint64_t pawnKey;  // pawns only
    Bitboard byColour[2];
    Bitboard byPiece[12];   // by PieceIndex
    std::uint8_t board[64]; // PieceCode by Square
    // Saved and restored as blocks by make/unmake: castling .. psqEnd,
    // kingSquare .. halfmoveClock, materialSignature + materialIndex.
    std::uint8_t castling[4];  // Q, K, q, k
    std::int16_t psqMiddle;    // side to move's view
    std::int16_t psqEnd;
    std::uint8_t kingSquare[2];
    std::uint8_t sideToMove;   // 1 white, 2 black
    std::uint8_t epPawnSquare; // square of the double-stepped pawn, 72 = none
    std::uint8_t halfmoveClock;
    std::int32_t materialSignature;
    std::int32_t materialIndex;
    // The piece-square layout the sums are counted in (one of psqLayouts,
    // below): chosen for the kings' wings at a search's root and kept by
    // every move after it, so the sums always agree with a recount.
    const PsqPair (*psq)[64];
    // The castling layout, fixed for a game: where each right's rook (Q, K,
    // q, k) and each side's king start, and per square the rights that a
    // piece leaving it or captured on it takes away (byte i pairs with
    // castling[i]). Standard chess is the layout a1 h1 a8 h8 with e1 e8, and
    // its mask is castleMask below whatever the rights.
    std::uint8_t castlingRookSquare[4];
    std::uint8_t castlingKingSquare[2];
    // Chess960 castling: generated and played as the king taking its own
    // rook (see makeMove); set by a FEN that names rook files or a layout
    // off the standard squares, or by the Chess960 mode of the protocols.
    std::uint8_t chess960;
    // FEN output names the castling rooks by file (Shredder-FEN), as the
    // position was given; otherwise KQkq with file letters only where a
    // rook is not the outermost on its wing (X-FEN, standard FEN).
    std::uint8_t shredderFen;
    std::uint32_t rightsMask[64];
};

// Move flags kept in UndoRecord::flags.
constexpr std::uint32_t FlagCastling = 1;
constexpr std::uint32_t FlagCapture = 2;
constexpr std::uint32_t FlagPromotion = 4;
constexpr std::uint32_t FlagEnPassant = 8;
constexpr std::uint32_t FlagChess960Castling = 16;  // with FlagCastling

struct UndoRecord {
    std::uint64_t savedKey;
    std::uint64_t savedPawnKey;
    std::uint8_t savedCastling[4];
    std::int16_t savedPsqMiddle;
    std::int16_t savedPsqEnd;
    std::uint8_t savedKingSquare[2];
    std::uint8_t savedSideToMove;
    std::uint8_t savedEpPawnSquare;
    std::uint8_t savedHalfmoveClock;
    std::uint32_t flags;
    std::uint8_t capturedPiece;
    std::uint8_t captureSquare;
    std::uint8_t fromSquare;
    std::uint8_t toSquare;
    std::int32_t savedMaterialSignature;
    std::int32_t savedMaterialIndex;
};

// ------------------------------------------------------------------- keys

// The tables of make-move are members of one record (see GeometryTables for
// why), reached under their own names.
struct PositionTables {
    PsqPair psqLayouts[PsqLayoutCount][12][64];
    std::uint64_t pieceKeys[12][64];
    std::uint64_t pawnKeys[12][64];
    std::uint64_t sideKey;
    std::int32_t signatureWeight[12];
    std::int32_t phaseWeight[8];
    std::uint32_t castleMask[64];  // see initCastleMask
};
extern PositionTables positionTables;

inline constexpr PsqPair (&psqLayouts)[PsqLayoutCount][12][64] = positionTables.psqLayouts;
inline constexpr std::uint64_t (&pieceKeys)[12][64] = positionTables.pieceKeys;
inline constexpr std::uint64_t (&pawnKeys)[12][64] = positionTables.pawnKeys;
inline constexpr std::uint64_t& sideKey = positionTables.sideKey;
inline constexpr const std::int32_t (&signatureWeight)[12] = positionTables.signatureWeight;
inline constexpr const std::int32_t (&phaseWeight)[8] = positionTables.phaseWeight;

// The keys and the standard layout's castleMask, the first tables start-up fills.
void initKeys();
std::uint64_t computeKey(const Position& pos);
std::uint64_t computePawnKey(const Position& pos);
std::int32_t computeMaterialSignature(const Position& pos);
std::int32_t computeMaterialIndex(const Position& pos);
std::int32_t computePsqMiddle(const Position& pos);
std::int32_t computePsqEnd(const Position& pos);

// Key with the side term taken out when black is to move: depends on the
// placement alone. The game record and every repetition test use it.
inline std::uint64_t sideNeutralKey(const Position& pos) {
    return pos.sideToMove == Black ? pos.key ^ sideKey : pos.key;
}

// ------------------------------------------------------------------ set-up

extern const char* const initialFen;

// Sets `pos` from FEN text. Well-formed text is read exactly as the engine
// always has; text that would describe more than 64 cells or lacks a king of
// either colour is refused: false is returned and `pos` is left untouched.
// Fields may be separated by more than one space.
//
// Castling field: K Q k q name king e1 / e8 and the rook in the corner, as
// always; with `chess960` they name the outermost rook on that wing of the
// king, wherever it stands on its back rank (X-FEN). File letters (A-H
// white, a-h black) name the rook by its file (Shredder-FEN, X-FEN). The
// position plays Chess960 castling when `chess960` is asked for, when the
// field names a file, or when a castling king or rook stands off the
// standard squares.
bool parseFen(Position& pos, const char* text, bool chess960 = false);

// Gives `pos` the castling layout, the Chess960 flag and the FEN form of
// `from` (a position of the same game, rights a subset of from's).
void copyCastlingLayout(Position& pos, const Position& from);
// Reads `pos` afresh from its own FEN, keeping its castling layout: every
// derived field (keys, sums, material) follows a board or side to move that
// was changed by hand, and an en-passant chance that no longer stands goes.
void rereadPosition(Position& pos);

std::int32_t rebuildBitboards(Position& pos);

// FEN text of a position (for tools and tests); `out` needs 100 bytes.
void writeFen(const Position& pos, char* out);

// -------------------------------------------------------------- make/unmake

// The rights mask of the standard layout (see Position::rightsMask).
inline constexpr std::uint32_t (&castleMask)[64] = positionTables.castleMask;
void initCastleMask();

// Chess960 castling is one move, from the king's square to its own castling
// rook's square: whatever the layout this is never an ordinary move (no
// piece takes its own), it names the wing even when the king starts next to
// its destination or on it, and it fits the two-byte move. Afterwards king
// and rook stand as in standard chess (g and f, or c and d file). Positions
// with `chess960` clear keep the standard king-two-squares move (e1g1).
constexpr int chess960KingFile(bool kingSide) { return kingSide ? 6 : 2; }
constexpr int chess960RookFile(bool kingSide) { return kingSide ? 5 : 3; }

void makeMove(Position& pos, Square from, Square to, UndoRecord& undo);
void unmakeMove(Position& pos, const UndoRecord& undo);

// The steps of a move that make-move shares with the lighter move models of
// the search (the key after a move, the exchange's capture, the quiet-check
// test, the null move), so that every model moves pieces the same way.

// A piece of `colour` and PieceIndex `index` appears or leaves on `bits`.
inline void togglePiece(Position& pos, int colour, int index, Bitboard bits) {
    pos.byColour[colour] ^= bits;
    pos.byPiece[index] ^= bits;
}

// The pawn of colour `us` on `square` becomes a queen, or back (bitboards only).
inline void togglePromotion(Position& pos, int us, Square square) {
    pos.byPiece[pieceIndex(Pawn, us)] ^= squareBit(square);
    pos.byPiece[pieceIndex(Queen, us)] ^= squareBit(square);
}

// The piece-square sums after a move of colour `us` whose change is
// (dMiddle, dEnd) in white's view, turned to the new side to move.
inline void turnPsqSums(Position& pos, int us, int dMiddle, int dEnd) {
    if (us == 1) dMiddle = -dMiddle, dEnd = -dEnd;
    pos.psqMiddle = static_cast<std::int16_t>(-(pos.psqMiddle + dMiddle));
    pos.psqEnd = static_cast<std::int16_t>(-(pos.psqEnd + dEnd));
}

// The pawn an en-passant capture from `from` to `to` takes: beside the
// from-square, on the to-square's file.
inline Square enPassantVictim(Square from, Square to) { return to > from ? from + 8 : from - 8; }

// The shape of a pawn's move to an empty square: it leaves its file only to
// capture en passant, and two squares along it is the double step.
inline bool leavesFile(Square from, Square to) { return fileOf(from) != fileOf(to); }
inline bool isDoubleStep(Square from, Square to) { return to - from == 2 || from - to == 2; }

// Castling is told by the king's two squares alone.
inline bool isCastling(Square from, Square to) {
    return (from == E1 && (to == C1 || to == G1)) || (from == E8 && (to == C8 || to == G8));
}
// Rook squares of the four castling moves, keyed by the king's destination.
struct CastlingRook {
    Square from, to;
};
inline CastlingRook castlingRook(Square kingTo) {
    switch (kingTo) {
        case C1: return {A1, D1};
        case G1: return {H1, F1};
        case C8: return {A8, D8};
        default: return {H8, F8};  // G8
    }
}

// Recomputes every derived field from scratch and compares; true when the
// position is consistent. Debug builds assert it after FEN set-up and after
// every make and unmake, null moves included. (A position whose promoted
// piece was rewritten by a promotion letter is legitimately out of step.)
bool positionIsOk(const Position& pos);

#ifdef NDEBUG
#define ZELVO_ASSERT_POSITION(pos) ((void)0)
#else
#define ZELVO_ASSERT_POSITION(pos) assert(positionIsOk(pos))
#endif

// Passing the move: the other side moves, no en-passant chance, the clock
// restarts, the sums turn. NullMoveUndo keeps what it changes.
struct NullMoveUndo {
    std::uint64_t key;
    std::int16_t psqMiddle;
    std::int16_t psqEnd;
    std::uint8_t sideToMove;
    std::uint8_t epPawnSquare;
    std::uint8_t halfmoveClock;
};
inline void makeNullMove(Position& pos, NullMoveUndo& undo) {
    undo = {pos.key, pos.psqMiddle, pos.psqEnd, pos.sideToMove, pos.epPawnSquare, pos.halfmoveClock};
    pos.epPawnSquare = NoEnPassant;
    pos.halfmoveClock = 0;
    pos.sideToMove = static_cast<std::uint8_t>(3 - pos.sideToMove);
    pos.psqMiddle = static_cast<std::int16_t>(-undo.psqMiddle);
    pos.psqEnd = static_cast<std::int16_t>(-undo.psqEnd);
    pos.key ^= sideKey;
    ZELVO_ASSERT_POSITION(pos);
}
inline void unmakeNullMove(Position& pos, const NullMoveUndo& undo) {
    pos.epPawnSquare = undo.epPawnSquare;
    pos.halfmoveClock = undo.halfmoveClock;
    pos.sideToMove = undo.sideToMove;
    pos.psqMiddle = undo.psqMiddle;
    pos.psqEnd = undo.psqEnd;
    pos.key = undo.key;
    ZELVO_ASSERT_POSITION(pos);
}

