// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine core: the game record, the clock arithmetic and the search
// thread that both front ends share.
#include "frontend/engine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "eval/eval.h"
#include "frontend/book.h"
#include "search/levels.h"
#include "frontend/options.h"
#include "platform/platform.h"
#include "search/threads.h"
#include "search/tt.h"


// The engine's own access to its answer handshake.
struct EngineInternals {
    static auto& answer(Engine& engine) { return engine.answer; }
};

namespace {

auto& answerOf(Engine& engine) { return EngineInternals::answer(engine); }

// Appends the game position as the record's newest entry, dropping the
// oldest entry when the record is full.
void appendPosition(Engine& engine) {
    Game& game = engine.game;
    if (game.length >= GameRecordCapacity) {
        const std::uint32_t kept = GameRecordCapacity - 1;
        std::memmove(game.keys, game.keys + 1, kept * sizeof game.keys[0]);
        std::memmove(static_cast<void*>(game.positions), game.positions + 1, kept * sizeof game.positions[0]);
        std::memmove(static_cast<void*>(game.counts), game.counts + 1, kept * sizeof game.counts[0]);
        game.length = kept;
        if (game.movesPlayed > kept - 1) game.movesPlayed = kept - 1;
    }
    ++game.changes;
    const std::uint32_t at = game.length++;
    game.keys[at] = sideNeutralKey(game.position);
    game.positions[at] = game.position;
    game.counts[at] = ControlCount{engine.clock.movesToGo, engine.clock.plyParity};
}

void startRecord(Engine& engine) {
    engine.game.length = 0;
    engine.game.movesPlayed = 0;
    appendPosition(engine);
}

// The search thread: one job, and the ponder search its finish may ask for.
void searchThreadEntry(void* argument) {
    Engine& engine = *static_cast<Engine*>(argument);
    for (;;) {
        Position pos = engine.job.root;
        const SearchResult result = searchPosition(mainWorker(engine.tables.pool), pos, engine.job.limits);
        // The finish may set up the next job (the ponder search after a
        // move), replacing itself: it runs from a copy.
        const SearchFinish finish = engine.job.finish;
        if (!finish || !finish(engine, result)) break;
    }
    engine.searchMode.store(SearchMode::Timed, std::memory_order_relaxed);
    // A job without a finish (pondering, analysis) owes no answer.
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).due = false;
    answerOf(engine).changed.notify_all();
}

}  // namespace

// ------------------------------------------------------------------ game

void newGame(Engine& engine) {
    parseFen(engine.game.position, initialFen, engine.chess960);
    clearTranspositionTable(engine.tables.tt);
    makeTranspositionTableResident(engine.tables.tt);
    clearPawnTable(engine.tables.eval);
    startRecord(engine);
    restartBookDraws(engine.book);
    restartDraws(engine.draws);
}

void setChess960(Engine& engine, bool on) {
    if (engine.chess960 == on) return;
    engine.chess960 = on;
    // The same placement and rights under the other castling rules: written
    // out and read again, so that rook files and rights are resolved the way
    // a set-up in this mode resolves them.
    char fen[128];
    writeFen(engine.game.position, fen);
    Position pos;
    if (parseFen(pos, fen, on)) setGamePosition(engine, pos, false);
}

void setGamePosition(Engine& engine, const Position& pos, bool keepRecord) {
    engine.game.position = pos;
    if (keepRecord) {
        appendPosition(engine);
        engine.game.movesPlayed = 0;  // a set-up is not taken back
    } else {
        startRecord(engine);
    }
}

void setSideToMove(Engine& engine, int side) {
    Position& pos = engine.game.position;
    if (pos.sideToMove == side) return;
    pos.sideToMove = static_cast<std::uint8_t>(side);
    rereadPosition(pos);
}

void playGameMove(Engine& engine, const MoveInput& move) {
    playMoveInput(engine.game.position, move);
    appendPosition(engine);
    ++engine.game.movesPlayed;
}

bool undoGameMove(Engine& engine) {
    Game& game = engine.game;
    if (game.movesPlayed == 0 || game.length < 2) return false;
    --game.length;
    --game.movesPlayed;
    ++game.changes;
    game.position = game.positions[game.length - 1];
    engine.clock.movesToGo = game.counts[game.length - 1].movesToGo;
    engine.clock.plyParity = game.counts[game.length - 1].plyParity;
    return true;
}

