// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine core that both protocol front ends drive: the game (position,
// record of positions and keys), the clock of the game, the search thread
// with its worker and stop signals, and the tables' settings. The xboard and
// UCI front ends only read commands, call these operations and print what
// the operations hand back; every search runs on the search thread, so the
// front end keeps reading its input while the engine thinks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "frontend/draws.h"
#include "position/game.h"
#include "position/position.h"
#include "search/search.h"
#include "search/tables.h"

// The deepest iteration the search driver runs.
constexpr int MaxSearchDepth = 31;

// Positions of the game, oldest first. A longer game drops its oldest
// entries: only the reversible stretch at the end matters for repetitions.
constexpr std::uint32_t GameRecordCapacity = 600;

// The game repetitions occupy repetition slots 99 downward; slot 0 is the
// lowest one, so at most 99 keys plus the terminating zero fit.
constexpr int RepetitionTop = 99;

// How far the xboard clock had counted its time control when a position was
// reached, so that a take-back counts back as well.
struct ControlCount {
    std::uint32_t movesToGo = 40;
    std::uint32_t plyParity = 0;
};

// The game: the position and every position since the game began.
struct Game {
    Position position;
    // Side-neutral keys, oldest first; the last one is `position`'s.
    std::uint64_t keys[GameRecordCapacity] = {};
    std::uint32_t length = 1;
    // The position and the clock count of each entry, for take-backs.
    Position positions[GameRecordCapacity];
    ControlCount counts[GameRecordCapacity];
    // Entries at the end of the record that were reached by a move (not set
    // up): the moves a take-back may undo.
    std::uint32_t movesPlayed = 0;
    // Counts every change of `position` (a move, a take-back, a set-up, a new
    // game), so that what holds for one position (xboard's excluded root
    // moves) can tell that it no longer applies.
    std::uint32_t changes = 0;
};

// The clock of an xboard game: "level", "time" and "st".
struct GameClock {
    std::uint32_t movesPerControl = 40;  // 0: the whole game is one control
    std::uint32_t movesToGo = 40;
    std::uint32_t clockTime = 30000;     // centiseconds, from "time"
    std::uint32_t largestClock = 0;      // the largest "time" so far
    std::uint32_t baseMoveTime = 742;    // centiseconds: the clock's share per move
    std::uint32_t incrementMs = 0;       // from "level"
    std::uint32_t plyParity = 0;         // counts force-mode moves in pairs
    bool firstSearchFlag = true;         // the next search recomputes baseMoveTime
    std::int32_t secondsPerMove = -1;    // "st"; -1 when the clock decides
};

// One search's time, as a front end was given it (milliseconds; -1: none).
struct TimeRequest {
    std::int64_t clockMs = -1;      // the engine's remaining time
    std::int64_t incrementMs = 0;   // added after each move
    std::uint32_t movesToGo = 0;    // to the next time control, 0: the rest of the game
    std::int64_t moveTimeMs = -1;   // a fixed time for this move
    std::int64_t moveShareCs = -1;  // the clock's share per move; -1: from this clock
};

struct Engine;
// Runs on the search thread when the search is over, with what it found.
// Returns true to search again with the limits it left in `job` (the ponder
// search that follows the engine's own move).
using SearchFinish = bool (*)(Engine& engine, const SearchResult& result);

// How the move to play is chosen from the lines a search found: the best
// one (the default), or one drawn among the better ones (a weaker level, an
// opening played for variety; see levels.h).
struct MoveChoice {
    bool drawn = false;
    // A line that loses `loss` centipawns against the best is drawn with
    // weight exp(-loss / temperature); lines losing more than maxLoss never.
    int temperature = 0;
    int maxLoss = 0;
};

struct SearchJob {
    Position root;
    MoveChoice choice;
    SearchLimits limits;
    std::uint64_t gameKeys[GameRepetitionSlots] = {};
    // The root moves of a restricted search (limits.rootMoves points here).
    Move rootMoves[MaxMoves] = {};
    SearchFinish finish = nullptr;
};

struct Engine {
    Game game;
    GameClock clock;
    // Limits of every search; tests and the fuzzing harness lower them.
    int depthLimit = MaxSearchDepth;
    std::uint64_t nodeBudget = 0;
    int moveOverheadMs = 0;  // kept back from every clock for the GUI's lag
    int timeUsage = 100;     // percent of the time rule's limits a timed search uses
    int multiPv = 1;         // lines each search reports, each with its own first move
    // Playing strength (levels.h): off, the engine plays its best move.
    // Read by the front end only, as it prepares a search.
    std::atomic<bool> limitStrength{false};
    int elo = 0;             // the level's rating when limitStrength is on
    int variety = 0;         // centipawns: the opening moves drawn among those this close to the best
    int randomSeed = 0;      // fixes the draws of the engine's choices; 0: they differ from game to game
    GameDraws draws = freshDraws();  // the choices of levels and variety
    // The game is Chess960 (xboard's "variant fischerandom", UCI's
    // UCI_Chess960): positions are read with Chess960 castling, the initial
    // position included, and castling is the king taking its own rook.
    bool chess960 = false;
    // xboard thinking lines: the whole line rather than its first two moves,
    // and mate scores as 100000 + N (mate in N moves) and -100000 - N. The
    // search thread reads them for every line it prints, and "option" may
    // change them while it does (analysis goes on after "exit").
    std::atomic<bool> xboardWholeLine{false};
    std::atomic<bool> xboardMateScores{false};
    // The game's repeated positions for the next search, slots 99 downward.
    std::uint64_t repetitionKeys[GameRepetitionSlots] = {};

