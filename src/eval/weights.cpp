// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Evaluation weights and the tables prepared from them at start-up.
#include "eval/weights.h"

#include "eval/eval.h"
#include "position/position.h"

// clang-format off
const EvalWeights evalWeights = {
    .knightMobility = {
        {-45, -22, -12, -8, -3, 2, 6, 7, 12},
        {-72, -37, -21, -10, -6, 7, 15, 27, 26}},
    .bishopMobility = {
        {-30, -19, -12, -5, 0, 4, 7, 11, 13, 20, 33, 47, 74, 75},
        {-60, -54, -34, -19, -9, 3, 10, 17, 25, 26, 32, 28, 62, 41}},
    .rookMobility = {
        {-24, -15, -12, -5, -4, 0, 1, 7, 10, 17, 22, 35, 47, 93, 133},
        {-69, -43, -28, -20, -12, -4, -1, 3, 9, 14, 21, 25, 28, 28, 31}},
    .queenMobility = {
        {-39, -17, -13, -6, -4, -2, 1, 3, 6, 8, 13, 16, 20, 30, 48, 73, 100, 135, 175, 201, 208,
         205, 205, 205, 205, 205, 205, 205},
        {-353, -162, -123, -85, -63, -42, -30, -15, 0, 13, 29, 39, 58, 69, 71, 74, 86, 96, 94, 92, 96, 91, 88,
         94, 94, 94, 94, 94}},
    .pawnDefendedKnight = {7, 1},
    .pawnDefendedBishop = {5, 20},
    .pawnDefendedRook = {9, 19},
    .knightFork = 159,
    // By Square: one line per file, ranks 1 to 8.
    .outpostBonus = {
        0, 0, 0,  0,  0,  0, 0, 0,   // a
        0, 0, 0,  9,  5, 33, 0, 0,   // b
        0, 0, 5, 16, -1, 31, 0, 0,   // c
        0, 0, 11, 19, 21, 22, 0, 0,  // d
        0, 0, 11, 19, 21, 22, 0, 0,  // e
        0, 0, 5, 16, -1, 31, 0, 0,   // f
        0, 0, 0,  9,  5, 33, 0, 0,   // g
        0, 0, 0,  0,  0,  0, 0, 0},  // h
    .outpostExtra = {
        0, 0, 0,  0,  0,  0, 0, 0,   // a
        0, 0, 0,  4,  4, -4, 0, 0,   // b
        0, 0, 8,  9, 26, 12, 0, 0,   // c
        0, 0, -5, 14, 18, 27, 0, 0,  // d
        0, 0, -5, 14, 18, 27, 0, 0,  // e
        0, 0, 8,  9, 26, 12, 0, 0,   // f
        0, 0, 0,  4,  4, -4, 0, 0,   // g
        0, 0, 0,  0,  0,  0, 0, 0},  // h
    .bishopXrayQueen = {32, 72},
    .bishopXrayKing = {18, 39},
    .rookXrayQueen = 15,
    .rookXrayKing = 33,
    .rookOpenFile = {44, 17},
    .rookHalfOpenFile = {18, 15},
    .rookBehindPasser = {0, 2, 29, 19, 8, -1, 0, 0},
    .queenContact = {-159, 192},
    .kingAttack = {
        53, 42, 51, 44, 48, 53, 55, 55, 60, 63,
        68, 73, 73, 88, 94, 100, 116, 128, 139, 156,
        172, 175, 185, 223, 232, 242, 253, 268, 281, 300,
        317, 332, 336, 347, 353, 353, 353, 353, 353, 360,
        378, 405, 446, 493, 551, 596, 662, 724, 779, 809,
        842, 897, 980, 1042, 1096, 1135, 1167, 1185, 1187, 1189,
        1191, 1602},
    .kingSafeSquares = {540, 206, 78, 17, 0, 0, 0, 0, 0},
    .passerKingDistance = {
        {{-188, 151, 235, 338},
         {-134, 85, 128, 272},
         {-153, 15, 81, 185},
         {-137, 6, 76, 126}},
        {{402, 331, 284, 189},
         {312, 306, 306, 272},
         {234, 247, 303, 324},
         {228, 243, 329, 377}}},
    .unstoppablePasser = 860,
    .bishopPair = 42,
    .noPawnsPenalty = 40,
    .minorOnlyPenalty = 76,
    .rookByPawns = {
        {-11, -8, 3, -4, 0, -4, -11, -25, -32},
        {58, 29, 23, 13, 0, -14, -30, -45, -69}},
    .bishopByPawns = {
        {-17, -17, -2, 16, 0, -13, -22, -27, -39},
        {12, 35, 27, 10, 0, -7, -14, -15, -12}},
    .knightByPawns = {
        {204, 135, 51, 10, 0, -3, -8, -10, -16},
        {-10, -34, -10, 7, 0, -10, -16, -16, -27}},
    .doubledPawn = {5, 14},
    .isolatedPawn = {7, 16},
    .passedPawn = {
        {0, 10, 0, 5, 13, 65, 0, 0},
        {0, -1, 7, 27, 69, 147, 0, 0}},
    .candidatePawn = {
        {0, -3, 1, 5, 21, 49, 0, 0},
        {0, -7, -2, 12, 44, 292, 0, 0}},
    .pawnDefAttack = {
        {{3, 1, 59}, {12, -8, 32}, {18, 0, 16}},
        {{5, -23, 3}, {16, -40, 9}, {13, -24, 4}}},
    .protectedPasser = {11, -4},
    .pawnMobility = {
        {2, 9, 15, -35},
        {14, 20, 27, -60}},
    .passerGroup = {
        {6, 26, 56, 70},
        {9, 42, 81, 94},
        {19, 39, 82, 132}},
};

