// The board record, FEN set-up, keys, material counters and make/unmake.
#pragma once

#include <cstdint>

#include "position/types.h"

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
};

// Move flags kept in UndoRecord::flags.
constexpr std::uint32_t FlagCastling = 1;
constexpr std::uint32_t FlagCapture = 2;
constexpr std::uint32_t FlagPromotion = 4;
constexpr std::uint32_t FlagEnPassant = 8;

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

// Piece-square pairs, white-positive, piece values included, by PieceIndex
// and Square. Filled by the evaluation at start-up; the middle halves of the
// pawn rows are re-oriented before every search.
struct PsqPair {
    std::int16_t middle;
    std::int16_t end;
};
extern PsqPair psqTable[12][64];

// ------------------------------------------------------------------- keys

extern std::uint64_t pieceKeys[12][64];
extern std::uint64_t pawnKeys[12][64];
extern std::uint64_t sideKey;
extern const std::int32_t signatureWeight[12];
extern const std::int32_t phaseWeight[8];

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

extern Position currentPosition;
extern const char* const initialFen;

// Sets `pos` from FEN text. Well-formed text is read exactly as the engine
// always has; text that would describe more than 64 cells or lacks a king of
// either colour is refused: false is returned and `pos` is left untouched.
// Fields may be separated by more than one space.
bool parseFen(Position& pos, const char* text);
// The game's own set-up: parses into currentPosition.
inline bool parseFen(const char* text) { return parseFen(currentPosition, text); }

std::int32_t rebuildBitboards(Position& pos);

// FEN text of a position (for tools and tests); `out` needs 100 bytes.
void writeFen(const Position& pos, char* out);

// -------------------------------------------------------------- make/unmake

extern std::uint32_t castleMask[64];
void initCastleMask();

void makeMove(Position& pos, Square from, Square to, UndoRecord& undo);
void unmakeMove(Position& pos, const UndoRecord& undo);

// Recomputes every derived field from scratch and compares; true when the
// position is consistent. Debug builds assert it after FEN set-up and in the
// perft walk; tests call it after make/unmake. (A position whose promoted
// piece was rewritten by a promotion letter, or whose sums predate the last
// re-orientation of the pawn tables, is legitimately out of step.)
bool positionIsOk(const Position& pos);

#ifdef NDEBUG
#define ZELVO_ASSERT_POSITION(pos) ((void)0)
#else
#define ZELVO_ASSERT_POSITION(pos) assert(positionIsOk(pos))
#endif
