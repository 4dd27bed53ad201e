// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The opening book: reading Polyglot files (and refusing broken ones),
// finding a position's playable moves, choosing among them, and both front
// ends playing a book move, or searching as usual where the book must not
// answer. The books are written by the tests themselves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/book.h"
#include "frontend/frontend_test_support.h"
#include "frontend/uci.h"
#include "platform/platform.h"
#include "position/polyglot.h"
#include "rules/game.h"

using frontendtest::capturedOutput;
using frontendtest::FrontEndTest;

namespace {

// Replays the moves through the engine's own text reader, so a key taken from the result is the
// one a game reaching this position would have. With no moves and no FEN it gives the initial
// position. A text that cannot be read fails the test and is named in the message.
Position positionAfter(const std::vector<std::string>& moves, const char* fen = initialFen) {
    Position pos{};
    EXPECT_TRUE(parseFen(pos, fen));
    for (const std::string& m : moves) {
        MoveInput input;
        EXPECT_TRUE(readMoveText(pos, m.data(), m.size(), input)) << m;
        playMoveInput(pos, input);
    }
    return pos;
}

// The move field of a book entry for coordinate text ("e1h1", "a7a8").
std::uint16_t rawMove(const std::string& text, int promotion = 0) {
    // Squares count from a1 = 0 along the ranks to h8 = 63, so e2 is 1 * 8 + 4 = 12 and e4 is 28.
    auto square = [](char file, char rank) { return (rank - '1') * 8 + (file - 'a'); };
    // The target square fills bits 0 to 5, the origin bits 6 to 11 and the promotion piece the
    // bits from 12 up. e2e4 becomes 12 * 64 + 28 = 796; a7a8 with promotion 4 becomes 16384 + 3072
    // + 56 = 19512.
    return static_cast<std::uint16_t>((promotion << 12) | (square(text[0], text[1]) << 6) | square(text[2], text[3]));
}

BookEntry entry(std::uint64_t key, const std::string& move, std::uint16_t weight, int promotion = 0) {
    return BookEntry{key, rawMove(move, promotion), weight, 0};
}

// Writes 16 bytes an entry, 8 for the key, 2 for the move, 2 for the weight and 4 for the learn
// field, high byte first whatever the host's byte order. The entries stay in the order given,
// which lets tests build unsorted books; use sortedBook when the keys must ascend.
std::string encode(const std::vector<BookEntry>& entries) {
    std::string bytes;
    for (const BookEntry& e : entries) {
        // The cast keeps the low eight bits, so the shift by 56 puts out the top byte of the key
        // first and the shift by 0 the lowest byte last.
        for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<char>(e.key >> (8 * i)));
        for (int i = 1; i >= 0; --i) bytes.push_back(static_cast<char>(e.move >> (8 * i)));
        for (int i = 1; i >= 0; --i) bytes.push_back(static_cast<char>(e.weight >> (8 * i)));
        for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<char>(e.learn >> (8 * i)));
    }
    return bytes;
}