// The first 13 entries are 0, so the factor begins to count at index 13. From there the steps are
// not monotone: index 18 gives 24 and index 19 gives 20. From 27 to 42 it stays at 32. The last
// valid index is 42.
const std::int32_t attackMaterialFactor[43] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          // 0..12
    9, 13, 17, 19, 20, 24, 20, 22, 24, 24, 26, 26, 28, 30, 32,      // 13..27
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};    // 28..42

// By Square: one line per file, ranks 1 to 8.
const std::int32_t kingSquareDanger[64] = {
    2, 2, 7, 15, 15, 15, 15, 15,   // a
    0, 2, 10, 15, 15, 15, 15, 15,  // b
    2, 4, 12, 15, 15, 15, 15, 15,  // c
    5, 8, 12, 15, 15, 15, 15, 15,  // d
    5, 8, 12, 15, 15, 15, 15, 15,  // e
    2, 4, 12, 15, 15, 15, 15, 15,  // f
    0, 2, 10, 15, 15, 15, 15, 15,  // g
    2, 2, 7, 15, 15, 15, 15, 15};  // h

// Columns follow the piece types shifted down by one, pawn first and king last. The king's value
// is 0 because both sides have exactly one, so any value would cancel out.
const std::int32_t psqPieceValue[2][6] = {
    {113, 367, 388, 537, 929, 0},
    {109, 470, 462, 741, 1491, 0}};

