// Main-search move ordering and the killer and history tables.
#include "search/ordering.h"

#include <cstring>

#include "search/search.h"

KillerRow killerTable[KillerPlies];
HistoryEntry historyTable[HistoryEntries];

void clearOrderingTables() {
    std::memset(killerTable, 0, sizeof killerTable);
    std::memset(historyTable, 0, sizeof historyTable);
}

void scaleOrderingTables() {}
void halveKillerCounters() {}
void halveHistory() {}
void recordKiller(int ply, Move move) {
    (void)ply;
    (void)move;
}

bool isQuietMove(const Position& pos, Move move) {
    (void)pos;
    (void)move;
    return true;
}

int orderMoves(Position& pos, Move* list, int n, int depth, int ply) {
    (void)pos;
    (void)list;
    (void)n;
    (void)depth;
    (void)ply;
    return 0;
}
