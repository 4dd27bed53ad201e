// Static exchange evaluation played out on the real position.
#include "search/search.h"

int leastValuableAttacker(const Position& pos, Square square, int colour) {
    (void)pos;
    (void)square;
    (void)colour;
    return 0;
}

void makeExchangeCapture(Position& pos, Square from, Square to, UndoRecord& undo) {
    (void)pos;
    (void)from;
    (void)to;
    (void)undo;
}

void unmakeExchangeCapture(Position& pos, const UndoRecord& undo) {
    (void)pos;
    (void)undo;
}

int staticExchange(Position& pos, Square square, int balance) {
    (void)pos;
    (void)square;
    (void)balance;
    return 0;
}

int exchangeGain(Position& pos, Square square) { return staticExchange(pos, square, taperedBalance(pos)); }
