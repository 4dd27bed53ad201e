// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules asked of the move generators: the game's end (mate,
// stalemate), which moves are legal, the faults that keep a set-up from
// being played, and moves as the protocols write them.
#pragma once

#include <cstddef>

#include "position/position.h"

// 0 the side to move has a legal move, 1 stalemate, 2 checkmate.
int gameResult(const Position& pos);
// 1 when (from, to) is in the generated list of the position.
int isGeneratedMove(const Position& pos, Square from, Square to);
// A move received from the GUI may be played: it is generated and, for a
// king move, does not land on an attacked square.
bool isLegalMove(const Position& pos, Square from, Square to);
// The first legal move in square order, 0 when there is none. The front
// ends' net under the search: when it brings back no move (bare kings end it
// at once, a clock can cut its first iteration short) or one that is not
// legal, they play this, so no wrong answer reaches make-move or the GUI.
Move firstLegalMove(const Position& pos);
// Every legal move of the side to move in generation order; `list` needs
// MaxMoves entries. Returns the count.
int legalMoves(const Position& pos, Move* list);

// Why a well-formed placement still cannot be played from, if it cannot.
// The one check for every way in (setboard, perft, eval): the move
// generators, make-move and the evaluation assume none of these.
enum class SetupFault {
    None,
    KingCount,             // not exactly one king a side
    SideNotToMoveInCheck,  // its king could be taken (touching kings included)
    PawnOnBackRank,        // a pawn on the first or last rank
    TooManyMen,            // a side with more than 8 pawns or 16 men
};
// The king count is named first, then a pawn on a back rank, then a check.
SetupFault setupFault(const Position& pos);
// A short description of the fault, for tool messages ("" for None).
const char* setupFaultText(SetupFault fault);

// A move as the GUI writes it: from-square, to-square and the piece a pawn
// becomes on the last rank (Queen unless the text names another).
struct MoveInput {
    Square from = 0;
    Square to = 0;
    int promotion = Queen;
};
// Reads coordinate text ("e2e4", "e7e8n") and accepts it only when it is a
// legal move of `pos`. A fifth letter (q, r, b or n) is allowed only on a
// pawn move to the last rank, where it chooses the new piece; any other
// fifth character makes the text no move. The one rule for every protocol.
// In a Chess960 position castling is written as the king taking its own
// rook (e1h1); the king's step to where castling puts it (g or c file, e1g1
// as in standard chess) is read as castling too, but only when that text is
// no legal move of its own.
bool readMoveText(const Position& pos, const char* text, std::size_t length, MoveInput& out);
// Reads the castling words "O-O" and "O-O-O" (also written with zeros): the
// castling move of the side to move on that wing, accepted only when legal.
bool readCastlingText(const Position& pos, const char* text, std::size_t length, MoveInput& out);
// Is `move` castling in `pos`, and on which wing? In a Chess960 position
// castling is the king taking its own rook, otherwise the king's two-square
// step from e1 or e8.
bool isCastlingMove(const Position& pos, Move move, bool& kingSide);
// Plays a move accepted by readMoveText. A pawn that becomes something other
// than a queen has every derived field (keys, material, sums) set up afresh.
void playMoveInput(Position& pos, const MoveInput& move);
// The coordinate text of a legal move of `pos`: four characters, and a "q"
// when a pawn reaches the last rank (the engine always promotes to a queen).
// `out` needs 6 bytes.
void writeMoveText(const Position& pos, Move move, char* out);

// How writeLineText writes the moves of a line.
struct LineTextForm {
    // xboard's two-move line: the from and to squares only, no promotion
    // letter.
    bool squaresOnly = false;
    // xboard while pondering: the first move (the one pondered) in
    // parentheses.
    bool firstInParentheses = false;
};
// The moves of `line` as text, played out from `root`, each after a space
// (" e2e4 e7e5"): at most `maxMoves` of them, up to the first terminator
// (an entry whose two squares are the same) or the first move that is not
// legal where it stands (the search's line may hold one after a cut). At
// most `capacity` bytes with the terminating zero, whole moves only;
// returns the length written.
std::size_t writeLineText(const Position& root, const Move* line, int maxMoves, LineTextForm form, char* out,
                          std::size_t capacity);