    // The transposition table, the evaluation's caches and the search threads
    // with their workers; searches never overlap, and run on the tables'
    // main search thread with its worker (mainWorker(tables.pool)).
    SearchTables tables;
    SearchControl control;
    SearchJob job;
    // 1 pondering, 2 analysing, 0 otherwise (read by tests).
    std::atomic<int> searchMode{0};

    // Guarded by `mutex`, announced on `changed`.
    std::mutex mutex;
    std::condition_variable changed;
    bool answerDue = false;       // a search's answer (move, bestmove) is not out yet
    bool discardAnswer = false;   // the answer is no longer wanted: no move is printed or played
    bool stopRequested = false;   // "stop", "?" or a command that ends the search
    bool ponderhitReceived = false;
    // What the running search's answer waits for besides its end (UCI):
    // "stop" for an infinite search, "ponderhit" or "stop" for a ponder one.
    bool infiniteSearch = false;
    bool ponderSearch = false;
};

// The engine of this process.
extern Engine theEngine;

// ------------------------------------------------------------------ game
// A fresh game on the initial position, the tables cleared (the hash table's
// pages made resident if they are not yet); in Chess960 the initial position
// is read as Chess960 (FRC's position 518).
void newGame(Engine& engine);
// Switches the game to Chess960 or back: the game position is read again in
// that mode, and starts a new record (xboard's "variant", UCI_Chess960).
void setChess960(Engine& engine, bool on);
// Sets up `pos`. With keepRecord the game record goes on (xboard's
// "setboard" appends), otherwise it starts anew (UCI's "position").
void setGamePosition(Engine& engine, const Position& pos, bool keepRecord);
// Plays a move accepted by readMoveText on the game.
void playGameMove(Engine& engine, const MoveInput& move);
// Takes back the last move; false (and nothing changed) when the record
// holds no move to take back.
bool undoGameMove(Engine& engine);
// Writes the game's repeated positions into engine.repetitionKeys slots 99
// downward, most recent first, ended by a zero slot. Returns how many.
int buildRepetitionList(Engine& engine);

// ------------------------------------------------------------------ clock
// The clock's share per move in centiseconds: what is left above three
// seconds over the moves (never negative).
std::uint32_t moveShare(std::uint32_t clockCs, std::uint32_t moves);
// Fills the time fields of `limits` from `request`, less the move overhead.
void applyTimeRequest(const Engine& engine, const TimeRequest& request, SearchLimits& limits);
// The limits of a search in `mode` with the engine's depth, budget and
// repetition keys, no time yet, printing xboard thinking lines.
SearchLimits searchLimits(Engine& engine, int mode);

// ------------------------------------------------------------------ search
// Starts `limits` on the search thread from the game position; `finish`
// runs there when the search is over. Any search still running is stopped
// and joined first. `infinite` and `ponder` say what a UCI answer waits for
// (see Engine). False when no thread could be started.
bool startSearch(Engine& engine, const SearchLimits& limits, SearchFinish finish, bool infinite = false,
                 bool ponder = false, const MoveChoice& choice = MoveChoice{});
// Moves the deadline into the past: a running search returns at its next
// clock check (the driver may renew it at its next iteration).
void stopSearch(Engine& engine);
// Stops any search for good and waits until its thread has ended.
void stopAndJoin(Engine& engine);
// Ends the search and waits until its answer is out: "?", "stop". With
// discard, the answer is dropped (no move printed or played).
void finishAnswer(Engine& engine, bool discard);
// Waits, without stopping it, until the running search's answer is out.
void waitForAnswer(Engine& engine);
// Is a search's answer still due?
bool answerDue(Engine& engine);
// The clock now counts for a pondering search.
void ponderHitSearch(Engine& engine);

// ------------------------------------------------------------------ tables
// Resizes the transposition table (the search is joined first) and makes its
// pages resident where the machine has the memory. Returns the size it has
// now.
std::size_t setHash(Engine& engine, std::size_t megabytes);
void setThreads(Engine& engine, int threads);
void clearTables(Engine& engine);

// Back to the state after start-up: no search, a new game, default clock and
// limits (tests, fuzzing).
void resetEngine(Engine& engine);

// The engine's whole-number options, offered by both protocols (UCI
// "setoption", xboard "option NAME=VALUE"): one table for their names,
// ranges and the engine field each sets.
struct SpinOption {
    const char* name;
    int defaultValue;
    int minimum;
    int maximum;
    int Engine::*field;
    const char* meaning;  // for the refusal: "<name> takes <meaning> from <min> to <max>"
    // A number out of range is brought into it rather than refused (a
    // rating a GUI asks for that the levels do not reach).
    bool clamped = false;
};
extern const SpinOption spinOptions[];
extern const int spinOptionCount;
// The option of that name (case ignored), nullptr for none.
const SpinOption* findSpinOption(const char* name, std::size_t length);

// How often a stop is repeated while waiting for a search to end.
constexpr std::uint32_t StopRetryMs = 5;