// A folder of its own for each test's files, removed afterwards.
class BookFiles {
public:
    // The suite and test names keep the folders of different tests apart. Whatever an interrupted
    // run left behind is removed first, so a file expected to be missing really is.
    BookFiles() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("zelvo book ") + test->test_suite_name() + "." + test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~BookFiles() { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = folder_ / name;
        // Binary mode keeps Windows from turning a 0x0A byte, such as the low byte of weight 10,
        // into two bytes. The stream is a temporary, so the file is flushed and closed before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string sortedBook(const std::string& name, std::vector<BookEntry> entries) const {
        // The sort must be stable: entries with equal keys are the moves of one position, and
        // their file order decides how they are listed and which of two equal weights comes first.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
        return write(name, encode(entries));
    }
    std::string folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

// ------------------------------------------------------------ reading

TEST(BookFile, ReadsOrRefuses) {
    BookFiles files;
    const std::uint64_t start = polyglotKey(positionAfter({}));
    // Two entries with ascending keys, 32 bytes in all. The cut-off case keeps 31 of them, and the
    // text case is 19 bytes long; neither is a multiple of 16. The unsorted case holds the same
    // two entries swapped.
    const std::string good = encode({entry(start - 1, "e2e4", 1), entry(start, "d2d4", 2)});
    const struct {
        const char* what;
        std::string path;
        BookStatus status;
        std::size_t entries;
    } cases[] = {
        {"a sorted book", files.write("good.bin", good), BookStatus::Ready, 2},
        {"equal keys side by side", files.write("same.bin", encode({entry(5, "e2e4", 1), entry(5, "d2d4", 1)})),
         BookStatus::Ready, 2},
        {"no name", "", BookStatus::NoFile, 0},
        {"a missing file", files.folder() + "/missing.bin", BookStatus::CannotOpen, 0},
        {"a folder", files.folder(), BookStatus::CannotOpen, 0},
        {"an empty file", files.write("empty.bin", ""), BookStatus::Empty, 0},
        {"a cut-off entry", files.write("cut.bin", good.substr(0, 31)), BookStatus::BadSize, 0},
        {"text", files.write("text.bin", "this is not a book\n"), BookStatus::BadSize, 0},
        {"keys out of order", files.write("unsorted.bin", encode({entry(start, "d2d4", 2), entry(start - 1, "e2e4", 1)})),
         BookStatus::Unsorted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector starts with one entry in it, so the size check also shows that old contents
        // are dropped: a refused file must leave 0 entries, not 1, and a good one 2, not 3.
        std::vector<BookEntry> entries{BookEntry{}};
        EXPECT_EQ(readBookFile(c.path, entries), c.status);
        EXPECT_EQ(entries.size(), c.entries);
    }
#ifndef _WIN32
    // A device is never read: /dev/zero would be read forever.
    std::vector<BookEntry> entries;
    EXPECT_EQ(readBookFile("/dev/zero", entries), BookStatus::CannotOpen);
#endif
}

TEST(BookFile, EntriesAreBigEndian) {
    // No two bytes are alike, so a swapped pair or a field read from the wrong offset shows up.
    // The weight and learn fields have their top bits set, which would expose a sign extension.
    const unsigned char bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                     0x13, 0x57, 0x9B, 0xDF, 0xFE, 0xDC, 0xBA, 0x98};
    const BookEntry e = decodeBookEntry(bytes);
    EXPECT_EQ(e.key, 0x0123456789ABCDEFULL);
    EXPECT_EQ(e.move, 0x1357);
    EXPECT_EQ(e.weight, 0x9BDF);
    EXPECT_EQ(e.learn, 0xFEDCBA98u);
}

// ------------------------------------------------------------ finding

std::vector<std::string> listed(const std::vector<BookEntry>& entries, const Position& pos) {
    BookMove moves[MaxMoves];
    const int count = findBookMoves(entries, pos, moves);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        // Room for four square characters, a promotion letter and the closing zero, as in "a7a8q".
        char text[6];
        writeMoveText(pos, moves[i].move, text);
        out.push_back(std::string(text) + ":" + std::to_string(moves[i].weight));
    }
    return out;
}

TEST(BookMoves, OnlyThePositionsPlayableMovesInFileOrder) {
    const Position start = positionAfter({});
    const std::uint64_t key = polyglotKey(start);
    const std::vector<BookEntry> entries = {
        entry(key - 1, "a2a3", 9),  // the neighbours in the file are other positions
        entry(key, "e2e4", 10),
        entry(key, "d2d4", 0),      // weight 0: not to be played
        entry(key, "e2e5", 7),      // not a legal move
        entry(key, "e7e5", 7),      // the other side's move
        entry(key, "g1f3", 5),
        entry(key, "e2e4", 3),      // listed twice: the first weight counts
        entry(key, "a1a1", 4),      // the empty move
        entry(key + 1, "h2h3", 9),
    };
    EXPECT_EQ(listed(entries, start), (std::vector<std::string>{"e2e4:10", "g1f3:5"}));
    // The same entries yield nothing one move later, because that position has a different key.
    EXPECT_TRUE(listed(entries, positionAfter({"e2e4"})).empty());
    EXPECT_TRUE(listed({}, start).empty());
}