int buildRepetitionList(Engine& engine) {
    const Game& game = engine.game;
    std::uint32_t length = game.length;
    if (length > GameRecordCapacity) length = GameRecordCapacity;
    int m = 0;
    if (length > 0) {
        std::uint32_t window = length - 1;
        if (game.position.halfmoveClock < window) window = game.position.halfmoveClock;
        const std::uint64_t* last = game.keys + (length - 1);  // last[-f] is f plies back
        for (std::uint32_t f = 0; f <= window && m < RepetitionTop; ++f) {
            for (std::uint32_t g = f + 1; g <= window; ++g) {
                if (last[-static_cast<std::ptrdiff_t>(g)] == last[-static_cast<std::ptrdiff_t>(f)]) {
                    engine.repetitionKeys[RepetitionTop - m] = last[-static_cast<std::ptrdiff_t>(f)];
                    ++m;
                    break;
                }
            }
        }
    }
    engine.repetitionKeys[RepetitionTop - m] = 0;
    return m;
}

// ------------------------------------------------------------------ limits

void setTimeControl(Engine& engine, std::uint32_t movesPerControl, std::uint32_t incrementMs) {
    GameClock& clock = engine.clock;
    clock.movesPerControl = movesPerControl;
    clock.movesToGo = movesPerControl;
    clock.incrementMs = incrementMs;
    clock.secondsPerMove = -1;
}

void setClockTime(Engine& engine, std::uint32_t centiseconds) {
    GameClock& clock = engine.clock;
    clock.clockTime = centiseconds;
    if (clock.clockTime > clock.largestClock) {
        clock.largestClock = clock.clockTime;
        clock.baseMoveTime = newClockShare(clock.clockTime, clock.movesPerControl);
    }
}

void setSecondsPerMove(Engine& engine, std::int32_t seconds) { engine.clock.secondsPerMove = seconds; }

void restartClockCount(Engine& engine) { engine.clock.plyParity = 0; }

void recomputeClockShare(Engine& engine) { engine.clock.firstSearchFlag = true; }

void countMoveOnClock(Engine& engine, bool forceMode) {
    GameClock& clock = engine.clock;
    if (!forceMode || clock.plyParity == 0) {
        clock.plyParity = 1;
    } else {
        clock.plyParity = 0;
        if (clock.movesToGo != 0) --clock.movesToGo;
    }
}

void countDownControl(Engine& engine) {
    GameClock& clock = engine.clock;
    if (clock.movesToGo <= 1)
        clock.movesToGo = clock.movesPerControl;
    else
        --clock.movesToGo;
}

TimeRequest clockTimeRequest(Engine& engine) {
    GameClock& clock = engine.clock;
    if (clock.firstSearchFlag) {
        clock.firstSearchFlag = false;
        clock.baseMoveTime = firstSearchShare(clock.clockTime, clock.movesToGo);
    }
    TimeRequest time;
    time.overheadMs = engine.moveOverheadMs;
    time.usagePercent = engine.timeUsage;
    time.clockMs = static_cast<std::int64_t>(clock.clockTime) * 10;
    time.incrementMs = clock.incrementMs;
    time.movesToGo = clock.movesToGo;
    time.moveShareCs = clock.baseMoveTime;
    if (clock.secondsPerMove >= 0) time.moveTimeMs = 1000 * static_cast<std::int64_t>(clock.secondsPerMove);  // "st"
    return time;
}

SearchLimits searchLimits(Engine& engine, SearchMode mode) {
    SearchLimits limits;
    limits.mode = mode;
    limits.maxDepth = engine.depthLimit;
    limits.nodeBudget = engine.nodeBudget;
    limits.multiPv = engine.multiPv;
    limits.gameKeys = engine.job.gameKeys;
    limits.control = &engine.control;
    return limits;
}

// ------------------------------------------------------------------ play

MoveChoice preparePlayingSearch(Engine& engine, SearchLimits& limits) {
    const PlayingStrength strength{engine.limitStrength.load(std::memory_order_relaxed), engine.elo, engine.variety,
                                   engine.randomSeed, engine.game.movesPlayed};
    return preparePlayingSearch(strength, engine.draws, limits);
}

// ------------------------------------------------------------------ book

Move bookMove(Engine& engine, const BookQuestion& question, std::string& problem, std::string& note) {
    if (!question.playsMove || question.mateSearch || question.restricted) return 0;
    return probeBook(engine.book, engine.game.position, problem, note);
}

