// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The end-of-block step: after every command of a block has been handled,
// restart the analysis, or let the engine search and move when a move has
// been requested and force mode is off. The engine's own search runs on the
// search thread; the move line, the move and the ponder search that follows
// it come from there, so that the dialogue goes on while the engine thinks.
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "frontend/book.h"
#include "search/levels.h"
#include "frontend/xboard.h"
#include "platform/platform.h"
#include "position/position.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/timeman.h"

void printXboardThinking(const ThinkingLine& line, bool wholeLine, bool mateScores) {
    const bool ponder = line.mode == SearchMode::Pondering;
    int score = ponder ? -line.score : line.score;
    // xboard's mate scores: 100000 + N for a mate in N moves, -100000 - N
    // for one suffered.
    constexpr int XboardMateBase = 100000;
    if (mateScores && isMateScore(score)) score = (score > 0 ? XboardMateBase : -XboardMateBase) + mateInMoves(score);
    // The header, then up to a whole line of " (e7e8q)" and the line end.
    char text[64 + PvColumns * 9 + 2];
    int length =
        std::snprintf(text, sizeof text, "%d %d %u %" PRIu64, line.depth, score, line.milliseconds / 10, line.nodes);
    // The entries of the line that are moves: the table ends a line with a
    // terminator pair, which a GUI would show as a move of the line. The
    // two-move line shows squares only.
    if (line.root != nullptr)
        length += static_cast<int>(writeLineText(*line.root, line.pv, wholeLine ? PvColumns : 2,
                                                 LineTextForm{!wholeLine, ponder}, text + length,
                                                 sizeof text - 2 - static_cast<std::size_t>(length)));
    text[length++] = '\n';
    text[length] = '\0';
    writeLine(text);
}

void printXboardThinkingWithOptions(const Engine& engine, const ThinkingLine& line) {
    printXboardThinking(line, engine.xboardWholeLine.load(std::memory_order_relaxed),
                        engine.xboardMateScores.load(std::memory_order_relaxed));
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
SearchLimits xboardLimits(Engine& engine, const FrontEndState& state, SearchMode mode) {
    SearchLimits limits = searchLimits(engine, mode);
    // The printer looks at the options for each line, so that one set while
    // the analysis runs shows at once.
    limits.thinking = [&engine](const ThinkingLine& line) { printXboardThinkingWithOptions(engine, line); };
    if (mode == SearchMode::Analysis && state.restricted && state.exclusionsAt == engine.game.changes) {
        limits.rootMoves = state.allowedMoves;
        limits.rootMoveCount = state.allowedCount;
    }
    return limits;
}

// A live game in a position the search can work on. "white" and "black"
// change the side to move alone and can leave the other side in check;
// searching that position took the king and then moved from an empty square
// (found by fuzzing the command loop), so the engine neither moves nor
// analyses there until the position is playable again.
bool canSearch(const Position& pos) { return setupFault(pos) == SetupFault::None && gameResult(pos) == 0; }

// The result of a game over by the rules, as xboard reads an engine's claim.
const char* resultLine(const Position& pos) {
    if (gameResult(pos) == 1) return "1/2-1/2 {Stalemate}\n";
    return pos.sideToMove == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n";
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
bool finishOwnMove(FrontEndState& state, Engine& engine, const SearchResult& result) {
    return deliverAnswer(engine, [&](bool discard) {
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
            countDownControl(engine);
            playGameMove(engine, MoveInput{moveFrom(move), moveTo(move), Queen});
        }
        state.moveRequested = false;
        flushPongs(state);
        // The same thread goes on thinking on the opponent's time.
        const bool ponder = !discard && wantsPonder(state, engine.game.position);
        if (ponder) continueWithPonder(engine, xboardLimits(engine, state, SearchMode::Pondering));
        return ponder;
    });
}

// The book's move, when the book is on and has one for the game position:
// played at once on this thread, as the search thread plays a searched
// move (move line, time control, pongs), and pondering starts after it as
// after any move of the engine. A "#" line, which the GUI ignores, names
// the book move for the logs.
bool playBookMove(FrontEndState& state) {
    Engine& engine = *state.engine;
    std::string problem, note;
    const Move move = bookMove(engine, BookQuestion{}, problem, note);
    if (!problem.empty()) writeLine(("telluser " + problem + "\n").c_str());
    if (move == 0) return false;
    writeLine(("# book move " + note + "\n").c_str());
    beginAnswer(engine);
    SearchResult result;
    result.move = move;
    if (finishOwnMove(state, engine, result)) startSearch(engine, engine.job.limits, nullptr);
    return true;
}

void engineMoves(FrontEndState& state) {
    Engine& engine = *state.engine;
    stopAndJoin(engine);
    buildRepetitionList(engine);
    if (!canSearch(engine.game.position)) {
        // Mate or stalemate: the result line the protocol asks for, so that
        // a GUI that asked for a move learns why none comes. An unplayable
        // set-up has no result to claim. The time control is still counted
        // down.
        const Position& pos = engine.game.position;
        if (setupFault(pos) == SetupFault::None) writeLine(resultLine(pos));
        state.moveRequested = false;
        countDownControl(engine);
        return;
    }
    if (playBookMove(state)) return;
    const TimeRequest time = clockTimeRequest(engine);
    SearchLimits limits = xboardLimits(engine, state, SearchMode::Timed);
    if (state.depthLimit < limits.maxDepth) limits.maxDepth = state.depthLimit;
    limits.time = searchTime(time);
    const MoveChoice choice = preparePlayingSearch(engine, limits);
    state.moveRequested = false;  // served: the search thread makes the move
    const bool moveNow = state.moveNow;
    state.moveNow = false;
    // The search thread makes the move for this dialogue.
    const SearchFinish finish = [&state](Engine& e, const SearchResult& found) { return finishOwnMove(state, e, found); };
    if (startSearch(engine, limits, finish, false, false, choice)) {
        if (moveNow) finishAnswer(engine, false);
    } else {
        // No thread to think on: think here.
        Position pos = engine.game.position;
        const SearchResult result = searchPosition(mainWorker(engine.tables.pool), pos, engine.job.limits);
        beginAnswer(engine);
        finishOwnMove(state, engine, result);
    }
}

}  // namespace

void endOfBlock(FrontEndState& state) {
    Engine& engine = *state.engine;
    if (answerDue(engine)) {
        // Still thinking on its own move (the block held only "?" or
        // "ping"): that search makes the move.
    } else if (state.analyzeMode) {
        stopAndJoin(engine);
        if (canSearch(engine.game.position))
            startSearch(engine, xboardLimits(engine, state, SearchMode::Analysis), nullptr);
    } else if (state.moveRequested && !state.forceMode) {
        engineMoves(state);
    }
    state.moveNow = false;  // meant for this block's search only
    // Every "ping" of the block has now been overtaken by what came before
    // it, unless the engine is still thinking on its move: that search sends
    // them after the move.
    withAnswerLock(engine, [&state](bool answerDue) {
        if (!answerDue) flushPongs(state);
    });
}
