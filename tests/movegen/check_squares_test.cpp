// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The check test read from the position before a move (CheckSquares) against
// the attack test on the position after it, over every move of many
// positions: the search takes the first's "no check" without a second look.
#include <fstream>
#include <random>
#include <set>

#include "movegen/movegen_test_support.h"

using namespace movegen_test;

namespace checksquares_test {

// FENs of both perft tables: openings, pins, castling of both kinds, en
// passant, promotions, positions in check.
std::vector<std::string> tableFens() {
    std::set<std::string> fens;
    for (const char* name : {"perft_table.txt", "chess960_perft_table.txt"}) {
        std::ifstream in(std::string(ZELVO_TEST_DATA) + "/" + name);
        EXPECT_TRUE(in.good()) << name << " not found";
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::string fen = line.substr(0, line.find(';'));
            while (!fen.empty() && fen.back() == ' ') fen.pop_back();
            fens.insert(fen);
        }
    }
    return {fens.begin(), fens.end()};
}

// The moves the search makes: every generated move, or every evasion.
unsigned searchMoves(Position& pos, Move* list) {
    const int side = pos.sideToMove;
    const Square king = pos.kingSquare[side - 1];
    const int checker = findAttacker(pos, king, side);
    return checker ? generateEvasions(pos, list, king, checker - 64) : generateMoves(pos, list, 0);
}

bool leavesOwnKingAttacked(const Position& child) {
    const int mover = 3 - child.sideToMove;
    return findAttacker(child, child.kingSquare[mover - 1], mover) != 0;
}

struct Tally {
    long direct = 0;      // the moved piece checks
    long discovered = 0;  // an ordinary move uncovers a slider
    long special = 0;     // castling, en passant or promotion checks
};

// Every legal move of `pos`: the check state after it as the search reads
// it equals the attack test's, and the quick answer of an ordinary move
// equals whether the attack test finds a checker.
void compareAllMoves(Position& pos, Tally& tally, const std::string& where) {
    CheckSquares cs;
    findCheckSquares(pos, cs);
    Move list[MaxMoves];
    const unsigned count = searchMoves(pos, list);
    for (unsigned i = 0; i < count; ++i) {
        const Square from = moveFrom(list[i]);
        const Square to = moveTo(list[i]);
        const int type = typeOf(pos.board[from]);
        UndoRecord undo;
        makeMove(pos, from, to, undo);
        if (!leavesOwnKingAttacked(pos)) {
            const int expected = findAttacker(pos, pos.kingSquare[pos.sideToMove - 1], pos.sideToMove);
            ASSERT_EQ(expected, checkStateAfter(pos, cs, undo)) << where << " " << moveText(list[i]);
            if (undo.flags & (FlagCastling | FlagPromotion | FlagEnPassant)) {
                if (expected) ++tally.special;
            } else {
                ASSERT_EQ(expected != 0, ordinaryMoveGivesCheck(cs, from, to, type))
                    << where << " " << moveText(list[i]);
                if (expected) ++(expected - 64 == to ? tally.direct : tally.discovered);
            }
        }
        unmakeMove(pos, undo);
    }
}

void walk(Position& pos, int depth, Tally& tally, const std::string& fen) {
    compareAllMoves(pos, tally, fen);
    if (depth == 0) return;
    Move list[MaxMoves];
    const unsigned count = searchMoves(pos, list);
    for (unsigned i = 0; i < count; ++i) {
        UndoRecord undo;
        makeMove(pos, moveFrom(list[i]), moveTo(list[i]), undo);
        if (!leavesOwnKingAttacked(pos)) walk(pos, depth - 1, tally, fen);
        unmakeMove(pos, undo);
    }
}

TEST(CheckSquares, AgreeWithTheAttackTestOverThreePlies) {
    Tally tally;
    for (const std::string& fen : tableFens()) {
        Position pos = fromFen(fen);
        walk(pos, 2, tally, fen);
    }
    EXPECT_GT(tally.direct, 0);
    EXPECT_GT(tally.discovered, 0);
    EXPECT_GT(tally.special, 0);
}

