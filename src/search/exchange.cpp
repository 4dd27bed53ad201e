// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Static exchange evaluation played out on the real position: the cheapest
// attackers capture in turn on one square, each side free to stop, and every
// step is valued by the change of the tapered balance, so positional terms
// and promotions count too.
#include "movegen/geometry.h"
#include "search/search.h"

namespace {

constexpr int KingCaptured = 10000;

inline Bitboard occupancy(const Position& pos) { return pos.byColour[0] | pos.byColour[1]; }

inline bool onLastRank(Square s) { return rankOf(s) == 0 || rankOf(s) == 7; }

// True when a slider of `colour` attacks `square` along the kind of line that
// `step` names (1 or 8: files and ranks, else diagonals); queens count when
// `withQueens` is set.
inline bool sliderOnLine(const Position& pos, Square square, int step, int colour, bool withQueens) {
    const Bitboard occ = occupancy(pos);
    const Bitboard queens = withQueens ? pos.byPiece[pieceIndex(Queen, colour)] : 0;
    if (step == 1 || step == 8)
        return straightSlidersReaching(square, occ, pos.byPiece[pieceIndex(Rook, colour)] | queens) != 0;
    return diagonalSlidersReaching(square, occ, pos.byPiece[pieceIndex(Bishop, colour)] | queens) != 0;
}

// The attacker search, the capture and its take-back are inline for the
// exchange walk below; the public functions of the same steps call them.

// The cheapest attacker of `colour` on `square` (64 + its square), or 0.
inline int cheapestAttacker(const Position& pos, Square square, int colour) {
    const Bitboard occ = occupancy(pos);
    const Bitboard* pieces = pos.byPiece;
    Bitboard set = pawnAttackers[colour][square] & pieces[pieceIndex(Pawn, colour)];
    if (set) return 64 + lsb(set);
    set = knightAttacks[square] & pieces[pieceIndex(Knight, colour)];
    if (set) return 64 + lsb(set);
    const Bitboard queens = pieces[pieceIndex(Queen, colour)];
    const Bitboard bishops = pieces[pieceIndex(Bishop, colour)];
    const Bitboard rooks = pieces[pieceIndex(Rook, colour)];
    const Bitboard diagonal = diagonalSlidersReaching(square, occ, bishops | queens);
    set = diagonal & bishops;
    if (set) return 64 + lsb(set);
    const Bitboard straight = straightSlidersReaching(square, occ, rooks | queens);
    set = straight & rooks;
    if (set) return 64 + lsb(set);
    set = (diagonal | straight) & queens;
    if (set) return 64 + lsb(set);
    const Square king = pos.kingSquare[colour];
    if (squareDistance[king][square] == 1) return 64 + king;
    return 0;
}

inline void playCapture(Position& pos, Square from, Square to, UndoRecord& undo) {
    const int side = pos.sideToMove;
    const int us = side - 1;
    const int them = 1 - us;
    const std::uint8_t mover = pos.board[from];
    const std::uint8_t captured = pos.board[to];

    undo.savedPsqMiddle = pos.psqMiddle;
    undo.savedPsqEnd = pos.psqEnd;
    undo.savedKingSquare[0] = pos.kingSquare[0];
    undo.savedKingSquare[1] = pos.kingSquare[1];
    undo.savedSideToMove = pos.sideToMove;
    undo.savedEpPawnSquare = pos.epPawnSquare;
    undo.fromSquare = static_cast<std::uint8_t>(from);
    undo.toSquare = static_cast<std::uint8_t>(to);
    undo.flags = FlagCapture;
    undo.capturedPiece = captured;

    const int moverType = typeOf(mover);
    if (moverType == King) pos.kingSquare[us] = static_cast<std::uint8_t>(to);

    const int moverIndex = pieceIndexOf(mover);
    const PsqPair moverTo = pos.psq[moverIndex][to];
    const PsqPair moverFrom = pos.psq[moverIndex][from];
    PsqPair capturedTo{0, 0};

    togglePiece(pos, us, moverIndex, squareBit(from) | squareBit(to));
    // The square always holds a piece for the engine's callers; an empty one
    // is treated as a plain move so that no set is corrupted.
    if (captured != 0) {
        const int capturedIndex = pieceIndexOf(captured);
        capturedTo = pos.psq[capturedIndex][to];
        togglePiece(pos, them, capturedIndex, squareBit(to));
    }

    pos.board[to] = mover;
    pos.board[from] = 0;

    if (moverType == Pawn && onLastRank(to)) {
        undo.flags |= FlagPromotion;
        pos.board[to] = static_cast<std::uint8_t>(mover + (Queen - Pawn));
        togglePromotion(pos, us, to);
    }

    pos.sideToMove = static_cast<std::uint8_t>(3 - side);

    turnPsqSums(pos, us, moverTo.middle - capturedTo.middle - moverFrom.middle,
                moverTo.end - capturedTo.end - moverFrom.end);
}

inline void takeBackCapture(Position& pos, const UndoRecord& undo) {
    const Square from = undo.fromSquare;
    const Square to = undo.toSquare;
    const int us = undo.savedSideToMove - 1;
    const int them = 1 - us;

    pos.psqMiddle = undo.savedPsqMiddle;
    pos.psqEnd = undo.savedPsqEnd;
    pos.kingSquare[0] = undo.savedKingSquare[0];
    pos.kingSquare[1] = undo.savedKingSquare[1];
    pos.sideToMove = undo.savedSideToMove;
    pos.epPawnSquare = undo.savedEpPawnSquare;

    if (undo.flags & FlagPromotion) {
        pos.board[to] = static_cast<std::uint8_t>(pos.board[to] - (Queen - Pawn));
        togglePromotion(pos, us, to);
    }

    const std::uint8_t mover = pos.board[to];
    togglePiece(pos, us, pieceIndexOf(mover), squareBit(from) | squareBit(to));
    if (undo.capturedPiece != 0) togglePiece(pos, them, pieceIndexOf(undo.capturedPiece), squareBit(to));
    pos.board[from] = mover;
    pos.board[to] = undo.capturedPiece;
}

}  // namespace

