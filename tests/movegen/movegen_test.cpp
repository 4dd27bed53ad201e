// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// generateMoves: the fixed output order, pins, en passant, castling, king
// steps and the tactical mode.
#include "movegen/movegen_test_support.h"

using namespace movegen_test;
using Moves = std::vector<std::string>;

namespace {

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Knights come before pawns, and all double steps come before the first single step, each group
// running from the a-file to the h-file: 4 + 8 + 8 = 20 moves.
TEST(GenerateMoves, InitialPositionInFixedOrder) {
    const Moves expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4",
                            "g2g4", "h2h4", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"};
    EXPECT_EQ(expected, generated(startFen));
    // Mode 1 keeps only tactical moves, and nothing can be captured or promoted here.
    EXPECT_TRUE(generated(startFen, 1).empty());
}

// Only the ranks mirror. Black's pieces are still taken from the a-file to the h-file, since a
// lower file always means a lower square index, and a double step still precedes a single one.
TEST(GenerateMoves, BlackMirrorsTheOrder) {
    const Moves expected = {"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5",
                            "g7g5", "h7h5", "a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6"};
    EXPECT_EQ(expected, generated("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
}

// Piece kinds come queens, rooks, bishops, knights, pawns, king; pieces of a
// kind from the lowest square; destinations ascending.
TEST(GenerateMoves, KindsThenSquaresThenDestinations) {
    const Moves all = generated("4k3/8/8/8/8/8/8/RN2KB1Q w - - 0 1");
    // Ascending means by square index, which runs file by file: the queen's list opens with a8
    // (7), reaches g1 (48) and g2 (49), and ends with h8 (63). The rook gets no move along the
    // first rank because its own knight stands on b1.
    const Moves expected = {
        // queen h1 (the bishop on f1 stops it on the first rank)
        "h1a8", "h1b7", "h1c6", "h1d5", "h1e4", "h1f3", "h1g1", "h1g2", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6",
        "h1h7", "h1h8",
        // rook a1
        "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8",
        // bishop f1
        "f1a6", "f1b5", "f1c4", "f1d3", "f1e2", "f1g2", "f1h3",
        // knight b1
        "b1a3", "b1c3", "b1d2",
        // king e1
        "e1d1", "e1d2", "e1e2", "e1f2"};
    EXPECT_EQ(expected, all);
}

// Pinned pieces come after the unpinned ones of their kind, whatever their
// squares: the pinned rook on e2 after the rook on a3, the pinned pawn on d2
// after every move of the unpinned pawns (captures included); en passant
// follows all pawn moves and precedes the king.
TEST(GenerateMoves, PinnedPiecesFollowTheirKindThenEnPassantThenKing) {
    const char* fen = "4r2k/8/8/6pP/8/R1b5/3PR1P1/4K3 w - g6 0 1";
    // The rook on e8 pins e2 and the bishop on c3 pins d2. The a3 rook's moves therefore lead
    // those from e2, and d2c3 waits until g2 and h5 are done, although d2 has the lower index.
    const Moves all = {"a3a1", "a3a2", "a3a4", "a3a5", "a3a6", "a3a7", "a3a8", "a3b3", "a3c3", "e2e3", "e2e4", "e2e5",
                       "e2e6", "e2e7", "e2e8", "g2g4", "g2g3", "h5h6", "d2c3", "h5g6", "e1d1", "e1f1", "e1f2"};
    EXPECT_EQ(all, generated(fen));
    // The tactical list is the full list with the quiet moves taken out, in unchanged order.
    EXPECT_EQ((Moves{"a3c3", "e2e8", "d2c3", "h5g6"}), generated(fen, 1));
}

// A row fixes the moves of one square only; the other pieces on the board are there to pin, block
// or be captured.
struct PieceCase {
    const char* what;
    const char* fen;
    const char* from;
    Moves expected;  // the moves from `from`, in list order
};

class PieceMovesTest : public ::testing::TestWithParam<PieceCase> {};

// The whole list is generated first and then narrowed to `from`, so the order seen is that of the
// real output. An empty `expected` means the piece has no move at all.
TEST_P(PieceMovesTest, ListsExactlyTheseMoves) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(c.expected, movesFrom(generated(c.fen), c.from)) << c.what;
}

// A pinned piece keeps only the moves on the line between its king and the pinner, the pinner's
// square included. The pawn on f2 may take a bishop on g3, but with the bishop on h4 the diagonal
// square g3 is empty, so it has nothing. The pawn pinned on its file also loses its captures on d3
// and f3, which the same pawn without the rook on e8 has in the next table. A pin needs exactly
// one piece in between, and it must be the mover's own.
INSTANTIATE_TEST_SUITE_P(
    Pins, PieceMovesTest,
    ::testing::Values(
        PieceCase{"bishop pinned on a file", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2", {}},
        PieceCase{"rook pinned on a file moves along it, up to the pinner",
                  "4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1",
                  "e2",
                  {"e2e3", "e2e4", "e2e5", "e2e6", "e2e7", "e2e8"}},
        PieceCase{"pinned knight", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", {}},
        PieceCase{"queen pinned on a diagonal stays on it",
                  "7k/8/8/8/7b/8/5Q2/4K3 w - - 0 1",
                  "f2",
                  {"f2g3", "f2h4"}},
        PieceCase{"pawn pinned on a diagonal takes the pinner", "7k/8/8/8/8/6b1/5P2/4K3 w - - 0 1", "f2", {"f2g3"}},
        PieceCase{"pawn pinned on a diagonal cannot push", "7k/8/8/8/7b/8/5P2/4K3 w - - 0 1", "f2", {}},
        PieceCase{"pawn pinned on its file pushes", "4r2k/8/8/8/8/3b1b2/4P3/4K3 w - - 0 1", "e2", {"e2e4", "e2e3"}},
        PieceCase{"pawn pinned on a rank", "7k/8/8/8/8/8/r3P2K/8 w - - 0 1", "e2", {}},
        PieceCase{"black pawn pinned toward the a-side", "4k3/3p4/2B5/8/8/8/8/4K3 b - - 0 1", "d7", {"d7c6"}},
        PieceCase{"black pawn pinned toward the h-side", "4k3/5p2/6B1/8/8/8/8/4K3 b - - 0 1", "f7", {"f7g6"}},
        PieceCase{"two own pieces shield: neither pinned", "4r2k/8/8/8/8/4N3/4B3/4K3 w - - 0 1", "e2",
                  {"e2a6", "e2b5", "e2c4", "e2d1", "e2d3", "e2f1", "e2f3", "e2g4", "e2h5"}},
        PieceCase{"an enemy piece in between: no pin", "4r2k/8/8/8/4p3/8/4B3/4K3 w - - 0 1", "e2",
                  {"e2a6", "e2b5", "e2c4", "e2d1", "e2d3", "e2f1", "e2f3", "e2g4", "e2h5"}}));

// One pawn's moves come as double step, single step, h-side capture, a-side capture, for both
// colours. A promotion names no piece in the list: c7c8 and c7d8 each stand once, not once per
// possible piece.
INSTANTIATE_TEST_SUITE_P(
    Pawns, PieceMovesTest,
    ::testing::Values(
        PieceCase{"double step needs both squares empty", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", {}},
        PieceCase{"double step blocked on the far square", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2", {"e2e3"}},
        PieceCase{"captures: h-side before a-side", "4k3/8/8/8/8/3b1b2/4P3/4K3 w - - 0 1", "e2",
                  {"e2e4", "e2e3", "e2f3", "e2d3"}},
        PieceCase{"black captures: h-side before a-side", "4k3/4p3/3B1B2/8/8/8/8/4K3 b - - 0 1", "e7",
                  {"e7e5", "e7e6", "e7f6", "e7d6"}},
        PieceCase{"promotion is one move per destination", "3nk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7",
                  {"c7c8", "c7d8"}}));

// En passant takes two pawns off their squares, so a pin test on the capturer alone is not enough.
// With the king on h5 and a rook on a5, e5d6 clears both d5 and e5 and opens the rank; with the
// king on g2 and a bishop on b7, removing the pawn on d5 opens the diagonal though e5 was never
// pinned. The square named in the FEN is not enough either: without an enemy pawn on d5 nothing is
// added, and with a knight on d6 the move appears once, as an ordinary capture.
INSTANTIATE_TEST_SUITE_P(
    EnPassant, PieceMovesTest,
    ::testing::Values(
        PieceCase{"en passant after a double step", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", {"e5e6", "e5d6"}},
        PieceCase{"both neighbours take: a-side first", "4k3/8/8/3pPp2/8/8/8/4K3 w - f6 0 1", "e5",
                  {"e5e6", "e5f6"}},
        PieceCase{"black takes en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4", {"e4e3", "e4d3"}},
        PieceCase{"no en-passant square, no capture", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", {"e5e6"}},
        PieceCase{"both pawns leave the king's rank", "4k3/8/8/r2pP2K/8/8/8/8 w - d6 0 1", "e5", {"e5e6"}},
        PieceCase{"the captured pawn shielded a diagonal", "7k/1b6/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5",
                  {"e5e6"}},
        PieceCase{"a pinned capturer stays pinned", "4k2b/8/8/3pP3/8/2K5/8/8 w - d6 0 1", "e5", {}},
        PieceCase{"capture along the pin line", "4k3/2b5/8/3pP3/8/8/7K/8 w - d6 0 1", "e5", {"e5d6"}},
        PieceCase{"no enemy pawn on the named square", "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "e5", {"e5e6"}},
        PieceCase{"the square behind the pawn is taken", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", "e5",
                  {"e5e6", "e5d6"}}));

// The target d6 is empty, so choosing tactical moves by an occupied destination alone would lose
// this capture.
TEST(GenerateMoves, EnPassantInBothModes) {
    const char* fen = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    EXPECT_TRUE(contains(generated(fen, 1), "e5d6"));
    EXPECT_TRUE(contains(generated(fen, 0), "e5d6"));
}

// King steps avoid squares covered by enemy pawns or next to the enemy king, but squares covered
// by knights and sliders stay in: e1e2 is listed against a knight on d4, and e1f1 against a rook
// on f8. Castling is stricter and comes after the steps. The rook on f8 rules out e1g1 because the
// king would cross f1, while a rook on b8 leaves e1c1 in, since the king itself passes only d1 and
// c1. A piece on b1 does prevent it, as the rook has to cross that square.
INSTANTIATE_TEST_SUITE_P(
    King, PieceMovesTest,
    ::testing::Values(
        PieceCase{"knight-covered squares are left to the caller", "4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
        PieceCase{"pawn-covered squares are not listed", "4k3/8/8/8/8/5p2/8/4K3 w - - 0 1", "e1",
                  {"e1d1", "e1d2", "e1f1", "e1f2"}},
        PieceCase{"squares next to the enemy king are not listed", "8/8/8/8/8/8/3k4/5K2 w - - 0 1", "f1",
                  {"f1f2", "f1g1", "f1g2"}},
        PieceCase{"both castlings, queen-side first", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "e1c1", "e1g1"}},
        PieceCase{"black castles", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8",
                  {"e8d7", "e8d8", "e8e7", "e8f7", "e8f8", "e8c8", "e8g8"}},
        PieceCase{"castling across an attacked f1", "5r1k/8/8/8/8/8/8/4K2R w K - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
        PieceCase{"queen-side castling with b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
        PieceCase{"queen-side castling with only b1 attacked", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "e1c1"}},
        PieceCase{"castling next to the enemy king on g2", "8/8/8/8/8/8/6k1/4K2R w K - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2"}},
        PieceCase{"castling next to the enemy king on h2", "8/8/8/8/8/8/7k/4K2R w K - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
        PieceCase{"a right without its rook", "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", "e1",
                  {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
        PieceCase{"a right without the king at home", "4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", "d1",
                  {"d1c1", "d1c2", "d1d2", "d1e1", "d1e2"}}));

// The rights, both rooks and the empty squares between are all present, and the rook on e8 attacks
// none of the squares the king would cross or land on. Only the check itself can keep castling
// out. The last expectation shows that the list was filled at all.
TEST(GenKingMoves, NeverCastlesOutOfCheck) {
    const Position pos = fromFen("4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    Move list[MaxMoves];
    const Moves moves = texts(list, genKingMoves(pos, list, White, squareAt("e1")));
    EXPECT_FALSE(contains(moves, "e1g1"));
    EXPECT_FALSE(contains(moves, "e1c1"));
    EXPECT_TRUE(contains(moves, "e1d1"));
}

// Here `expected` is the complete mode 1 list for the side to move, not the moves of one piece.
struct TacticalCase {
    const char* what;
    const char* fen;
    Moves expected;
};

class TacticalTest : public ::testing::TestWithParam<TacticalCase> {};

TEST_P(TacticalTest, ListsOnlyTheseMoves) {
    EXPECT_EQ(GetParam().expected, generated(GetParam().fen, 1)) << GetParam().what;
}

// Besides captures, a push counts only when it reaches the last rank: b7b8 is in, e6e7 is not.
// King captures follow the same rule as king steps: d2 may be taken when a knight on b3 defends
// it, but not when a pawn on e3 or the king on c3 does. In the last row the rook and the king have
// nothing to take, so queen, bishop and knight follow one another.
INSTANTIATE_TEST_SUITE_P(
    Cases, TacticalTest,
    ::testing::Values(
        TacticalCase{"push onto the last rank, not onto rank 7", "7k/1P6/4P3/8/8/8/8/K7 w - - 0 1", {"b7b8"}},
        TacticalCase{"black pushes onto rank 1", "k7/8/8/8/8/8/6p1/K7 b - - 0 1", {"g2g1"}},
        TacticalCase{"king takes a piece defended by a knight", "4k3/8/8/8/8/1n6/3r4/4K3 w - - 0 1", {"e1d2"}},
        TacticalCase{"king does not take a pawn-defended piece", "4k3/8/8/8/8/4p3/3r4/4K3 w - - 0 1", {}},
        TacticalCase{"king does not take next to the enemy king", "8/8/8/8/8/2k5/3r4/4K3 w - - 0 1", {}},
        TacticalCase{"captures by every kind, in kind order",
                     "4k3/8/8/3p4/2n1r3/1Q1B4/5N2/R5K1 w - - 0 1",
                     {"b3c4", "d3c4", "d3e4", "f2e4"}}));

TEST(GenerateMoves, NeverOverrunsTheList) {
    // A ring of 26 queens has 279 legal moves, more than any chess position
    // (the record is 218): the list stops at its room and nothing beyond is
    // written.
    Position pos = fromFen("QQQQQQQk/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1");
    // Eight entries beyond the generator's room act as a guard zone. They are filled with 0xFFFF
    // beforehand, so a write past the limit shows up as a changed value.
    Move list[MaxMoves + 8];
    for (Move& m : list) m = 0xFFFF;
    // The returned count is the number of moves stored, not the number that exist, so a caller can
    // loop up to it without leaving the list.
    EXPECT_EQ(static_cast<unsigned>(MaxMoves), generateMoves(pos, list, 0));
    for (int i = MaxMoves; i < MaxMoves + 8; ++i) EXPECT_EQ(0xFFFF, list[i]);
}

}  // namespace
