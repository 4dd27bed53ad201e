// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Perft counts against the table of trusted counts, the reference generator
// against the published tables, and move-by-move agreement of the engine's
// legal moves with the reference generator along random games.
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "movegen/movegen_test_support.h"
#include "movegen/perft.h"
#include "movegen/reference.h"
#include "rules/game.h"
#include "rules/perft_command.h"

using namespace movegen_test;

namespace {

struct PerftEntry {
    std::string fen;
    int depth;
    std::uint64_t count;      // engine's move model
    std::uint64_t published;  // four promotion pieces
};

std::vector<PerftEntry> loadTable(const std::string& name = "perft_table.txt") {
    std::vector<PerftEntry> entries;
    std::ifstream in(std::string(ZELVO_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.good()) << name << " not found";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t semi = line.find(';');
        if (semi == std::string::npos) {
            ADD_FAILURE() << "malformed line: " << line;
            continue;
        }
        std::string fen = line.substr(0, semi);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        std::istringstream counts(line.substr(semi + 1));
        std::string item;
        while (counts >> item) {
            PerftEntry e{fen, 0, 0, 0};
            unsigned long long count = 0, published = 0;
            if (std::sscanf(item.c_str(), "%d:%llu/%llu", &e.depth, &count, &published) == 3) {
                e.count = count;
                e.published = published;
            } else if (std::sscanf(item.c_str(), "%d:%llu", &e.depth, &count) == 2) {
                e.count = e.published = count;
            } else {
                ADD_FAILURE() << "malformed count " << item << " in: " << line;
                continue;
            }
            entries.push_back(e);
        }
    }
    return entries;
}

// Unit tests run in unoptimised builds: the deepest counts are left to the
// whole-program test and the benchmark.
constexpr std::uint64_t EngineLeafLimit = 1'500'000;
constexpr std::uint64_t ReferenceLeafLimit = 120'000;

TEST(Perft, TableHasEnoughEntries) {
    const auto table = loadTable();
    EXPECT_GE(table.size(), 100u);
}

TEST(Perft, EngineMatchesTheTable) {
    int run = 0;
    for (const PerftEntry& e : loadTable()) {
        if (e.count > EngineLeafLimit) continue;
        Position pos = fromFen(e.fen);
        const Position before = pos;
        EXPECT_EQ(e.count, perft(pos, e.depth)) << e.fen << " depth " << e.depth;
        EXPECT_TRUE(samePosition(before, pos)) << e.fen;
        ++run;
    }
    EXPECT_GE(run, 80);
}

TEST(Perft, ReferenceReproducesPublishedCounts) {
    for (const PerftEntry& e : loadTable()) {
        if (e.published > ReferenceLeafLimit) continue;
        reference::Board board;
        ASSERT_TRUE(reference::parseFen(e.fen, board)) << e.fen;
        EXPECT_EQ(e.published, reference::perft(board, e.depth, true)) << e.fen << " depth " << e.depth;
        EXPECT_EQ(e.count, reference::perft(board, e.depth, false)) << e.fen << " depth " << e.depth;
    }
}

TEST(Perft, DepthZeroIsOneLeaf) {
    Position pos = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(1u, perft(pos, 0));
}

std::set<std::string> engineLegal(Position& pos) {
    Move list[MaxMoves];
    const unsigned count = legalMoves(pos, list);
    const std::vector<std::string> t = texts(list, count);
    std::set<std::string> set(t.begin(), t.end());
    EXPECT_EQ(set.size(), t.size()) << "a move listed twice";
    return set;
}

std::set<std::string> referenceLegal(const reference::Board& board) {
    std::set<std::string> set;
    for (const reference::Move& m : reference::legalMoves(board, false))
        set.insert(squareName(reference::engineSquare(m.fromFile, m.fromRank)) +
                   squareName(reference::engineSquare(m.toFile, m.toRank)));
    return set;
}

// Plays random legal games from every table position and compares the two
// generators' legal moves at every step, along with gameResult and
// isLegalMove, and checks that make/unmake keeps the position consistent.
TEST(Perft, EngineAgreesWithReferenceAlongRandomGames) {
    std::mt19937 random(20240613);
    std::set<std::string> fens;
    for (const PerftEntry& e : loadTable()) fens.insert(e.fen);
    int positionsCompared = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 6; ++game) {
            Position pos = fromFen(fen);
            reference::Board board;
            ASSERT_TRUE(reference::parseFen(fen, board));
            for (int ply = 0; ply < 60; ++ply) {
                const std::set<std::string> mine = engineLegal(pos);
                const std::set<std::string> theirs = referenceLegal(board);
                ASSERT_EQ(theirs, mine) << fen << " after " << ply << " plies";
                ++positionsCompared;
                const int expectedResult =
                    !theirs.empty() ? 0 : (reference::inCheck(board, board.whiteToMove) ? 2 : 1);
                ASSERT_EQ(expectedResult, gameResult(pos)) << fen << " after " << ply << " plies";
                if (theirs.empty()) break;
                for (const std::string& m : mine)
                    ASSERT_TRUE(isLegalMove(pos, squareAt(m.substr(0, 2)), squareAt(m.substr(2, 2)))) << m;

                const std::vector<reference::Move> moves = reference::legalMoves(board, false);
                const reference::Move& pick = moves[random() % moves.size()];
                UndoRecord undo;
                makeMove(pos, reference::engineSquare(pick.fromFile, pick.fromRank),
                         reference::engineSquare(pick.toFile, pick.toRank), undo);
                ASSERT_TRUE(positionIsOk(pos)) << fen << " after " << ply << " plies";
                board = reference::play(board, pick);
            }
        }
    }
    EXPECT_GT(positionsCompared, 3000);
}

