// Is a square attacked by the opponent of `side`? The enemy king is never an
// attacker here: the generators keep kings apart on their own.
#include "movegen/geometry.h"
#include "movegen/movegen.h"

// Cheapest sets first; the first non-empty set names its lowest square.
int findAttacker(const Position& pos, Square square, int side) {
    assert(isSquare(square) && (side == White || side == Black));
    const int a = 2 - side;  // attacking colour index
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    Bitboard hits = pawnAttackers[a][square] & pos.byPiece[pieceIndex(Pawn, a)];
    if (hits) return 64 + lsb(hits);
    hits = knightAttacks[square] & pos.byPiece[pieceIndex(Knight, a)];
    if (hits) return 64 + lsb(hits);
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    hits = bishopAttacks(square, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens);
    if (hits) return 64 + lsb(hits);
    hits = rookAttacks(square, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens);
    if (hits) return 64 + lsb(hits);
    return 0;
}

// Pawns left out: the generators already keep kings off pawn-attacked squares.
int attackedByPieces(const Position& pos, Square square, int side) {
    assert(isSquare(square) && (side == White || side == Black));
    const int a = 2 - side;
    const Bitboard occ = pos.byColour[0] | pos.byColour[1];
    if (knightAttacks[square] & pos.byPiece[pieceIndex(Knight, a)]) return 1;
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, a)];
    if (bishopAttacks(square, occ) & (pos.byPiece[pieceIndex(Bishop, a)] | queens)) return 1;
    if (rookAttacks(square, occ) & (pos.byPiece[pieceIndex(Rook, a)] | queens)) return 1;
    return 0;
}
