// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Tactical sanity of the whole search: forced mates get mate scores at their
// exact distance, and simple combinations that win material are found.
#include <gtest/gtest.h>

#include "rules/game.h"
#include "search/search_test_support.h"

using coretest::moveText;
using coretest::mv;
using searchtest::prepared;
using searchtest::SearchTest;

namespace {

struct SearchOutcome {
    // Seen from the side to move: the cases with Black to move expect positive scores too.
    int score;
    Move move;
    int depth;
};

// Searches the position at a fixed depth and reports a bad move as a non-fatal failure that names
// the FEN, so the outcome still reaches the caller and its remaining cases run.
SearchOutcome analyse(SearchWorker& worker, const char* fen, int maxDepth) {
    Position pos = prepared(fen);
    SearchLimits limits;
    limits.mode = SearchMode::Analysis;
    limits.maxDepth = maxDepth;
    limits.thinking = nullptr;
    const SearchResult found = searchPosition(worker, pos, limits);
    const SearchOutcome out{found.score, found.move, found.depthReached};
    // The position has been through the search by now, so this check also relies on the search
    // handing it back as it was.
    EXPECT_EQ(isGeneratedMove(pos, moveFrom(out.move), moveTo(out.move)), 1) << fen;
    return out;
}

}  // namespace

TEST_F(SearchTest, ForcedMatesScoreTheirDistance) {
    struct Case {
        const char* name;
        const char* fen;
        // Counted in moves of the mating side, not in plies.
        int mateIn;
        const char* move;  // nullptr when several first moves mate as fast
    };
    const Case cases[] = {
        {"back rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
        {"fool's mate by black", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", 1, "d8h4"},
        {"scholar's mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
        {"rook and king", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, "h1h8"},
        {"rook ladder", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2, nullptr},
        {"knight sacrifice", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
        {"queen and king", "7k/8/8/6K1/8/8/8/3Q4 w - - 0 1", 2, nullptr},
        {"rook ladder from the seventh", "8/7k/8/8/8/8/R7/1R4K1 w - - 0 1", 3, nullptr},
    };
    for (const Case& c : cases) {
        resetSearchState();
        // A mate in n takes 2n - 1 plies, so this depth leaves four to spare: a mate in 2 is 3
        // plies long and is searched to depth 7.
        const SearchOutcome r = analyse(worker, c.fen, 2 * c.mateIn + 3);
        // The score drops by one for each ply to the mate: MateScore - 1 for a mate in 1,
        // MateScore - 5 for a mate in 3. A slower mate, or a miscounted distance, fails the
        // equality.
        EXPECT_EQ(r.score, MateScore - (2 * c.mateIn - 1)) << c.name << " " << moveText(r.move);
        if (c.move) {
            EXPECT_EQ(moveText(r.move), c.move) << c.name;
        }
    }
}

TEST_F(SearchTest, SimpleCombinationsWinMaterial) {
    struct Case {
        const char* name;
        const char* fen;
        // From and to squares only, so a promotion carries no piece letter, as in a7b8.
        const char* move;
        int atLeast;  // the score shows the gain
    };
    const Case cases[] = {
        {"knight forks king and rook", "r3k3/pp6/8/3N4/8/8/PP6/4K3 w - - 0 1", "d5c7", 150},
        {"knight forks king and queen", "3q1k2/8/8/6N1/8/8/5PPP/6K1 w - - 0 1", "g5e6", 400},
        {"hanging queen", "4k3/pp6/8/3q4/8/8/3R1PPP/4K3 w - - 0 1", "d2d5", 400},
        {"capture that promotes", "1r4k1/P7/8/8/8/8/6PP/6K1 w - - 0 1", "a7b8", 900},
        {"black's knight forks king and rook", "4k3/pp6/8/8/3n4/8/PP6/R3K3 b - - 0 1", "d4c2", 150},
    };
    for (const Case& c : cases) {
        resetSearchState();
        // A fork needs three plies to show its gain (the check, the king's reply, the capture),
        // which depth 6 covers.
        const SearchOutcome r = analyse(worker, c.fen, 6);
        EXPECT_EQ(moveText(r.move), c.move) << c.name;
        EXPECT_GE(r.score, c.atLeast) << c.name;
    }
}
