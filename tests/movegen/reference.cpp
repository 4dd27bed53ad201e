// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "movegen/reference.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace reference {

namespace {

// Treats a position as a value: parseFen fills a Board, pseudoMoves lists candidate moves, play
// returns a changed copy, and legalMoves keeps the candidates after which inCheck no longer finds
// the mover's king attacked. perft repeats that cycle to the wanted depth. Since play copies the
// board, nothing is ever undone, and calls share only the constant direction tables. Both
// pseudoMoves and play read the castling files in the Board, so parseFen must have set them first,
// even for standard chess.
bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
bool isWhite(char c) { return c >= 'A' && c <= 'Z'; }
bool isBlack(char c) { return c >= 'a' && c <= 'z'; }
bool ownedBy(char c, bool white) { return white ? isWhite(c) : isBlack(c); }
// The cast matters because toupper is undefined for a negative char. An empty cell's '.' comes
// back unchanged.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

const int knightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
// Loops that walk lines count d from 0 to 7 and take 0-3 from this table and 4-7 from straights,
// so the d < 4 tests mean "diagonal".
const int diagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int straights[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The output references are the loop counters themselves, so on success they hold the king's
// square. On failure both end at 8, off the board, and must not be used as indexes.
bool findKing(const Board& b, bool white, int& file, int& rank) {
    const char king = white ? 'K' : 'k';
    for (file = 0; file < 8; ++file)
        for (rank = 0; rank < 8; ++rank)
            if (b.cell[file][rank] == king) return true;
    return false;
}

// Testing both end ranks needs no colour, since a pawn only ever moves towards one of them. The
// promotion letter is upper case for both sides; play lowers it for Black.
void addPawnMove(std::vector<Move>& out, int ff, int fr, int tf, int tr, bool allPromotions) {
    if (tr == 0 || tr == 7) {
        out.push_back({ff, fr, tf, tr, 'Q'});
        if (allPromotions) {
            out.push_back({ff, fr, tf, tr, 'R'});
            out.push_back({ff, fr, tf, tr, 'B'});
            out.push_back({ff, fr, tf, tr, 'N'});
        }
    } else {
        out.push_back({ff, fr, tf, tr, 0});
    }
}

// Appends moves that may still leave the mover's own king attacked; legalMoves filters those out.
void pseudoMoves(const Board& b, bool allPromotions, std::vector<Move>& out) {
    const bool white = b.whiteToMove;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const char piece = b.cell[f][r];
            if (!ownedBy(piece, white)) continue;
            switch (upper(piece)) {
            case 'P': {
                const int dir = white ? 1 : -1;
                const int startRank = white ? 1 : 6;
                if (onBoard(f, r + dir) && b.cell[f][r + dir] == '.') {
                    addPawnMove(out, f, r, f, r + dir, allPromotions);
                    // Nested in the single-step test, so both squares ahead must be empty. From
                    // the start rank the target stays on the board: 1 + 2 = 3 for White, 6 - 2 = 4
                    // for Black.
                    if (r == startRank && b.cell[f][r + 2 * dir] == '.') out.push_back({f, r, f, r + 2 * dir, 0});
                }
                for (int df = -1; df <= 1; df += 2) {
                    const int tf = f + df, tr = r + dir;
                    if (!onBoard(tf, tr)) continue;
                    // '.' belongs to neither colour, so an empty diagonal square is not taken for
                    // a capture here.
                    if (ownedBy(b.cell[tf][tr], !white)) addPawnMove(out, f, r, tf, tr, allPromotions);
                    // En passant: the square behind the double-stepped pawn.
                    if (b.epFile == tf && r == (white ? 4 : 3) && b.cell[tf][tr] == '.')
                        out.push_back({f, r, tf, tr, 0});
                }
                break;
            }
            case 'N':
                for (const auto& j : knightJumps) {
                    const int tf = f + j[0], tr = r + j[1];
                    if (onBoard(tf, tr) && !ownedBy(b.cell[tf][tr], white)) out.push_back({f, r, tf, tr, 0});
                }
                break;
            case 'K':
                for (const auto& s : kingSteps) {
                    const int tf = f + s[0], tr = r + s[1];
                    if (onBoard(tf, tr) && !ownedBy(b.cell[tf][tr], white)) out.push_back({f, r, tf, tr, 0});
                }
                break;
            default: {
                const char kind = upper(piece);
                const bool diag = kind == 'B' || kind == 'Q';
                const bool straight = kind == 'R' || kind == 'Q';
                for (int d = 0; d < 8; ++d) {
                    const int* dir = d < 4 ? diagonals[d] : straights[d - 4];
                    if ((d < 4 && !diag) || (d >= 4 && !straight)) continue;
                    for (int tf = f + dir[0], tr = r + dir[1]; onBoard(tf, tr); tf += dir[0], tr += dir[1]) {
                        // An own piece ends the line before its square is added; an enemy piece
                        // ends it just after, as a capture.
                        if (ownedBy(b.cell[tf][tr], white)) break;
                        out.push_back({f, r, tf, tr, 0});
                        if (b.cell[tf][tr] != '.') break;
                    }
                }
                break;
            }
            }
        }

    // Castling: rights, king and rook at home, the squares between empty, and
    // the king's start, crossing and landing squares not attacked.
    const int home = white ? 0 : 7;
    const char king = white ? 'K' : 'k';
    const char rook = white ? 'R' : 'r';
    if (b.chess960) {
        // Every square from the king to its destination and from the rook to
        // its destination holds nothing but these two; the king's squares are
        // not attacked now, and legalMoves rejects a castled king in check.
        const int kf = b.kingFile[white ? 0 : 1];
        if (b.cell[kf][home] != king) return;
        // right indexes castle and rookFile (0 and 1 for White, 2 and 3 for Black) while wing 0 is
        // the king side and 1 the queen side.
        for (int right = white ? 0 : 2, wing = 0; wing < 2; ++right, ++wing) {
            const int rf = b.rookFile[right];
            if (!b.castle[right] || b.cell[rf][home] != rook) continue;
            const int kingTo = wing == 0 ? 6 : 2, rookTo = wing == 0 ? 5 : 3;
            bool ok = true;
            // min and max let the king travel either way or not at all. With the king on c1, the
            // rook on b1 and a black queen on a1, the range is just c1, which the rook still
            // shields, so the move passes here; after play the rook stands on d1 and legalMoves
            // drops it.
            for (int f = std::min(kf, kingTo); f <= std::max(kf, kingTo); ++f)
                if ((f != kf && f != rf && b.cell[f][home] != '.') || squareAttacked(b, f, home, !white)) ok = false;
            for (int f = std::min(rf, rookTo); f <= std::max(rf, rookTo); ++f)
                if (f != kf && f != rf && b.cell[f][home] != '.') ok = false;
            // The target is the rook's square, which keeps castling distinct from a plain step:
            // from f1 with a rook on h1, f1h1 castles while f1g1 just moves the king.
            if (ok) out.push_back({kf, home, rf, home, 0});
        }
        return;
    }
    if (b.cell[4][home] == king) {
        const int kingSide = white ? 0 : 2;
        if (b.castle[kingSide] && b.cell[7][home] == rook && b.cell[5][home] == '.' && b.cell[6][home] == '.' &&
            !squareAttacked(b, 4, home, !white) && !squareAttacked(b, 5, home, !white) &&
            !squareAttacked(b, 6, home, !white))
            out.push_back({4, home, 6, home, 0});
        // File 1 must be empty for the rook to pass, but it is not tested for attack because the
        // king crosses only files 4, 3 and 2.
        if (b.castle[kingSide + 1] && b.cell[0][home] == rook && b.cell[1][home] == '.' &&
            b.cell[2][home] == '.' && b.cell[3][home] == '.' && !squareAttacked(b, 4, home, !white) &&
            !squareAttacked(b, 3, home, !white) && !squareAttacked(b, 2, home, !white))
            out.push_back({4, home, 2, home, 0});
    }
}

}  // namespace