int leastValuableAttacker(const Position& pos, Square square, int colour) { return cheapestAttacker(pos, square, colour); }
void makeExchangeCapture(Position& pos, Square from, Square to, UndoRecord& undo) { playCapture(pos, from, to, undo); }
void unmakeExchangeCapture(Position& pos, const UndoRecord& undo) { takeBackCapture(pos, undo); }

namespace {

// How the next capture of the walk begins.
enum class Step {
    Played,    // the capture stands on the board, to be taken back
    Worthless, // not worth starting: the walk is worth 0 to the side to move
    Pinned,    // the cheapest capturer is pinned: try again without it
};

// Plays the cheapest capture on `square` from `from` and applies the rules
// that refuse it (a pinned capturer, a line opened onto the own queen).
// Inlined into both walks, whose recursion makes the compiler keep it apart.
[[gnu::always_inline]] inline Step beginCapture(Position& pos, Square square, Square from, int moverType, UndoRecord& undo) {
    playCapture(pos, from, square, undo);
    if (moverType == King) return Step::Played;
    const int capturer = undo.savedSideToMove - 1;  // colour e
    const int defender = 1 - capturer;              // colour d, now to move
    // A capturer pinned against its own king is taken out of the attacker
    // sets (it still blocks lines) and the next cheapest one is tried.
    const Square king = pos.kingSquare[capturer];
    const int pinStep = lineStep[from][king];
    if (pinStep != 0 && pinStep != lineStep[from][square] && sliderOnLine(pos, king, pinStep, defender, true)) {
        takeBackCapture(pos, undo);
        return moverType == Queen ? Step::Worthless : Step::Pinned;
    }
    // A capture that opens a line onto the capturer's own queen is not
    // worth starting, unless it wins a queen itself.
    const Bitboard queens = pos.byPiece[pieceIndex(Queen, capturer)];
    if (typeOf(undo.capturedPiece) != Queen && queens != 0) {
        const Square queen = lsb(queens);
        const int queenStep = lineStep[from][queen];
        if (queenStep != 0 && queenStep != lineStep[from][square] &&
            sliderOnLine(pos, queen, queenStep, defender, false)) {
            takeBackCapture(pos, undo);
            return Step::Worthless;
        }
    }
    return Step::Played;
}

// The walk again with the pinned capturer on `from` out of its set.
template <typename Walk>
inline auto withoutPinned(Position& pos, Square from, int moverType, Walk walk) {
    const int index = pieceIndex(moverType, pos.sideToMove - 1);
    pos.byPiece[index] ^= squareBit(from);
    const auto result = walk();
    pos.byPiece[index] ^= squareBit(from);
    return result;
}

}  // namespace

int staticExchange(Position& pos, Square square, int balance) {
    const int attacker = cheapestAttacker(pos, square, pos.sideToMove - 1);
    if (attacker == 0) return 0;
    if (typeOf(pos.board[square]) == King) return KingCaptured;

    const Square from = attacker - 64;
    const int moverType = typeOf(pos.board[from]);
    UndoRecord undo;
    switch (beginCapture(pos, square, from, moverType, undo)) {
    case Step::Worthless: return 0;
    case Step::Pinned:
        return withoutPinned(pos, from, moverType, [&] { return staticExchange(pos, square, balance); });
    case Step::Played: break;
    }
    const int after = taperedBalance(pos);
    const int reply = staticExchange(pos, square, after);
    takeBackCapture(pos, undo);
    const int gain = -balance - after - reply;
    return gain > 0 ? gain : 0;
}

int exchangeGain(Position& pos, Square square) { return staticExchange(pos, square, taperedBalance(pos)); }

namespace {

// The same walk asked only whether its value passes `threshold`. The value
// is never below 0, and a capture is worth at most its own gain (the reply
// is never below 0 either), so a capture that cannot pass the threshold
// even unanswered ends the walk there; otherwise the reply is asked, with
// the threshold it must stay under.
bool exceedsWalk(Position& pos, Square square, int balance, int threshold) {
    if (threshold < 0) return true;
    const int attacker = cheapestAttacker(pos, square, pos.sideToMove - 1);
    if (attacker == 0) return false;
    if (typeOf(pos.board[square]) == King) return KingCaptured > threshold;

    const Square from = attacker - 64;
    const int moverType = typeOf(pos.board[from]);
    UndoRecord undo;
    switch (beginCapture(pos, square, from, moverType, undo)) {
    case Step::Worthless: return false;
    case Step::Pinned:
        return withoutPinned(pos, from, moverType, [&] { return exceedsWalk(pos, square, balance, threshold); });
    case Step::Played: break;
    }
    const int after = taperedBalance(pos);
    const int capture = -balance - after;
    // The value is capture - reply: above the threshold when the reply stays
    // at or below capture - threshold - 1.
    const bool passes = capture > threshold && !exceedsWalk(pos, square, after, capture - threshold - 1);
    takeBackCapture(pos, undo);
    return passes;
}

}  // namespace

bool exchangeExceeds(Position& pos, Square square, int balance, int threshold) {
    const bool passes = exceedsWalk(pos, square, balance, threshold);
    // Debug builds check every answer against the full walk.
    assert(passes == (staticExchange(pos, square, balance) > threshold));
    return passes;
}
