// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// A second, deliberately plain evaluation written square by square from the
// rules (coordinates, ray walks, one loop serving both colours), compared with
// the bitboard evaluation over many positions. The two share only the weight
// tables, the pawn structure, the passed-pawn race and the move generation the
// mate probe calls; every mask, area, count and condition is computed anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/weights.h"
#include "eval_test_support.h"

namespace {

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
// Squares are numbered file by file, so c5 is 2 * 8 + 4 = 20 and adding 1 moves one rank up.
int fileOf(int s) { return s >> 3; }
int rankOf(int s) { return s & 7; }
// Yields an empty set off the board, so callers can OR in steps past an edge without testing them
// first; the check also keeps the shift count within 0 to 63.
Bitboard bitAt(int file, int rank) { return onBoard(file, rank) ? Bitboard{1} << (file * 8 + rank) : 0; }
bool has(Bitboard b, int s) { return (b >> s) & 1; }
// Each round clears the lowest set bit, so the loop runs once per member.
int countOf(Bitboard b) {
    int n = 0;
    for (; b; b &= b - 1) ++n;
    return n;
}

// Steps are taken in file and rank, not in square numbers, so a step over an edge vanishes instead
// of landing on a neighbouring file.
Bitboard stepSet(int s, const int (*deltas)[2], int count) {
    Bitboard b = 0;
    for (int i = 0; i < count; ++i) b |= bitAt(fileOf(s) + deltas[i][0], rankOf(s) + deltas[i][1]);
    return b;
}

// Each pair is a file step followed by a rank step, the order stepSet and slide read them in.
const int KnightDeltas[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int KingDeltas[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
const int DiagonalDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int StraightDirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

Bitboard knightSet(int s) { return stepSet(s, KnightDeltas, 8); }
Bitboard kingSet(int s) { return stepSet(s, KingDeltas, 8); }

// Squares along the directions up to and including the first occupied one.
Bitboard slide(int s, const int (*dirs)[2], Bitboard occupied) {
    // The blocking square is included whatever its colour; callers mask out their own pieces where
    // that matters. With an empty `occupied` the rays run to the edge, which the x-ray terms use.
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
        while (onBoard(f, r)) {
            b |= bitAt(f, r);
            if (has(occupied, f * 8 + r)) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return b;
}

// Occupied squares strictly between s and t, walking from s along the line
// that reaches t (t is known to lie on one of the given directions).
int occupiedBetween(int s, int t, Bitboard occupied) {
    // Each comparison pair gives -1, 0 or 1. From a1 (0) to d4 (27) both steps are 1, so the walk
    // tests b2 (9) and c3 (18) and stops at 27. The two squares must differ and be aligned, since
    // reaching t is the sole way out of the loop.
    int df = (fileOf(t) > fileOf(s)) - (fileOf(t) < fileOf(s));
    int dr = (rankOf(t) > rankOf(s)) - (rankOf(t) < rankOf(s));
    int n = 0;
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; f * 8 + r != t; f += df, r += dr) n += has(occupied, f * 8 + r);
    return n;
}

// The score is from the view of the side to move; `mate` marks the early return of the queen
// probe, whose score is 10000.
struct Reference {
    int score = 0;
    bool mate = false;
};

// Piece types are handled in the order knights, bishops, rooks, queens, each for White and then
// Black. `att`, `safe`, `units` and `mat` build up along the way and later passes read them, so
// reordering the loops changes results. The position is not const because the mate probe makes and
// takes back moves on it.
Reference referenceEvaluate(Position& pos) {
    const EvalWeights& w = evalWeights;
    auto pieces = [&](int type, int colour) { return pos.byPiece[pieceIndex(type, colour)]; };
    const Bitboard occupied = pos.byColour[0] | pos.byColour[1];
    const int toMove = pos.sideToMove - 1;  // colour index
    const int king[2] = {pos.kingSquare[0], pos.kingSquare[1]};
    const int sign[2] = {1, -1};
    const int up[2] = {1, -1};
    auto relativeRank = [](int colour, int s) { return colour == 0 ? rankOf(s) : 7 - rankOf(s); };
    // Flipping the three rank bits mirrors a square within its file: c4 (19) becomes 19 ^ 7 = 20,
    // c5. One table laid out for White thus serves both colours.
    auto whiteView = [](int colour, int s) { return colour == 0 ? s : s ^ 7; };

    PawnScore ps = evaluatePawns(testTables(), pos);
    int mid = ps.middle, end = ps.end;
    // `extra` collects terms that count in full at any phase, unlike `mid` and `end`, which are
    // blended. A table entry of 127 is neutral: 2 * 127 - 254 = 0.
    int extra = 2 * materialTable[pos.materialSignature] - 254;

    Bitboard zone[2], pawnAtt[2];
    for (int c = 0; c < 2; ++c) {
        zone[c] = kingSet(king[c]) | bitAt(fileOf(king[c]), rankOf(king[c]));
        // The ring moved one step toward the enemy, counted in plain square
        // numbers: past the last rank of a file it continues on the next
        // (white) or previous (black) file.
        for (Bitboard r = kingSet(king[c]); r; r &= r - 1) {
            // The lowest set bit minus one has as many ones as that bit's square number. For a
            // white king on e8, d8 (31) moves to 32, which is e1, so e1 joins the zone.
            int t = popCount((r & (~r + 1)) - 1) + up[c];
            if (t >= 0 && t < 64) zone[c] |= Bitboard{1} << t;
        }
        pawnAtt[c] = 0;
        for (Bitboard p = pieces(Pawn, c); p; p &= p - 1) {
            int s = popCount((p & (~p + 1)) - 1);
            pawnAtt[c] |= bitAt(fileOf(s) - 1, rankOf(s) + up[c]) | bitAt(fileOf(s) + 1, rankOf(s) + up[c]);
        }
    }
    // Starts with pawn attacks and gains those of the pieces as they are visited. King attacks are
    // left out, so code that needs them adds them itself.
    Bitboard att[2] = {pawnAtt[0], pawnAtt[1]};
    Bitboard area[2], safe[2];
    // Both begin as squares free of own pieces and of enemy pawn attacks. `area` stays fixed and
    // serves knights and bishops; `safe` also loses squares attacked by enemy knights, bishops and
    // rooks, and serves rooks and queens.
    for (int c = 0; c < 2; ++c) area[c] = safe[c] = ~pos.byColour[c] & ~pawnAtt[1 - c];
    int units[2] = {0, 0};  // pressure on that colour's king
    // Piece material without pawns: 3 for a minor piece, 5 for a rook, 10 for a queen. The
    // king-safety condition and the passer race read it once all passes are done.
    int mat[2] = {0, 0};

    for (int c = 0; c < 2; ++c) {
        const int kinds[3] = {Knight, Bishop, Rook};
        const std::int32_t* weights[3] = {w.pawnDefendedKnight, w.pawnDefendedBishop, w.pawnDefendedRook};
        for (int k = 0; k < 3; ++k) {
            int d = countOf(pieces(kinds[k], c) & pawnAtt[c]);
            mid += sign[c] * weights[k][Middle] * d;
            end += sign[c] * weights[k][End] * d;
        }
    }

    // Returns a copy in ascending square order, so a loop over it is not disturbed when the mate
    // probe changes the position's bitboards.
    auto squaresOf = [](Bitboard b) {
        std::vector<int> out;
        for (int s = 0; s < 64; ++s)
            if (has(b, s)) out.push_back(s);
        return out;
    };
    auto colourClass = [](int s) {
        Bitboard b = 0;
        for (int t = 0; t < 64; ++t)
            if ((fileOf(t) + rankOf(t)) % 2 == (fileOf(s) + rankOf(s)) % 2) b |= Bitboard{1} << t;
        return b;
    };

    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        for (int s : squaresOf(pieces(Knight, c))) {
            Bitboard a = knightSet(s);
            att[c] |= a;
            safe[e] &= ~a;
            mat[c] += 3;
            int n = countOf(a & area[c]);
            mid += sign[c] * w.knightMobility[Middle][n];
            end += sign[c] * w.knightMobility[End][n];
            units[e] += 2 * countOf(a & zone[e]);
            if (toMove == c) {
                for (int q : squaresOf(a & knightSet(king[e]))) {
                    // The landing square already checks the king; it must also hit a queen, be in
                    // `area`, and not be covered by an enemy knight. Other guards are not
                    // considered. The break limits a knight with several such squares to one
                    // bonus.
                    if ((knightSet(q) & pieces(Queen, e)) && has(area[c], q) && !(knightSet(q) & pieces(Knight, e))) {
                        extra += sign[c] * w.knightFork;
                        break;
                    }
                }
            }
            const int v = whiteView(c, s);
            if (w.outpostBonus[v] != 0 && has(pawnAtt[c], s)) {
                // Enemy pawn attacks now or after one to three steps toward
                // this side, as plain square-number moves.
                bool reached = false;
                // An enemy pawn that attacks a square further ahead will attack this one after
                // advancing. For a white knight on c5 the squares c5 to c8 are tested, so a black
                // pawn on d7, attacking c6, denies the outpost.
                for (int steps = 0; steps <= 3; ++steps) {
                    int t = s + up[c] * steps;
                    if (t >= 0 && t < 64 && has(pawnAtt[e], t)) reached = true;
                }
                if (!reached) {
                    extra += sign[c] * w.outpostBonus[v];
                    // The further bonus needs an enemy with no knight at all and no bishop on this
                    // square's colour, so no enemy minor piece could ever take the knight there.
                    if (!pieces(Knight, e) && !(pieces(Bishop, e) & colourClass(s)))
                        extra += sign[c] * w.outpostExtra[v];
                }
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        for (int s : squaresOf(pieces(Bishop, c))) {
            const Bitboard rays = slide(s, DiagonalDirs, 0);
            for (int t : squaresOf(rays & (pieces(Queen, e) | (Bitboard{1} << king[e])))) {
                // Exactly one piece of either colour must stand between; with none the bishop
                // attacks the target directly, and that is not scored here.
                if (occupiedBetween(s, t, occupied) != 1) continue;
                // The choice looks at the whole set of rays, not at `t`: with an enemy queen
                // anywhere on them, a king target takes the queen weight too. The rook pass
                // chooses in the same way.
                const std::int32_t* x = (rays & pieces(Queen, e)) ? w.bishopXrayQueen : w.bishopXrayKing;
                mid += sign[c] * x[Middle];
                end += sign[c] * x[End];
            }
            mat[c] += 3;
            Bitboard b = slide(s, DiagonalDirs, occupied);
            att[c] |= b;
            safe[e] &= ~b;
            int n = countOf(b & area[c]);
            mid += sign[c] * w.bishopMobility[Middle][n];
            end += sign[c] * w.bishopMobility[End][n];
            units[e] += 2 * countOf(b & zone[e]);
        }
    }
    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        for (int s : squaresOf(pieces(Rook, c))) {
            const Bitboard rays = slide(s, StraightDirs, 0);
            for (int t : squaresOf(rays & (pieces(Queen, e) | (Bitboard{1} << king[e]))))
                if (occupiedBetween(s, t, occupied) == 1)
                    mid += sign[c] * ((rays & pieces(Queen, e)) ? w.rookXrayQueen : w.rookXrayKing);
            const Bitboard file = Bitboard{0xFF} << (8 * fileOf(s));
            // A file with an own pawn earns nothing; without one, an enemy pawn makes it half-open
            // and no pawn at all makes it open.
            if (!(pieces(Pawn, c) & file)) {
                const std::int32_t* x = (pieces(Pawn, e) & file) ? w.rookHalfOpenFile : w.rookOpenFile;
                mid += sign[c] * x[Middle];
                end += sign[c] * x[End];
            }
            Bitboard r = slide(s, StraightDirs, occupied);
            // The first piece ahead of the rook on its file.
            for (int rk = rankOf(s) + up[c]; rk >= 0 && rk < 8; rk += up[c]) {
                const int p = fileOf(s) * 8 + rk;
                if (!has(occupied, p)) continue;
                const int rel = relativeRank(c, p);
                // Relative ranks count from 0, so 2 to 6 means the third to seventh rank. The pawn
                // is passed if no own pawn is ahead on its file and no enemy pawn is ahead on its
                // own or a neighbouring file; pawns level with it do not count.
                if (has(pieces(Pawn, c), p) && rel >= 2 && rel <= 6) {
                    bool passed = true;
                    for (int ahead = rk + up[c]; ahead >= 0 && ahead < 8; ahead += up[c]) {
                        if (has(pieces(Pawn, c), fileOf(p) * 8 + ahead)) passed = false;
                        for (int df = -1; df <= 1; ++df)
                            if (onBoard(fileOf(p) + df, ahead) && has(pieces(Pawn, e), (fileOf(p) + df) * 8 + ahead))
                                passed = false;
                    }
                    // The table runs by distance to promotion: a white pawn on a6 has relative
                    // rank 5 and uses entry 2.
                    if (passed) end += sign[c] * w.rookBehindPasser[7 - rel];
                }
                break;
            }
            att[c] |= r;
            mat[c] += 5;
            safe[e] &= ~r;
            // White's rooks have already cut `safe[1]` when Black's are counted, while White's
            // count here knows nothing of Black's rooks. With rooks on a1 and a8 and the file
            // empty between, a2 to a7 are lost to Black's count but not to White's.
            int n = countOf(r & safe[c]);
            mid += sign[c] * w.rookMobility[Middle][n];
            end += sign[c] * w.rookMobility[End][n];
            units[e] += 4 * countOf(r & zone[e]);
        }
    }
    auto queenSet = [&](int s) { return slide(s, DiagonalDirs, occupied) | slide(s, StraightDirs, occupied); };
    // Tries the queen on each target and reports whether one leaves the enemy king attacked with
    // no evasion generated. The move is taken back before either return, so the position comes out
    // unchanged. The stored king squares stay valid because the queen alone moves.
    auto mates = [&](int from, Bitboard targets, int enemy) {
        Move list[MaxMoves];
        for (int q : squaresOf(targets)) {
            UndoRecord undo;
            makeMove(pos, static_cast<Square>(from), static_cast<Square>(q), undo);
            int checker = findAttacker(pos, static_cast<Square>(king[enemy]), enemy + 1);
            bool mate = checker != 0 && generateEvasions(pos, list, static_cast<Square>(king[enemy]), checker - 64) == 0;
            unmakeMove(pos, undo);
            if (mate) return true;
        }
        return false;
    };
    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        for (int s : squaresOf(pieces(Queen, c))) {
            Bitboard q = queenSet(s);
            // Squares next to the enemy king that the queen can reach and that a pawn, an earlier
            // piece or the own king supports. This queen's attacks join `att[c]` further down, so
            // normally it does not support itself.
            Bitboard contact = (att[c] | kingSet(king[c])) & kingSet(king[e]) & q & ~pos.byColour[c];
            if (contact) {
                // Black's queens have not been visited yet, so the attacks of the lowest-numbered
                // one are added by hand to see whether it defends. For Black's turn in the loop
                // White's queens are already in. The addition persists, so that black queen's own
                // attacks later count as support.
                if (c == 0 && pieces(Queen, 1)) att[1] |= queenSet(squaresOf(pieces(Queen, 1))[0]);
                const Bitboard undefended = contact & ~att[e];
                if (undefended && toMove == c) {
                    // Black tries its defended contact squares too.
                    if (mates(s, c == 0 ? undefended : contact, e)) return {10000, true};
                    // Reached when the probe found no mate: the contact still earns 30 units and
                    // the bonus. If all contact squares are defended, the side to move gets 5
                    // units instead.
                    units[e] += 30;
                    mid += sign[c] * w.queenContact[Middle];
                    end += sign[c] * w.queenContact[End];
                }
                if (!undefended && toMove == c) units[e] += 5;
            }
            mat[c] += 10;
            att[c] |= q;
            int n = countOf(q & safe[c]);
            mid += sign[c] * w.queenMobility[Middle][n];
            end += sign[c] * w.queenMobility[End][n];
            units[e] += 3 * countOf(q & zone[e]);
        }
    }

    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        // Here `c` owns the king and `e` attacks it. A queen alone (10) is too little; a queen and
        // a minor piece (13) are enough. Units gathered against a king skipped here have no
        // effect.
        if (mat[e] <= 12 || !pieces(Queen, e)) continue;
        Bitboard edgeless = 0;
        for (Bitboard p = pieces(Pawn, e); p; p &= p - 1) {
            int s = popCount((p & (~p + 1)) - 1);
            // Pawns on the a and h files are left out, so this set differs from `pawnAtt`. A zone
            // square adds one unit however many pawns attack it.
            if (fileOf(s) >= 1 && fileOf(s) <= 6)
                edgeless |= bitAt(fileOf(s) - 1, rankOf(s) + up[e]) | bitAt(fileOf(s) + 1, rankOf(s) + up[e]);
        }
        units[c] += countOf(zone[c] & edgeless);
        const int k = king[c];
        // Looks at the two ranks before a king still on its first two ranks, over its own and the
        // neighbouring files. No own pawn there adds 2 units, one adds 1, two or more add none.
        if (relativeRank(c, k) <= 1) {
            int count = 0;
            for (int df = -1; df <= 1; ++df)
                for (int dr = 1; dr <= 2; ++dr) {
                    int f = fileOf(k) + df, r = rankOf(k) + dr * up[c];
                    if (onBoard(f, r) && has(pieces(Pawn, c), f * 8 + r)) ++count;
                }
            if (count < 2) units[c] += 2 - count;
        }
        units[c] += kingSquareDanger[whiteView(c, k)];
        // Needs the finished attack sets, queens included. Squares held by the king's own pieces
        // still count, so the index runs from 0 to 8.
        int safeSquares = countOf(kingSet(k) & ~att[e] & ~kingSet(king[e]));
        end -= sign[c] * w.kingSafeSquares[safeSquares];
        int u = units[c] < 61 ? units[c] : 61;
        int m = mat[e] < 42 ? mat[e] : 42;
        // Both indices are capped at 61 and 42. The shift divides by 32 before the sign is
        // applied, so both colours round alike: 185 * 24 = 4440 gives 138.
        extra -= sign[c] * ((w.kingAttack[u] * attackMaterialFactor[m]) >> 5);
    }

    extra += passerRace(pos, mat[0], mat[1]);

    // The terms so far are from White's view. They are turned before the piece-square sums are
    // added, because those sums already take the view of the side to move.
    if (toMove == 1) {
        mid = -mid;
        end = -end;
        extra = -extra;
    }
    const double m = static_cast<double>(mid) + pos.psqMiddle;
    const double en = static_cast<double>(end) + pos.psqEnd;
    const int phase = pos.materialIndex < 95 ? pos.materialIndex : 95;
    // Weight 0 gives the pure middle game and weight 1 the pure endgame, with `extra` whole in
    // both. With m = 100, en = 40, extra = 10 and weight 0.25 this is -15 + 110 = 95. The cast
    // drops the fraction toward zero, and since scores are compared exactly, regrouping the
    // floating-point sum could change a result.
    const double blended = (en - m) * endgameWeight[phase] + (m + extra);
    return {static_cast<int>(blended), false};
}

// Positions where a queen, a knight fork or a rook file is likely to matter:
// the random-play positions, their colour flips, and a few set pieces.
std::vector<std::string> comparisonPositions() {
    std::vector<std::string> fens = positionsFromPlay(4000, 99);
    // The size is fixed beforehand because the loop appends to the same vector and would otherwise
    // flip its own flips without end.
    const size_t played = fens.size();
    for (size_t i = 0; i < played; ++i) fens.push_back(flipFen(fens[i]));
    const char* const extras[] = {
        "6bk/8/6K1/8/8/8/8/Q7 w - - 0 1",
        "5rkr/5p1p/5P2/8/6Q1/8/8/6K1 w - - 0 1",
        "6k1/8/8/6N1/8/8/8/6KQ w - - 0 1",
        "6k1/8/1q6/4N3/8/5Q2/8/7K b - - 0 1",
        "q3k3/8/8/1N1N4/8/8/8/4K3 w - - 0 1",
        "3q1rk1/5pp1/P7/7Q/8/1B6/5PPP/R5K1 w - - 0 1",
        "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1",
        "4k3/8/8/2N5/1P6/8/8/4K3 w - - 0 1",
        "k7/8/8/8/8/8/p7/7K w - - 0 1",
        "7k/6pp/8/8/8/8/PP6/K7 b - - 0 1",
        "R5bk/4Q3/6P1/5N2/8/8/8/K7 w - - 0 1",
    };
    for (const char* fen : extras) {
        fens.emplace_back(fen);
        fens.push_back(flipFen(fen));
    }
    return fens;
}

TEST(EvaluateReference, BitboardEvaluationMatchesTheSquareBySquareOne) {
    int mates = 0;
    for (const std::string& fen : comparisonPositions()) {
        Position pos = rootPosition(fen);
        Reference ref = referenceEvaluate(pos);
        // The reference filled the shared pawn table through evaluatePawns, so the caches are
        // emptied again to make the evaluation compute everything itself.
        clearEvalCache(testTables());
        clearPawnTable(testTables());
        int score = evaluate(testTables(), pos);
        ASSERT_EQ(score, ref.score) << fen;
        mates += ref.mate;
    }
    // Guards against a run in which the mate return is hardly compared. The first two set pieces
    // and their flips already supply four.
    EXPECT_GE(mates, 4);
}

}  // namespace
