// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The transposition table: probing, storing, clearing and ageing.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

std::uint64_t hashSlotMask = HashSlotMask;
unsigned tableGenerationWord = 1;
unsigned tableClearedAtWord = 1;

namespace {
HashEntry* reservedTable = nullptr;  // the table's share of the memory block
HashEntry* ownTable = nullptr;       // a larger table allocated on its own
std::size_t ownTableBytes = 0;
bool ownTableResident = false;       // every page of ownTable has been written
// The memory block may come from the heap with anything in it: the first
// clearing writes zeros once, so that no leftover byte passes for an entry
// of a live generation. Fresh zero pages and a resize need nothing more.
bool tableHoldsGarbage = true;

void setGenerations(unsigned generation, unsigned clearedAt) {
    __atomic_store_n(&tableGenerationWord, generation, __ATOMIC_RELAXED);
    __atomic_store_n(&tableClearedAtWord, clearedAt, __ATOMIC_RELAXED);
}

void zeroTable() {
    std::memset(static_cast<void*>(transpositionTable), 0, addressedEntries() * sizeof(HashEntry));
    tableHoldsGarbage = false;
    setGenerations(1, 1);
}

// The counter is at its maximum: one walk renumbers the table so that it
// can start again from 1. Clearing empties every slot that holds something;
// ageing empties the slots of cleared generations and puts every live entry
// in generation 1, stale under the new current generation 2. Slots that are
// already zero are only read, so pages no search has written stay
// untouched. Once in MaxTableGeneration clearings or ageings.
void renumberGenerations(bool clearing) {
    const std::size_t entries = addressedEntries();
    for (std::size_t i = 0; i < entries; ++i) {
        HashEntry& e = transpositionTable[i];
        const std::uint64_t word = loadSharedWord(&e.score);
        const std::uint64_t keyWord = loadSharedWord(&e.key);
        if (word == 0 && keyWord == 0) continue;
        HashData d;
        std::memcpy(&d, &word, sizeof d);
        if (clearing || entryEmpty(d)) {
            storeSharedWord(&e.score, 0);
            storeSharedWord(&e.key, 0);
            continue;
        }
        d.boundAge = static_cast<std::uint16_t>((d.boundAge & 3u) | (1u << 2));
        const std::uint64_t renumbered = hashDataWord(d);
        storeSharedWord(&e.score, renumbered);
        storeSharedWord(&e.key, keyWord ^ word ^ renumbered);
    }
    if (clearing) setGenerations(1, 1);
    else setGenerations(2, 1);
}
}  // namespace

void clearTranspositionTable() {
    if (tableHoldsGarbage) {
        zeroTable();
        return;
    }
    const unsigned generation = tableGeneration();
    if (generation >= MaxTableGeneration) {
        renumberGenerations(true);
        return;
    }
    setGenerations(generation + 1, generation + 1);
}

void ageTranspositionTable() {
    const unsigned generation = tableGeneration();
    if (generation >= MaxTableGeneration) {
        renumberGenerations(false);
        return;
    }
    setGenerations(generation + 1, tableClearedAt());
}

int hashFullPerMille() {
    const std::size_t sample = std::min<std::size_t>(1000, addressedEntries());
    const unsigned generation = tableGeneration();
    std::size_t used = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const HashData d = entryData(transpositionTable[i]);
        if (!entryEmpty(d) && entryGeneration(d) == generation) ++used;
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
    std::size_t ownBytes = 0;
    if (entries > TranspositionEntries) {
        ownBytes = entries * sizeof(HashEntry);
        own = static_cast<HashEntry*>(platform::allocateZeroPages(ownBytes));
        if (own == nullptr) return transpositionTableMegabytes();
        table = own;
    }
    platform::releaseZeroPages(ownTable, ownTableBytes);
    ownTable = own;
    ownTableBytes = ownBytes;
    ownTableResident = false;
    transpositionTable = table;
    hashSlotMask = slots - 1;
    if (own == nullptr) {
        // The block's share holds entries of earlier generations (or of no
        // generation at all): real zeros, at most the share's 128 MiB.
        zeroTable();
    } else {
        tableHoldsGarbage = false;
        setGenerations(1, 1);
    }
    return size;
}

bool makeTranspositionTableResident() {
    // The block's share: written whole by zeroTable whenever it is taken up.
    if (ownTable == nullptr || ownTableResident) return true;
    if (platform::availableMemoryBytes() < ownTableBytes) return false;
    platform::makePagesResident(ownTable, ownTableBytes);
    ownTableResident = true;
    return true;
}

