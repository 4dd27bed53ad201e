// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The xboard front end: the command loop over input blocks, the end-of-block
// engine turn and the background (ponder / analysis) search thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/engine.h"

// One read of standard input: at most InputBlockBytes - 1 bytes plus the
// terminating zero.
constexpr std::size_t InputBlockBytes = 16384;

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

// Where the front ends' own lines go (the "move" line, feature lines, error
// replies). Standard output by default; tests swap in a capture.
using OutputSink = void (*)(const char* text, std::size_t length);
extern OutputSink frontEndOutput;
void writeLine(const char* text);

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

// Gathers reads into whole lines. A read may stop in the middle of a line (a
// fast GUI's burst fills the block, or a pipe hands over a line in pieces):
// the unfinished line is kept at the start of the block and handled whole
// with the next read. A line that does not fit in the block even with
// nothing before it is dropped whole, up to and including its line end;
// none of it is read as commands, and the lines after it are handled as
// usual.
struct LineAssembler {
    char block[InputBlockBytes];
    std::size_t pending = 0;  // bytes of an unfinished line at block[0, pending)
    std::size_t ready = 0;    // bytes handed out by takeLines, zero-terminated
    std::size_t total = 0;    // bytes in the block, the handed-out ones included
    char savedByte = 0;       // the byte the terminating zero covers
    bool discarding = false;  // inside a line longer than the block
};
// Where the next read goes: `capacity` bytes from the returned pointer.
char* readSpace(LineAssembler& in, std::size_t& capacity);
// After a read of `n` bytes into readSpace: returns how many bytes of whole
// lines now start the block (block[that] is a zero byte), 0 for none. A
// block that ends at a line end is handed out whole.
std::size_t takeLines(LineAssembler& in, std::size_t n);
// After the lines from takeLines were handled: keeps the unfinished rest.
void keepRest(LineAssembler& in);
// At the end of input: hands out an unfinished last line (0 if none).
std::size_t takeLastLine(LineAssembler& in);

// Reads with `read` until "quit" or the end of input (a read of 0 bytes);
// returns the process exit code (0). `read` behaves as platform::readInput.
using InputReader = std::size_t (*)(char* buffer, std::size_t capacity);
int runCommandLoop(FrontEndState& state, LineAssembler& in, InputReader read);
// The engine's loop over standard input.
int runCommandLoop();

// Waits until the engine's own move, if it is thinking on one, is out
// (tests: a block's move is complete before they look at the output).
void waitForEngineMove();