// A false result can leave the board partly filled. The move counters at the end of the FEN are
// not read.
bool parseFen(const std::string& fen, Board& b) {
    std::memset(b.cell, '.', sizeof b.cell);
    std::size_t i = 0;
    int file = 0, rank = 7, cells = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == '/') {
            file = 0;
            --rank;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            cells += c - '0';
        } else if (std::strchr("PNBRQKpnbrqk", c)) {
            // Guards the array write when a rank holds too many pieces or there are too many
            // ranks.
            if (!onBoard(file, rank)) return false;
            b.cell[file++][rank] = c;
            ++cells;
        } else {
            return false;
        }
    }
    if (cells != 64) return false;
    // i stands on the space after the placement. Anything but 'b' there, even a missing field,
    // means White to move.
    b.whiteToMove = !(i + 1 < fen.size() && fen[i + 1] == 'b');
    // Skips the space, the side letter and the next space, landing on the castling field.
    i += 3;
    for (bool& right : b.castle) right = false;
    const int standardRookFile[4] = {7, 0, 7, 0};
    for (int k = 0; k < 4; ++k) b.rookFile[k] = standardRookFile[k];
    b.kingFile[0] = b.kingFile[1] = 4;
    b.chess960 = false;
    int kf[2], kr[2];
    // Has to come before the castling field is read, because a rook letter is assigned to a wing
    // by comparing it with the king's file.
    if (!findKing(b, true, kf[0], kr[0]) || !findKing(b, false, kf[1], kr[1])) return false;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == 'K') b.castle[0] = true;
        if (c == 'Q') b.castle[1] = true;
        if (c == 'k') b.castle[2] = true;
        if (c == 'q') b.castle[3] = true;
        if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
            const int colour = c >= 'a' ? 1 : 0;
            const int rookFile = c - (colour ? 'a' : 'A');
            // With a white king on b1 (file 1), 'G' is file 6 and gives right 0, while 'A' is file
            // 0 and gives 1. With a black king on e8, 'b' gives 2 + 1 = 3.
            const int right = 2 * colour + (rookFile < kf[colour] ? 1 : 0);
            b.chess960 = true;
            b.castle[right] = true;
            b.rookFile[right] = rookFile;
            b.kingFile[colour] = kf[colour];
        }
    }
    ++i;
    // Only the file is kept; the rank follows from the side to move.
    b.epFile = (i < fen.size() && fen[i] >= 'a' && fen[i] <= 'h') ? fen[i] - 'a' : -1;
    return true;
}