namespace {
constexpr int MateBound = 9800;

// Both words of an entry, once each; `key` is the entry's position key. An
// entry of a cleared generation reads as the empty slot (all zero), and
// `stale` tells whether a live one is of an earlier generation. Ageing marks
// every slot stale, empty ones too, so an empty slot is stale once the table
// has been aged since its last clearing (which changes its replacement value).
struct EntryRead {
    std::uint64_t key;
    HashData data;
    int stale;
};
inline EntryRead readEntry(const HashEntry& e, unsigned generation, unsigned clearedAt) {
    EntryRead r;
    const std::uint64_t word = loadSharedWord(&e.score);
    std::memcpy(&r.data, &word, sizeof r.data);
    const unsigned entryAge = entryGeneration(r.data);
    if (entryAge < clearedAt) {
        r.key = 0;
        r.data = HashData{};
        r.stale = generation != clearedAt;
        return r;
    }
    r.key = loadSharedWord(&e.key) ^ word;
    r.stale = entryAge != generation;
    return r;
}
inline void writeEntry(HashEntry& e, std::uint64_t key, const HashData& data) {
    const std::uint64_t word = hashDataWord(data);
    storeSharedWord(&e.score, word);
    storeSharedWord(&e.key, key ^ word);
}
inline std::uint16_t boundAge(std::uint8_t bound, unsigned generation) {
    return static_cast<std::uint16_t>(bound | (generation << 2));
}
}  // namespace

int hashProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply) {
    HashEntry* window = transpositionTable + (pos.key & hashSlotMask);
    const unsigned generation = tableGeneration();
    const unsigned clearedAt = tableClearedAt();
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        const EntryRead r = readEntry(e, generation, clearedAt);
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
        if (r.stale != 0) {
            HashData fresh = d;
            fresh.boundAge = boundAge(static_cast<std::uint8_t>(d.boundAge & 3u), generation);
            writeEntry(e, pos.key, fresh);
        }
        int s = d.score;
        if (s >= MateBound || s <= -MateBound) s = s < 0 ? s + ply : s - ply;
        if (depth > d.depth) return 1;
        const unsigned bound = d.boundAge & 3u;
        if (bound == BoundExact) probe.lower = probe.upper = s;
        else if (bound == BoundLower) probe.lower = s;
        else if (bound == BoundUpper) probe.upper = s;
        return 1;
    }
    return 0;
}

Move tableMove(const Position& pos) {
    const HashEntry* window = transpositionTable + (pos.key & hashSlotMask);
    const unsigned generation = tableGeneration();
    const unsigned clearedAt = tableClearedAt();
    for (int i = 0; i < 4; ++i) {
        const EntryRead r = readEntry(window[i], generation, clearedAt);
        if (r.key != pos.key) continue;
        // The en-passant rule of hashProbe: a move that may be the capture
        // of another en-passant state does not serve this one.
        const HashData& d = r.data;
        const int diff = static_cast<int>(d.epPawnSquare) - static_cast<int>(d.moveTo);
        if (d.epPawnSquare != pos.epPawnSquare && (diff < 0 ? -diff : diff) <= 1) continue;
        return makeMoveCode(d.moveFrom, d.moveTo);
    }
    return 0;
}

void hashStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply) {
    int s = score;
    if (score > MateBound || score < -MateBound) s = score < 0 ? score - ply : score + ply;
    const std::uint8_t bound = score >= beta ? BoundLower : (score > alpha ? BoundExact : BoundUpper);
    const unsigned generation = tableGeneration();
    const unsigned clearedAt = tableClearedAt();
    const HashData stored{static_cast<std::int16_t>(s), static_cast<std::uint8_t>(moveFrom(move)),
                          static_cast<std::uint8_t>(moveTo(move)), static_cast<std::uint8_t>(depth),
                          pos.epPawnSquare, boundAge(bound, generation)};

    HashEntry* window = transpositionTable + (pos.key & hashSlotMask);
    HashEntry* victim = nullptr;
    int lowest = 1000;
    for (int i = 0; i < 4; ++i) {
        HashEntry& e = window[i];
        const EntryRead r = readEntry(e, generation, clearedAt);
        if (r.key == pos.key) {
            if (depth < r.data.depth) return;
            writeEntry(e, pos.key, stored);
            return;
        }
        const int value = static_cast<std::int8_t>(r.data.depth) - 32 * r.stale;
        if (value < lowest) {
            lowest = value;
            victim = &e;
        }
    }
    writeEntry(*victim, pos.key, stored);
}
