// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's own opening book: a Polyglot .bin file, read whole once and
// searched by key. When the book is on and the game position is in it, the
// engine plays a book move at once instead of searching: the best by weight
// or one drawn at random with probability in proportion to its weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/draws.h"
#include "position/position.h"

// One 16-byte entry of the file (stored big-endian): the position's
// Polyglot key, the move field, the weight, and the learning field (unused).
struct BookEntry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint32_t learn;
};

constexpr std::size_t BookEntryBytes = 16;
// Larger files are refused rather than read into memory.
constexpr std::uint64_t MaxBookBytes = std::uint64_t{1} << 30;

enum class BookStatus {
    Ready,        // read, sorted, at least one entry
    NoFile,       // the book is on but no file is named
    CannotOpen,   // missing, unreadable, or no regular file (a folder, a device)
    TooLarge,     // beyond MaxBookBytes
    BadSize,      // not a whole number of entries
    Unsorted,     // keys not in ascending order: not a Polyglot book
    Empty,        // no entries
};

// Reads the whole file into `entries` (cleared first; left empty unless Ready).
BookStatus readBookFile(const std::string& path, std::vector<BookEntry>& entries);
// Decodes one entry from its 16 stored bytes.
BookEntry decodeBookEntry(const unsigned char* bytes);

// A playable book move of a position and its weight.
struct BookMove {
    Move move;
    std::uint16_t weight;
};
// The book moves of `pos` in file order: entries with the position's key
// whose move decodes to a legal move of the engine, weight 0 left out (the
// format's mark for a move not to be played). `out` needs MaxMoves entries;
// a move listed twice counts once, with its first weight.
int findBookMoves(const std::vector<BookEntry>& entries, const Position& pos, BookMove* out);

// One of `count` (> 0) moves: the first of the highest weight when `best`,
// otherwise drawn with probability weight / total from `random` (advanced).
Move chooseBookMove(const BookMove* moves, int count, bool best, std::uint64_t& random);

// The book as the options set it, and what was read for it.
struct OpeningBook {
    bool enabled = false;   // OwnBook
    bool bestMove = false;  // Best Book Move: the heaviest move rather than a weighted draw
    std::string path;       // Book File
    // The file is read when the book is first needed after the path was
    // set; a problem with it is reported that once.
    bool read = false;
    BookStatus status = BookStatus::NoFile;
    std::vector<BookEntry> entries;
    // The weighted draws: from a seed that differs from run to run, or,
    // with a fixed seed, from that seed again at every new game.
    GameDraws draws = freshDraws();
};


// Names a book file (the file is read again when next needed, even if the
// name is the same: it may have been replaced).
void setBookPath(OpeningBook& book, const std::string& path);
// A fixed seed for the weighted draws; without one (the default) the draws
// differ from run to run.
void setBookSeed(OpeningBook& book, std::uint64_t seed);
// The draws of a new game: from the fixed seed again when there is one.
void restartBookDraws(OpeningBook& book);
// Reads the named file if the book is on and it has not been read yet.
// Returns the problem to report, "" when there is none or it was already
// reported. With `needFile` off, a book that is on with no file named is
// left for later (a GUI may turn the book on before it names the file).
std::string prepareBook(OpeningBook& book, bool needFile);
// The book's move for `pos`, 0 when the book is off, unreadable or has no
// playable move there. `report` receives a problem with the file the first
// time it shows, and `note` what was chosen ("e2e4, weight 30 of 100").
Move probeBook(OpeningBook& book, const Position& pos, std::string& report, std::string& note);

// The text of a status, with the path, for the front ends' messages.
std::string bookStatusText(BookStatus status, const std::string& path);