bool squareAttacked(const Board& b, int file, int rank, bool byWhite) {
    // Looks from the target back to the pawn: a white pawn attacks upwards, so it stands one rank
    // below.
    const int pawnRank = rank + (byWhite ? -1 : 1);
    for (int df = -1; df <= 1; df += 2)
        if (onBoard(file + df, pawnRank) && b.cell[file + df][pawnRank] == (byWhite ? 'P' : 'p')) return true;
    for (const auto& j : knightJumps)
        if (onBoard(file + j[0], rank + j[1]) && b.cell[file + j[0]][rank + j[1]] == (byWhite ? 'N' : 'n'))
            return true;
    for (const auto& s : kingSteps)
        if (onBoard(file + s[0], rank + s[1]) && b.cell[file + s[0]][rank + s[1]] == (byWhite ? 'K' : 'k'))
            return true;
    for (int d = 0; d < 8; ++d) {
        const int* dir = d < 4 ? diagonals[d] : straights[d - 4];
        for (int f = file + dir[0], r = rank + dir[1]; onBoard(f, r); f += dir[0], r += dir[1]) {
            const char c = b.cell[f][r];
            if (c == '.') continue;
            if (ownedBy(c, byWhite)) {
                const char kind = upper(c);
                if (kind == 'Q' || (d < 4 && kind == 'B') || (d >= 4 && kind == 'R')) return true;
            }
            // The first piece met blocks the line, whichever side owns it.
            break;
        }
    }
    return false;
}

bool inCheck(const Board& b, bool white) {
    int f, r;
    // The && keeps f and r from being used when there is no king; the answer is then false.
    return findKing(b, white, f, r) && squareAttacked(b, f, r, !white);
}

