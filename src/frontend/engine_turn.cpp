// The end-of-block step: after every command of a block has been handled,
// restart the analysis, or let the engine search and move when a move has
// been requested and force mode is off. Also the stopping and joining of the
// background search that every search of the main thread waits for.
#include <cstdio>

#include "frontend/loop.h"
#include "platform/platform.h"
#include "position/game.h"
#include "position/position.h"
#include "search/search.h"

void stopAndJoinBackground() {
    // The driver writes a fresh deadline at every iteration, and the tree
    // looks at the clock only with more than three plies left, so a stop that
    // lands in the first iterations is overwritten unseen. The deadline is
    // therefore pushed into the past again every few milliseconds until the
    // thread has ended: waiting half a second between pushes lost games on
    // time at fast clocks when the opponent answered a ponder at once.
    while (platform::threadRunning()) {
        stopSearch();
        if (platform::joinThread(StopRetryMs)) break;
    }
}

int buildRepetitionList(const FrontEndState& state) {
    std::uint32_t length = state.gameLength;
    if (length > GameRecordCapacity) length = GameRecordCapacity;
    int m = 0;
    if (length > 0) {
        std::uint32_t window = length - 1;
        if (currentPosition.halfmoveClock < window) window = currentPosition.halfmoveClock;
        const std::uint64_t* last = state.GameRecord + (length - 1);  // last[-f] is f plies back
        for (std::uint32_t f = 0; f <= window && m < RepetitionTop; ++f) {
            for (std::uint32_t g = f + 1; g <= window; ++g) {
                if (last[-static_cast<std::ptrdiff_t>(g)] == last[-static_cast<std::ptrdiff_t>(f)]) {
                    gameRepetitionKeys[RepetitionTop - m] = last[-static_cast<std::ptrdiff_t>(f)];
                    ++m;
                    break;
                }
            }
        }
    }
    gameRepetitionKeys[RepetitionTop - m] = 0;
    return m;
}

namespace {

// A live game in a position the search can work on. "white" and "black"
// change the side to move alone and can leave the other side in check;
// searching that position took the king and then moved from an empty square
// (found by fuzzing the command loop), so the engine neither moves nor
// analyses there until the position is playable again.
bool canSearch(const Position& pos) { return setupFault(pos) == SetupFault::None && gameResult(pos) == 0; }

void printMove(const Position& pos, Square from, Square to) {
    bool promotion = typeOf(pos.board[from]) == Pawn &&
                     ((pos.sideToMove == White && rankOf(to) == 7) || (pos.sideToMove == Black && rankOf(to) == 0));
    char line[16];
    std::snprintf(line, sizeof line, "move %c%c%c%c%s\n", 'a' + fileOf(from), '1' + rankOf(from), 'a' + fileOf(to),
                  '1' + rankOf(to), promotion ? "q" : "");
    writeLine(line);
}

void engineMoves(FrontEndState& state) {
    stopAndJoinBackground();
    buildRepetitionList(state);
    if (canSearch(currentPosition)) {
        if (state.firstSearchFlag) {
            state.firstSearchFlag = false;
            std::uint32_t moves = state.movesToGo != 0 ? state.movesToGo : 50;
            baseMoveTime = (state.clockTime - 300u) / moves;
        }
        SearchLimits limits = engineLimits(0, state.movesToGo, state.clockTime);
        if (state.depthLimit < limits.maxDepth) limits.maxDepth = state.depthLimit;
        if (state.secondsPerMove != 0)  // "st": at most ten hours, as any search
            limits.moveTime = 1000u * (state.secondsPerMove < 36000u ? state.secondsPerMove : 36000u);
        Move move = searchPosition(engineWorker, currentPosition, limits).move;
        // No move at all is a first iteration cut short (a set-up crowded
        // enough to outlast the clock in its first plies); any other move
        // must be legal.
        assert(move == 0 || isLegalMove(currentPosition, moveFrom(move), moveTo(move)));
        if (!isLegalMove(currentPosition, moveFrom(move), moveTo(move))) move = firstLegalMove(currentPosition);
        Square from = moveFrom(move);
        Square to = moveTo(move);
        printMove(currentPosition, from, to);
        UndoRecord undo;
        makeMove(currentPosition, from, to, undo);
        appendGameKey(state, sideNeutralKey(currentPosition));
    }
    state.moveRequested = false;
    if (state.movesToGo <= 1)
        state.movesToGo = state.movesPerControl;
    else
        --state.movesToGo;
    if (state.ponderEnabled && canSearch(currentPosition) && popCount(currentPosition.byColour[0]) > 5)
        startBackgroundSearch(1);
}

}  // namespace

void endOfBlock(FrontEndState& state) {
    if (state.analyzeMode) {
        stopAndJoinBackground();
        if (canSearch(currentPosition)) startBackgroundSearch(2);
    } else if (state.moveRequested && !state.forceMode) {
        engineMoves(state);
    }
    // Every "ping" of the block has now been overtaken by what came before it.
    if (!state.pendingPongs.empty()) {
        writeLine(state.pendingPongs.c_str());
        state.pendingPongs.clear();
    }
}