// A Polyglot book writes castling as the king moving onto its own rook, e1h1, while the engine
// writes e1g1 in normal chess, so the move must be translated and not just compared as text.
TEST(BookMoves, CastlingAndPromotionAsTheEngineWritesThem) {
    const Position castling = positionAfter({}, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    const Position promotion = positionAfter({}, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<BookEntry> entries = {
        entry(polyglotKey(castling), "e1h1", 3), entry(polyglotKey(castling), "e1a1", 2),
        entry(polyglotKey(promotion), "a7a8", 1, 1),  // to a knight: the engine promotes to queens only
        entry(polyglotKey(promotion), "a7a8", 2, 4)};
    // Which of the two positions has the smaller key is not known here, so the entries are put
    // into the ascending order that readBookFile demands of a file. Stability keeps e1h1 ahead of
    // e1a1.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.key < b.key; });
    EXPECT_EQ(listed(entries, castling), (std::vector<std::string>{"e1g1:3", "e1c1:2"}));
    // The knight entry must be dropped, not turned into a queen promotion. Since the first of two
    // equal moves sets the weight, turning it would list a7a8q with weight 1.
    EXPECT_EQ(listed(entries, promotion), (std::vector<std::string>{"a7a8q:2"}));
}

// ------------------------------------------------------------ choosing

TEST(BookChoice, BestIsTheFirstOfTheHeaviest) {
    const BookMove moves[] = {{makeMoveCode(1, 3), 5}, {makeMoveCode(2, 4), 9}, {makeMoveCode(3, 5), 9}};
    std::uint64_t random = 1;
    EXPECT_EQ(chooseBookMove(moves, 3, true, random), makeMoveCode(2, 4));
    EXPECT_EQ(random, 1u);  // no draw made
    // With no moves to choose from the answer is 0, the empty move.
    EXPECT_EQ(chooseBookMove(moves, 0, true, random), 0);
}

// Each call advances the generator state passed by reference, so the loop makes a run of different
// draws. The starting state is fixed, which makes the counts the same on every run.
TEST(BookChoice, DrawsInProportionToWeight) {
    const BookMove moves[] = {{makeMoveCode(1, 3), 1}, {makeMoveCode(2, 4), 2}, {makeMoveCode(3, 5), 7}};
    std::uint64_t random = 12345;
    std::map<Move, int> seen;
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i) ++seen[chooseBookMove(moves, 3, false, random)];
    // Every move must have come up and nothing else. This has to stand before the loop below,
    // since reading seen[m.move] would itself add an absent move to the map.
    ASSERT_EQ(seen.size(), 3u);
    // Within five standard deviations of weight / total.
    for (const BookMove& m : moves) {
        // The total weight is 1 + 2 + 7 = 10. For weight 2 that gives p = 0.2, an expected 4000
        // draws and a standard deviation of about 56.6, so roughly 3717 to 4283 draws pass.
        const double p = m.weight / 10.0;
        const double sd = std::sqrt(Draws * p * (1 - p));
        EXPECT_NEAR(seen[m.move], Draws * p, 5 * sd) << m.weight;
    }
}

TEST(BookChoice, ASeedReplaysItsDraws) {
    BookMove moves[8];
    for (int i = 0; i < 8; ++i) moves[i] = {makeMoveCode(i, i + 8), 1};
    // The seed is taken by value: each call to the lambda advances a copy of its own and starts
    // afresh, which is what makes the two runs with 7 comparable.
    auto draws = [&](std::uint64_t seed) {
        std::vector<Move> out;
        for (int i = 0; i < 24; ++i) out.push_back(chooseBookMove(moves, 8, false, seed));
        return out;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

// ------------------------------------------------------------ front ends

// A book for the first moves: from the initial position e2e4 (weight 10) and
// d2d4 (5); after 1.e4, c7c5 (4) and e7e5 (4).
std::vector<BookEntry> openingEntries() {
    // The list is grouped by position, not sorted by key, so it has to go through sortedBook
    // before it is read as a book.
    const std::uint64_t start = polyglotKey(positionAfter({}));
    const std::uint64_t afterE4 = polyglotKey(positionAfter({"e2e4"}));
    return {entry(start, "e2e4", 10), entry(start, "d2d4", 5), entry(afterE4, "c7c5", 4),
            entry(afterE4, "e7e5", 4)};
}

// Drives the UCI front end line by line without a real input stream. The engine is a global that
// outlives each test, so its UCI and book settings are reset on both sides of a test.
class UciBook : public FrontEndTest {
protected:
    BookFiles files;
    std::string book;

    void SetUp() override {
        FrontEndTest::SetUp();
        resetUci();
        // A path with a space in it: the option takes the rest of the line.
        book = files.sortedBook("opening book.bin", openingEntries());
    }
    void TearDown() override {
        resetUci();
        // A seed fixed by one test would otherwise go on steering the draws of later ones.
        theEngine.book.draws.fixedSeed = false;
        FrontEndTest::TearDown();
    }
    void lines(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) handleUciLine(line.data(), line.size());
    }
    // Runs "go ..." and waits for its answer; returns the "bestmove" move.
    std::string go(const std::string& arguments) {
        lines("go " + arguments + "\n");
        waitForEngineMove();
        const std::string text = output();
        // Output piles up over several calls unless a test clears it, so the last "bestmove" is
        // the one that belongs to this search.
        const std::size_t at = text.rfind("bestmove ");
        if (at == std::string::npos) return "";
        // Skips the nine characters of "bestmove " and stops at a space or line end, so "bestmove
        // e2e4 ponder e7e5" gives "e2e4".
        return text.substr(at + 9, text.find_first_of(" \n", at + 9) - at - 9);
    }
};

TEST_F(UciBook, PlaysTheBookMoveAtOnce) {
    lines("setoption name OwnBook value true\nsetoption name Best Book Move value true\n"
          "setoption name Book File value " + book + "\nposition startpos\n");
    // Loading a good book is silent; the first words about it come with the move.
    EXPECT_EQ(output(), "");
    EXPECT_EQ(go("wtime 60000 btime 60000"), "e2e4");
    // The whole output is compared, so a single line of search information would fail the test.
    EXPECT_EQ(output(), "info string book move e2e4, weight 10 of 15\nbestmove e2e4\n");
    // Out of the book the engine searches.
    capturedOutput().clear();
    lines("position startpos moves d2d4\n");
    EXPECT_NE(go("depth 2"), "");
    EXPECT_EQ(output().find("book"), std::string::npos);
}

TEST_F(UciBook, NotForSearchesThatMustNotEndAtOnce) {
    // The initial position is in the book, so its silence below can come only from the kind of
    // search asked for. Even d2d4, a book move, is not answered from the book when searchmoves
    // names it.
    lines("setoption name OwnBook value true\nsetoption name Book File value " + book + "\nposition startpos\n");
    for (const char* arguments : {"infinite", "ponder", "mate 2", "searchmoves d2d4 g1f3"}) {
        SCOPED_TRACE(arguments);
        capturedOutput().clear();
        lines(std::string("go ") + arguments + "\n");
        // An infinite or ponder search gives no answer until it is stopped, which is why this test
        // does not use go(), as that would wait for one.
        stopUciSearch();
        EXPECT_EQ(output().find("book"), std::string::npos);
        EXPECT_NE(output().find("bestmove"), std::string::npos);
    }
}

TEST_F(UciBook, OffByDefault) {
    lines("setoption name Book File value " + book + "\nposition startpos\n");
    EXPECT_NE(go("depth 1"), "");
    EXPECT_EQ(output().find("book"), std::string::npos);
}

TEST_F(UciBook, AProblemIsReportedOnceAndTheEngineSearches) {
    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"a missing file", files.folder() + "/none.bin", "cannot be read"},
        {"a broken file", files.write("broken.bin", "not a book"), "is not a Polyglot book (its size is not a multiple of 16 bytes)"},
        {"an unsorted file",
         files.write("unsorted.bin", encode({entry(9, "e2e4", 1), entry(3, "e2e4", 1)})), "is not a Polyglot book (its keys are not in order)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh settings, so a report made for one file cannot hide or add
        // to that of the next.
        resetUci();
        capturedOutput().clear();
        lines("setoption name Book File value " + c.path + "\nsetoption name OwnBook value true\nposition startpos\n");
        // The exact match shows that the problem is reported while the options are being set, and
        // once, before any search is asked for.
        EXPECT_EQ(output(), "info string book file '" + c.path + "' " + c.message + "; playing without a book\n");
        capturedOutput().clear();
        EXPECT_NE(go("depth 1"), "");
        EXPECT_NE(go("depth 1"), "");
        EXPECT_EQ(output().find("info string"), std::string::npos);
    }
    // The book turned on before any file is named: nothing until a move is
    // asked for, then once.
    resetUci();
    capturedOutput().clear();
    lines("setoption name OwnBook value true\nposition startpos\n");
    EXPECT_EQ(output(), "");
    go("depth 1");
    go("depth 1");
    const std::string text = output();
    const std::string message = "info string OwnBook is on but no book file is named; playing without a book\n";
    EXPECT_EQ(text.find(message), 0u);
    // Searching from offset 1 passes over the copy found at the start, so a hit would be a second
    // report.
    EXPECT_EQ(text.find(message, 1), std::string::npos);
    // Naming a good file then brings the book in.
    capturedOutput().clear();
    lines("setoption name Book File value " + book + "\n");
    const std::string move = go("depth 1");
    // Best Book Move is off here, so the move is drawn by weight and either book move is right.
    EXPECT_TRUE(move == "e2e4" || move == "d2d4") << move;
    EXPECT_EQ(output().find("info string book move " + move), 0u) << output();
}

TEST_F(UciBook, BadOptionValuesChangeNothing) {
    lines("setoption name OwnBook value maybe\nsetoption name Best Book Move\n");
    EXPECT_EQ(output(),
              "info string OwnBook takes true or false, unchanged\n"
              "info string Best Book Move takes true or false, unchanged\n");
    EXPECT_FALSE(theEngine.book.enabled);
    EXPECT_FALSE(theEngine.book.bestMove);
    // UCI writes an empty string option as <empty>, which must clear the path and not be taken for
    // a file name.
    lines("setoption name Book File value <empty>\n");
    EXPECT_EQ(theEngine.book.path, "");
}

TEST_F(UciBook, AFixedSeedReplaysEachGame) {
    setBookSeed(theEngine.book, 99);
    lines("setoption name OwnBook value true\nsetoption name Book File value " + book + "\n");
    // The weighted draws of ten games' first moves, twice over: the same
    // list each time, and both moves among them.
    auto firstMoves = [&] {
        std::vector<std::string> moves;
        for (int game = 0; game < 10; ++game) {
            lines("position startpos\n");
            moves.push_back(go("wtime 60000 btime 60000"));
        }
        return moves;
    };
    // Starting a new game takes the draws back to the fixed seed. Within firstMoves only the
    // position is set again, so the ten draws follow on from one another.
    lines("ucinewgame\n");
    const std::vector<std::string> once = firstMoves();
    lines("ucinewgame\n");
    EXPECT_EQ(firstMoves(), once);
    // Ten draws would all be e2e4 with a chance of (2/3)^10, about 1.7 percent. The seed rules
    // that out from run to run, but another seed or a changed generator could make this line fail.
    EXPECT_EQ(std::set<std::string>(once.begin(), once.end()), (std::set<std::string>{"d2d4", "e2e4"}));
}

TEST_F(FrontEndTest, XboardPlaysTheBookMoveAndPondersAfterIt) {
    BookFiles files;
    const std::string book = files.sortedBook("book.bin", openingEntries());
    block("xboard\nprotover 2\noption OwnBook=1\noption Best Book Move=1\noption Book File=" + book + "\n");
    // Drops the replies to the set-up commands, so that the book move is the first thing in the
    // output.
    capturedOutput().clear();
    block("new\nhard\ngo\n");
    // The ponder search that follows the move may have printed its first
    // thinking lines after it already.
    const std::string played = "# book move e2e4, weight 10 of 15\nmove e2e4\n";
    EXPECT_EQ(output().substr(0, played.size()), played);
    EXPECT_EQ(theEngine.searchMode.load(), SearchMode::Pondering);  // pondering, as after a searched move
    block("force\n");
    stopAndJoin(theEngine);
    // Analysis does not ask the book.
    capturedOutput().clear();
    block("new\nanalyze\n");
    block("exit\nforce\n");
    stopAndJoin(theEngine);
    EXPECT_EQ(output().find("book"), std::string::npos);
    // This test runs on the plain fixture, without the clean-up of UciBook, so it must put the
    // shared engine's book settings back itself.
    setBookPath(theEngine.book, "");
    theEngine.book.enabled = theEngine.book.bestMove = false;
}

TEST_F(FrontEndTest, XboardReportsABookProblemOnce) {
    block("xboard\nprotover 2\noption OwnBook=2\n");
    EXPECT_NE(output().find("Error (bad value): OwnBook=2\n"), std::string::npos);
    capturedOutput().clear();
    block("option OwnBook=1\noption Book File=/no/such/book.bin\n");
    // Neither option alone is a problem to report; the message comes once the book is on and the
    // named file turns out to be unreadable.
    EXPECT_EQ(output(), "telluser book file '/no/such/book.bin' cannot be read; playing without a book\n");
    capturedOutput().clear();
    block("new\nsd 1\ngo\n");
    // Black's reply makes the engine move a second time, so the checks below cover two searches
    // made without a book.
    block("e7e5\n");
    EXPECT_EQ(output().find("telluser"), std::string::npos);
    EXPECT_EQ(output().find("book"), std::string::npos);
    EXPECT_NE(output().find("move "), std::string::npos);
    setBookPath(theEngine.book, "");
    theEngine.book.enabled = false;
}

}  // namespace
