// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The search's records and entry points: the per-thread worker that carries
// all state of one search, the limits a front end hands to the driver, the
// signals a front end sends to a running search, and the thinking lines the
// search reports to the front end's callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "eval/eval.h"
#include "position/position.h"
#include "search/timeman.h"

constexpr int MateScore = 10000;
// A score beyond this bound, either way, is a mate: MateScore less the
// plies to it. No line of the search comes near 200 plies, and no
// evaluation of a position without a mate near 9800, so the bound parts
// the two with room on either side.
constexpr int MateBound = 9800;
inline bool isMateScore(int score) { return score > MateBound || score < -MateBound; }
// The moves to the mate of a mate score, for the side to move: N when it
// mates in N, -N when it is mated in N (0: mated on the board).
inline int mateInMoves(int score) { return score > 0 ? (MateScore - score + 1) / 2 : -((MateScore + score) / 2); }
// The deepest iteration the driver runs: the most that "go depth", "sd",
// a level and the bench may ask for.
constexpr int MaxSearchDepth = 31;
constexpr int MaxMultiPv = 64;
constexpr int NoBound = 20000;

enum NodeType : int { PvNode = 1, AllNode = 2, CutNode = 3 };

// What a search is for, which decides what limits it.
enum class SearchMode : int {
    Timed,      // the engine's own move: the clock's limits
    Pondering,  // on the opponent's time: no limit until a ponder hit brings in the clock's
    Analysis,   // no clock at all; it runs until stopped or at its depth
};

extern const int pieceValue[8];

// Triangular principal variations: row p is written by the node at ply p.
constexpr int PvRows = 127;
constexpr int PvColumns = 129;

// Game repetitions in slots 99 downward (0-terminated), search path from 100.
constexpr int RepetitionSlots = 164;
constexpr int GameRepetitionSlots = 100;
// The search path's repetition slots start at 100 and hold plies 0..63. A node
// deeper than that is not extended further: it is scored by the quiescence
// search as if its depth had run out.
constexpr int RepetitionPathBase = GameRepetitionSlots;
constexpr int MaxSearchPly = 64;

// Per-ply records the extension rules read. Ply p + 1 describes the move made
// at ply p; `extended` of ply p tells whether that move was extended.
struct PlyInfo {
    std::int32_t gain;
    std::int32_t capture;
    std::int32_t chain;
    std::int32_t extended;
};
constexpr int PlyInfoSize = 128;

// Two killer moves per ply with hit counters; the pair with the higher
// counter stands first.
struct KillerRow {
    Move move1;
    std::uint16_t count1;
    Move move2;
    std::uint16_t count2;
};
constexpr int KillerPlies = 128;

// History numbers by (colour, piece type, destination square): how often the
// move cut off (weighted by depth, less a share for failures) and how often
// it was searched (weighted by depth).
struct HistoryEntry {
    std::int32_t score;
    std::int32_t tried;
};
constexpr int HistoryEntries = 2 * 6 * 64;

// The search writes nothing itself: it hands its reports to the callbacks a
// front end sets in SearchLimits (`thinking`, `currentMove`; none: silent),
// on the thread it runs on, and its result to the caller (SearchResult).
// Formatting and printing are the front ends'.
//
// One report of the root: a move has improved the best score of an
// iteration. (A continued search's first iteration, taken from the table,
// is not reported: it holds nothing this search has found.) `pv` is row 0 of the principal variations, read up to its first
// terminator pair (two equal bytes); entries after the first may themselves
// be terminators that say why the line ends.
struct ThinkingLine {
    int depth;
    int score;                   // for the side to move at the root
    std::uint32_t milliseconds;  // since the search started
    std::uint64_t nodes;         // of all threads of the search
    const Move* pv;
    SearchMode mode;
    const Position* root = nullptr;  // the searched position, for the move texts
    // 0: the one line of an ordinary search; K >= 1: line K (1 the best) of
    // a search for several lines, reported once the iteration has all of them.
    int multiPv = 0;
    int selDepth = 0;  // the deepest ply the iteration has reached (0: not known)
    // The score is an upper bound: the root move's re-search, whose window
    // began at the score its first (null-window) search had shown, came out
    // at or below that start. Every other reported score is exact: the root
    // is always searched with the full window.
    bool upperBound = false;
};
using ThinkingOutput = std::function<void(const ThinkingLine& line)>;

// The root move the search is starting on: `number` counts the root moves
// of the iteration so far, this one included, and for line K of a search for
// several lines the K - 1 root moves the earlier lines hold. Reported by the
// driver's thread only, and only once a search has run for a while (a
// second unless the front end says otherwise), so that short searches say
// nothing more.
using CurrentMoveOutput = std::function<void(int depth, Move move, int number)>;