// ------------------------------------------------------------ Chess960

// A position the way the perft command reads it (X-FEN K Q k q included).
Position perftPosition(const std::string& fen) {
    std::string depthText = "1", fenText = fen;
    char name[] = "zelvo", command[] = "perft";
    char* argv[] = {name, command, depthText.data(), fenText.data(), nullptr};
    int depth = 0;
    Position pos{};
    EXPECT_TRUE(parsePerftArguments(4, argv, depth, pos, stderr)) << fen;
    return pos;
}

TEST(Chess960Perft, EngineMatchesThePublishedCountsAndTheReference) {
    const auto table = loadTable("chess960_perft_table.txt");
    EXPECT_GE(table.size(), 12u);
    std::set<std::string> fens;
    for (const PerftEntry& e : table) {
        fens.insert(e.fen);
        if (e.count > EngineLeafLimit) continue;
        Position pos = perftPosition(e.fen);
        const Position before = pos;
        EXPECT_EQ(e.count, perft(pos, e.depth)) << e.fen << " depth " << e.depth;
        EXPECT_TRUE(samePosition(before, pos)) << e.fen;
    }
    // Depth 3 of every position against the independent generator (the
    // X-FEN line is the reference's only unreadable field and is skipped).
    for (const std::string& fen : fens) {
        reference::Board board;
        ASSERT_TRUE(reference::parseFen(fen, board)) << fen;
        if (!board.chess960) continue;
        Position pos = perftPosition(fen);
        EXPECT_EQ(reference::perft(board, 3, false), perft(pos, 3)) << fen;
    }
}

// Positions built for the castling rules themselves: king or rook that does
// not move, rook landing where the king stood, a rook shielding the king's
// destination, an attacked crossing square, a blocked rook path.
TEST(Chess960Perft, CastlingCornerCasesAgreeWithTheReference) {
    const char* fens[] = {
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1",   // rooks b and g
        "4k3/8/8/8/8/8/8/5RKR w FH - 0 1",            // king g1: the f1 rook blocks h1's way
        "4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1",           // king b1 castles to c1 / g1
        "4k3/8/8/8/8/8/8/qRK5 w B - 0 1",             // rook b1 shields the king on c1 from a1
        "4k3/8/8/8/8/8/8/4K1Rr w G - 0 1",            // the g1 rook shields g1 from h1 until it moves
        "4k3/8/8/8/8/8/5r2/1K4R1 w G - 0 1",          // f2 rook covers f1, the king's crossing
        "4k3/8/8/8/8/8/8/1K1n2R1 w G - 0 1",          // knight on d1 in the king's path
        "4k3/8/8/8/8/8/8/2R1KB1R w HC - 0 1",         // bishop f1 blocks h1 rook's way to f1
        "r1k3r1/8/8/8/8/8/8/R1K3R1 b GAga - 0 1",
        "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1",
    };
    for (const char* fen : fens) {
        reference::Board board;
        ASSERT_TRUE(reference::parseFen(fen, board)) << fen;
        Position pos = perftPosition(fen);
        ASSERT_TRUE(pos.chess960) << fen;
        for (int depth = 1; depth <= 3; ++depth)
            EXPECT_EQ(reference::perft(board, depth, false), perft(pos, depth)) << fen << " depth " << depth;
        EXPECT_EQ(referenceLegal(board), engineLegal(pos)) << fen;
    }
}

// Random games from Chess960 positions: the legal moves agree with the
// reference at every step and make-move keeps the position consistent.
TEST(Chess960Perft, EngineAgreesWithReferenceAlongRandomGames) {
    std::mt19937 random(960);
    std::set<std::string> fens;
    for (const PerftEntry& e : loadTable("chess960_perft_table.txt")) fens.insert(e.fen);
    fens.insert("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    fens.insert("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1");
    int compared = 0;
    for (const std::string& fen : fens) {
        reference::Board start;
        ASSERT_TRUE(reference::parseFen(fen, start));
        if (!start.chess960) continue;
        for (int game = 0; game < 8; ++game) {
            Position pos = perftPosition(fen);
            reference::Board board = start;
            for (int ply = 0; ply < 80; ++ply) {
                const std::set<std::string> mine = engineLegal(pos);
                ASSERT_EQ(referenceLegal(board), mine) << fen << " after " << ply << " plies";
                ++compared;
                if (mine.empty()) break;
                for (const std::string& m : mine)
                    ASSERT_TRUE(isLegalMove(pos, squareAt(m.substr(0, 2)), squareAt(m.substr(2, 2)))) << m;
                const std::vector<reference::Move> moves = reference::legalMoves(board, false);
                const reference::Move& pick = moves[random() % moves.size()];
                const Position before = pos;
                UndoRecord undo;
                makeMove(pos, reference::engineSquare(pick.fromFile, pick.fromRank),
                         reference::engineSquare(pick.toFile, pick.toRank), undo);
                ASSERT_TRUE(positionIsOk(pos)) << fen << " after " << ply << " plies";
                Position undone = pos;
                unmakeMove(undone, undo);
                ASSERT_TRUE(samePosition(before, undone)) << fen << " after " << ply << " plies";
                board = reference::play(board, pick);
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
