// The transposition table: probing, storing, clearing and ageing.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

std::uint64_t hashSlotMask = HashSlotMask;

namespace {
HashEntry* reservedTable = nullptr;  // the table's share of the memory block
HashEntry* ownTable = nullptr;       // a larger table allocated on its own
}  // namespace

// Only the addressed part of the table is ever read or written, so only it
// is cleared and aged; the rest of the block is never touched (and never
// becomes resident).
void clearTranspositionTable() { std::memset(transpositionTable, 0, addressedEntries() * sizeof(HashEntry)); }

void ageTranspositionTable() {
    const std::size_t entries = addressedEntries();
    for (std::size_t i = 0; i < entries; ++i) {
        HashEntry& e = transpositionTable[i];
        const std::uint64_t data = loadSharedWord(&e.score);
        HashData aged;
        std::memcpy(&aged, &data, sizeof aged);
        aged.stale = 1;
        const std::uint64_t agedWord = hashDataWord(aged);
        storeSharedWord(&e.score, agedWord);
        storeSharedWord(&e.key, loadSharedWord(&e.key) ^ data ^ agedWord);
    }
}

int hashFullPerMille() {
    const std::size_t sample = std::min<std::size_t>(1000, addressedEntries());
    std::size_t used = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const std::uint64_t data = loadSharedWord(&transpositionTable[i].score);
        HashData d;
        std::memcpy(&d, &data, sizeof d);
        if ((loadSharedWord(&transpositionTable[i].key) != 0 || data != 0) && d.stale == 0) ++used;
    }
    return static_cast<int>(used * 1000 / sample);
}

std::size_t allowedHashMegabytes(std::size_t megabytes) {
    std::size_t allowed = 1;
    while (allowed * 2 <= megabytes && allowed * 2 <= MaxHashMegabytes) allowed *= 2;
    return allowed;
}

std::size_t transpositionTableMegabytes() { return ((hashSlotMask + 1) * sizeof(HashEntry)) >> 20; }

std::size_t resizeTranspositionTable(std::size_t megabytes) {
    if (reservedTable == nullptr) reservedTable = transpositionTable;  // still the block's share
    const std::size_t size = allowedHashMegabytes(megabytes);
    const std::size_t slots = (size << 20) / sizeof(HashEntry);
    const std::size_t entries = slots + 3;
    HashEntry* table = reservedTable;
    HashEntry* own = nullptr;
    if (entries > TranspositionEntries) {
        const std::size_t bytes = (entries * sizeof(HashEntry) + 4095) & ~std::size_t{4095};
        own = static_cast<HashEntry*>(platform::allocateAligned(4096, bytes));
        if (own == nullptr) return transpositionTableMegabytes();
        table = own;
    }
    platform::freeAligned(ownTable);
    ownTable = own;
    transpositionTable = table;
    hashSlotMask = slots - 1;
    clearTranspositionTable();
    return size;
}


namespace {
constexpr int MateBound = 9800;

// Both words of an entry, once each; `key` is the entry's position key.
struct EntryRead {
    std::uint64_t key;
    std::uint64_t word;
    HashData data;
};
inline EntryRead readEntry(const HashEntry& e) {
    EntryRead r;
    r.word = loadSharedWord(&e.score);
    r.key = loadSharedWord(&e.key) ^ r.word;
    std::memcpy(&r.data, &r.word, sizeof r.data);
    return r;
}
inline void writeEntry(HashEntry& e, std::uint64_t key, const HashData& data) {
    const std::uint64_t word = hashDataWord(data);
    storeSharedWord(&e.score, word);
    storeSharedWord(&e.key, key ^ word);
}
}  // namespace

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply) {
    HashEntry* window = transpositionTable + (pos.key & hashSlotMask);
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        const EntryRead r = readEntry(e);
        if (r.key != pos.key) continue;
        const HashData& d = r.data;
        // The key ignores the en-passant state. An entry stored with an
        // en-passant chance serves another state only when its move cannot be
        // that capture (does not land next to the double-stepped pawn).
        const int diff = static_cast<int>(d.epPawnSquare) - static_cast<int>(d.moveTo);
        if (d.epPawnSquare != pos.epPawnSquare && (diff < 0 ? -diff : diff) <= 1) continue;

        probe.moveFrom = d.moveFrom;
        probe.moveTo = d.moveTo;
        probe.depth = d.depth;
        probe.lower = -20000;
        probe.upper = 20000;
        if (d.stale != 0) {
            HashData fresh = d;
            fresh.stale = 0;
            writeEntry(e, pos.key, fresh);
        }
        int s = d.score;
        if (s >= MateBound || s <= -MateBound) s = s < 0 ? s + ply : s - ply;
        if (depth > d.depth) return 1;
        if (d.bound == BoundExact) probe.lower = probe.upper = s;
        else if (d.bound == BoundLower) probe.lower = s;
        else if (d.bound == BoundUpper) probe.upper = s;
        return 1;
    }
    return 0;
}

void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply) {
    int s = score;
    if (score > MateBound || score < -MateBound) s = score < 0 ? score - ply : score + ply;
    const std::uint8_t bound = score >= beta ? BoundLower : (score > alpha ? BoundExact : BoundUpper);
    const HashData stored{static_cast<std::int16_t>(s), static_cast<std::uint8_t>(moveFrom(move)),
                          static_cast<std::uint8_t>(moveTo(move)), static_cast<std::uint8_t>(depth),
                          pos.epPawnSquare, bound, 0};

    HashEntry* window = transpositionTable + (pos.key & hashSlotMask);
    HashEntry* victim = nullptr;
    int lowest = 1000;
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        const EntryRead r = readEntry(e);
        if (r.key == pos.key) {
            if (depth < r.data.depth) return;
            writeEntry(e, pos.key, stored);
            return;
        }
        const int value = static_cast<std::int8_t>(r.data.depth) - 32 * r.data.stale;
        if (value < lowest) {
            lowest = value;
            victim = &e;
        }
    }
    writeEntry(*victim, pos.key, stored);
}