namespace {

// Positional values as rank rows from rank 8 down to rank 1, files a to d;
// files e to h mirror them.
using HalfTable = std::int16_t[8][4];

// The first row is rank 8, so -143 here belongs to a8 and, through the mirroring, to h8; the last
// row's -9 belongs to d1 and e1.
constexpr HalfTable knightMiddle = {
    {-143, -99, -73, -21},
    {-47, -58, 47, 22},
    {4, -6, 11, 28},
    {-17, 3, 13, 16},
    {-1, -12, 5, 14},
    {-24, -6, 3, 14},
    {-24, -8, -12, 5},
    {-55, -32, -22, -9}};
constexpr HalfTable knightEnd = {
    {-109, -61, -54, -45},
    {-50, -23, -27, -20},
    {-18, -14, 6, 0},
    {-14, 3, 25, 23},
    {-9, 5, 8, 18},
    {-34, -24, -11, 9},
    {-39, -33, -13, -9},
    {-60, -42, -21, -12}};
constexpr HalfTable bishopMiddle = {
    {-63, -76, -97, -123},
    {-72, -26, -30, -52},
    {-10, -18, 11, -14},
    {-21, -4, -8, -2},
    {-17, -21, -8, 14},
    {-12, 2, 10, 7},
    {-12, 19, 13, 4},
    {-12, 2, -5, -6}};
constexpr HalfTable bishopEnd = {
    {-11, -22, -9, -12},
    {-13, -4, -8, -6},
    {5, 0, -1, 1},
    {-1, -1, 7, 7},
    {-4, -7, 1, 8},
    {-9, 5, 3, 7},
    {-11, -2, 3, 5},
    {-12, 6, 4, 8}};
constexpr HalfTable rookMiddle = {
    {-23, 22, 43, 90},
    {10, 8, 52, 53},
    {-25, -1, -4, -4},
    {-26, -23, -8, -6},
    {-18, -20, -15, -10},
    {-17, -6, -3, -4},
    {-30, 1, 9, 9},
    {-2, 4, 13, 19}};
constexpr HalfTable rookEnd = {
    {24, 13, 21, 18},
    {27, 33, 35, 28},
    {7, 11, 7, 8},
    {-2, 4, 2, -3},
    {-12, -4, -1, -5},
    {-19, -9, -4, -2},
    {-16, -12, -4, 2},
    {-26, -11, -1, -2}};
constexpr HalfTable queenMiddle = {
    {-28, -52, 1, 28},
    {-10, -28, -14, -32},
    {-1, -1, 4, -2},
    {-19, -4, -8, -17},
    {6, -2, 5, -1},
    {11, 12, 15, 5},
    {-4, 16, 16, 14},
    {-7, 3, 8, 17}};
constexpr HalfTable queenEnd = {
    {-18, 4, 8, -3},
    {-27, -19, 6, 52},
    {-41, -14, 30, 21},
    {-14, -10, 14, 31},
    {-18, -21, -2, 14},
    {-39, -33, -5, -6},
    {-49, -50, -34, -15},
    {-73, -58, -42, -42}};
constexpr HalfTable kingMiddle = {
    {-85, -43, -27, -20},
    {-35, 34, 40, 14},
    {-12, 55, 45, 59},
    {-26, 25, 39, 50},
    {-42, 4, 22, 37},
    {-23, 82, 53, 16},
    {31, 66, 16, 28},
    {41, 45, -4, -7}};
// Ranks 8 to 4 carry the same numbers as kingMiddle; only the rows for ranks 3 to 1 differ between
// the phases. A change meant for both phases on the upper ranks has to be made in both tables.
constexpr HalfTable kingEnd = {
    {-85, -43, -27, -20},
    {-35, 34, 40, 14},
    {-12, 55, 45, 59},
    {-26, 25, 39, 50},
    {-42, 4, 22, 37},
    {-28, -3, 12, 25},
    {-15, -1, 5, 14},
    {-50, -29, -25, -24}};
// Pawns: ranks 1 and 8 are 0. The middle-game table is laid out for kings on
// files a to d and is the one table that is not file-symmetric.
constexpr HalfTable pawnEnd = {
    {0, 0, 0, 0},
    {209, 179, 196, 199},
    {26, 25, 12, -21},
    {20, 7, -2, -11},
    {1, -8, -9, -9},
    {-6, -8, -8, -4},
    {-12, -6, -2, -5},
    {0, 0, 0, 0}};
// All eight files are written out because the two wings differ, so this table cannot go through
// fillMirrored. Its zero row for rank 8 does not reach the final tables: buildPsqTables puts the
// queen's score on the promotion squares.
constexpr std::int16_t pawnMiddle[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {108, 178, 185, 260, 197, 136, 120, 82},
    {-14, -16, 40, 23, 26, 16, 1, -13},
    {0, -9, 15, 25, 7, -8, -7, -24},
    {5, 14, 9, 17, 14, -5, -15, -21},
    {19, 35, 26, 12, 8, -3, -10, -27},
    {18, 57, 39, 12, -4, 3, -6, -23},
    {0, 0, 0, 0, 0, 0, 0, 0}};

// The struct lets a constexpr function return the arrays, which a bare array type does not allow.
// The last index is rank * 8 + file, not the file * 8 + rank of Square, so it must be converted
// before use with board squares.
struct PsqBaseTables {
    std::int16_t v[2][6][64];
};

// Expands a half table to 64 entries by writing each value twice. For example, row 0, file 1 of a
// table goes to index 57 (b8) and index 62 (g8).
constexpr void fillMirrored(std::int16_t (&out)[64], const HalfTable& half) {
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 4; ++file) {
            // Rows are listed from rank 8 downwards, hence the flip: row 0 is rank index 7.
            int rank = 7 - row;
            out[rank * 8 + file] = half[row][file];
            out[rank * 8 + 7 - file] = half[row][file];
        }
}

