// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The transposition table: probing, storing, clearing and ageing.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "search/search.h"

namespace {

void setGenerations(TranspositionTable& table, unsigned generation, unsigned clearedAt) {
    __atomic_store_n(&table.generationWord, generation, __ATOMIC_RELAXED);
    __atomic_store_n(&table.clearedAtWord, clearedAt, __ATOMIC_RELAXED);
}

// Real zeros over the addressed part of the reserved block, which holds
// entries of earlier generations (or of another size); at most its 128 MiB.
void zeroTable(TranspositionTable& table) {
    std::memset(static_cast<void*>(table.entries), 0, addressedEntries(table) * sizeof(HashEntry));
    table.reservedResident = true;
    setGenerations(table, 1, 1);
}

// The counter is at its maximum: one walk renumbers the table so that it
// can start again from 1. Clearing empties every slot that holds something;
// ageing empties the slots of cleared generations and puts every live entry
// in generation 1, stale under the new current generation 2. Slots that are
// already zero are only read, so pages no search has written stay
// untouched. Once in MaxTableGeneration clearings or ageings.
void renumberGenerations(TranspositionTable& table, bool clearing) {
    const std::size_t entries = addressedEntries(table);
    for (std::size_t i = 0; i < entries; ++i) {
        HashEntry& e = table.entries[i];
        const std::uint64_t word = loadSharedWord(&e.score);
        const std::uint64_t keyWord = loadSharedWord(&e.key);
        if (word == 0 && keyWord == 0) continue;
        HashData d;
        std::memcpy(&d, &word, sizeof d);
        if (clearing || entryEmpty(table, d)) {
            storeSharedWord(&e.score, 0);
            storeSharedWord(&e.key, 0);
            continue;
        }
        d.boundAge = static_cast<std::uint16_t>((d.boundAge & 3u) | (1u << 2));
        const std::uint64_t renumbered = hashDataWord(d);
        storeSharedWord(&e.score, renumbered);
        storeSharedWord(&e.key, keyWord ^ word ^ renumbered);
    }
    if (clearing) setGenerations(table, 1, 1);
    else setGenerations(table, 2, 1);
}
}  // namespace

// The reserved block comes as zero pages: every slot is empty.
TranspositionTable::TranspositionTable()
    : reserved(static_cast<HashEntry*>(platform::allocateLargeBlockOrExit(TranspositionTableBytes, reservedPages))) {
    entries = reserved;
}

TranspositionTable::~TranspositionTable() {
    platform::releaseZeroPages(own, ownBytes);
    platform::releaseLargeBlock(reserved, TranspositionTableBytes);
}

void clearTranspositionTable(TranspositionTable& table) {
    const unsigned generation = tableGeneration(table);
    if (generation >= MaxTableGeneration) {
        renumberGenerations(table, true);
        return;
    }
    setGenerations(table, generation + 1, generation + 1);
}

void ageTranspositionTable(TranspositionTable& table) {
    const unsigned generation = tableGeneration(table);
    if (generation >= MaxTableGeneration) {
        renumberGenerations(table, false);
        return;
    }
    setGenerations(table, generation + 1, tableClearedAt(table));
}

int hashFullPerMille(const TranspositionTable& table) {
    const std::size_t sample = std::min<std::size_t>(1000, addressedEntries(table));
    const unsigned generation = tableGeneration(table);
    std::size_t used = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const HashData d = entryData(table.entries[i]);
        if (!entryEmpty(table, d) && entryGeneration(d) == generation) ++used;
    }
    return static_cast<int>(used * 1000 / sample);
}

std::size_t allowedHashMegabytes(std::size_t megabytes) {
    std::size_t allowed = 1;
    while (allowed * 2 <= megabytes && allowed * 2 <= MaxHashMegabytes) allowed *= 2;
    return allowed;
}

std::size_t transpositionTableMegabytes(const TranspositionTable& table) {
    return ((table.slotMask + 1) * sizeof(HashEntry)) >> 20;
}

std::size_t resizeTranspositionTable(TranspositionTable& table, std::size_t megabytes) {
    const std::size_t size = allowedHashMegabytes(megabytes);
    const std::size_t slots = (size << 20) / sizeof(HashEntry);
    const std::size_t addressed = slots + 3;
    HashEntry* entries = table.reserved;
    HashEntry* own = nullptr;
    std::size_t ownBytes = 0;
    if (addressed > TranspositionEntries) {
        ownBytes = addressed * sizeof(HashEntry);
        own = static_cast<HashEntry*>(platform::allocateZeroPages(ownBytes));
        if (own == nullptr) return transpositionTableMegabytes(table);
        entries = own;
    }
    platform::releaseZeroPages(table.own, table.ownBytes);
    table.own = own;
    table.ownBytes = ownBytes;
    table.ownResident = false;
    table.entries = entries;
    table.slotMask = slots - 1;
    // Fresh pages of a table of its own read as zero already.
    if (own == nullptr) zeroTable(table);
    else setGenerations(table, 1, 1);
    return size;
}

bool makeTranspositionTableResident(TranspositionTable& table) {
    if (table.own == nullptr) {
        if (!table.reservedResident)
            platform::makePagesResident(table.reserved, addressedEntries(table) * sizeof(HashEntry));
        table.reservedResident = true;
        return true;
    }
    if (table.ownResident) return true;
    if (platform::availableMemoryBytes() < table.ownBytes) return false;
    platform::makePagesResident(table.own, table.ownBytes);
    table.ownResident = true;
    return true;
}

const char* tableMemoryPages(const TranspositionTable& table) {
    switch (table.reservedPages) {
        case platform::HugePages::Explicit: return "large pages";
        case platform::HugePages::Transparent: return "transparent huge pages";
        case platform::HugePages::None: break;
    }
    return "ordinary pages";
}

namespace {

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

int hashProbe(TranspositionTable& table, unsigned depth, const Position& pos, HashProbe& probe, int ply) {
    HashEntry* window = table.entries + (pos.key & table.slotMask);
    const unsigned generation = tableGeneration(table);
    const unsigned clearedAt = tableClearedAt(table);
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

Move tableMove(const TranspositionTable& table, const Position& pos) {
    const HashEntry* window = table.entries + (pos.key & table.slotMask);
    const unsigned generation = tableGeneration(table);
    const unsigned clearedAt = tableClearedAt(table);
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

void hashStore(TranspositionTable& table, int alpha, int beta, int score, Move move, int depth, const Position& pos,
               int ply) {
    int s = score;
    if (score > MateBound || score < -MateBound) s = score < 0 ? score - ply : score + ply;
    const std::uint8_t bound = score >= beta ? BoundLower : (score > alpha ? BoundExact : BoundUpper);
    const unsigned generation = tableGeneration(table);
    const unsigned clearedAt = tableClearedAt(table);
    const HashData stored{static_cast<std::int16_t>(s), static_cast<std::uint8_t>(moveFrom(move)),
                          static_cast<std::uint8_t>(moveTo(move)), static_cast<std::uint8_t>(depth),
                          pos.epPawnSquare, boundAge(bound, generation)};

    HashEntry* window = table.entries + (pos.key & table.slotMask);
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
