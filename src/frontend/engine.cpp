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
#include "frontend/levels.h"
#include "platform/platform.h"
#include "search/threads.h"
#include "search/tt.h"

Engine theEngine;

const SpinOption spinOptions[] = {
    {"MultiPV", 1, 1, MaxMultiPv, &Engine::multiPv, "a number of lines"},
    {"Move Overhead", 0, 0, 5000, &Engine::moveOverheadMs, "milliseconds"},
    {"Time Usage", 100, 10, 500, &Engine::timeUsage, "a percentage of the usual time"},
    {"UCI_Elo", DefaultLevelElo, MinLevelElo, MaxLevelElo, &Engine::elo, "a rating", true},
    {"Variety", 0, 0, 100, &Engine::variety, "centipawns"},
    {"Random Seed", 0, 0, 2147483647, &Engine::randomSeed, "a seed (0: none)"},
};
const int spinOptionCount = static_cast<int>(sizeof spinOptions / sizeof spinOptions[0]);

const SpinOption* findSpinOption(const char* name, std::size_t length) {
    for (const SpinOption& option : spinOptions) {
        if (std::strlen(option.name) != length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(option.name[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return &option;
    }
    return nullptr;
}

namespace {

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
        if (engine.job.finish == nullptr || !engine.job.finish(engine, result)) break;
    }
    engine.searchMode.store(0, std::memory_order_relaxed);
    // A job without a finish (pondering, analysis) owes no answer.
    std::lock_guard<std::mutex> lock(engine.mutex);
    engine.answerDue = false;
    engine.changed.notify_all();
}

}  // namespace

// ------------------------------------------------------------------ game

void newGame(Engine& engine) {
    parseFen(engine.game.position, initialFen, engine.chess960);
    clearTranspositionTable(engine.tables.tt);
    makeTranspositionTableResident(engine.tables.tt);
    clearPawnTable(engine.tables.eval);
    startRecord(engine);
    restartBookDraws(theBook);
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

// ------------------------------------------------------------------ clock

std::uint32_t moveShare(std::uint32_t clockCs, std::uint32_t moves) {
    if (moves == 0 || clockCs <= 300) return 0;
    return (clockCs - 300u) / moves;
}

void applyTimeRequest(const Engine& engine, const TimeRequest& request, SearchLimits& limits) {
    const std::int64_t overhead = engine.moveOverheadMs;
    if (request.moveTimeMs >= 0) {
        // At most ten hours, as any search.
        const std::int64_t fixed = std::clamp<std::int64_t>(request.moveTimeMs - overhead, 1, 36000000);
        limits.moveTime = static_cast<std::uint32_t>(fixed);
    }
    if (request.clockMs >= 0) {
        // The time rules count the clock in centiseconds and the increment
        // in milliseconds, at full precision.
        const std::int64_t clockMs = std::max<std::int64_t>(request.clockMs - overhead, 0);
        const std::uint32_t centiseconds = static_cast<std::uint32_t>(std::min<std::int64_t>(clockMs / 10, 0x7FFFFFFF));
        limits.clockTime = centiseconds;
        limits.movesToGo = request.movesToGo;
        limits.incrementMilliseconds =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(request.incrementMs, 0, 0x7FFFFFFF));
        limits.baseMoveTime = request.moveShareCs >= 0
                                  ? static_cast<std::uint32_t>(std::min<std::int64_t>(request.moveShareCs, 0xFFFFFFFF))
                                  : moveShare(centiseconds, request.movesToGo);
    }
}

SearchLimits searchLimits(Engine& engine, int mode) {
    SearchLimits limits;
    limits.mode = mode;
    limits.maxDepth = engine.depthLimit;
    limits.nodeBudget = engine.nodeBudget;
    limits.timeUsage = engine.timeUsage;
    limits.multiPv = engine.multiPv;
    limits.gameKeys = engine.job.gameKeys;
    limits.control = &engine.control;
    return limits;
}

// ------------------------------------------------------------------ search

void stopSearch(Engine& engine) { stopSearch(engine.control); }

void stopAndJoin(Engine& engine) {
    if (!searchThreadRunning(engine.tables.pool)) {
        engine.control.reset();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.stopRequested = true;
    }
    engine.changed.notify_all();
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
    std::lock_guard<std::mutex> lock(engine.mutex);
    engine.answerDue = false;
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
    engine.control.reset();
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.answerDue = finish != nullptr;
        engine.discardAnswer = false;
        engine.stopRequested = false;
        engine.ponderhitReceived = false;
        engine.infiniteSearch = infinite;
        engine.ponderSearch = ponder;
    }
    engine.searchMode.store(limits.mode, std::memory_order_relaxed);
    if (startSearchThread(engine.tables.pool, searchThreadEntry, &engine)) return true;
    engine.searchMode.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(engine.mutex);
    engine.answerDue = false;
    return false;
}

void finishAnswer(Engine& engine, bool discard) {
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        if (!engine.answerDue) return;
        engine.stopRequested = true;
        if (discard) engine.discardAnswer = true;
    }
    engine.changed.notify_all();
    // An answer that will be played ("?", "stop") lets the search finish
    // its first iterations, which look at no clock and take milliseconds:
    // stopped before them it would have no move at all. So it is stopped
    // through the deadline alone, renewed until the answer is out, and the
    // driver ends at its first clock look from the fourth iteration on. An
    // answer that is dropped needs no move and is stopped for good.
    std::unique_lock<std::mutex> lock(engine.mutex);
    while (engine.answerDue) {
        if (discard)
            requestStop(engine.control);
        else
            stopSearch(engine.control);
        engine.changed.wait_for(lock, std::chrono::milliseconds(StopRetryMs));
    }
}

void waitForAnswer(Engine& engine) {
    std::unique_lock<std::mutex> lock(engine.mutex);
    engine.changed.wait(lock, [&engine] { return !engine.answerDue; });
}

bool answerDue(Engine& engine) {
    std::lock_guard<std::mutex> lock(engine.mutex);
    return engine.answerDue;
}

void ponderHitSearch(Engine& engine) {
    bool pondering = false;
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        // Only a ponder search turns timed, and only once.
        pondering = engine.ponderSearch && !engine.ponderhitReceived;
        engine.ponderhitReceived = true;
    }
    if (pondering) ponderHit(engine.control);
    engine.changed.notify_all();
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

void resetEngine(Engine& engine) {
    stopAndJoin(engine);
    engine.clock = GameClock{};
    engine.depthLimit = MaxSearchDepth;
    engine.nodeBudget = 0;
    for (const SpinOption& option : spinOptions) engine.*option.field = option.defaultValue;
    engine.xboardWholeLine = false;
    engine.xboardMateScores = false;
    engine.limitStrength = false;
    engine.chess960 = false;
    theBook.enabled = false;
    theBook.bestMove = false;
    setBookPath(theBook, "");
    std::memset(engine.repetitionKeys, 0, sizeof engine.repetitionKeys);
    parseFen(engine.game.position, initialFen);
    startRecord(engine);
    std::lock_guard<std::mutex> lock(engine.mutex);
    engine.answerDue = engine.discardAnswer = engine.stopRequested = engine.ponderhitReceived = false;
}