// Gathers the tables by phase and by piece type less one. The pawn's middle-game part is copied
// file by file, as mirroring it would lose the e to h values; the other eleven parts go through
// fillMirrored.
constexpr PsqBaseTables makePsqBase() {
    PsqBaseTables t{};
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) t.v[Middle][0][(7 - row) * 8 + file] = pawnMiddle[row][file];
    fillMirrored(t.v[End][0], pawnEnd);
    fillMirrored(t.v[Middle][1], knightMiddle);
    fillMirrored(t.v[End][1], knightEnd);
    fillMirrored(t.v[Middle][2], bishopMiddle);
    fillMirrored(t.v[End][2], bishopEnd);
    fillMirrored(t.v[Middle][3], rookMiddle);
    fillMirrored(t.v[End][3], rookEnd);
    fillMirrored(t.v[Middle][4], queenMiddle);
    fillMirrored(t.v[End][4], queenEnd);
    fillMirrored(t.v[Middle][5], kingMiddle);
    fillMirrored(t.v[End][5], kingEnd);
    return t;
}

// Being constexpr, these values are ready before any start-up code runs, so buildPsqTables does
// not depend on the initialisation order for them.
constexpr PsqBaseTables psqBaseTables = makePsqBase();

}  // namespace
// clang-format on

const std::int16_t (&psqBase)[2][6][64] = psqBaseTables.v;

// One byte per material balance, filled by buildMaterialTable: a score s in white's favour is held
// as s / 2 + 127, so 127 means level and the resolution is two units.
std::uint8_t materialTable[MaterialTableBytes];

// Indexed by piece type less one, colour and Square. Black's entries are negated, so adding up the
// entries of all pieces gives white's score minus black's.
std::int16_t psqMiddleTable[6][2][64];
std::int16_t psqEndTable[6][2][64];

// Share of the endgame score in a blend, indexed by both sides' material at 10 per queen, 5 per
// rook and 3 per minor piece: 1 up to index 18, 0 from index 54.
double endgameWeight[96];

// Builds the signed tables from base values plus piece values, then patches the promotion squares,
// then fills layout 0 and derives the other layouts from it. The order matters, since each stage
// reads what the one before it wrote.
void buildPsqTables() {
    for (auto& byColour : psqMiddleTable)
        for (auto& row : byColour)
            for (auto& v : row) v = 0;
    for (auto& byColour : psqEndTable)
        for (auto& row : byColour)
            for (auto& v : row) v = 0;

    for (int t = 0; t < 6; ++t)
        for (Square s = 0; s < 64; ++s) {
            // Turns a Square (file * 8 + rank) into the base tables' rank * 8 + file. For c2, s is
            // 17 and i is 10.
            int i = (s & 7) * 8 + (s >> 3);
            int m = psqBase[Middle][t][i] + psqPieceValue[Middle][t];
            int e = psqBase[End][t][i] + psqPieceValue[End][t];
            psqMiddleTable[t][0][s] = static_cast<std::int16_t>(m);
            psqEndTable[t][0][s] = static_cast<std::int16_t>(e);
            // Black gets the negated value on the rank-mirrored square. A white pawn on a2 is
            // worth 18 + 113 = 131 in the middle game, so a black pawn on a7 gets -131.
            psqMiddleTable[t][1][s ^ 7] = static_cast<std::int16_t>(-m);
            psqEndTable[t][1][s ^ 7] = static_cast<std::int16_t>(-e);
        }

    // A pawn on its promotion rank is scored as the queen it becomes, so
    // make-move can treat a promotion as the pawn arriving there.
    const int pawn = Pawn - 1, queen = Queen - 1;
    // This has to follow the loop above, which sets the queen entries and would otherwise
    // overwrite the patch. On a8 a white pawn gets the queen's -28 + 929 = 901. Black's promotion
    // rank is rank index 0, and its values are already negated.
    for (int file = 0; file < 8; ++file) {
        Square top = makeSquare(file, 7), bottom = makeSquare(file, 0);
        psqMiddleTable[pawn][0][top] = psqMiddleTable[queen][0][top];
        psqEndTable[pawn][0][top] = psqEndTable[queen][0][top];
        psqMiddleTable[pawn][1][bottom] = psqMiddleTable[queen][1][bottom];
        psqEndTable[pawn][1][bottom] = psqEndTable[queen][1][bottom];
    }

    // Layout 0 is the one for both kings on files a to d. Piece types start at 1 in pieceIndex,
    // while the tables here start at 0, hence t + 1.
    for (int t = 0; t < 6; ++t)
        for (int c = 0; c < 2; ++c)
            for (Square s = 0; s < 64; ++s)
                psqLayouts[0][pieceIndex(t + 1, c)][s] = PsqPair{psqMiddleTable[t][c][s], psqEndTable[t][c][s]};
    // Must come last: it copies layout 0 whole into the other layouts and then rereads
    // psqMiddleTable for the pawns. File mirroring keeps the rank, so the promotion values stay on
    // the promotion ranks.
    buildPawnLayouts();
}

