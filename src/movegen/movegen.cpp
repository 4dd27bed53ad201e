// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Moves of a side that is not in check, in the engine's fixed order: queens,
// rooks, bishops, knights, pawns, en passant, king. Pins are exact, so every
// move listed is legal except king steps onto squares that an enemy knight or
// slider covers; callers test those after making them.
#include "movegen/genutil.h"

namespace {

constexpr Bitboard Rank1 = 0x0101010101010101ULL;
constexpr Bitboard Rank2 = Rank1 << 1;
constexpr Bitboard Rank7 = Rank1 << 6;
constexpr Bitboard Rank8 = Rank1 << 7;

// Every list has room for MaxMoves entries; writes stop there. Only a set-up
// position with far more pieces than chess allows could reach that bound, so
// the bound is looked at once a piece while a piece's most (27, a queen's)
// still fit, and move by move only near the end.
constexpr std::ptrdiff_t MostMovesOfAPiece = 27;
inline Move* addMoves(Move* out, Move* end, Square from, Bitboard dests) {
    if (end - out >= MostMovesOfAPiece) {
        while (dests) *out++ = makeMoveCode(from, popLsb(dests));
        return out;
    }
    while (dests && out < end) *out++ = makeMoveCode(from, popLsb(dests));
    return out;
}

// A pinned piece keeps only the moves along its pin line (toward the king or
// onto the pinner), i.e. those in the direction of the king.
inline Move* addPinnedMoves(Move* out, Move* end, Square from, Bitboard dests, Square kingSquare) {
    const int pinStep = lineStep[from][kingSquare];
    while (dests && out < end) {
        const Square to = popLsb(dests);
        if (lineStep[from][to] == pinStep) *out++ = makeMoveCode(from, to);
    }
    return out;
}

// Pawn moves given by their destinations; every pawn of the set moved by
// `delta` squares.
inline Move* addPawnMoves(Move* out, Move* end, Bitboard dests, int delta) {
    while (dests && out < end) {
        const Square to = popLsb(dests);
        *out++ = makeMoveCode(to - delta, to);
    }
    return out;
}

inline Move* addPinnedPawnMoves(Move* out, Move* end, Bitboard dests, int delta, Square kingSquare) {
    while (dests && out < end) {
        const Square to = popLsb(dests);
        const Square from = to - delta;
        if (lineStep[from][to] == lineStep[from][kingSquare]) *out++ = makeMoveCode(from, to);
    }
    return out;
}

// One group of pawns (all unpinned or all pinned): double steps, single
// steps, captures toward the h-file, captures toward the a-file.
template <int Us, bool Pinned, bool TacticalOnly>
inline Move* pawnMoves(Move* out, Move* end, Bitboard pawns, Bitboard enemy, Bitboard empty, Square kingSquare) {
    const auto add = [&](Bitboard dests, int delta) {
        if constexpr (Pinned) {
            out = addPinnedPawnMoves(out, end, dests, delta, kingSquare);
        } else {
            out = addPawnMoves(out, end, dests, delta);
        }
    };
    if constexpr (Us == 0) {
        if constexpr (TacticalOnly) {
            add((pawns << 1) & empty & Rank8, 1);
        } else {
            add(((pawns & Rank2) << 2) & empty & (empty << 1), 2);
            add((pawns << 1) & empty, 1);
        }
        add((pawns << 9) & enemy, 9);
        add((pawns >> 7) & enemy, -7);
    } else {
        if constexpr (TacticalOnly) {
            add((pawns >> 1) & empty & Rank1, -1);
        } else {
            add(((pawns & Rank7) >> 2) & empty & (empty >> 1), -2);
            add((pawns >> 1) & empty, -1);
        }
        add((pawns << 7) & enemy, 7);
        add((pawns >> 9) & enemy, -9);
    }
    return out;
}

// A square the king of `side` crosses or reaches in castling: attacked by a
// piece (findAttacker) or next to the enemy king.
inline bool castlingSquareAttacked(const Position& pos, Square sq, int side) {
    return findAttacker(pos, sq, side) != 0 || (kingAttacks[pos.kingSquare[2 - side]] & squareBit(sq));
}

// Is `sq` attacked by the enemies of `side` when the board holds `occ`?
// Chess960 castling asks it with the castling king and rook lifted: a line
// the rook blocks now is open once it has moved (a queen on a1 behind the
// rook on b1 of a king castling from c1 to c1).
inline bool attackedThrough(const Position& pos, Square sq, int side, Bitboard occ) {
    const int a = 2 - side;
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    return (pawnAttackers[a][sq] & pos.byPiece[pieceIndex(Pawn, a)]) ||
           (knightAttacks[sq] & pos.byPiece[pieceIndex(Knight, a)]) ||
           (bishopAttacks(sq, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens)) ||
           (rookAttacks(sq, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens)) ||
           (kingAttacks[pos.kingSquare[a]] & squareBit(sq));
}

// Chess960 castling, queen's wing first as in standard chess: the squares
// king and rook cross and land on are empty but for the two of them, and
// no square of the king's way (start and destination included) is attacked.
Move* chess960Castling(const Position& pos, Move* out, Move* end, int side, Square kingSquare) {
    const int us = side - 1;
    if (kingSquare != pos.castlingKingSquare[us]) return out;
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    const int rank = rankOf(kingSquare);
    for (int wing = 0; wing < 2; ++wing) {
        const int i = 2 * us + wing;
        const Square rook = pos.castlingRookSquare[i];
        if (!pos.castling[i] || pos.board[rook] != pieceCode(Rook, us)) continue;
        const Square kingTo = makeSquare(chess960KingFile(wing), rank);
        const Square rookTo = makeSquare(chess960RookFile(wing), rank);
        const Bitboard castlers = squareBit(kingSquare) | squareBit(rook);
        const Bitboard kingWay = betweenMask[kingSquare][kingTo] | squareBit(kingSquare) | squareBit(kingTo);
        const Bitboard rookWay = betweenMask[rook][rookTo] | squareBit(rookTo);
        if ((kingWay | rookWay) & occ & ~castlers) continue;
        const Bitboard lifted = occ & ~castlers;
        bool safe = true;
        for (Bitboard b = kingWay; b && safe;) safe = !attackedThrough(pos, popLsb(b), side, lifted);
        if (safe && out < end) *out++ = makeMoveCode(kingSquare, rook);
    }
    return out;
}

Move* kingMoves(const Position& pos, Move* out, Move* end, int side, Square kingSquare) {
    out = addMoves(out, end, kingSquare, genutil::kingStepTargets(pos, side, kingSquare));
    const std::uint8_t* rights = pos.castling;
    if (!(rights[0] | rights[1] | rights[2] | rights[3])) return out;
    if (pos.chess960) return chess960Castling(pos, out, end, side, kingSquare);
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    // The rights stand for king and rook at home; a set-up position may claim
    // rights without them, and moving a missing rook would corrupt the board,
    // so both are looked at.
    if (side == White) {
        if (kingSquare != E1) return out;
        if (rights[0] && pos.board[A1] == pieceCode(Rook, 0) &&
            !(occ & (squareBit(B1) | squareBit(C1) | squareBit(D1))) &&
            !castlingSquareAttacked(pos, C1, side) && !castlingSquareAttacked(pos, D1, side) &&
            !castlingSquareAttacked(pos, E1, side) && out < end)
            *out++ = makeMoveCode(E1, C1);
        if (rights[1] && pos.board[H1] == pieceCode(Rook, 0) && !(occ & (squareBit(F1) | squareBit(G1))) &&
            !castlingSquareAttacked(pos, E1, side) && !castlingSquareAttacked(pos, F1, side) &&
            !castlingSquareAttacked(pos, G1, side) && out < end)
            *out++ = makeMoveCode(E1, G1);
    } else {
        if (kingSquare != E8) return out;
        if (rights[2] && pos.board[A8] == pieceCode(Rook, 1) &&
            !(occ & (squareBit(B8) | squareBit(C8) | squareBit(D8))) &&
            !castlingSquareAttacked(pos, C8, side) && !castlingSquareAttacked(pos, D8, side) &&
            !castlingSquareAttacked(pos, E8, side) && out < end)
            *out++ = makeMoveCode(E8, C8);
        if (rights[3] && pos.board[H8] == pieceCode(Rook, 1) && !(occ & (squareBit(F8) | squareBit(G8))) &&
            !castlingSquareAttacked(pos, E8, side) && !castlingSquareAttacked(pos, F8, side) &&
            !castlingSquareAttacked(pos, G8, side) && out < end)
            *out++ = makeMoveCode(E8, G8);
    }
    return out;
}

template <int Us, bool TacticalOnly>
unsigned generateFor(Position& pos, Move* list) {
    constexpr int Them = 1 - Us;
    constexpr int side = Us + 1;
    Move* out = list;
    Move* const end = list + MaxMoves;
    const Bitboard own = pos.byColour[Us];
    const Bitboard enemy = pos.byColour[Them];
    const Bitboard occ = own | enemy;
    const Square ks = pos.kingSquare[Us];
    const Bitboard target = TacticalOnly ? enemy : ~own;

    // Pins: look through our own pieces from the king; an enemy slider seen
    // that way with exactly one of ours in between pins it.
    const Bitboard enemyQueens = pos.byPiece[pieceIndex(Queen, Them)];
    Bitboard pinners = straightSlidersReaching(ks, enemy, pos.byPiece[pieceIndex(Rook, Them)] | enemyQueens) |
                       diagonalSlidersReaching(ks, enemy, pos.byPiece[pieceIndex(Bishop, Them)] | enemyQueens);
    Bitboard pinned = 0;
    while (pinners) {
        const Bitboard between = betweenMask[ks][popLsb(pinners)] & own;
        if (between && !moreThanOne(between)) pinned |= between;
    }

    const Bitboard queens = pos.byPiece[pieceIndex(Queen, Us)];
    for (Bitboard b = queens & ~pinned; b;) {
        const Square sq = popLsb(b);
        out = addMoves(out, end, sq, queenAttacks(sq, occ) & target);
    }
    for (Bitboard b = queens & pinned; b;) {
        const Square sq = popLsb(b);
        out = addPinnedMoves(out, end, sq, queenAttacks(sq, occ) & target, ks);
    }
    const Bitboard rooks = pos.byPiece[pieceIndex(Rook, Us)];
    for (Bitboard b = rooks & ~pinned; b;) {
        const Square sq = popLsb(b);
        out = addMoves(out, end, sq, rookAttacks(sq, occ) & target);
    }
    for (Bitboard b = rooks & pinned; b;) {
        const Square sq = popLsb(b);
        out = addPinnedMoves(out, end, sq, rookAttacks(sq, occ) & target, ks);
    }
    const Bitboard bishops = pos.byPiece[pieceIndex(Bishop, Us)];
    for (Bitboard b = bishops & ~pinned; b;) {
        const Square sq = popLsb(b);
        out = addMoves(out, end, sq, bishopAttacks(sq, occ) & target);
    }
    for (Bitboard b = bishops & pinned; b;) {
        const Square sq = popLsb(b);
        out = addPinnedMoves(out, end, sq, bishopAttacks(sq, occ) & target, ks);
    }
    for (Bitboard b = pos.byPiece[pieceIndex(Knight, Us)] & ~pinned; b;) {
        const Square sq = popLsb(b);
        out = addMoves(out, end, sq, knightAttacks[sq] & target);
    }

    const Bitboard pawns = pos.byPiece[pieceIndex(Pawn, Us)];
    out = pawnMoves<Us, false, TacticalOnly>(out, end, pawns & ~pinned, enemy, ~occ, ks);
    if (pawns & pinned) out = pawnMoves<Us, true, TacticalOnly>(out, end, pawns & pinned, enemy, ~occ, ks);

    // En passant is tested by playing it on the bitboards: it can expose the
    // king in ways the pin list does not see.
    const int e = genutil::epVictim(pos);
    if (e >= 0) {
        const Square landing = Us == 0 ? e + 1 : e - 1;
        const std::uint8_t ownPawn = pieceCode(Pawn, Us);
        // Our pawns beside the victim, one file toward a and one toward h.
        if (fileOf(e) > 0 && pos.board[e - 8] == ownPawn &&
            genutil::epCaptureIsSafe(pos, e - 8, landing, e, side, ks) && out < end)
            *out++ = makeMoveCode(e - 8, landing);
        if (fileOf(e) < 7 && pos.board[e + 8] == ownPawn &&
            genutil::epCaptureIsSafe(pos, e + 8, landing, e, side, ks) && out < end)
            *out++ = makeMoveCode(e + 8, landing);
    }

    if constexpr (TacticalOnly)
        out = addMoves(out, end, ks, genutil::kingStepTargets(pos, side, ks) & enemy);
    else
        out = kingMoves(pos, out, end, side, ks);
    return static_cast<unsigned>(out - list);
}

}  // namespace

unsigned generateMoves(Position& pos, Move* list, int tacticalOnly) {
    assert(pos.sideToMove == White || pos.sideToMove == Black);
    if (tacticalOnly)
        return pos.sideToMove == White ? generateFor<0, true>(pos, list) : generateFor<1, true>(pos, list);
    return pos.sideToMove == White ? generateFor<0, false>(pos, list) : generateFor<1, false>(pos, list);
}

unsigned genKingMoves(const Position& pos, Move* list, int side, Square kingSquare) {
    return static_cast<unsigned>(kingMoves(pos, list, list + MaxMoves, side, kingSquare) - list);
}

unsigned genQueenMoves(const Position& pos, Move* list, int side, Square square) {
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    return static_cast<unsigned>(
        addMoves(list, list + MaxMoves, square, queenAttacks(square, occ) & ~pos.byColour[side - 1]) - list);
}

unsigned genQueenCaptures(const Position& pos, Move* list, int side, Square square) {
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    return static_cast<unsigned>(
        addMoves(list, list + MaxMoves, square, queenAttacks(square, occ) & pos.byColour[2 - side]) - list);
}
