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
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "frontend/book.h"
#include "search/draws.h"
#include "search/levels.h"
#include "position/position.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/tables.h"
#include "search/timeman.h"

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
    std::uint32_t baseMoveTime = DefaultMoveShareCs;  // centiseconds: the clock's share per move
    std::uint32_t incrementMs = 0;       // from "level"
    std::uint32_t plyParity = 0;         // counts force-mode moves in pairs
    bool firstSearchFlag = true;         // the next search recomputes baseMoveTime
    std::int32_t secondsPerMove = -1;    // "st"; -1 when the clock decides
};

struct Engine;
// Runs on the search thread when the search is over, with what it found.
// Returns true to search again with the limits it left in `job` (the ponder
// search that follows the engine's own move).
using SearchFinish = std::function<bool(Engine& engine, const SearchResult& result)>;

struct SearchJob {
    Position root;
    MoveChoice choice;
    SearchLimits limits;
    std::uint64_t gameKeys[GameRepetitionSlots] = {};
    // The root moves of a restricted search (limits.rootMoves points here).
    Move rootMoves[MaxMoves] = {};
    SearchFinish finish;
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
    OpeningBook book;                // the engine's own opening book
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
    // UCI's Ponder (the GUI will send "go ponder") and UCI_AnalyseMode
    // (accepted; the search is the same either way).
    std::atomic<bool> ponder{false};
    std::atomic<bool> analyseMode{false};
    // The endgame tables' options (search/tables.h: TablebaseSettings),
    // copied into the tables as each search starts; the path loads at once
    // (setTablebasePath).
    int syzygyProbeDepth = 1;
    int syzygyProbeLimit = 7;
    std::atomic<bool> syzygy50MoveRule{true};
    std::string syzygyPath;  // as last set; empty: no tables
    // The game's repeated positions for the next search, slots 99 downward.
    std::uint64_t repetitionKeys[GameRepetitionSlots] = {};

    // The transposition table, the evaluation's caches and the search threads
    // with their workers; searches never overlap, and run on the tables'
    // main search thread with its worker (mainWorker(tables.pool)).
    SearchTables tables;
    SearchControl control;
    SearchJob job;
    // The running search's mode; Timed when none runs (read by tests).
    std::atomic<SearchMode> searchMode{SearchMode::Timed};

private:
    // The answer handshake between the search thread, which writes a
    // search's answer, and the front ends, which wait for it or stop it. Only
    // the engine's search functions (engine.cpp) touch it; the front ends go
    // through them.
    struct AnswerHandshake {
        // Guarded by `mutex`, announced on `changed`.
        std::mutex mutex;
        std::condition_variable changed;
        bool due = false;              // a search's answer (move, bestmove) is not out yet
        bool discarded = false;        // the answer is no longer wanted: no move is printed or played
        bool stopRequested = false;    // "stop", "?" or a command that ends the search
        bool ponderhitReceived = false;
        // What the running search's answer waits for besides its end (UCI):
        // "stop" for an infinite search, "ponderhit" or "stop" for a ponder one.
        bool infiniteSearch = false;
        bool ponderSearch = false;
    };
    AnswerHandshake answer;
    friend struct EngineInternals;
};

// A new engine, on the initial position with every option at its default
// (the start-up tables must be built first: startupInit).
std::unique_ptr<Engine> makeEngine();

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
// Gives the move to `side` in the game position (xboard's "white" and
// "black"), which is read afresh so that its key and sums follow the side
// to move; an en-passant chance the new side cannot take goes.
void setSideToMove(Engine& engine, int side);
// Plays a move accepted by readMoveText on the game.
void playGameMove(Engine& engine, const MoveInput& move);
// Takes back the last move; false (and nothing changed) when the record
// holds no move to take back.
bool undoGameMove(Engine& engine);
// Writes the game's repeated positions into engine.repetitionKeys slots 99
// downward, most recent first, ended by a zero slot. Returns how many.
int buildRepetitionList(Engine& engine);