// ------------------------------------------------------------------ search

void stopSearch(Engine& engine) { stopSearch(engine.control); }

void stopAndJoin(Engine& engine) {
    if (!searchThreadRunning(engine.tables.pool)) {
        engine.control.reset();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
        answerOf(engine).stopRequested = true;
    }
    answerOf(engine).changed.notify_all();
    // The driver writes a fresh deadline at every iteration, and the tree
    // looks at the clock only with more than three plies left, so a stop
    // that lands in the first iterations is overwritten unseen: the stop is
    // repeated every few milliseconds until the thread has ended. (Waiting
    // longer between stops lost games on time at fast clocks when the
    // opponent answered a ponder at once.)
    while (searchThreadRunning(engine.tables.pool)) {
        requestStop(engine.control);
        if (joinSearchThread(engine.tables.pool, StopRetryMs)) break;
    }
    // The stop has done its work; a search started without startSearch
    // (tests, the fuzzing harness) must not find it still raised.
    engine.control.reset();
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).due = false;
}

bool startSearch(Engine& engine, const SearchLimits& limits, SearchFinish finish, bool infinite, bool ponder,
                 const MoveChoice& choice) {
    stopAndJoin(engine);
    engine.job.root = engine.game.position;
    engine.job.choice = choice;
    engine.job.limits = limits;
    std::memcpy(engine.job.gameKeys, engine.repetitionKeys, sizeof engine.job.gameKeys);
    engine.job.limits.gameKeys = engine.job.gameKeys;
    if (limits.rootMoves != nullptr) {
        const int count = std::clamp(limits.rootMoveCount, 0, MaxMoves);
        std::memcpy(engine.job.rootMoves, limits.rootMoves, static_cast<std::size_t>(count) * sizeof(Move));
        engine.job.limits.rootMoves = engine.job.rootMoves;
        engine.job.limits.rootMoveCount = count;
    }
    engine.job.finish = finish;
    engine.tables.syzygySettings = TablebaseSettings{engine.syzygyProbeDepth, engine.syzygyProbeLimit,
                                                     engine.syzygy50MoveRule.load(std::memory_order_relaxed)};
    engine.control.reset();
    {
        std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
        answerOf(engine).due = finish != nullptr;
        answerOf(engine).discarded = false;
        answerOf(engine).stopRequested = false;
        answerOf(engine).ponderhitReceived = false;
        answerOf(engine).infiniteSearch = infinite;
        answerOf(engine).ponderSearch = ponder;
    }
    engine.searchMode.store(limits.mode, std::memory_order_relaxed);
    if (startSearchThread(engine.tables.pool, searchThreadEntry, &engine)) return true;
    engine.searchMode.store(SearchMode::Timed, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).due = false;
    return false;
}

void finishAnswer(Engine& engine, bool discard) {
    {
        std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
        if (!answerOf(engine).due) return;
        answerOf(engine).stopRequested = true;
        if (discard) answerOf(engine).discarded = true;
    }
    answerOf(engine).changed.notify_all();
    // An answer that will be played ("?", "stop") lets the search finish
    // its first iterations, which look at no clock and take milliseconds:
    // stopped before them it would have no move at all. So it is stopped
    // through the deadline alone, renewed until the answer is out, and the
    // driver ends at its first clock look from the fourth iteration on. An
    // answer that is dropped needs no move and is stopped for good.
    std::unique_lock<std::mutex> lock(answerOf(engine).mutex);
    while (answerOf(engine).due) {
        if (discard)
            requestStop(engine.control);
        else
            stopSearch(engine.control);
        answerOf(engine).changed.wait_for(lock, std::chrono::milliseconds(StopRetryMs));
    }
}

void waitForAnswer(Engine& engine) {
    std::unique_lock<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).changed.wait(lock, [&engine] { return !answerOf(engine).due; });
}

bool answerDue(Engine& engine) {
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    return answerOf(engine).due;
}

void ponderHitSearch(Engine& engine) {
    bool pondering = false;
    {
        std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
        // Only a ponder search turns timed, and only once.
        pondering = answerOf(engine).ponderSearch && !answerOf(engine).ponderhitReceived;
        answerOf(engine).ponderhitReceived = true;
    }
    if (pondering) ponderHit(engine.control);
    answerOf(engine).changed.notify_all();
}

