// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a Polyglot book and choosing its moves.
#include "frontend/book.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "position/polyglot.h"
#include "rules/game.h"

namespace {

// Shifts each byte in from the low end, so the first byte ends up most significant whatever the
// host's byte order: 0x01, 0x2C gives (1 << 8) | 0x2C = 300. More than 8 bytes would push the
// first ones out of the result.
std::uint64_t readBigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

// Takes the fields at offsets 0, 8, 10 and 12. The caller must supply 16 readable bytes, but they
// need no alignment because they are read singly.
BookEntry decodeBookEntry(const unsigned char* bytes) {
    return BookEntry{readBigEndian(bytes, 8), static_cast<std::uint16_t>(readBigEndian(bytes + 8, 2)),
                     static_cast<std::uint16_t>(readBigEndian(bytes + 10, 2)),
                     static_cast<std::uint32_t>(readBigEndian(bytes + 12, 4))};
}

BookStatus readBookFile(const std::string& path, std::vector<BookEntry>& entries) {
    entries.clear();
    if (path.empty()) return BookStatus::NoFile;
    // Regular files only: a device or a pipe named by mistake could be
    // endless or never answer.
    std::error_code error;
    // With the error_code overload a missing path gives false here instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return BookStatus::CannotOpen;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return BookStatus::CannotOpen;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxBookBytes) return BookStatus::TooLarge;
    if (size % BookEntryBytes != 0) return BookStatus::BadSize;
    // Zero passes the multiple-of-16 test above, so an empty file needs its own check to get its
    // own status.
    if (size == 0) return BookStatus::Empty;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return BookStatus::CannotOpen;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file that shrank while it was read is not read whole.
    if (got != bytes.size()) return BookStatus::CannotOpen;
    entries.reserve(bytes.size() / BookEntryBytes);
    for (std::size_t at = 0; at < bytes.size(); at += BookEntryBytes) {
        entries.push_back(decodeBookEntry(bytes.data() + at));
        // Equal neighbours are accepted, since a position with several book moves has one entry
        // for each. A falling key is refused because the binary search in findBookMoves depends on
        // the order.
        if (entries.size() > 1 && entries[entries.size() - 2].key > entries.back().key) {
            entries.clear();
            return BookStatus::Unsorted;
        }
    }
    return BookStatus::Ready;
}

int findBookMoves(const std::vector<BookEntry>& entries, const Position& pos, BookMove* out) {
    const std::uint64_t key = polyglotKey(pos);
    // Lands on the first entry of the key's run. If the key is absent, this is the end or a larger
    // key, and the loop below does not run.
    auto at = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const BookEntry& entry, std::uint64_t k) { return entry.key < k; });
    int count = 0;
    for (; at != entries.end() && at->key == key && count < MaxMoves; ++at) {
        Move move = 0;
        // Skipping weight 0 also guarantees chooseBookMove a non-zero total to divide by.
        if (at->weight == 0 || !decodePolyglotMove(pos, at->move, move)) continue;
        if (!isLegalMove(pos, moveFrom(move), moveTo(move))) continue;
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i) listed = out[i].move == move;
        if (!listed) out[count++] = BookMove{move, at->weight};
    }
    return count;
}

Move chooseBookMove(const BookMove* moves, int count, bool best, std::uint64_t& random) {
    if (count <= 0) return 0;
    if (best) {
        int chosen = 0;
        for (int i = 1; i < count; ++i)
            if (moves[i].weight > moves[chosen].weight) chosen = i;
        return moves[chosen].move;
    }
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += moves[i].weight;
    // The draw lies in 0..total - 1, and each move owns a stretch as long as its weight. With
    // weights 30, 50, 20 and a draw of 45, the first move is passed, 15 remains, and 15 < 50 picks
    // the second.
    std::uint64_t draw = nextRandom(random) % total;
    for (int i = 0; i < count; ++i) {
        if (draw < moves[i].weight) return moves[i].move;
        draw -= moves[i].weight;
    }
    // Not reached while draw starts below total; it gives every path a return value.
    return moves[count - 1].move;
}

// Only marks the file as unread; status keeps its old value until prepareBook reads the new file.
// clear() alone would keep the old book's capacity, hence the request to shrink.
void setBookPath(OpeningBook& book, const std::string& path) {
    book.path = path;
    book.read = false;
    book.entries.clear();
    book.entries.shrink_to_fit();
}

void setBookSeed(OpeningBook& book, std::uint64_t seed) { fixDrawSeed(book.draws, seed); }

void restartBookDraws(OpeningBook& book) { restartDraws(book.draws); }

std::string prepareBook(OpeningBook& book, bool needFile) {
    if (!book.enabled || book.read) return "";
    if (book.path.empty() && !needFile) return "";
    // Set before the outcome is known, so a failed read is not retried or reported again until
    // setBookPath resets it.
    book.read = true;
    book.status = readBookFile(book.path, book.entries);
    if (book.status == BookStatus::Ready) return "";
    return bookStatusText(book.status, book.path);
}

Move probeBook(OpeningBook& book, const Position& pos, std::string& report, std::string& note) {
    report = prepareBook(book, true);
    note.clear();
    // The status test must follow prepareBook, which refreshes it. On later probes of a failed
    // book the report is empty and this test alone stops the lookup.
    if (!book.enabled || book.status != BookStatus::Ready) return 0;
    BookMove moves[MaxMoves];
    const int count = findBookMoves(book.entries, pos, moves);
    if (count == 0) return 0;
    // A weighted draw advances the book's stored state, so the next probe continues the sequence;
    // the best-move choice leaves it untouched.
    const Move move = chooseBookMove(moves, count, book.bestMove, book.draws.state);
    unsigned total = 0, weight = 0;
    for (int i = 0; i < count; ++i) {
        total += moves[i].weight;
        if (moves[i].move == move) weight = moves[i].weight;
    }
    // Five characters and the terminator, enough for a promotion such as e7e8q.
    char text[6];
    writeMoveText(pos, move, text);
    note = std::string(text) + ", weight " + std::to_string(weight) + " of " + std::to_string(total);
    return move;
}

std::string bookStatusText(BookStatus status, const std::string& path) {
    // The name as typed, control characters shown as "?" so that the
    // message stays one line of the protocol.
    std::string shown = path;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and turn into "?".
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    const std::string file = "book file '" + shown + "'";
    switch (status) {
        case BookStatus::Ready: return file + " is ready";
        case BookStatus::NoFile: return "OwnBook is on but no book file is named; playing without a book";
        case BookStatus::CannotOpen: return file + " cannot be read; playing without a book";
        case BookStatus::TooLarge: return file + " is larger than 1 GiB; playing without a book";
        case BookStatus::BadSize:
            return file + " is not a Polyglot book (its size is not a multiple of 16 bytes); playing without a book";
        case BookStatus::Unsorted:
            return file + " is not a Polyglot book (its keys are not in order); playing without a book";
        case BookStatus::Empty: return file + " is empty; playing without a book";
    }
    return file;
}
