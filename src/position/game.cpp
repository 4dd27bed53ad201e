// Whether the side to move has a legal move, and whether a move is one the
// generators would produce.
#include "position/game.h"

#include "movegen/movegen.h"

namespace {

// Lists the moves of the side to move (evasions when in check) into `list`,
// which needs MaxMoves entries; returns the count and the attacker code.
unsigned listMoves(const Position& pos, Move* list, int& attacker) {
    Position scratch = pos;  // the generators edit and restore it
    const int s = scratch.sideToMove;
    const Square k = scratch.kingSquare[s - 1];
    attacker = findAttacker(scratch, k, s);
    return attacker ? generateEvasions(scratch, list, k, attacker - 64) : generateMoves(scratch, list, 0);
}

// Plays the move on a copy and asks whether the mover's king is attacked.
bool leavesKingSafe(const Position& pos, Move move) {
    const int s = pos.sideToMove;
    Position copy = pos;
    UndoRecord undo;
    makeMove(copy, moveFrom(move), moveTo(move), undo);
    return findAttacker(copy, copy.kingSquare[s - 1], s) == 0;
}

}  // namespace

int gameResult(const Position& pos) {
    Move list[MaxMoves];
    int attacker = 0;
    const unsigned count = listMoves(pos, list, attacker);
    for (unsigned i = 0; i < count; ++i)
        if (leavesKingSafe(pos, list[i])) return 0;
    return attacker ? 2 : 1;
}

int isGeneratedMove(const Position& pos, Square from, Square to) {
    Move list[MaxMoves];
    int attacker = 0;
    const unsigned count = listMoves(pos, list, attacker);
    const Move wanted = makeMoveCode(from, to);
    for (unsigned i = 0; i < count; ++i)
        if (list[i] == wanted) return 1;
    return 0;
}

// Every generated move but a king move is legal already; testing each one
// after making it costs one copy per received move and guards the game
// position against any move that would leave the king attacked.
bool isLegalMove(const Position& pos, Square from, Square to) {
    if (!isSquare(from) || !isSquare(to)) return false;
    return isGeneratedMove(pos, from, to) && leavesKingSafe(pos, makeMoveCode(from, to));
}
