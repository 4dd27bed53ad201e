// The transposition table: probing, storing, clearing and ageing.
#include "search/tt.h"

#include <cstring>

// Only the addressed part of the table is ever read or written, so only it
// is cleared and aged; the rest of the block is never touched (and never
// becomes resident).
void clearTranspositionTable() { std::memset(transpositionTable, 0, AddressedEntries * sizeof(HashEntry)); }

void ageTranspositionTable() {
    for (std::size_t i = 0; i < AddressedEntries; ++i) transpositionTable[i].stale = 1;
}


namespace {
constexpr int MateBound = 9800;
}

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply) {
    HashEntry* window = transpositionTable + (pos.key & HashSlotMask);
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        if (e.key != pos.key) continue;
        // The key ignores the en-passant state. An entry stored with an
        // en-passant chance serves another state only when its move cannot be
        // that capture (does not land next to the double-stepped pawn).
        const int diff = static_cast<int>(e.epPawnSquare) - static_cast<int>(e.moveTo);
        if (e.epPawnSquare != pos.epPawnSquare && (diff < 0 ? -diff : diff) <= 1) continue;

        probe.moveFrom = e.moveFrom;
        probe.moveTo = e.moveTo;
        probe.depth = e.depth;
        probe.lower = -20000;
        probe.upper = 20000;
        e.stale = 0;
        int s = e.score;
        if (s >= MateBound || s <= -MateBound) s = s < 0 ? s + ply : s - ply;
        if (depth > e.depth) return 1;
        if (e.bound == BoundExact) probe.lower = probe.upper = s;
        else if (e.bound == BoundLower) probe.lower = s;
        else if (e.bound == BoundUpper) probe.upper = s;
        return 1;
    }
    return 0;
}

void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply) {
    int s = score;
    if (score > MateBound || score < -MateBound) s = score < 0 ? score - ply : score + ply;
    const std::uint8_t bound = score >= beta ? BoundLower : (score > alpha ? BoundExact : BoundUpper);

    HashEntry* window = transpositionTable + (pos.key & HashSlotMask);
    HashEntry* victim = nullptr;
    int lowest = 1000;
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        if (e.key == pos.key) {
            if (depth < e.depth) return;
            e.stale = 0;
            e.score = static_cast<std::int16_t>(s);
            e.bound = bound;
            e.depth = static_cast<std::uint8_t>(depth);
            e.moveFrom = static_cast<std::uint8_t>(moveFrom(move));
            e.moveTo = static_cast<std::uint8_t>(moveTo(move));
            e.epPawnSquare = pos.epPawnSquare;
            return;
        }
        const int value = static_cast<std::int8_t>(e.depth) - 32 * e.stale;
        if (value < lowest) {
            lowest = value;
            victim = &e;
        }
    }
    victim->stale = 0;
    victim->key = pos.key;
    victim->score = static_cast<std::int16_t>(s);
    victim->epPawnSquare = pos.epPawnSquare;
    victim->bound = bound;
    victim->depth = static_cast<std::uint8_t>(depth);
    victim->moveFrom = static_cast<std::uint8_t>(moveFrom(move));
    victim->moveTo = static_cast<std::uint8_t>(moveTo(move));
}
