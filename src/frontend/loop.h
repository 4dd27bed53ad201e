// The xboard front end: the command loop over input blocks, the end-of-block
// engine turn and the background (ponder / analysis) search thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The deepest iteration the search driver runs.
constexpr int MaxSearchDepth = 31;

#include "search/search.h"

// One read of standard input: at most InputBlockBytes - 1 bytes plus the
// terminating zero.
constexpr std::size_t InputBlockBytes = 16384;

// Side-neutral keys of the game, oldest first. A longer game drops its oldest
// keys: only the reversible stretch at the end matters for repetitions.
constexpr std::uint32_t GameRecordCapacity = 600;

// The game repetitions occupy repetitionKeys slots 99 downward; slot 0 is the
// lowest one, so at most 99 keys plus the terminating zero fit.
constexpr int RepetitionTop = 99;

// Everything the command loop keeps between blocks for the whole run.
struct FrontEndState {
    bool forceMode = true;       // the engine does not move by itself
    bool moveRequested = false;  // search and move when the block is done
    bool analyzeMode = false;    // analyse on the background thread after every block
    bool ponderEnabled = false;  // think on the opponent's time after moving
    bool newGameFlag = false;    // "new" or "result" since the last "go"
    bool firstSearchFlag = true; // the next search recomputes baseMoveTime
    std::uint32_t movesPerControl = 40;
    std::uint32_t movesToGo = 40;
    std::uint32_t clockTime = 30000;  // centiseconds, from "time"
    std::uint64_t GameRecord[GameRecordCapacity] = {};
    std::uint32_t gameLength = 1;     // the last key is the current position

    // Protocol-2 additions.
    int depthLimit = MaxSearchDepth;  // "sd"; reset by "new"
    std::uint32_t secondsPerMove = 0; // "st"; 0 when the clock decides
    std::string pendingPongs;         // "pong N" lines owed at the end of the block
    bool protocolCommandSeen = false; // an xboard command has been handled
    std::size_t uciStart = 0;         // where the UCI dialogue begins in the block
};

// Deepest iteration and node budget of the front end's searches (its own
// moves, pondering and analysis): the search's own limit and no budget in the
// engine. Tests and the fuzzing harness lower them so that every search is
// short.
extern int frontEndDepthLimit;
extern std::uint64_t frontEndNodeBudget;

// Front-end values shared with the rest of the engine.
extern std::uint32_t largestClock;  // largest "time" value so far (centiseconds)
extern std::uint32_t plyParity;     // counts force-mode moves in pairs
extern std::uint32_t timeIncrement; // seconds, from "level"
extern std::uint32_t baseMoveTime;  // centiseconds: the per-move share of the clock
// The background search's mode (1 ponder, 2 analyze), 0 when none runs.
extern std::atomic<int> searchMode;
// The game's repeated positions, slots 99 downward, ended by a zero slot;
// every search starts from a copy.
extern std::uint64_t gameRepetitionKeys[GameRepetitionSlots];

// The one search worker of the xboard engine: the main thread's searches and
// the background search never run at the same time, and the killer and
// history tables carry over from one search to the next as one table would.
extern SearchWorker engineWorker;
// The stop signal of whichever search runs.
extern SearchControl engineControl;
// The limits of an xboard search in `mode` with the front end's clock.
SearchLimits engineLimits(int mode, std::uint32_t movesToGo, std::uint32_t clockTime);

// Where the front end's own lines go (the "move" line, feature lines, error
// replies). Standard output by default; tests swap in a capture.
using OutputSink = void (*)(const char* text, std::size_t length);
extern OutputSink frontEndOutput;
void writeLine(const char* text);

// Restores the initial values of the front end's globals (largestClock,
// plyParity) and of `state`.
void resetFrontEnd(FrontEndState& state);

enum class BlockResult { Continue, Quit, Uci };

// Handles every command of block[0, n); block[n] must be a zero byte.
// Returns Quit when a "quit" was read (the rest of the block is not read);
// Uci when "uci" came before any xboard command: the UCI dialogue takes over
// at state.uciStart (the rest of the block) and no end-of-block step runs.
BlockResult handleCommands(FrontEndState& state, const char* block, std::size_t n);
// The end-of-block step: restart the analysis, or let the engine move.
void endOfBlock(FrontEndState& state);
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

// Appends a side-neutral key to the game record, dropping the oldest key when
// the record is full.
void appendGameKey(FrontEndState& state, std::uint64_t key);
// Writes the game's repeated positions into gameRepetitionKeys slots 99 downward,
// most recent first, ended by a zero slot. Returns how many were listed.
int buildRepetitionList(const FrontEndState& state);

// Moves the search deadline into the past: a running search returns at its
// next clock check.
void stopSearch();
// Stops the background search, if any, and waits until its thread has ended,
// stopping it again every StopRetryMs milliseconds.
constexpr std::uint32_t StopRetryMs = 5;
void stopAndJoinBackground();
// Starts the background search in `mode` (1 ponder, 2 analyze) on a copy of
// currentPosition taken now.
bool startBackgroundSearch(int mode);
// The background thread's entry: searches its copy until stopped; returns 0.
int searchThreadMain();
