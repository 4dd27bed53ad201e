// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// gameResult, isGeneratedMove and isLegalMove.
#include "movegen/movegen_test_support.h"
#include "rules/game.h"

using namespace movegen_test;

namespace {

struct ResultCase {
    const char* what;
    const char* fen;
    int expected;
};

class GameResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(GameResultTest, Answers) {
    const Position pos = fromFen(GetParam().fen);
    const Position before = pos;
    EXPECT_EQ(GetParam().expected, gameResult(pos)) << GetParam().what;
    EXPECT_TRUE(samePosition(before, pos));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameResultTest,
    ::testing::Values(
        ResultCase{"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        ResultCase{"back-rank mate", "4R1k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 2},
        ResultCase{"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1},
        ResultCase{"stalemate with a blocked pawn", "8/8/8/8/8/p7/P7/K1k5 w - - 0 1", 1},
        ResultCase{"only en passant answers the check", "7k/8/2n1p2b/3pP3/4K3/r7/8/8 w - d6 0 1", 0},
        ResultCase{"the same without the en-passant right is mate", "7k/8/2n1p2b/3pP3/4K3/r7/8/8 w - - 0 1", 2},
        ResultCase{"mate by a double check, though one checker could be taken",
                   "4k3/8/8/8/1b6/3n4/4PP2/3QKB2 w - - 0 1", 2}));

TEST(IsGeneratedMove, InitialPosition) {
    const Position pos = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(1, isGeneratedMove(pos, squareAt("e2"), squareAt("e4")));
    EXPECT_EQ(0, isGeneratedMove(pos, squareAt("e2"), squareAt("e5")));
    EXPECT_EQ(0, isGeneratedMove(pos, squareAt("e7"), squareAt("e5")));  // not the side to move
}

TEST(IsGeneratedMove, UsesEvasionsInCheck) {
    const Position pos = fromFen("4k3/8/8/8/8/3n4/3PP3/3QKB2 w - - 0 1");
    EXPECT_EQ(0, isGeneratedMove(pos, squareAt("d2"), squareAt("d4")));  // does not answer the check
    EXPECT_EQ(1, isGeneratedMove(pos, squareAt("e2"), squareAt("d3")));
}

struct LegalCase {
    const char* what;
    const char* fen;
    const char* move;
    bool legal;
};

class IsLegalMoveTest : public ::testing::TestWithParam<LegalCase> {};

TEST_P(IsLegalMoveTest, Answers) {
    const LegalCase& c = GetParam();
    const Position pos = fromFen(c.fen);
    const Position before = pos;
    const std::string m = c.move;
    EXPECT_EQ(c.legal, isLegalMove(pos, squareAt(m.substr(0, 2)), squareAt(m.substr(2, 2)))) << c.what;
    EXPECT_TRUE(samePosition(before, pos));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsLegalMoveTest,
    ::testing::Values(
        LegalCase{"a pawn push", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", true},
        LegalCase{"a pawn cannot jump three", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5",
                  false},
        LegalCase{"a king step onto a knight's square is generated but illegal",
                  "4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "e1e2", false},
        LegalCase{"a king step away from it", "4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "e1d1", true},
        LegalCase{"a king step along the checking line", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "e1e2", false},
        LegalCase{"a king capture of a defended piece", "4k3/4r3/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", false},
        LegalCase{"a king capture of an undefended piece", "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", true},
        LegalCase{"a pinned piece", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
        LegalCase{"castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        LegalCase{"castling without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", false},
        LegalCase{"the only answer to a pawn check: en passant", "7k/8/2n1p2b/3pP3/4K3/r7/8/8 w - d6 0 1", "e5d6",
                  true},
        LegalCase{"a move of the other side", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5",
                  false},
        LegalCase{"from an empty square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3e4",
                  false},
        LegalCase{"a promotion", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", "a7a8", true}));

// The front ends' fallback move: the first legal one in square order, which
// skips a generated king step onto an attacked square; none when mated.
TEST(FirstLegalMove, FirstInSquareOrderOrNone) {
    struct Case {
        const char* fen;
        const char* expected;  // "" for no move
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a2a3"},  // a1 = 0, a2 = 1, ...
        {"4k3/8/8/8/8/8/1r6/K7 w - - 0 1", "a1b2"},  // a1a2 and a1b1 are attacked
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Move m = firstLegalMove(fromFen(c.fen));
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_EQ(m, Move{0});
        } else {
            EXPECT_EQ(moveFrom(m), squareAt(expected.substr(0, 2)));
            EXPECT_EQ(moveTo(m), squareAt(expected.substr(2, 2)));
        }
    }
}

}  // namespace

// The set-up check shared by setboard, perft and eval.
TEST(SetupFault, NamesWhatCannotBePlayedFrom) {
    struct Case {
        const char* fen;
        SetupFault expected;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", SetupFault::None},
        {"4k3/8/8/8/8/8/8/4K2R b K - 0 1", SetupFault::None},             // the side to move in check
        {"5k2/8/8/8/8/8/8/4KR2 w - - 0 1", SetupFault::SideNotToMoveInCheck},  // black is attacked, white to move
        {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", SetupFault::SideNotToMoveInCheck},  // knight check, black to move
        {"8/8/8/3kK3/8/8/8/8 w - - 0 1", SetupFault::SideNotToMoveInCheck},     // touching kings
        {"8/8/8/8/8/8/8/kK6 b - - 0 1", SetupFault::SideNotToMoveInCheck},
        {"8/4k3/8/8/4P3/8/8/K6p w - - 0 1", SetupFault::PawnOnBackRank},  // black pawn on h1
        {"3Pk3/8/8/8/8/8/8/4K3 b - - 0 1", SetupFault::PawnOnBackRank},   // white pawn on d8
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", SetupFault::PawnOnBackRank},   // white pawn on a1
        // Both faults: the pawn is named (the eval tool refuses only it).
        // Found by fuzzing the eval tool, whose pawn terms then read past
        // their tables.
        {"Kk6/8/8/8/8/8/4P3/7p w - - 0 1", SetupFault::PawnOnBackRank},
        // Not one king a side: a second king would stand unseen by every
        // rule that finds a king by its square.
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", SetupFault::KingCount},
        {"kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1", SetupFault::KingCount},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", SetupFault::None},
        // More men than a game can give a side, at the edge of each limit.
        {"4k3/8/8/8/8/6RR/RNBQKBNR/RNBQ1BNR w - - 0 1", SetupFault::TooManyMen},  // 17 white men
        {"4k3/8/8/8/8/7R/RNBQKBNR/RNBQ1BNR w - - 0 1", SetupFault::None},         // 16
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", SetupFault::TooManyMen},             // 9 black pawns
        // Found by fuzzing the command loop: 42 black men, whose queens
        // evaluate past every score bound of the search.
        {"rqqqqqqq/qqqqqqqq/qqqqqqqq/qpp1Pbbp/rnbqkrpp/1Pbppp1P/RNBQK1R1/8 w - - 1 1", SetupFault::TooManyMen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(setupFault(fromFen(c.fen)), c.expected);
        EXPECT_EQ(*setupFaultText(c.expected) == '\0', c.expected == SetupFault::None);
    }
}

// A line's moves as the protocols show them: played out from the root, up
// to a terminator or a move that does not fit where it stands, whole moves
// only when the room runs out.
TEST(LineText, StopsWhereTheLineStopsBeingMoves) {
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* const promotion = "7k/P7/8/8/8/8/8/K7 w - - 0 1";
    auto move = [](const char* text) {
        return makeMoveCode(squareAt(std::string(text, 2)), squareAt(std::string(text + 2, 2)));
    };
    const Move terminator = makeMoveCode(8, 8);  // both squares the same: why the line ends
    struct Case {
        const char* name;
        const char* fen;
        std::vector<Move> line;
        int maxMoves;
        LineTextForm form;
        std::size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"to the terminator", start, {move("e2e4"), move("e7e5"), move("g1f3"), terminator, move("b8c6")}, 129, {},
         64, " e2e4 e7e5 g1f3"},
        {"at most maxMoves", start, {move("e2e4"), move("e7e5"), move("g1f3"), terminator}, 2, {}, 64, " e2e4 e7e5"},
        {"xboard's two squares, pondering", start, {move("e2e4"), move("e7e5"), terminator}, 2, {true, true}, 64,
         " (e2e4) e7e5"},
        {"a move that is not legal in turn ends it", start, {move("e2e4"), move("d2d4"), terminator}, 129, {}, 64,
         " e2e4"},
        {"a first move that is not legal: nothing", start, {move("e2e5"), terminator}, 129, {}, 64, ""},
        {"a promotion", promotion, {move("a7a8"), terminator}, 129, {}, 64, " a7a8q"},
        {"a promotion, squares only", promotion, {move("a7a8"), terminator}, 129, {true, false}, 64, " a7a8"},
        {"room for both moves and the zero", start, {move("e2e4"), move("e7e5"), terminator}, 129, {}, 11,
         " e2e4 e7e5"},
        {"room for one whole move", start, {move("e2e4"), move("e7e5"), terminator}, 129, {}, 10, " e2e4"},
        {"room for the zero alone", start, {move("e2e4"), terminator}, 129, {}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position root = fromFen(c.fen);
        std::string out(c.capacity, '#');
        const std::size_t length = writeLineText(root, c.line.data(), c.maxMoves, c.form, out.data(), c.capacity);
        EXPECT_EQ(std::string(out.data(), length), c.expected);
        EXPECT_EQ(out[length], '\0');
    }
}
