// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The xboard front end: the command loop over input blocks, the end-of-block
// engine turn and the background (ponder / analysis) search thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/engine.h"
#include "frontend/line_reader.h"
#include "frontend/output.h"


// What the xboard dialogue keeps between blocks; the game and its clock are
// the engine's.
struct FrontEndState {
    bool forceMode = true;       // the engine does not move by itself
    bool moveRequested = false;  // search and move when the block is done
    bool analyzeMode = false;    // analyse on the background thread after every block
    bool ponderEnabled = false;  // think on the opponent's time after moving
    bool newGameFlag = false;    // "new" or "result" since the last "go"
    bool moveNow = false;        // a "?" came before the search it is meant for started
    int depthLimit = MaxSearchDepth;  // "sd"; reset by "new"
    std::string pendingPongs;         // "pong N" lines owed at the end of the block
    bool protocolCommandSeen = false; // an xboard command has been handled
    std::size_t uciStart = 0;         // where the UCI dialogue begins in the block
    // "exclude"/"include": the root moves analysis may search, for the game
    // position as it was at `exclusionsAt` (the game's change count); none
    // when `restricted` is off or the position has changed since.
    bool restricted = false;
    std::uint32_t exclusionsAt = 0;
    int allowedCount = 0;
    Move allowedMoves[MaxMoves] = {};
};


// Restores the initial state of the dialogue and of the engine (no search, a
// new game, the default clock).
void resetFrontEnd(FrontEndState& state);

enum class BlockResult { Continue, Quit, Uci };

// Handles every command of block[0, n); block[n] must be a zero byte.
// Returns Quit when a "quit" was read (the rest of the block is not read);
// Uci when "uci" came before any xboard command: the UCI dialogue takes over
// at state.uciStart (the rest of the block) and no end-of-block step runs.
BlockResult handleCommands(FrontEndState& state, const char* block, std::size_t n);
// The end-of-block step: restart the analysis, or let the engine move.
void endOfBlock(FrontEndState& state);
// The xboard thinking line, through the front end's sink: depth, score,
// centiseconds, nodes and the first two moves of the line, squares only, as
// far as they are moves (an entry that only says why the line ends is left
// out); with wholeLine the whole line in move text; with mateScores a mate
// as 100000 + N (mate in N moves) or -100000 - N. While pondering the score
// is negated and the first move stands in parentheses.
void printXboardThinking(const ThinkingLine& line, bool wholeLine, bool mateScores);
// The same with the engine's xboard options ("Full PV", "Mate Scores"),
// looked at for each line, so that one set while the analysis runs shows at
// once: the search hook of every xboard search.
void printXboardThinkingWithOptions(const ThinkingLine& line);
// The engine's move as xboard reads it: coordinates, and in a Chess960
// position castling as "O-O" or "O-O-O" (the king-takes-rook text would be
// an ordinary king move to xboard). `out` needs 6 bytes.
void writeXboardMoveText(const Position& pos, Move move, char* out);
// Both of the above, as the loop does for each read.
BlockResult handleBlock(FrontEndState& state, const char* block, std::size_t n);

// Reads with `read` until "quit" or the end of input (a read of 0 bytes);
// returns the process exit code (0). `read` behaves as platform::readInput.
// Returns Uci when "uci" came before any xboard command: the UCI dialogue
// takes over at in.block[state.uciStart] (everything read after the word,
// an unfinished last line included, is then in in.block[uciStart, total)).
BlockResult runCommandLoop(FrontEndState& state, LineAssembler& in, InputReader read);

// Waits until the engine's own move, if it is thinking on one, is out
// (tests: a block's move is complete before they look at the output).
void waitForEngineMove();
