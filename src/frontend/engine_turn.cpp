// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The end-of-block step: after every command of a block has been handled,
// restart the analysis, or let the engine search and move when a move has
// been requested and force mode is off. The engine's own search runs on the
// search thread; the move line, the move and the ponder search that follows
// it come from there, so that the dialogue goes on while the engine thinks.
#include <cassert>
#include <cstring>
#include <mutex>
#include <string>

#include "frontend/book.h"
#include "frontend/levels.h"
#include "frontend/loop.h"
#include "platform/platform.h"
#include "position/game.h"
#include "position/position.h"
#include "search/search.h"

void printXboardThinkingWithOptions(const ThinkingLine& line) {
    const bool wholeLine = theEngine.xboardWholeLine.load(std::memory_order_relaxed);
    const bool mateScores = theEngine.xboardMateScores.load(std::memory_order_relaxed);
    if (!wholeLine && !mateScores) {
        printXboardThinking(line);
        return;
    }
    const bool ponder = line.mode == 1;
    int score = ponder ? -line.score : line.score;
    // Beyond this the score is a mate: MateScore less the plies to it.
    constexpr int MateBound = 9800;
    if (mateScores && score > MateBound) score = 100000 + (MateScore - score + 1) / 2;
    else if (mateScores && score < -MateBound) score = -100000 - (MateScore + score) / 2;
    std::string text = std::to_string(line.depth) + " " + std::to_string(score) + " " +
                       std::to_string(line.milliseconds / 10) + " " + std::to_string(line.nodes);
    if (line.root != nullptr) {
        Position pos = *line.root;
        const int shown = wholeLine ? PvColumns : 2;
        for (int i = 0; i < shown; ++i) {
            const Move m = line.pv[i];
            if (moveFrom(m) == moveTo(m) || !isLegalMove(pos, moveFrom(m), moveTo(m))) break;
            char move[6];
            writeMoveText(pos, m, move);
            if (!wholeLine) move[4] = '\0';  // the two-move line shows squares only
            const bool bracketed = ponder && i == 0;
            text.append(bracketed ? " (" : " ");
            text.append(move);
            if (bracketed) text.push_back(')');
            UndoRecord undo;
            makeMove(pos, moveFrom(m), moveTo(m), undo);
        }
    }
    text += "\n";
    platform::writeOutput(text.data(), text.size());
}

void writeXboardMoveText(const Position& pos, Move move, char* out) {
    bool kingSide = false;
    if (pos.chess960 && isCastlingMove(pos, move, kingSide)) {
        std::strcpy(out, kingSide ? "O-O" : "O-O-O");
        return;
    }
    writeMoveText(pos, move, out);
}

namespace {

// The limits of an xboard search: the engine's, printed with the xboard
// options; analysis searches only the root moves "exclude" and "include"
// left for the game position.
SearchLimits xboardLimits(Engine& engine, const FrontEndState& state, int mode) {
    SearchLimits limits = searchLimits(engine, mode);
    // The printer looks at the options for each line, so that one set while
    // the analysis runs shows at once.
    limits.thinking = printXboardThinkingWithOptions;
    if (mode == 2 && state.restricted && state.exclusionsAt == engine.game.changes) {
        limits.rootMoves = state.allowedMoves;
        limits.rootMoveCount = state.allowedCount;
    }
    return limits;
}

// The dialogue whose move the search thread is thinking on.
FrontEndState* movingState = nullptr;

// A live game in a position the search can work on. "white" and "black"
// change the side to move alone and can leave the other side in check;
// searching that position took the king and then moved from an empty square
// (found by fuzzing the command loop), so the engine neither moves nor
// analyses there until the position is playable again.
bool canSearch(const Position& pos) { return setupFault(pos) == SetupFault::None && gameResult(pos) == 0; }

void countDownControl(GameClock& clock) {
    if (clock.movesToGo <= 1)
        clock.movesToGo = clock.movesPerControl;
    else
        --clock.movesToGo;
}

// Sends the "pong" lines owed so far. The caller holds the engine's mutex.
void flushPongs(FrontEndState& state) {
    if (state.pendingPongs.empty()) return;
    writeLine(state.pendingPongs.c_str());
    state.pendingPongs.clear();
}

// After the pondering decision: the pondered position is the one after the
// engine's move, with the opponent to move.
bool wantsPonder(const FrontEndState& state, const Position& pos) {
    return state.ponderEnabled && canSearch(pos) && popCount(pos.byColour[0]) > 5;
}

// On the search thread, when the engine's own search is over: the move line,
// the move, the time control's count, the owed pongs, and the ponder search.
bool finishOwnMove(Engine& engine, const SearchResult& result) {
    FrontEndState& state = *movingState;
    std::lock_guard<std::mutex> lock(engine.mutex);
    const bool discard = engine.discardAnswer;
    if (!discard) {
        const Position& pos = engine.game.position;
        Move move = chooseMove(result, engine.job.choice, engine.draws);
        // No move at all is a first iteration cut short (a set-up crowded
        // enough to outlast the clock in its first plies, or a "?" at once);
        // any other move must be legal.
        assert(move == 0 || isLegalMove(pos, moveFrom(move), moveTo(move)));
        if (!isLegalMove(pos, moveFrom(move), moveTo(move))) move = firstLegalMove(pos);
        char text[6];
        writeXboardMoveText(pos, move, text);
        char line[16] = "move ";
        std::strcat(line, text);
        std::strcat(line, "\n");
        writeLine(line);
        countDownControl(engine.clock);
        playGameMove(engine, MoveInput{moveFrom(move), moveTo(move), Queen});
    }
    state.moveRequested = false;
    flushPongs(state);
    const bool ponder = !discard && wantsPonder(state, engine.game.position);
    if (ponder) {
        // The same thread goes on thinking on the opponent's time, with the
        // game's repeated positions of the search just done.
        engine.job.root = engine.game.position;
        engine.job.limits = xboardLimits(engine, state, 1);
        engine.job.finish = nullptr;
        engine.job.choice = MoveChoice{};
        engine.control.reset();
        engine.stopRequested = false;
        engine.searchMode.store(1, std::memory_order_relaxed);
    }
    engine.answerDue = false;
    engine.changed.notify_all();
    return ponder;
}

// The book's move, when the book is on and has one for the game position:
// played at once on this thread, as the search thread plays a searched
// move (move line, time control, pongs), and pondering starts after it as
// after any move of the engine. A "#" line, which the GUI ignores, names
// the book move for the logs.
bool playBookMove(FrontEndState& state) {
    Engine& engine = theEngine;
    std::string problem, note;
    const Move move = probeBook(theBook, engine.game.position, problem, note);
    if (!problem.empty()) writeLine(("telluser " + problem + "\n").c_str());
    if (move == 0) return false;
    writeLine(("# book move " + note + "\n").c_str());
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.answerDue = true;
        engine.discardAnswer = false;
    }
    movingState = &state;
    SearchResult result;
    result.move = move;
    if (finishOwnMove(engine, result)) startSearch(engine, engine.job.limits, nullptr);
    return true;
}