Board play(const Board& b, const Move& m) {
    Board n = b;
    const char piece = b.cell[m.fromFile][m.fromRank];
    const bool white = isWhite(piece);
    // En passant: a pawn moving diagonally onto an empty square takes the pawn
    // beside its start square.
    if (upper(piece) == 'P' && m.fromFile != m.toFile && b.cell[m.toFile][m.toRank] == '.')
        n.cell[m.toFile][m.fromRank] = '.';
    const char target = b.cell[m.toFile][m.toRank];
    if (b.chess960 && upper(piece) == 'K' && target != '.' && ownedBy(target, white)) {
        // King onto its own rook: both go to their standard castled files.
        const bool kingSide = m.toFile > m.fromFile;
        // Both squares are cleared before either piece is placed, since they may swap: king f1 and
        // rook g1 end as king g1 and rook f1.
        n.cell[m.fromFile][m.fromRank] = '.';
        n.cell[m.toFile][m.toRank] = '.';
        n.cell[kingSide ? 6 : 2][m.fromRank] = piece;
        n.cell[kingSide ? 5 : 3][m.fromRank] = target;
    } else {
        // Adding 32 turns an ASCII capital into its small letter, 'Q' (81) into 'q' (113).
        n.cell[m.toFile][m.toRank] =
            m.promotion ? (white ? m.promotion : static_cast<char>(m.promotion + 32)) : piece;
        n.cell[m.fromFile][m.fromRank] = '.';
    }
    // A plain king step from file 4 reaches files 3 to 5, so landing on 6 or 2 can only be
    // castling.
    if (!b.chess960 && upper(piece) == 'K' && m.fromFile == 4 && (m.toFile == 6 || m.toFile == 2)) {
        const int rookFrom = m.toFile == 6 ? 7 : 0;
        const int rookTo = m.toFile == 6 ? 5 : 3;
        n.cell[rookTo][m.fromRank] = n.cell[rookFrom][m.fromRank];
        n.cell[rookFrom][m.fromRank] = '.';
    }
    // Rights go when the king or a rook leaves home or a rook is taken there.
    const auto touches = [&](int f, int r) {
        // Testing both ends covers leaving and capture alike: a rook going from h1 to h8 in
        // standard chess clears rights 0 and 2 together.
        return (m.fromFile == f && m.fromRank == r) || (m.toFile == f && m.toRank == r);
    };
    if (touches(b.kingFile[0], 0)) n.castle[0] = n.castle[1] = false;
    if (touches(b.kingFile[1], 7)) n.castle[2] = n.castle[3] = false;
    if (touches(b.rookFile[0], 0)) n.castle[0] = false;
    if (touches(b.rookFile[1], 0)) n.castle[1] = false;
    if (touches(b.rookFile[2], 7)) n.castle[2] = false;
    if (touches(b.rookFile[3], 7)) n.castle[3] = false;
    // Set after every double step, whether or not an enemy pawn can capture, and reset by every
    // other move.
    n.epFile = (upper(piece) == 'P' && (m.toRank - m.fromRank == 2 || m.fromRank - m.toRank == 2)) ? m.fromFile : -1;
    n.whiteToMove = !b.whiteToMove;
    return n;
}

std::vector<Move> legalMoves(const Board& b, bool allPromotions) {
    std::vector<Move> pseudo, legal;
    pseudoMoves(b, allPromotions, pseudo);
    // play has already passed the turn, so the mover's colour is taken from b, not from the new
    // board.
    for (const Move& m : pseudo)
        if (!inCheck(play(b, m), b.whiteToMove)) legal.push_back(m);
    return legal;
}

std::uint64_t perft(const Board& b, int depth, bool allPromotions) {
    if (depth == 0) return 1;
    const std::vector<Move> moves = legalMoves(b, allPromotions);
    // The legal moves are the leaves here, so counting them saves playing each one again.
    if (depth == 1) return moves.size();
    std::uint64_t total = 0;
    for (const Move& m : moves) total += perft(play(b, m), depth - 1, allPromotions);
    return total;
}

}  // namespace reference
