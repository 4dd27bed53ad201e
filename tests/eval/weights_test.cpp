// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Weights, piece-square tables, the phase blend and the material table.
#include <gtest/gtest.h>

#include <vector>

#include "eval/eval.h"
#include "eval/weights.h"
#include "search/tt.h"
#include "eval_test_support.h"

namespace {

// Packs the piece counts into one index in mixed radix. Knights, bishops and rooks are digits of 0
// to 2, queens of 0 or 1, pawns of 0 to 8, and each factor is the product of the sizes below it:
// 729 * 2 = 1458, 1458 * 2 = 2916, 2916 * 9 = 26244. A count beyond its digit carries into the
// next one, so three white knights would read as one black knight.
int signature(int wP, int bP, int wQ, int bQ, int wR, int bR, int wB, int bB, int wN, int bN) {
    return wN + 3 * bN + 9 * wB + 27 * bB + 81 * wR + 243 * bR + 729 * wQ + 1458 * bQ + 2916 * wP + 26244 * bP;
}

// Undoes the storage of an entry, which holds half the balance offset by 127: 127 gives 0, 147
// gives +40 and 122 gives -10. Results are therefore even, and positive ones favour white.
int balance(int sig) { return 2 * materialTable[sig] - 254; }

// The weight is the endgame's share of the blend: full up to index 18, none from 54 on. Index 36
// lies halfway, (54 - 36) / 36 = 0.5.
TEST(EndgameWeight, FixedPointsOfTheBlend) {
    struct Case {
        int index;
        double weight;
    } cases[] = {{0, 1.0}, {18, 1.0}, {36, 0.5}, {54, 0.0}, {64, 0.0}, {95, 0.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(endgameWeight[c.index], c.weight) << c.index;
}

TEST(EndgameWeight, FallsLinearlyBetweenTheEnds) {
    // Starts on the last index of full weight and stops at 53, so that the i + 1 read covers the
    // first zero at 54 and both corners of the slope are checked.
    for (int i = 18; i < 54; ++i) {
        EXPECT_GT(endgameWeight[i], endgameWeight[i + 1]) << i;
        EXPECT_NEAR(endgameWeight[i], (54 - i) / 36.0, 1e-12) << i;
    }
}

// The accessor clamps at both ends: a negative index reads entry 0, just as one past 95 reads
// entry 95.
TEST(EndgameWeight, IndexesAboveTheTableUseItsLastEntry) {
    EXPECT_EQ(endgameWeightAt(96), endgameWeight[95]);
    EXPECT_EQ(endgameWeightAt(130), endgameWeight[95]);
    EXPECT_EQ(endgameWeightAt(-3), endgameWeight[0]);
}

TEST(MaterialTable, EntriesOfTheEdgeCases) {
    struct Case {
        const char* name;
        int sig;
        int byte;
    } cases[] = {
        {"initial material", signature(8, 8, 1, 1, 2, 2, 2, 2, 2, 2), 127},
        {"K+P vs K", signature(1, 0, 0, 0, 0, 0, 0, 0, 0, 0), 147},
        {"K+N vs K", signature(0, 0, 0, 0, 0, 0, 0, 0, 1, 0), 122},
        {"bare kings", 0, 127},
    };
    for (const Case& c : cases) EXPECT_EQ(materialTable[c.sig], c.byte) << c.name;
    // With every digit at its maximum this is the highest index the digits can form, 2 * 2 * 81 *
    // 729 - 1 = 236195, which confirms the factors of the helper itself.
    EXPECT_EQ(signature(8, 8, 1, 1, 2, 2, 2, 2, 2, 2), 236195);
}

TEST(MaterialTable, BishopPairAgainstBishopAndKnight) {
    // Pawns and majors alike on both sides, so only the minor pieces differ:
    // the pair's bonus plus the by-pawn terms of the pieces involved.
    const int pawns = 6;
    // The phase index counts 10 a queen, 5 a rook and 3 a minor piece over both sides. Here it is
    // 20 + 20 + 12 = 52, so v is 2 / 36 and the middle-game terms carry nearly all the weight.
    const double v = endgameWeight[10 * 2 + 5 * 4 + 3 * 4];
    const EvalWeights& w = evalWeights;
    // Rounds halves away from zero. The cast truncates toward zero, so the half has to be added
    // with the sign of the value.
    auto rounded = [](double x) { return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5); };
    // The bishop and knight terms are rounded separately before they are added; rounding their sum
    // once could differ by one. The factors are white's count minus black's: 2 - 1 bishops and 0 -
    // 1 knights.
    int expected = w.bishopPair +
                   rounded((2 - 1) * w.bishopByPawns[Middle][pawns] * (1 - v) + (2 - 1) * w.bishopByPawns[End][pawns] * v) +
                   rounded(-1 * w.knightByPawns[Middle][pawns] * (1 - v) - 1 * w.knightByPawns[End][pawns] * v);
    int sig = signature(pawns, pawns, 1, 1, 2, 2, 2, 1, 0, 1);
    // An entry keeps only half the balance, so an odd unit is lost. Integer division followed by
    // doubling drops it from the expected value too, as 43 would become 42.
    EXPECT_EQ(balance(sig), expected / 2 * 2);
    EXPECT_GT(balance(sig), 0);
}

TEST(MaterialTable, ColourSwapNegatesEveryEntry) {
    // The loops visit each of the 81 * 4 * 9 * 9 * 9 = 236196 signatures once. The two sides'
    // counts share one variable: q holds white's queen in bit 0 and black's in bit 1, while r, b
    // and n hold white's count as the remainder by 3 and black's as the quotient.
    for (int wP = 0; wP <= 8; ++wP)
        for (int bP = 0; bP <= 8; ++bP)
            for (int q = 0; q < 4; ++q)
                for (int r = 0; r < 9; ++r)
                    for (int b = 0; b < 9; ++b)
                        for (int n = 0; n < 9; ++n) {
                            int sig = signature(wP, bP, q & 1, q >> 1, r % 3, r / 3, b % 3, b / 3, n % 3, n / 3);
                            int swapped = signature(bP, wP, q >> 1, q & 1, r / 3, r % 3, b / 3, b % 3, n / 3, n % 3);
                            // Opposite balances mean 2a - 254 = -(2b - 254), hence a + b = 254. A
                            // signature that is its own swap must then hold 127. The assertion
                            // ends the test at the first mismatch instead of reporting thousands.
                            ASSERT_EQ(materialTable[sig] + materialTable[swapped], 254) << sig;
                        }
}

TEST(MaterialTable, SignaturesOutsideTheWrittenRangeStayInside) {
    // Nine white pawns and more: only odd set-ups get there.
    EXPECT_EQ(materialBalance(MaterialTableEntries + 5000), balance(MaterialTableEntries - 1));
    EXPECT_EQ(materialBalance(262143), balance(MaterialTableEntries - 1));
    EXPECT_EQ(materialBalance(-7), balance(0));
    // One white pawn and nothing else is signature 2916, whose entry 147 decodes to 2 * 147 - 254
    // = 40.
    EXPECT_EQ(materialBalance(2916), 40);
}

TEST(PsqTables, PawnOnItsPromotionRankHoldsTheQueen) {
    // In every layout: make-move scores a promotion as the pawn arriving, so
    // the oriented pawn rows must still hold the queen's entries there.
    const int wp = pieceIndex(Pawn, 0), bp = pieceIndex(Pawn, 1), wq = pieceIndex(Queen, 0), bq = pieceIndex(Queen, 1);
    for (int layout = 0; layout < PsqLayoutCount; ++layout) {
        // Points at rows of 64 squares, so the layout is indexed by piece and then square without
        // being copied.
        const PsqPair (*psq)[64] = psqLayouts[layout];
        for (int file = 0; file < 8; ++file) {
            // White pawns promote on the top rank and black pawns on the bottom one, so each
            // colour is compared with its own queen there.
            Square top = makeSquare(file, 7), bottom = makeSquare(file, 0);
            EXPECT_EQ(psq[wp][top].middle, psq[wq][top].middle) << layout << " " << file;
            EXPECT_EQ(psq[wp][top].end, psq[wq][top].end) << layout << " " << file;
            EXPECT_EQ(psq[bp][bottom].middle, psq[bq][bottom].middle) << layout << " " << file;
            EXPECT_EQ(psq[bp][bottom].end, psq[bq][bottom].end) << layout << " " << file;
        }
    }
    // e8: queen value 929 / 1491 plus the d8 (= e8) queen entries 28 / -3.
    EXPECT_EQ(psqLayouts[0][wp][makeSquare(4, 7)].middle, 929 + 28);
    EXPECT_EQ(psqLayouts[0][wp][makeSquare(4, 7)].end, 1491 - 3);
    EXPECT_EQ(psqLayouts[0][bp][makeSquare(4, 0)].middle, -(929 + 28));
}

TEST(PsqTables, BlackEntriesAreNegatedMirrors) {
    // Knight g8 (black) against knight g1 (white): -(367 - 32), -(470 - 42).
    EXPECT_EQ(psqLayouts[0][pieceIndex(Knight, 1)][makeSquare(6, 7)].middle, -(367 - 32));
    EXPECT_EQ(psqLayouts[0][pieceIndex(Knight, 1)][makeSquare(6, 7)].end, -(470 - 42));
    for (int type = Knight; type <= King; ++type)
        for (Square s = 0; s < 64; ++s) {
            // A square is file * 8 + rank, so s ^ 7 flips the rank and keeps the file: g8 is 55
            // and 55 ^ 7 = 48 is g1.
            EXPECT_EQ(psqLayouts[0][pieceIndex(type, 1)][s ^ 7].middle, -psqLayouts[0][pieceIndex(type, 0)][s].middle);
            EXPECT_EQ(psqLayouts[0][pieceIndex(type, 1)][s ^ 7].end, -psqLayouts[0][pieceIndex(type, 0)][s].end);
        }
    // These tables are indexed from zero, t being the piece type minus one, so this loop covers
    // the pawns that the loop above leaves out.
    for (int t = 0; t < 6; ++t)
        for (Square s = 0; s < 64; ++s) {
            EXPECT_EQ(psqMiddleTable[t][1][s ^ 7], -psqMiddleTable[t][0][s]);
            EXPECT_EQ(psqEndTable[t][1][s ^ 7], -psqEndTable[t][0][s]);
        }
}

TEST(PsqTables, EndgameHalvesCarryValuePlusPosition) {
    // Spot values, converted from the rank-major source: a1 rook, d4 knight,
    // b3 king (the one king square whose halves differ strongly).
    struct Case {
        int type;
        Square s;
        int middle, end;
    } cases[] = {
        {Rook, makeSquare(0, 0), 537 - 2, 741 - 26},
        {Knight, makeSquare(3, 3), 367 + 14, 470 + 18},
        {King, makeSquare(1, 2), 82, -3},
        {Bishop, makeSquare(3, 7), 388 - 123, 462 - 12},
        {Pawn, makeSquare(3, 6), 113 + 260, 109 + 199},
    };
    for (const Case& c : cases) {
        // The middle half is read from the separate table and the end half from the combined
        // layout, so both forms are exercised. The king's row has no piece value added, only its
        // position terms.
        EXPECT_EQ(psqMiddleTable[c.type - 1][0][c.s], c.middle) << c.type << " " << c.s;
        EXPECT_EQ(psqLayouts[0][pieceIndex(c.type, 0)][c.s].end, c.end) << c.type << " " << c.s;
    }
}

TEST(PsqBase, ElevenTablesAreFileSymmetricAndPawnEdgesEmpty) {
    for (int phase = 0; phase < 2; ++phase)
        for (int t = 0; t < 6; ++t) {
            // The middle-game pawn table is the one that differs between the wings, which is what
            // gives the orientation of the pawn rows its effect. The symmetry check would fail on
            // it.
            if (phase == Middle && t == 0) continue;
            for (int rank = 0; rank < 8; ++rank)
                for (int file = 0; file < 4; ++file)
                    EXPECT_EQ(psqBase[phase][t][rank * 8 + file], psqBase[phase][t][rank * 8 + 7 - file])
                        << phase << " " << t << " " << rank << " " << file;
        }
    for (int phase = 0; phase < 2; ++phase)
        for (int file = 0; file < 8; ++file) {
            // Pawns have no position value on their first and last ranks. The queen's entries on
            // the promotion rank appear only in the tables built from these.
            EXPECT_EQ(psqBase[phase][0][file], 0);
            EXPECT_EQ(psqBase[phase][0][56 + file], 0);
        }
    // The middle-game pawn table favours the queen's wing on rank 2.
    EXPECT_EQ(psqBase[Middle][0][8 + 1], 57);
    EXPECT_EQ(psqBase[Middle][0][8 + 7], -23);
}

TEST(PsqBase, SumsOfEachTable) {
    // Sums of the source tables, so a slip in any one value shows.
    const int sums[2][6] = {{1502, -968, -1254, 176, -138, 956},
                            {1526, -1290, -126, 214, -906, 30}};
    for (int phase = 0; phase < 2; ++phase)
        for (int t = 0; t < 6; ++t) {
            int sum = 0;
            for (int i = 0; i < 64; ++i) sum += psqBase[phase][t][i];
            EXPECT_EQ(sum, sums[phase][t]) << phase << " " << t;
        }
}

TEST(EvalWeightTables, KingTablesAreFileSymmetric) {
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            // The file is the high part of the index here, so its mirror is (7 - file) * 8 + rank:
            // c5 is 20 and f5 is 44.
            EXPECT_EQ(kingSquareDanger[file * 8 + rank], kingSquareDanger[(7 - file) * 8 + rank]);
            EXPECT_EQ(evalWeights.outpostBonus[file * 8 + rank], evalWeights.outpostBonus[(7 - file) * 8 + rank]);
            EXPECT_EQ(evalWeights.outpostExtra[file * 8 + rank], evalWeights.outpostExtra[(7 - file) * 8 + rank]);
        }
    int danger = 0;
    for (int v : kingSquareDanger) danger += v;
    EXPECT_EQ(danger, 18 + 32 + 82 + 40 * 15);
    EXPECT_EQ(evalWeights.outpostBonus[makeSquare(2, 4)], -1);  // c5
    EXPECT_EQ(evalWeights.outpostExtra[makeSquare(5, 4)], 26);  // f5 mirrors c5
}

TEST(EvalWeightTables, AttackMaterialFactorClampsAtTheLastEntry) {
    // The factor jumps from 0 at 12 to 9 at 13, so an index off by one shows here. It has reached
    // 32 by 27, and 62 still reads 32 through the clamp.
    EXPECT_EQ(attackMaterialFactorAt(12), 0);
    EXPECT_EQ(attackMaterialFactorAt(13), 9);
    EXPECT_EQ(attackMaterialFactorAt(27), 32);
    EXPECT_EQ(attackMaterialFactorAt(42), 32);
    EXPECT_EQ(attackMaterialFactorAt(62), 32);
    int sum = 0;
    for (int v : attackMaterialFactor) sum += v;
    EXPECT_EQ(sum, 334 + 15 * 32);
}

// Flattened view of a weight table of any shape.
template <typename T>
std::vector<int> flat(const T& table) {
    // Reads the table as consecutive 32-bit integers, so T must consist of nothing else and have
    // no padding. Nested arrays come out with the last index running fastest, and the ordered
    // checksums depend on that order: exchanging two dimensions changes them.
    const auto* first = reinterpret_cast<const std::int32_t*>(&table);
    return std::vector<int>(first, first + sizeof(table) / sizeof(std::int32_t));
}

TEST(EvalWeightTables, SumsAndOrderedChecksums) {
    // The sum catches a changed value, the position-weighted sum (first
    // entry times 1, second times 2, ...) a swapped pair.
    const EvalWeights& w = evalWeights;
    // A weight changed on purpose needs both of its figures updated. For protectedPasser, the
    // values 11 and -4 give the sum 7 and the ordered sum 11 - 2 * 4 = 3; swapped they would still
    // sum to 7 but give 18.
    struct Case {
        const char* name;
        std::vector<int> values;
        int sum, ordered;
    } cases[] = {
#define CHECK(member) flat(w.member)
        {"knightMobility", CHECK(knightMobility), -134, -275},
        {"bishopMobility", CHECK(bishopMobility), 286, 6631},
        {"rookMobility", CHECK(rookMobility), 287, 6080},
        {"queenMobility", CHECK(queenMobility), 2984, 98903},
        {"pawnDefendedKnight", CHECK(pawnDefendedKnight), 8, 9},
        {"pawnDefendedBishop", CHECK(pawnDefendedBishop), 25, 45},
        {"pawnDefendedRook", CHECK(pawnDefendedRook), 28, 47},
        {"outpostBonus", CHECK(outpostBonus), 342, 11306},
        {"outpostExtra", CHECK(outpostExtra), 226, 7462},
        {"bishopXrayQueen", CHECK(bishopXrayQueen), 104, 176},
        {"bishopXrayKing", CHECK(bishopXrayKing), 57, 96},
        {"rookOpenFile", CHECK(rookOpenFile), 61, 78},
        {"rookHalfOpenFile", CHECK(rookHalfOpenFile), 33, 48},
        {"rookBehindPasser", CHECK(rookBehindPasser), 57, 201},
        {"queenContact", CHECK(queenContact), 33, 225},
        {"kingAttack", CHECK(kingAttack), 26703, 1243865},
        {"kingSafeSquares", CHECK(kingSafeSquares), 841, 1254},
        {"passerKingDistance", CHECK(passerKingDistance), 5773, 122934},
        {"rookByPawns", CHECK(rookByPawns), -127, -1976},
        {"bishopByPawns", CHECK(bishopByPawns), -85, -633},
        {"knightByPawns", CHECK(knightByPawns), 247, -1298},
        {"doubledPawn", CHECK(doubledPawn), 19, 33},
        {"isolatedPawn", CHECK(isolatedPawn), 23, 39},
        {"passedPawn", CHECK(passedPawn), 342, 3841},
        {"candidatePawn", CHECK(candidatePawn), 412, 5128},
        {"pawnDefAttack", CHECK(pawnDefAttack), 96, 140},
        {"protectedPasser", CHECK(protectedPasser), 7, 3},
        {"pawnMobility", CHECK(pawnMobility), -8, -176},
        {"passerGroup", CHECK(passerGroup), 656, 5169},
#undef CHECK
        {"attackMaterialFactor", flat(attackMaterialFactor), 814, 24662},
        {"kingSquareDanger", flat(kingSquareDanger), 732, 24424},
        {"psqPieceValue", flat(psqPieceValue), 5607, 41296},
    };
    for (const Case& c : cases) {
        int sum = 0, ordered = 0;
        for (size_t i = 0; i < c.values.size(); ++i) {
            sum += c.values[i];
            // The position is cast to int before multiplying, because a size_t factor would turn
            // negative weights into huge unsigned values.
            ordered += static_cast<int>(i + 1) * c.values[i];
        }
        EXPECT_EQ(sum, c.sum) << c.name;
        EXPECT_EQ(ordered, c.ordered) << c.name;
    }
    // Single weights have no order to check, so they are compared directly. The passed-pawn race
    // tests expect this same 860 for an uncatchable pawn.
    EXPECT_EQ(w.knightFork, 159);
    EXPECT_EQ(w.rookXrayQueen, 15);
    EXPECT_EQ(w.rookXrayKing, 33);
    EXPECT_EQ(w.unstoppablePasser, 860);
    EXPECT_EQ(w.bishopPair, 42);
    EXPECT_EQ(w.noPawnsPenalty, 40);
    EXPECT_EQ(w.minorOnlyPenalty, 76);
}

}  // namespace