void engineMoves(FrontEndState& state) {
    Engine& engine = theEngine;
    stopAndJoin(engine);
    buildRepetitionList(engine);
    if (!canSearch(engine.game.position)) {
        // Mate, stalemate or an unplayable set-up: nothing to print, but
        // the time control is still counted down.
        state.moveRequested = false;
        countDownControl(engine.clock);
        return;
    }
    if (playBookMove(state)) return;
    GameClock& clock = engine.clock;
    if (clock.firstSearchFlag) {
        clock.firstSearchFlag = false;
        clock.baseMoveTime = moveShare(clock.clockTime, clock.movesToGo != 0 ? clock.movesToGo : 50);
    }
    SearchLimits limits = xboardLimits(engine, state, 0);
    if (state.depthLimit < limits.maxDepth) limits.maxDepth = state.depthLimit;
    TimeRequest time;
    time.clockMs = static_cast<std::int64_t>(clock.clockTime) * 10;
    time.incrementMs = clock.incrementMs;
    time.movesToGo = clock.movesToGo;
    time.moveShareCs = clock.baseMoveTime;
    if (clock.secondsPerMove >= 0) time.moveTimeMs = 1000 * static_cast<std::int64_t>(clock.secondsPerMove);  // "st"
    applyTimeRequest(engine, time, limits);
    const MoveChoice choice = preparePlayingSearch(engine, limits);
    movingState = &state;
    state.moveRequested = false;  // served: the search thread makes the move
    const bool moveNow = state.moveNow;
    state.moveNow = false;
    if (startSearch(engine, limits, finishOwnMove, false, false, choice)) {
        if (moveNow) finishAnswer(engine, false);
    } else {
        // No thread to think on: think here.
        Position pos = engine.game.position;
        const SearchResult result = searchPosition(mainWorker(engine.tables.pool), pos, engine.job.limits);
        {
            std::lock_guard<std::mutex> lock(engine.mutex);
            engine.answerDue = true;
        }
        finishOwnMove(engine, result);
    }
}

}  // namespace

void endOfBlock(FrontEndState& state) {
    Engine& engine = theEngine;
    if (answerDue(engine)) {
        // Still thinking on its own move (the block held only "?" or
        // "ping"): that search makes the move.
    } else if (state.analyzeMode) {
        stopAndJoin(engine);
        if (canSearch(engine.game.position)) startSearch(engine, xboardLimits(engine, state, 2), nullptr);
    } else if (state.moveRequested && !state.forceMode) {
        engineMoves(state);
    }
    state.moveNow = false;  // meant for this block's search only
    // Every "ping" of the block has now been overtaken by what came before
    // it, unless the engine is still thinking on its move: that search sends
    // them after the move.
    std::lock_guard<std::mutex> lock(engine.mutex);
    if (!engine.answerDue) flushPongs(state);
}