// ------------------------------------------------------------------ answers

bool deliverAnswer(Engine& engine, const std::function<bool(bool discarded)>& write) {
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    const bool again = write(answerOf(engine).discarded);
    answerOf(engine).due = false;
    answerOf(engine).changed.notify_all();
    return again;
}

bool deliverAnswerWhenReleased(Engine& engine, const std::function<bool(bool discarded)>& write) {
    std::unique_lock<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).changed.wait(lock, [&engine] {
        return answerOf(engine).stopRequested || (!answerOf(engine).infiniteSearch && (!answerOf(engine).ponderSearch || answerOf(engine).ponderhitReceived));
    });
    const bool again = write(answerOf(engine).discarded);
    answerOf(engine).due = false;
    answerOf(engine).changed.notify_all();
    return again;
}

void beginAnswer(Engine& engine) {
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).due = true;
    answerOf(engine).discarded = false;
}

void withAnswerLock(Engine& engine, const std::function<void(bool answerDue)>& f) {
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    f(answerOf(engine).due);
}

void continueWithPonder(Engine& engine, const SearchLimits& limits) {
    // The game's repeated positions stay those of the search just done.
    engine.job.root = engine.game.position;
    engine.job.limits = limits;
    engine.job.finish = nullptr;
    engine.job.choice = MoveChoice{};
    engine.control.reset();
    answerOf(engine).stopRequested = false;
    engine.searchMode.store(SearchMode::Pondering, std::memory_order_relaxed);
}

// ------------------------------------------------------------------ tables

std::size_t setHash(Engine& engine, std::size_t megabytes) {
    stopAndJoin(engine);
    const std::size_t size = resizeTranspositionTable(engine.tables.tt, megabytes);
    // The table's pages now, before "isready" is answered, not in the first
    // search's time.
    makeTranspositionTableResident(engine.tables.tt);
    return size;
}

void setThreads(Engine& engine, int threads) {
    stopAndJoin(engine);
    setSearchThreads(engine.tables.pool, std::clamp(threads, 1, MaxSearchThreads));
}

void clearTables(Engine& engine) {
    stopAndJoin(engine);
    clearTranspositionTable(engine.tables.tt);
    clearPawnTable(engine.tables.eval);
}

std::unique_ptr<Engine> makeEngine() {
    auto engine = std::make_unique<Engine>();
    resetEngine(*engine);
    return engine;
}

void resetEngine(Engine& engine) {
    stopAndJoin(engine);
    engine.clock = GameClock{};
    engine.depthLimit = MaxSearchDepth;
    engine.nodeBudget = 0;
    resetPlainOptions(engine);
    engine.chess960 = false;
    engine.book.enabled = false;
    engine.book.bestMove = false;
    setBookPath(engine.book, "");
    std::memset(engine.repetitionKeys, 0, sizeof engine.repetitionKeys);
    parseFen(engine.game.position, initialFen);
    startRecord(engine);
    std::lock_guard<std::mutex> lock(answerOf(engine).mutex);
    answerOf(engine).due = answerOf(engine).discarded = answerOf(engine).stopRequested = false;
    answerOf(engine).ponderhitReceived = false;
}

std::string setTablebasePath(Engine& engine, const std::string& pathList) {
    // The path the tables were loaded from, again (xboard sends egtpath with
    // every new game): nothing to load, and nothing new to report.
    const std::string path = pathList == "<empty>" ? std::string() : pathList;
    if (path == engine.syzygyPath) return {};
    stopAndJoin(engine);
    const TablebaseLoad load = loadTablebases(engine.tables.syzygy, pathList);
    engine.syzygyPath = path;
    // One line: the problems, each ended by "\n", joined by "; ".
    std::string problems = load.problems;
    while (!problems.empty() && problems.back() == '\n') problems.pop_back();
    for (std::size_t at = problems.find('\n'); at != std::string::npos; at = problems.find('\n', at))
        problems.replace(at, 1, "; ");
    if (engine.syzygyPath.empty()) return problems;
    std::string note = "tablebases: " + std::to_string(load.wdlFiles) + " WDL and " + std::to_string(load.dtzFiles) +
                       " DTZ files, up to " + std::to_string(load.largest) + " men";
    if (load.largest == 0) note = "tablebases: none loaded";
    return problems.empty() ? note : note + " (" + problems + ")";
}