// Signals from a front end to a running search, safe from any thread.
// - Stop (xboard): move `deadline` into the past (stopSearch). The driver
//   writes a fresh deadline whenever it starts an iteration, so a front end
//   that stops this way repeats it until the search has ended.
// - Stop (sticky): requestStop sets `stop` and moves the deadline; the driver
//   starts no further iteration.
// - Ponder hit: ponderHit turns a pondering search into a timed one
//   with the limits the driver computed from the time of its SearchLimits,
//   counted from the search's start.
// A front end that uses `stop` or `ponderHit` clears both flags (reset)
// before it starts the next search; the driver never clears them.
struct SearchControl {
    std::atomic<std::uint32_t> deadline{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ponderhit{false};
    // Written by the driver at the start of a search, read by ponderHit.
    std::atomic<std::uint32_t> startTime{0};
    std::atomic<std::int32_t> timedHard{0};

    void reset() {
        stop.store(false, std::memory_order_relaxed);
        ponderhit.store(false, std::memory_order_relaxed);
    }
};
void stopSearch(SearchControl& control);
void requestStop(SearchControl& control);
void ponderHit(SearchControl& control);

// What a front end asks of one search.
struct SearchLimits {
    SearchMode mode = SearchMode::Timed;
    // The clock of a timed search (and of a pondering one after a ponder
    // hit), as the time manager reads it (searchTime).
    SearchTime time;
    int maxDepth = MaxSearchDepth;   // last iteration (at most MaxSearchDepth)
    // Nodes after which the search stops; 0: no budget. Checked where the
    // clock is checked (nodes with more than three plies left), so the count
    // may run over by the subtree of one such node.
    std::uint64_t nodeBudget = 0;
    ThinkingOutput thinking = nullptr;              // nullptr: silent
    CurrentMoveOutput currentMove = nullptr;         // nullptr: silent
    std::uint32_t currentMoveAfterMs = 1000;         // search time before the first report
    // Lines to search, each with its own root move (1: the ordinary search;
    // at most MaxMultiPv). Line K is the best of the root moves that the
    // lines before it have not taken.
    int multiPv = 1;
    // Of those lines, how many are reported (the best ones); 0: all. A
    // front end that searches more lines than its user asked for, to choose
    // among them, shows only those asked for.
    int shownLines = 0;
    // The only root moves to search (UCI "searchmoves", xboard's exclusions);
    // nullptr: every legal move. Moves that are not legal are ignored.
    const Move* rootMoves = nullptr;
    int rootMoveCount = 0;
    // Stop once a mate in this many moves or fewer is proven; 0: no goal.
    int mateIn = 0;
    // The game's repeated positions (side-neutral keys) in slots 99 downward,
    // ended by a zero slot; nullptr: no game history.
    const std::uint64_t* gameKeys = nullptr;
    SearchControl* control = nullptr;  // nullptr: the worker's own
};

struct SearchTables;

// A helper's node count as the other threads read it: written by the helper
// alone, on a cache line of its own, so that neither another helper's
// count nor anything the threads read at every node shares its line.
struct alignas(64) PublishedNodes {
    std::atomic<std::uint64_t> count{0};
};

// All state of one searching thread. Only the tables written at every node
// are here or its own; the transposition table is shared by the threads of
// a search (`tables`, see search/tables.h), and the start-up tables by
// everyone.
// Per thread, because each is written along the thread's own path:
// - pvTable: row p is the line of the node the thread is at on ply p.
// - plyInfo: the moves of the thread's own path, read by its extensions.
// - repetitionKeys: the game part is a copy of the front end's list; the
//   path part (from slot 100) holds the thread's own path.
// - killerTable, historyTable: written on every cut-off; sharing them between
//   threads would make every thread's ordering depend on the others' timing.
//   They live across searches (the first iteration clears them, a continued
//   search scales them), so a front end keeps one worker for all its
//   searches on the same thread slot.
// - eval: the evaluation cache and pawn table, written by every evaluation
//   the cache misses. Shared, their lines would bounce between the cores at
//   every few nodes; each thread has its own (the main thread's are those of
//   its SearchTables, a helper's its own, see threads.cpp).
// - nodeCount, the clock, the abort flag: the thread's own bookkeeping.
// The record is zero-initialised (static storage or value-initialisation)
// and never copied. It starts a cache line, so that no other thread's data
// shares a line with the counters it writes at every node.
struct alignas(64) SearchWorker {
    SearchTables* tables = nullptr;  // the set of tables this worker searches with
    EvalTables* eval = nullptr;      // this thread's evaluation caches
    Move pvTable[PvRows][PvColumns];
    PlyInfo plyInfo[PlyInfoSize];
    KillerRow killerTable[KillerPlies];
    HistoryEntry historyTable[HistoryEntries];
    std::uint64_t repetitionKeys[RepetitionSlots];

