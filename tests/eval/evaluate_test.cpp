// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The static evaluation: cache, mate probe, individual terms, agreement of
// the traced pass, colour symmetry and the position left untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "eval/eval.h"
#include "eval/trace.h"
#include "eval/weights.h"
#include "movegen/geometry.h"
#include "eval_test_support.h"

namespace {

EvalTrace traceOf(const std::string& fen) {
    Position pos = rootPosition(fen);
    EvalTrace trace;
    evaluateTraced(testTables(), pos, trace);
    return trace;
}

EvalCacheEntry& cacheSlot(const Position& pos) { return testTables().cache[pos.key & 0x7FFFF]; }

TEST(Evaluate, SecondCallReturnsTheCachedScore) {
    Position pos = rootPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    int first = evaluate(testTables(), pos);
    EXPECT_EQ(cacheSlot(pos).keyHigh, static_cast<std::uint32_t>(pos.key >> 32));
    EXPECT_EQ(cacheSlot(pos).score, first);
    // Whatever the slot holds under this key is the answer.
    cacheSlot(pos).score = first + 777;
    EXPECT_EQ(evaluate(testTables(), pos), first + 777);
    // A different key with the same slot and high half would hit too; a
    // different high half misses and overwrites.
    cacheSlot(pos).keyHigh ^= 1;
    EXPECT_EQ(evaluate(testTables(), pos), first);
}

TEST(Evaluate, InitialPositionIsTheSideToMovesView) {
    // Symmetric placement: the only asymmetric terms are the side-to-move
    // ones, absent here, so both sides see the same score.
    int white = rootEvaluation("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int black = rootEvaluation("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(white, black);
    EXPECT_EQ(white, 0);
}

TEST(Evaluate, QueenMateInOneIsFoundWithoutTouchingTheCache) {
    // Qg7 supported by the king with the bishop blocking g8; Qg7 supported
    // by the f6 pawn against a walled-in king; and both colour-flipped.
    const std::string mates[] = {"6bk/8/6K1/8/8/8/8/Q7 w - - 0 1", "5rkr/5p1p/5P2/8/6Q1/8/8/6K1 w - - 0 1"};
    std::vector<std::string> cases;
    for (const std::string& fen : mates) {
        cases.push_back(fen);
        cases.push_back(flipFen(fen));
    }
    for (const std::string& c : cases) {
        Position pos = rootPosition(c);
        EvalCacheEntry& slot = cacheSlot(pos);
        slot.keyHigh = static_cast<std::uint32_t>(pos.key >> 32) ^ 0x5A5A;
        slot.score = 4242;
        Position before;
        std::memcpy(&before, &pos, sizeof pos);
        EXPECT_EQ(evaluate(testTables(), pos), 10000) << c;
        EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0) << c;
        EXPECT_EQ(slot.score, 4242) << c;
        EXPECT_EQ(slot.keyHigh, static_cast<std::uint32_t>(pos.key >> 32) ^ 0x5A5A) << c;
    }
}

TEST(Evaluate, NoMateProbeForTheSideNotToMove) {
    for (const std::string& fen : {std::string("6bk/8/6K1/8/8/8/8/Q7 b - - 0 1"), flipFen("6bk/8/6K1/8/8/8/8/Q7 b - - 0 1")}) {
        Position pos = rootPosition(fen);
        int score = evaluate(testTables(), pos);
        EXPECT_NE(score, 10000) << fen;
        EXPECT_NE(score, -10000) << fen;
        // A computed score is stored, unlike the probe's early return.
        EXPECT_EQ(cacheSlot(pos).keyHigh, static_cast<std::uint32_t>(pos.key >> 32)) << fen;
        EXPECT_EQ(cacheSlot(pos).score, score) << fen;
    }
}

TEST(Evaluate, DefendedContactSquareIsNotProbedForWhite) {
    // Qg7 mates, but g7 is covered by the e8 knight, pinned by the a8 rook;
    // white's probe looks only at undefended contact squares.
    EXPECT_NE(rootEvaluation("R3n2k/7P/6K1/8/8/8/8/Q7 w - - 0 1"), 10000);
}

TEST(Evaluate, UnsuccessfulProbeStillGivesTheContactBonus) {
    // Qh7+ is supported by the knight and undefended, but the black king
    // escapes to f8 (not mate): the probe fails and the bonus applies.
    EvalTrace t = traceOf("6k1/8/8/6N1/8/8/8/6KQ w - - 0 1");
    EXPECT_FALSE(t.mateProbe);
    EXPECT_EQ(t.terms[TermQueenContact].middle, evalWeights.queenContact[Middle]);
    EXPECT_EQ(t.terms[TermQueenContact].end, evalWeights.queenContact[End]);
    EvalTrace other = traceOf("6k1/8/8/6N1/8/8/8/6KQ b - - 0 1");
    EXPECT_EQ(other.terms[TermQueenContact].middle, 0);
}

TEST(Evaluate, BlackQueenContactCountsItsOwnAttacksAddedByWhite) {
    // The white queen's contact square f7 (knight-supported) makes the black
    // queen's attacks join black's attack set; the black queen's g1 then
    // counts as supported by black and undefended by white: the contact
    // bonus goes to black. In the colour-flipped position nothing supports
    // the white queen's square, so there is no bonus.
    const std::string fen = "6k1/8/1q6/4N3/8/5Q2/8/7K b - - 0 1";
    EvalTrace t = traceOf(fen);
    EXPECT_EQ(t.terms[TermQueenContact].middle, -evalWeights.queenContact[Middle]);
    EXPECT_EQ(t.terms[TermQueenContact].end, -evalWeights.queenContact[End]);
    EvalTrace flipped = traceOf(flipFen(fen));
    EXPECT_EQ(flipped.terms[TermQueenContact].middle, 0);
    EXPECT_EQ(flipped.terms[TermQueenContact].end, 0);
}

TEST(Evaluate, KingSafetyNeedsEnoughMaterialAndAQueen) {
    struct Case {
        const char* name;
        const char* fen;
        bool applied;
    } cases[] = {
        {"queen and rook", "3qk3/8/8/8/8/8/r4PPP/6K1 w - - 0 1", true},
        {"queen alone", "3qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", false},
        {"three pieces, no queen", "2brk3/8/8/8/8/8/r4PPP/6K1 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        EvalTrace t = traceOf(c.fen);
        bool applied = t.terms[TermKingSafety].extra != 0 || t.terms[TermKingSafety].end != 0;
        EXPECT_EQ(applied, c.applied) << c.name;
    }
}

TEST(Evaluate, EveryForkingKnightCountsOnce) {
    // Both knights check from c7 and hit the queen a8: two forks. The d5
    // knight also forks from f6 (queen h7): still one bonus for it.
    EXPECT_EQ(traceOf("q3k3/8/8/1N1N4/8/8/8/4K3 w - - 0 1").terms[TermKnightForks].extra, 2 * 159);
    EXPECT_EQ(traceOf("q3k3/7q/8/3N4/8/8/8/4K3 w - - 0 1").terms[TermKnightForks].extra, 159);
    // Only the side to move forks; a black knight guarding c7 spoils it.
    EXPECT_EQ(traceOf("q3k3/8/8/1N1N4/8/8/8/4K3 b - - 0 1").terms[TermKnightForks].extra, 0);
    EXPECT_EQ(traceOf("q3k3/8/4n3/1N1N4/8/8/8/4K3 w - - 0 1").terms[TermKnightForks].extra, 0);
}

TEST(Evaluate, KnightOutpostOnC5) {
    // c5, guarded by the b4 pawn, out of reach of black pawns: -1; the extra
    // needs black without knights and without a bishop on c5's (dark) colour.
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    } cases[] = {
        {"black knight on the board", "4k3/7n/8/2N5/1P6/8/8/4K3 w - - 0 1", -1},
        {"dark black bishop", "4k3/8/7b/2N5/1P6/8/8/4K3 w - - 0 1", -1},
        {"light black bishop", "4k1b1/8/8/2N5/1P6/8/8/4K3 w - - 0 1", -1 + 26},
        {"no black minor", "4k3/8/8/2N5/1P6/8/8/4K3 w - - 0 1", -1 + 26},
        {"a black pawn can come to attack c5", "4k3/3p4/8/2N5/1P6/8/8/4K3 w - - 0 1", 0},
        {"not guarded by a pawn", "4k3/8/8/2N5/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(traceOf(c.fen).terms[TermOutposts].extra, c.expected) << c.name;
}

// Two middle-game positions counted by hand, term by term (white's view).
TEST(Evaluate, HandCountedPieceTerms) {
    struct Expect {
        EvalTerm term;
        int middle, end, extra;
    };
    struct Case {
        const char* name;
        const char* fen;
        std::vector<Expect> terms;
        int unitsOnWhiteKing, unitsOnBlackKing, materialWhite, materialBlack;
    } cases[] = {
        // Nf3 defended by g2 (7, 1). Mobility: Nf3 5 (2, 7), Qd1 9 (8, 13)
        // with e1 and e2 taken by the e8 rook; Re8 5 (0, -4); Qd8 10 (13, 29).
        // Re8 on an open file. King attack 53 scaled by 17/32 and 9/32.
        {"knight and queens",
         "3qr1k1/5ppp/8/3p4/3P4/5N2/5PPP/3Q2K1 w - - 0 1",
         {{TermPawnDefended, 7, 1, 0},
          {TermMobility, -3, -5, 0},
          {TermRookFiles, -44, -17, 0},
          {TermLines, 0, 0, 0},
          {TermKingSafety, 0, 0, -28 + 14},
          {TermQueenContact, 0, 0, 0}},
         0, 0, 13, 15},
        // Bb3 sees g8 through f7 (18, 39); Ra1 behind the passed a6 pawn
        // (end 29). Mobility: Bb3 7 (11, 17), Ra1 9 (17, 14), Rf8 1
        // (-15, -43), Qh5 15 and Qd8 15 (73, 74). Units on the black king:
        // bishop 2, queen contact defended 5, queen 3 x 5; two safe squares
        // (end 78); kingAttack[22] = 185 scaled by 24/32.
        {"bishop, rook and queens",
         "3q1rk1/5pp1/P7/7Q/8/1B6/5PPP/R5K1 w - - 0 1",
         {{TermPawnDefended, 0, 0, 0},
          {TermMobility, 43, 74, 0},
          {TermLines, 18, 39, 0},
          {TermRookPasser, 0, 29, 0},
          {TermRookFiles, 0, 0, 0},
          {TermKingSafety, 0, 78, -28 + 138},
          {TermQueenContact, 0, 0, 0}},
         0, 22, 18, 15},
        // White's rook counts a2..a8 and b1..d1 (10: 22, 21); black's rook
        // counts into an area white's rook has already narrowed: a1 and
        // b8..d8 only (4: -4, -12).
        {"rooks facing on a file",
         "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1",
         {{TermMobility, 26, 33, 0}, {TermRookFiles, 0, 0, 0}, {TermLines, 0, 0, 0}},
         0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        EvalTrace t = traceOf(c.fen);
        ASSERT_FALSE(t.mateProbe) << c.name;
        for (const Expect& e : c.terms) {
            EXPECT_EQ(t.terms[e.term].middle, e.middle) << c.name << ": " << evalTermNames[e.term];
            EXPECT_EQ(t.terms[e.term].end, e.end) << c.name << ": " << evalTermNames[e.term];
            EXPECT_EQ(t.terms[e.term].extra, e.extra) << c.name << ": " << evalTermNames[e.term];
        }
        EXPECT_EQ(t.unitsOnWhiteKing, c.unitsOnWhiteKing) << c.name;
        EXPECT_EQ(t.unitsOnBlackKing, c.unitsOnBlackKing) << c.name;
        EXPECT_EQ(t.materialWhite, c.materialWhite) << c.name;
        EXPECT_EQ(t.materialBlack, c.materialBlack) << c.name;
    }
}

TEST(Evaluate, TracedPassAgreesAndTermsAddUp) {
    for (const std::string& fen : positionsFromPlay(2000, 7)) {
        Position pos = rootPosition(fen);
        int plain = evaluate(testTables(), pos);
        clearEvalCache(testTables());
        clearPawnTable(testTables());
        EvalTrace t;
        int traced = evaluateTraced(testTables(), pos, t);
        ASSERT_EQ(traced, plain) << fen;
        if (t.mateProbe) continue;
        int mid = t.psqMiddle, end = t.psqEnd, extra = 0;
        for (const EvalTermScore& term : t.terms) {
            mid += term.middle;
            end += term.end;
            extra += term.extra;
        }
        ASSERT_EQ(mid, t.middleTotal) << fen;
        ASSERT_EQ(end, t.endTotal) << fen;
        ASSERT_EQ(extra, t.extraTotal) << fen;
        ASSERT_EQ(pos.sideToMove == White ? t.blended : -t.blended, plain) << fen;
    }
}

TEST(Evaluate, PositionIsLeftBitForBit) {
    std::vector<std::string> fens = positionsFromPlay(1500, 11);
    fens.push_back("6bk/8/6K1/8/8/8/8/Q7 w - - 0 1");
    fens.push_back("6k1/8/8/6N1/8/8/8/6KQ w - - 0 1");
    fens.push_back(flipFen("5rkr/5p1p/5P2/8/6Q1/8/8/6K1 w - - 0 1"));
    int probes = 0;
    for (const std::string& fen : fens) {
        Position pos = rootPosition(fen);
        Position before;
        std::memcpy(&before, &pos, sizeof pos);
        int score = evaluate(testTables(), pos);
        probes += score == 10000;
        ASSERT_EQ(std::memcmp(&before, &pos, sizeof pos), 0) << fen;
    }
    EXPECT_GE(probes, 2);
}

// Positions whose evaluation the colour flip may change, because the rules
// themselves are not mirror images there:
// - a queen with a square next to the enemy king in its attacks: black's
//   queen-contact rule differs from white's (it probes defended squares too
//   and counts its own attacks added by a white queen's defence test);
// - rooks on both sides: white's rooks narrow black's safe mobility area
//   before black's rooks count, never the other way round;
// - a king near the far edge (white on ranks 7-8, black on ranks 1-2) or a
//   pawn on its seventh rank: the king-zone shift and the outpost reach are
//   whole-board shifts that wrap to the next file for one colour and to the
//   previous file for the other.
bool symmetricRulesApply(const std::string& fen) {
    Position pos;
    if (!parseFen(pos, fen.c_str())) return false;
    const Bitboard occupied = pos.byColour[0] | pos.byColour[1];
    for (int colour = 0; colour < 2; ++colour) {
        const Bitboard enemyKingRing = kingAttacks[pos.kingSquare[1 - colour]];
        for (Bitboard q = pos.byPiece[pieceIndex(Queen, colour)]; q;) {
            Square s = popLsb(q);
            if ((bishopAttacks(s, occupied) | rookAttacks(s, occupied)) & enemyKingRing) return false;
        }
    }
    if (pos.byPiece[pieceIndex(Rook, 0)] && pos.byPiece[pieceIndex(Rook, 1)]) return false;
    if ((pos.kingSquare[0] & 7) >= 6 || (pos.kingSquare[1] & 7) <= 1) return false;
    const Bitboard rank2 = 0x0202020202020202ULL, rank7 = 0x4040404040404040ULL;
    if ((pos.byPiece[pieceIndex(Pawn, 0)] & rank7) || (pos.byPiece[pieceIndex(Pawn, 1)] & rank2)) return false;
    return true;
}

// Removes one side's rooks, so that more middle-game positions qualify.
std::string withoutRooks(const std::string& fen, char rook) {
    std::string out;
    size_t space = fen.find(' ');
    int empty = 0;
    for (size_t i = 0; i < space; ++i) {
        char c = fen[i];
        if (c == rook || (c >= '1' && c <= '8')) {
            empty += c == rook ? 1 : c - '0';
            continue;
        }
        if (empty) out += static_cast<char>('0' + empty), empty = 0;
        out += c;
    }
    if (empty) out += static_cast<char>('0' + empty);
    // Castling rights would name rooks that are gone.
    return out + fen.substr(space, 3) + "-" + fen.substr(fen.find(' ', space + 3));
}

TEST(Evaluate, ColourFlipGivesTheSameScore) {
    int compared = 0, withQueens = 0;
    std::vector<std::string> fens = positionsFromPlay(3000, 3);
    std::vector<std::string> candidates;
    for (size_t i = 0; i < fens.size(); ++i) {
        candidates.push_back(fens[i]);
        candidates.push_back(withoutRooks(fens[i], i % 2 ? 'r' : 'R'));
    }
    for (const std::string& fen : candidates) {
        if (!symmetricRulesApply(fen)) continue;
        std::string flipped = flipFen(fen);
        ASSERT_TRUE(symmetricRulesApply(flipped)) << fen;
        int score = rootEvaluation(fen);
        ASSERT_EQ(rootEvaluation(flipped), score) << fen << "  /  " << flipped;
        ++compared;
        Position pos;
        parseFen(pos, fen.c_str());
        withQueens += pos.byPiece[pieceIndex(Queen, 0)] && pos.byPiece[pieceIndex(Queen, 1)];
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(withQueens, 100);
}

TEST(Evaluate, MaterialIndexAboveTheTableBlendsAsPureMiddleGame) {
    // Five queens a side (walled in by their own pawns, so no queen sees the
    // enemy king) put the material index at 100.
    Position pos = rootPosition("qqq4k/qqp5/ppp5/8/8/PPP5/QQP5/QQQ4K w - - 0 1");
    EXPECT_GT(pos.materialIndex, 95);
    EvalTrace t;
    evaluateTraced(testTables(), pos, t);
    EXPECT_FALSE(t.mateProbe);
    EXPECT_EQ(t.endgameWeight, 0.0);
    EXPECT_EQ(t.blended, t.middleTotal + t.extraTotal);
}

}  // namespace

namespace {

TEST(Evaluate, OnlyBlacksProbeTriesDefendedContactSquares) {
    // Qh7 would mate (the g8 bishop that guards h7 is pinned by the a8 rook)
    // and Qg7 is an unguarded contact square that does not mate. White's
    // probe tries g7 only and finds nothing; in the colour-flipped position
    // black's probe also tries the guarded h2 and finds the mate.
    const std::string fen = "R5bk/4Q3/6P1/5N2/8/8/8/K7 w - - 0 1";
    EvalTrace white = traceOf(fen);
    EXPECT_FALSE(white.mateProbe);
    EXPECT_EQ(white.terms[TermQueenContact].middle, evalWeights.queenContact[Middle]);
    EXPECT_EQ(rootEvaluation(flipFen(fen)), 10000);
}

}  // namespace
