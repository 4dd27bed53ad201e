// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The Polyglot book key against the format's published test keys, and the
// decoding of book moves into the engine's moves.
#include <cstdint>
#include <string>

#include "movegen/movegen_test_support.h"
#include "position/polyglot.h"
#include "rules/game.h"

using namespace movegen_test;

namespace {

// The format's published test positions: each FEN with the moves from the
// initial position that reach it, and its key.
struct KeyCase {
    // Space-separated, four characters a move; the empty string stands for the initial position
    // itself.
    const char* moves;
    const char* fen;
    std::uint64_t key;
};

// The Polyglot key counts an en-passant file only when a pawn of the side to move stands beside
// the pawn that just advanced two squares. The row ending in e2e4 has no such pawn, while the rows
// ending in f7f5 and c2c4 do. The king moves give up both rights of a side, and a1a3 gives up only
// White's queen-side right.
const KeyCase publishedKeys[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL},
};

class PolyglotKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Set up from the FEN and reached by make-move from the initial position
// (whose en-passant square comes from the double step itself), the key is
// the published one.
TEST_P(PolyglotKeyTest, MatchesThePublishedKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(c.key, polyglotKey(fromFen(c.fen))) << c.fen;

    Position pos = fromFen(initialFen);
    const std::string moves = c.moves;
    // A move and its space take five characters: for "e2e4 d7d5", of length 9, the offsets are 0
    // and 5, and 10 ends the loop. Adding 4 on the left keeps the unsigned arithmetic from
    // wrapping when the string is empty.
    for (std::size_t at = 0; at + 4 <= moves.size(); at += 5) {
        const Square from = squareAt(moves.substr(at, 2));
        const Square to = squareAt(moves.substr(at + 2, 2));
        // A failed assertion leaves the test here, so makeMove is not called with an illegal move
        // from the table.
        ASSERT_TRUE(isLegalMove(pos, from, to)) << moves.substr(at, 4);
        // Nothing is unmade in this walk, so the record can be dropped after each step.
        UndoRecord undo;
        makeMove(pos, from, to, undo);
    }
    EXPECT_EQ(c.key, polyglotKey(pos)) << "after " << c.moves;
}

INSTANTIATE_TEST_SUITE_P(PublishedPositions, PolyglotKeyTest, ::testing::ValuesIn(publishedKeys));

// The book's move field for a move given as text ("e7e8" and a promotion
// code).
std::uint16_t rawMove(const std::string& text, int promotion = 0) {
    const Square from = squareAt(text.substr(0, 2));
    const Square to = squareAt(text.substr(2, 2));
    // The book counts squares along the ranks, a1 = 0, b1 = 1, whereas the engine counts up the
    // files, a1 = 0, a2 = 1, so both squares are converted. For e2e4 this gives 12 and 28, and the
    // field is 12 * 64 + 28 = 796. The promotion code sits above them, from bit 12.
    return static_cast<std::uint16_t>((promotion << 12) | ((rankOf(from) * 8 + fileOf(from)) << 6) |
                                      (rankOf(to) * 8 + fileOf(to)));
}

struct DecodeCase {
    const char* what;
    const char* fen;
    // Passed to parseFen only; the decoder learns the castling form from the position.
    bool chess960;
    const char* bookMove;
    int promotion;
    const char* expected;  // the engine's move, nullptr when refused
};

class PolyglotMoveTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PolyglotMoveTest, Decodes) {
    const DecodeCase& c = GetParam();
    Position pos{};
    // The same book move e1h1 must come out as e1g1 or as e1h1, depending on this reading of the
    // FEN.
    ASSERT_TRUE(parseFen(pos, c.fen, c.chess960)) << c.fen;
    Move move = 0;
    const bool decoded = decodePolyglotMove(pos, rawMove(c.bookMove, c.promotion), move);
    if (c.expected == nullptr) {
        EXPECT_FALSE(decoded) << c.what;
    } else {
        ASSERT_TRUE(decoded) << c.what;
        // The text of a queen promotion is just its two squares, "a7a8", with no piece letter.
        EXPECT_EQ(c.expected, moveText(move)) << c.what;
        EXPECT_TRUE(isLegalMove(pos, moveFrom(move), moveTo(move))) << c.what;
    }
}

// The squares between kings and rooks are empty, so both castlings are open. Black's need a second
// FEN because a decoded move must belong to the side to move.
const char* const castlingFen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
const char* const castlingFenBlack = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
const char* const promotionFen = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyglotMoveTest,
    ::testing::Values(
        DecodeCase{"an ordinary move", initialFen, false, "g1f3", 0, "g1f3"},
        DecodeCase{"white short castling", castlingFen, false, "e1h1", 0, "e1g1"},
        DecodeCase{"white long castling", castlingFen, false, "e1a1", 0, "e1c1"},
        DecodeCase{"black short castling", castlingFenBlack, false, "e8h8", 0, "e8g8"},
        DecodeCase{"black long castling", castlingFenBlack, false, "e8a8", 0, "e8c8"},
        DecodeCase{"Chess960 castling stays king takes rook", castlingFen, true, "e1h1", 0, "e1h1"},
        DecodeCase{"promotion to a queen", promotionFen, false, "a7a8", 4, "a7a8"},
        DecodeCase{"underpromotion is refused", promotionFen, false, "a7a8", 1, nullptr},
        DecodeCase{"a pawn on the last rank needs a promotion", promotionFen, false, "a7a8", 0, nullptr},
        DecodeCase{"a promotion code on an ordinary move", initialFen, false, "e2e4", 4, nullptr},
        DecodeCase{"the empty move a1a1", initialFen, false, "a1a1", 0, nullptr},
        DecodeCase{"no piece on the from-square", initialFen, false, "e3e4", 0, nullptr}));

}  // namespace
