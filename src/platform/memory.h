// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Memory the engine's tables share between threads: whole 64-bit words
// loaded and stored without tearing. The tables themselves belong to the
// layers that own them (the search's transposition table, the evaluation's
// caches and material table, move generation's attack store); they take
// their blocks from the allocation services of platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The shared tables (transposition table, pawn hash, evaluation cache) are
// read and written by every search thread at once. Each is made of 64-bit
// words that are only ever loaded and stored whole, with relaxed atomic
// operations: no word is ever torn, and on x86-64 these are the plain moves
// a single thread would use. Records of one word carry their own check (the
// high key half); the transposition table's two-word entries check one word
// against the other.
using SharedWord = std::uint64_t __attribute__((may_alias));
inline std::uint64_t loadSharedWord(const void* at) {
    return __atomic_load_n(static_cast<const SharedWord*>(at), __ATOMIC_RELAXED);
}
inline void storeSharedWord(void* at, std::uint64_t word) {
    __atomic_store_n(static_cast<SharedWord*>(at), word, __ATOMIC_RELAXED);
}
// Makes every page of a demand-zero block resident: one word of each page
// is read and written back whole (the block may already be in use by
// another thread, so the word is moved as shared tables move theirs).
inline void touchEveryPage(void* block, std::size_t bytes) {
    constexpr std::size_t PageBytes = 4096;
    auto* base = static_cast<unsigned char*>(block);
    for (std::size_t at = 0; at < bytes; at += PageBytes) storeSharedWord(base + at, loadSharedWord(base + at));
}

template <class Record>
inline Record loadShared(const Record& slot) {
    static_assert(sizeof(Record) == sizeof(std::uint64_t));
    const std::uint64_t word = loadSharedWord(&slot);
    Record record;
    std::memcpy(&record, &word, sizeof record);
    return record;
}
template <class Record>
inline void storeShared(Record& slot, const Record& record) {
    static_assert(sizeof(Record) == sizeof(std::uint64_t));
    std::uint64_t word;
    std::memcpy(&word, &record, sizeof word);
    storeSharedWord(&slot, word);
}