namespace {

// Rounds half away from zero.
int roundTerm(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

int byPawnsTerm(const std::int32_t (&w)[2][9], int white, int black, int whitePawns, int blackPawns, double v) {
    double middle = static_cast<double>(white * w[Middle][whitePawns] - black * w[Middle][blackPawns]);
    double end = static_cast<double>(white * w[End][whitePawns] - black * w[End][blackPawns]);
    // Rounding half away from zero treats both signs alike, so swapping the colours exactly
    // negates the term.
    return roundTerm(middle * (1 - v) + end * v);
}

}  // namespace

// Scores every combination of up to 8 pawns, 2 knights, 2 bishops, 2 rooks and 1 queen a side.
// Larger counts, such as a second queen, have no entry of their own and would land on another
// balance's index. endgameWeight is filled first because the loops below read it.
void buildMaterialTable() {
    for (int i = 0; i < 96; ++i) {
        // Linear between 18 and 54 and clamped outside. Index 36 gives a = 0.5 and so a weight of
        // 0.5.
        double a = 1 - (54 - i) / 36.0;
        if (a < 0) a = 0;
        if (a > 1) a = 1;
        endgameWeight[i] = 1 - a;
    }

    const EvalWeights& w = evalWeights;
    for (int wP = 0; wP <= 8; ++wP)
        for (int bP = 0; bP <= 8; ++bP)
            for (int wQ = 0; wQ <= 1; ++wQ)
                for (int bQ = 0; bQ <= 1; ++bQ)
                    for (int wR = 0; wR <= 2; ++wR)
                        for (int bR = 0; bR <= 2; ++bR)
                            for (int wB = 0; wB <= 2; ++wB)
                                for (int bB = 0; bB <= 2; ++bB)
                                    for (int wN = 0; wN <= 2; ++wN)
                                        for (int bN = 0; bN <= 2; ++bN) {
                                            // Mixed-radix index: each factor is the product of the
                                            // ranges before it, so no two combinations share an
                                            // entry. The full starting material gives the highest
                                            // index, 236195. Any code that looks up this table has
                                            // to use the same factors.
                                            int index = wN + 3 * bN + 9 * wB + 27 * bB + 81 * wR + 243 * bR +
                                                        729 * wQ + 1458 * bQ + 2916 * wP + 26244 * bP;
                                            int s = 0;
                                            if (wB >= 2) s += w.bishopPair;
                                            if (bB >= 2) s -= w.bishopPair;
                                            if (wP == 0) s -= w.noPawnsPenalty;
                                            if (bP == 0) s += w.noPawnsPenalty;
                                            // Without queen and rook, a side escapes the penalty
                                            // only with at least two minor pieces, one of them a
                                            // bishop. A lone minor, two knights or a bare king all
                                            // pay it, whatever the number of pawns.
                                            if (wQ == 0 && wR == 0 && (wN + wB < 2 || wB == 0))
                                                s -= w.minorOnlyPenalty;
                                            if (bQ == 0 && bR == 0 && (bN + bB < 2 || bB == 0))
                                                s += w.minorOnlyPenalty;
                                            // With these loop limits the index is at most 20 + 20
                                            // + 24 = 64, well within the 96 entries.
                                            double v = endgameWeight[10 * (wQ + bQ) + 5 * (wR + bR) +
                                                                     3 * (wN + bN + wB + bB)];
                                            s += byPawnsTerm(w.rookByPawns, wR, bR, wP, bP, v);
                                            s += byPawnsTerm(w.bishopByPawns, wB, bB, wP, bP, v);
                                            s += byPawnsTerm(w.knightByPawns, wN, bN, wP, bP, v);
                                            // The clamp keeps s / 2 within -127 to 127, so the
                                            // stored byte lies between 0 and 254; a larger score
                                            // would wrap around in the cast.
                                            if (s < -254) s = -254;
                                            if (s > 254) s = 254;
                                            // Integer division drops the odd unit towards zero for
                                            // both signs: 5 is stored as 129 and -5 as 125, while
                                            // -1, 0 and 1 all become 127.
                                            materialTable[index] = static_cast<std::uint8_t>(s / 2 + 127);
                                        }
}