// ------------------------------------------------------------------ clock
// The xboard clock's rules; the engine keeps the clock, since a take-back
// counts its moves back as well.
// "level": moves per control (0: the whole game) and the increment; a time
// control replaces a fixed time per move.
void setTimeControl(Engine& engine, std::uint32_t movesPerControl, std::uint32_t incrementMs);
// "time": the engine's clock in centiseconds; a larger clock than any before
// sets the share per move afresh.
void setClockTime(Engine& engine, std::uint32_t centiseconds);
// "st": seconds for every move (-1: the clock decides).
void setSecondsPerMove(Engine& engine, std::int32_t seconds);
// A new game ("new", "result"): the count of moves in pairs starts again.
void restartClockCount(Engine& engine);
// "new": the next search computes its share per move from the clock afresh.
void recomputeClockShare(Engine& engine);
// A move of the opponent (or one entered in force mode) as the clock counts
// it: in force mode the moves count in pairs.
void countMoveOnClock(Engine& engine, bool forceMode);
// After the engine's own move (or a move it could not make): the control's
// moves to go count down, and start again at its end.
void countDownControl(Engine& engine);
// What the clock gives the engine's next search (the share per move fixed
// at the first search after a new game).
TimeRequest clockTimeRequest(Engine& engine);

// ------------------------------------------------------------------ limits
// The limits of a search in `mode` with the engine's depth, budget and
// repetition keys, no time yet and no thinking lines (each front end sets its
// own printer).
SearchLimits searchLimits(Engine& engine, SearchMode mode);

// ------------------------------------------------------------------ play
// Prepares a search whose move the engine will play (not analysis) by the
// options' strength and variety (search/levels.h).
MoveChoice preparePlayingSearch(Engine& engine, SearchLimits& limits);

// ------------------------------------------------------------------ book
// What a protocol knows of the move it is about to search for.
struct BookQuestion {
    bool playsMove = true;   // the answer is a move to play now (not analysis, not pondering)
    bool mateSearch = false;
    bool restricted = false;  // only some root moves may be searched
};
// The book's move for the game position, by the one rule of both protocols:
// the book is asked only for a move the engine is to play now, and not for
// a mate search or one restricted to some root moves. 0 when there is none;
// `problem` receives a problem with the book file the first time it shows,
// `note` what was chosen.
Move bookMove(Engine& engine, const BookQuestion& question, std::string& problem, std::string& note);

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

// ------------------------------------------------------------------ answers
// A search's answer (xboard's move line, UCI's bestmove) is written by the
// search's finish, on the search thread, under the answer's lock, so that a
// front end that waits for it (finishAnswer, waitForAnswer) sees it whole.

// Runs `write(discarded)` under the lock (`discarded`: the answer is no
// longer wanted, nothing is to be printed or played), then marks the answer
// out. Returns what `write` returned (a finish's "search again").
bool deliverAnswer(Engine& engine, const std::function<bool(bool discarded)>& write);
// The same once the answer may go: at once for a search that plays a move,
// after "stop" for an infinite search, after "stop" or "ponderhit" for a
// ponder search (UCI), even when the search ended by itself before.
bool deliverAnswerWhenReleased(Engine& engine, const std::function<bool(bool discarded)>& write);
// An answer is owed without a search (a book move played at once).
void beginAnswer(Engine& engine);
// Runs `f(answerDue)` under the answer's lock: what must not cross the
// answer (xboard's pongs, owed until the engine's move is out).
void withAnswerLock(Engine& engine, const std::function<void(bool answerDue)>& f);
// Inside a finish's `write`: the search thread goes on with a ponder search
// of `limits` from the game position (after the engine's own move).
void continueWithPonder(Engine& engine, const SearchLimits& limits);

// ------------------------------------------------------------------ tables
// Resizes the transposition table (the search is joined first) and makes its
// pages resident where the machine has the memory. Returns the size it has
// now.
std::size_t setHash(Engine& engine, std::size_t megabytes);
void setThreads(Engine& engine, int threads);
void clearTables(Engine& engine);
// Loads the endgame tables of a folder list (TablebasePathSeparator between
// folders; empty or "<empty>": none), the search joined first. Returns one
// line for the user: what was loaded, or what was wrong with the folders and
// files (the engine plays on with whatever could be loaded). The path the
// tables came from, set again, changes and reports nothing.
std::string setTablebasePath(Engine& engine, const std::string& pathList);

// Back to the state after start-up: no search, a new game, default clock and
// limits (tests, fuzzing).
void resetEngine(Engine& engine);

// How often a stop is repeated while waiting for a search to end.
constexpr std::uint32_t StopRetryMs = 5;
