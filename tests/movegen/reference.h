// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// A deliberately plain chess move generator, sharing no code with the engine:
// a file-by-rank character board, pseudo-legal moves by walking directions,
// legality by playing the move and asking whether the mover's king is
// attacked. Slow and simple on purpose, so it can vouch for the engine's
// bitboard generators and for perft counts that no published table gives
// (published tables count four promotion pieces; the engine knows only the
// queen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

struct Board {
    char cell[8][8];  // [file][rank]: '.' empty, "PNBRQK" white, "pnbrqk" black
    bool whiteToMove;
    bool castle[4];   // white king-side, white queen-side, black king-side, black queen-side
    int epFile;       // file of the square behind a pawn that just made a double step, or -1
    // Chess960: a castling field of rook files (Shredder-FEN) gives each
    // right its rook's file; castling is then written as the king moving
    // onto that rook. Standard chess: files 7 and 0, king file 4.
    bool chess960;
    int rookFile[4];  // same order as castle
    int kingFile[2];  // white, black
};

struct Move {
    int fromFile, fromRank, toFile, toRank;
    char promotion;  // 0, or the piece letter (upper case) a pawn becomes
};

// Reads the placement, side, castling and en-passant fields; false when the
// placement does not describe 64 cells or a king is missing. The castling
// field is KQkq (standard chess) or rook files (Shredder-FEN, Chess960).
bool parseFen(const std::string& fen, Board& board);

bool squareAttacked(const Board& board, int file, int rank, bool byWhite);
bool inCheck(const Board& board, bool white);

// Legal moves. With `allPromotions` a promotion gives four moves (queen, rook,
// bishop, knight), as in published perft tables; without, one (queen), as in
// the engine.
std::vector<Move> legalMoves(const Board& board, bool allPromotions);
Board play(const Board& board, const Move& move);
std::uint64_t perft(const Board& board, int depth, bool allPromotions);

// Engine square index (file * 8 + rank) of a reference square.
inline int engineSquare(int file, int rank) { return file * 8 + rank; }

}  // namespace reference