    std::uint64_t nodeCount;
    std::uint64_t nodeBudget;      // 0: none
    std::uint64_t runawayCheckAt;  // node count of the next clock look below four plies
    std::uint32_t searchStartTime;
    int iterationDepth;
    int searchAborted;             // raised by the tree when the deadline or the budget has passed
    int selDepth;                  // the deepest ply of the iteration
    // The root moves this search of the root may try (nullptr: all) and
    // which of several lines it looks for (0 the best): only the first
    // line's search keeps the ordering tables' bookkeeping, and a search of a
    // restricted root stores no root entry, which would not tell the whole
    // position's value.
    const Move* rootMoves;
    int rootMoveCount;
    int rootLine;
    bool rootUpperBound;           // the root's best score so far is an upper bound (ThinkingLine)
    SearchMode mode;               // the running search's
    ThinkingOutput thinking;       // nullptr: silent
    CurrentMoveOutput currentMove; // nullptr: silent (helpers always)
    std::uint32_t currentMoveAfterMs;
    // Multi-core search (none with one thread): a helper stores its node
    // count in its own `nodeSink` where it checks the clock; the driver's
    // thread adds up the `otherCount` helpers' counts from `otherNodes` for
    // its thinking lines and budget.
    PublishedNodes* nodeSink;
    const PublishedNodes* otherNodes;
    int otherCount;
    SearchControl* control = &ownControl;
    SearchControl ownControl;

    SearchWorker() = default;
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;
};

// The nodes of a search: the worker's own and, for the driver's thread of a
// multi-core search, the helpers' as they last reported them.
inline std::uint64_t totalNodes(const SearchWorker& worker) {
    std::uint64_t nodes = worker.nodeCount;
    for (int i = 0; i < worker.otherCount; ++i) nodes += worker.otherNodes[i].count.load(std::memory_order_relaxed);
    return nodes;
}

// Blend of a (middle, end) pair by the endgame weight, truncated toward zero.
inline int blendBalance(int middle, int end, int materialIndex) {
    const double weight = endgameWeightAt(materialIndex);
    return static_cast<int>(static_cast<double>(middle) + static_cast<double>(end - middle) * weight);
}
inline int taperedBalance(const Position& pos) { return blendBalance(pos.psqMiddle, pos.psqEnd, pos.materialIndex); }
int moveGain(const Position& pos, Move move);

// Static exchange: works on the position alone.
int leastValuableAttacker(const Position& pos, Square square, int colour);
void makeExchangeCapture(Position& pos, Square from, Square to, UndoRecord& undo);
void unmakeExchangeCapture(Position& pos, const UndoRecord& undo);
int staticExchange(Position& pos, Square square, int balance);
int exchangeGain(Position& pos, Square square);
// Whether staticExchange(pos, square, balance) > threshold; cheaper, as it
// stops once the answer is known.
bool exchangeExceeds(Position& pos, Square square, int balance, int threshold);

// The check state of a node as findAttacker gives it for the side to move
// (0, or 64 + a checker's square). A parent that has just tested its move
// for check passes the answer on, so the child does not test again;
// CheckUnknown lets the node find out itself.
constexpr int CheckUnknown = -1;

// The quiescence search of a node `ply` plies from the root, with the window
// (alpha, beta): `qdepth` is the depth left, 0 or below, one less each ply
// (quiet checks are tried only at 0, below a PV node); `nodeType` is what
// the parent expects of the node (PvNode, CutNode, AllNode). The score is the
// side to move's; the node's line is row `ply` of the principal variations.
int quiescence(SearchWorker& worker, Position& pos, int ply, int alpha, int beta, int qdepth, int nodeType,
               int checkState = CheckUnknown);

int orderMoves(SearchWorker& worker, Position& pos, Move* list, int n, int depth, int ply);

// The principal-variation search of a node `ply` plies from the root with
// `depth` plies left (0 or below: the quiescence search) and the window
// (alpha, beta); `nodeType`, the score and the line as for quiescence.
int alphaBeta(SearchWorker& worker, Position& pos, int depth, int ply, int alpha, int beta, int nodeType,
              int checkState = CheckUnknown);

// What one search found.
struct SearchResult {
    Move move = 0;              // the chosen move (zero when there is none)
    std::uint32_t elapsed = 0;  // milliseconds to the end of the last iteration
    int depthReached = 0;       // the last iteration whose result was taken
    int score = 0;              // of the last accepted iteration, side to move's view
    // A search for several lines: the first move and score of each line of
    // the last iteration that found them all, best first (0 lines for a
    // search of one line, or when not even the first iteration found them).
    int lineCount = 0;
    Move lineMoves[MaxMultiPv] = {};
    int lineScores[MaxMultiPv] = {};
    // The first two entries of the principal variation as the search left
    // it: the expected reply a front end names (they may be terminators).
    Move line[2] = {};
};

// The one entry into the search.
SearchResult searchPosition(SearchWorker& worker, Position& pos, const SearchLimits& limits);