// Random games reach the middle and end games the tables hold few of.
TEST(CheckSquares, AgreeWithTheAttackTestAlongRandomGames) {
    std::mt19937 random(4711);
    Tally tally;
    for (const std::string& fen : tableFens()) {
        for (int game = 0; game < 4; ++game) {
            Position pos = fromFen(fen);
            for (int ply = 0; ply < 100; ++ply) {
                const std::string where = fen + " game " + std::to_string(game) + " ply " + std::to_string(ply);
                compareAllMoves(pos, tally, where);
                Move list[MaxMoves];
                const unsigned count = searchMoves(pos, list);
                std::vector<Move> legal;
                for (unsigned i = 0; i < count; ++i) {
                    Position child = pos;
                    UndoRecord undo;
                    makeMove(child, moveFrom(list[i]), moveTo(list[i]), undo);
                    if (!leavesOwnKingAttacked(child)) legal.push_back(list[i]);
                }
                if (legal.empty()) break;
                const Move pick = legal[random() % legal.size()];
                UndoRecord undo;
                makeMove(pos, moveFrom(pick), moveTo(pick), undo);
            }
        }
    }
    EXPECT_GT(tally.direct, 0);
    EXPECT_GT(tally.discovered, 0);
    EXPECT_GT(tally.special, 0);
}

// Moves a quick test gets wrong when it reads too little: a discoverer that
// stays on its line or leaves it (the king's own step too), and the special
// moves, which change lines through squares other than the move's two.
TEST(CheckSquares, LinesOpenedAndKeptByTheMove) {
    struct Case {
        const char* fen;
        const char* move;
        int checker;  // findAttacker after the move: 0 or 64 + square
    };
    const Case cases[] = {
        // A pawn, then a rook, shields e8 from the queen on e1.
        {"4k3/8/8/8/8/4P3/8/K3Q3 w - - 0 1", "e3e4", 0},
        {"4k3/8/8/8/4R3/8/8/K3Q3 w - - 0 1", "e4a4", 64 + 32},
        {"4k3/8/8/8/4R3/8/8/K3Q3 w - - 0 1", "e4e7", 64 + 38},
        // The king itself shields h4 from the rook on a4.
        {"8/8/8/8/R2K3k/8/8/8 w - - 0 1", "d4e4", 0},
        {"8/8/8/8/R2K3k/8/8/8 w - - 0 1", "d4d5", 64 + 3},
        // A pawn shields h8 from the bishop on b2: a push leaves the
        // diagonal, a capture along it keeps the bishop shut in.
        {"7k/8/8/8/3P4/8/1B6/K7 w - - 0 1", "d4d5", 64 + 9},
        {"7k/8/8/4n3/3P4/8/1B6/K7 w - - 0 1", "d4e5", 0},
        // Knight and pawn checks by their own reach.
        {"4k3/8/8/8/8/8/3N4/K7 w - - 0 1", "d2f3", 0},
        {"4k3/8/8/8/8/5N2/8/K7 w - - 0 1", "f3d6", 64 + 29},
        {"8/8/4k3/8/3P4/8/8/K7 w - - 0 1", "d4d5", 64 + 28},
        // Promotion by capture: the new queen checks through the pawn's
        // old square.
        {"r7/1P6/2k5/8/8/8/8/7K w - - 0 1", "b7a8", 64 + 7},
        // En passant empties the captured pawn's square as well.
        {"8/8/8/R2pP2k/8/8/8/K7 w - d6 0 1", "e5d6", 64 + 4},
        // Castling: the rook lands on the king's file.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 64 + 40},
    };
    for (const Case& c : cases) {
        Position pos = fromFen(c.fen);
        CheckSquares cs;
        findCheckSquares(pos, cs);
        UndoRecord undo;
        makeMove(pos, squareAt(std::string(c.move, 2)), squareAt(std::string(c.move + 2, 2)), undo);
        ASSERT_EQ(c.checker, findAttacker(pos, pos.kingSquare[pos.sideToMove - 1], pos.sideToMove))
            << c.fen << " " << c.move;
        EXPECT_EQ(c.checker, checkStateAfter(pos, cs, undo)) << c.fen << " " << c.move;
    }
}

}  // namespace checksquares_test
