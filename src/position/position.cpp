// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Position record: FEN set-up, keys, material counters, consistency check.
#include "position/position.h"

#include <cstring>

const char* const initialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Keys, piece-square pairs and castling masks are filled at start-up.
constinit PositionTables positionTables = {
    .psqLayouts = {},
    .pieceKeys = {},
    .pawnKeys = {},
    .sideKey = 0,
    // Mixed-radix digits: knights, bishops and rooks base 3, queens base 2,
    // pawns base 9, in the order WN BN WB BB WR BR WQ BQ WP BP.
    .signatureWeight = {2916, 26244, 1, 3, 9, 27, 81, 243, 729, 1458, 0, 0},
    .phaseWeight = {0, 0, 3, 3, 5, 10, 0, 0},
    .castleMask = {},
};

namespace {

// The C runtime's linear congruential generator with a fixed seed: the keys
// decide hash collisions and with them the search's node counts, so they are
// the same in every run and every build.
struct KeyGenerator {
    std::uint32_t state;
    // The state wraps modulo 2^32 and the result is bits 16 to 30, so a draw lies in 0..32767.
    std::uint32_t draw() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
    // Five draws give 75 bits; the first ends up shifted by 60, so just its low 4 bits survive and
    // the other four draws fill the lower 60 bits.
    std::uint64_t key() {
        std::uint64_t k = draw();
        for (int i = 0; i < 4; ++i) k = (k << 15) ^ draw();
        return k;
    }
};

}  // namespace

void initKeys() {
    KeyGenerator gen{1678579445u};
    std::memset(pieceKeys, 0, sizeof pieceKeys);
    std::memset(pawnKeys, 0, sizeof pawnKeys);
    for (int colour = 0; colour < 2; ++colour)
        for (int type = Pawn; type <= King; ++type)
            for (Square s = 0; s < 64; ++s) {
                std::uint64_t k = gen.key();
                int i = pieceIndex(type, colour);
                pieceKeys[i][s] = k;
                if (type == Pawn) pawnKeys[i][s] = k;
            }
    // Pawns never stand on the first or last rank; zero keys there make a
    // promotion cheap to hash.
    for (int colour = 0; colour < 2; ++colour)
        for (Square s = 0; s < 64; ++s)
            if (rankOf(s) == 0 || rankOf(s) == 7)
                pieceKeys[pieceIndex(Pawn, colour)][s] = pawnKeys[pieceIndex(Pawn, colour)][s] = 0;
    sideKey = gen.key();
    initCastleMask();
}

// Castling rights and the en-passant square do not enter the key: two positions that differ in
// nothing else share it.
std::uint64_t computeKey(const Position& pos) {
    std::uint64_t k = pos.sideToMove == Black ? sideKey : 0;
    for (Square s = 0; s < 64; ++s)
        if (pos.board[s]) k ^= pieceKeys[pieceIndexOf(pos.board[s])][s];
    return k;
}

std::uint64_t computePawnKey(const Position& pos) {
    std::uint64_t k = 0;
    for (Square s = 0; s < 64; ++s)
        if (typeOf(pos.board[s]) == Pawn) k ^= pawnKeys[pieceIndexOf(pos.board[s])][s];
    return k;
}

// Reads the bitboards, not the board, so they must be current. One white knight and two black
// rooks add 1 + 2 * 243 = 487. The digits have room for two of each minor piece and rook, one
// queen and eight pawns per side; beyond that a digit carries into the next, as three white
// knights give the 3 of one black knight.
std::int32_t computeMaterialSignature(const Position& pos) {
    std::int32_t sig = 0;
    for (int i = 0; i < 12; ++i) sig += signatureWeight[i] * popCount(pos.byPiece[i]);
    return sig;
}

// Both colours together, pawns left out: the initial position gives 10 * 2 + 5 * 4 + 3 * (4 + 4) =
// 64. Like the signature it needs current bitboards.
std::int32_t computeMaterialIndex(const Position& pos) {
    auto both = [&](int type) { return popCount(pos.byPiece[pieceIndex(type, 0)] | pos.byPiece[pieceIndex(type, 1)]); };
    return 10 * both(Queen) + 5 * both(Rook) + 3 * (both(Knight) + both(Bishop));
}

std::int32_t computePsqMiddle(const Position& pos) {
    std::int32_t sum = 0;
    for (Square s = 0; s < 64; ++s)
        if (pos.board[s]) sum += pos.psq[pieceIndexOf(pos.board[s])][s].middle;
    return pos.sideToMove == Black ? -sum : sum;
}

std::int32_t computePsqEnd(const Position& pos) {
    std::int32_t sum = 0;
    for (Square s = 0; s < 64; ++s)
        if (pos.board[s]) sum += pos.psq[pieceIndexOf(pos.board[s])][s].end;
    return pos.sideToMove == Black ? -sum : sum;
}

// Works from the board alone and leaves keys, sums and signature as they were. The material index
// is refreshed last because it counts the new bitboards.
std::int32_t rebuildBitboards(Position& pos) {
    std::memset(pos.byPiece, 0, sizeof pos.byPiece);
    for (Square s = 0; s < 64; ++s)
        if (pos.board[s]) pos.byPiece[pieceIndexOf(pos.board[s])] |= squareBit(s);
    pos.byColour[0] = pos.byColour[1] = 0;
    // The low bit of a PieceIndex is the colour, so even entries collect into white and odd ones
    // into black.
    for (int i = 0; i < 12; ++i) pos.byColour[i & 1] |= pos.byPiece[i];
    pos.materialIndex = computeMaterialIndex(pos);
    return pos.materialIndex;
}

namespace {

bool endOfText(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// Stops at a line end as well as at text, so a short FEN never runs on into the following line.
const char* skipSpaces(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

std::uint8_t placementCode(char c) {
    switch (c) {
        case 'P': return pieceCode(Pawn, 0);
        case 'N': return pieceCode(Knight, 0);
        case 'B': return pieceCode(Bishop, 0);
        case 'R': return pieceCode(Rook, 0);
        case 'Q': return pieceCode(Queen, 0);
        case 'K': return pieceCode(King, 0);
        case 'p': return pieceCode(Pawn, 1);
        case 'n': return pieceCode(Knight, 1);
        case 'b': return pieceCode(Bishop, 1);
        case 'r': return pieceCode(Rook, 1);
        case 'q': return pieceCode(Queen, 1);
        case 'k': return pieceCode(King, 1);
        default: return 0;
    }
}

constexpr Square StandardRookSquare[4] = {A1, H1, A8, H8};
constexpr Square StandardKingSquare[2] = {E1, E8};

// The rook of right i (Q K q k) that X-FEN's letter names: the outermost
// rook of its colour on that wing of the king's rank, or -1.
int outermostRook(const Position& pos, int i, Square king) {
    const int colour = i >> 1;
    const std::uint8_t rook = pieceCode(Rook, colour);
    const int rank = rankOf(king);
    // Odd rights are the king-side ones. Both scans run from the board edge toward the king, so
    // the first rook met is the outermost: with a king on e1 and rooks on f1 and h1, right 1 finds
    // h1.
    if (i & 1) {
        for (int file = 7; file > fileOf(king); --file)
            if (pos.board[makeSquare(file, rank)] == rook) return makeSquare(file, rank);
    } else {
        for (int file = 0; file < fileOf(king); ++file)
            if (pos.board[makeSquare(file, rank)] == rook) return makeSquare(file, rank);
    }
    return -1;
}

// Byte i of each square's mask clears right i; a square of a king clears
// both of its side's rights.
void fillRightsMask(Position& pos, bool allRights) {
    for (Square s = 0; s < 64; ++s) pos.rightsMask[s] = 0x01010101u;
    for (int i = 0; i < 4; ++i) {
        // In a Chess960 layout a right that is not held still has its default corner square
        // stored; skipping it keeps that square from masking anything. The standard layout masks
        // all four whatever the rights.
        if (!allRights && !pos.castling[i]) continue;
        const std::uint32_t byte = 1u << (8 * i);
        // For right 3 the byte is 1 << 24, so h8 becomes 0x00010101. The king's square is visited
        // for both of its rights, which leaves e8 at 0x00000101.
        pos.rightsMask[pos.castlingRookSquare[i]] &= ~byte;
        pos.rightsMask[pos.castlingKingSquare[i >> 1]] &= ~byte;
    }
}

// Resolves the castling field [field, end) against the placement (kings
// already found) into rights, layout, the Chess960 flag and the FEN form.
// A right whose king or rook is not there could only ever produce an illegal
// castling move; such rights are dropped.
void readCastlingField(Position& pos, const char* field, const char* end, bool chess960) {
    bool fileLetters = false, rightLetters = false;
    // The standard squares are the defaults, so rights that are absent or dropped keep a defined
    // layout.
    for (int i = 0; i < 4; ++i) pos.castlingRookSquare[i] = static_cast<std::uint8_t>(StandardRookSquare[i]);
    for (int c = 0; c < 2; ++c) pos.castlingKingSquare[c] = static_cast<std::uint8_t>(StandardKingSquare[c]);
    bool kingOnBackRank[2];
    for (int c = 0; c < 2; ++c) kingOnBackRank[c] = rankOf(pos.kingSquare[c]) == (c ? 7 : 0);

    for (const char* p = field; p < end; ++p) {
        const char ch = *p;
        int i = -1;
        Square rook = -1, kingFrom = -1;
        if (ch == 'Q' || ch == 'K' || ch == 'q' || ch == 'k') {
            rightLetters = true;
            const int colour = ch == 'q' || ch == 'k';
            i = 2 * colour + (ch == 'K' || ch == 'k');
            Square king = pos.kingSquare[colour];
            // Without the Chess960 mode these letters mean the fixed squares, and both king and
            // rook must stand there; a missing one drops the right.
            if (!chess960) {
                king = StandardKingSquare[colour];
                rook = StandardRookSquare[i];
                if (pos.board[king] != pieceCode(King, colour) || pos.board[rook] != pieceCode(Rook, colour))
                    rook = -1;
            } else if (kingOnBackRank[colour]) {
                rook = outermostRook(pos, i, king);
            }
            kingFrom = king;
        } else if ((ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h')) {
            // Set before the right is checked, so a file letter selects Chess960 castling even
            // when its own right is dropped.
            fileLetters = true;
            const int colour = ch >= 'a';
            const int file = ch - (colour ? 'a' : 'A');
            const Square king = pos.kingSquare[colour];
            if (!kingOnBackRank[colour] || file == fileOf(king)) continue;
            // The rook's side of the king decides the wing: with the king on f1, G names the
            // king-side right and A the queen-side one.
            i = 2 * colour + (file > fileOf(king));
            kingFrom = king;
            rook = makeSquare(file, colour ? 7 : 0);
            if (pos.board[rook] != pieceCode(Rook, colour)) rook = -1;
        }
        // The first letter that yields a right wins; a later one for the same right, such as G
        // after H with the king on e1, changes nothing.
        if (i < 0 || rook < 0 || pos.castling[i]) continue;
        pos.castling[i] = 1;
        pos.castlingRookSquare[i] = static_cast<std::uint8_t>(rook);
        pos.castlingKingSquare[i >> 1] = static_cast<std::uint8_t>(kingFrom);
    }

    bool offStandard = false;
    for (int i = 0; i < 4; ++i)
        if (pos.castling[i] && (pos.castlingRookSquare[i] != StandardRookSquare[i] ||
                                pos.castlingKingSquare[i >> 1] != StandardKingSquare[i >> 1]))
            offStandard = true;
    // When this ends up clear, all stored squares are the standard ones, which is what lets the
    // mask be filled for all four rights.
    pos.chess960 = chess960 || fileLetters || offStandard;
    pos.shredderFen = fileLetters && !rightLetters;
    fillRightsMask(pos, !pos.chess960);
}

}  // namespace

// The rights in castling are not copied. The mask from the other position still fits because it
// covers at least the rights that this one holds.
void copyCastlingLayout(Position& pos, const Position& from) {
    std::memcpy(pos.castlingRookSquare, from.castlingRookSquare, sizeof pos.castlingRookSquare);
    std::memcpy(pos.castlingKingSquare, from.castlingKingSquare, sizeof pos.castlingKingSquare);
    pos.chess960 = from.chess960;
    pos.shredderFen = from.shredderFen;
    std::memcpy(pos.rightsMask, from.rightsMask, sizeof pos.rightsMask);
}

// The text ends at its first line end, so the command loop can hand over the
// rest of its input block.
bool parseFen(Position& out, const char* text, bool chess960) {
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    const char* p = skipSpaces(text);

    // Placement, from the eighth rank down: eight ranks split by "/", each of
    // exactly eight squares, written only with piece letters and the digits
    // 1 to 8. A rank one square short or a stray character would otherwise
    // shift every piece after it into another position.
    int rankFromTop = 0, file = 0;
    for (; !endOfText(*p) && *p != ' ' && *p != '\t'; ++p) {
        if (std::uint8_t code = placementCode(*p)) {
            if (file >= 8) return false;
            pos.board[makeSquare(file, 7 - rankFromTop)] = code;
            ++file;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
            if (file > 8) return false;
        } else if (*p == '/' && file == 8 && rankFromTop < 7) {
            ++rankFromTop;
            file = 0;
        } else {
            return false;
        }
    }
    if (rankFromTop != 7 || file != 8) return false;

    p = skipSpaces(p);
    pos.sideToMove = *p == 'b' ? Black : White;
    if (!endOfText(*p)) ++p;

    p = skipSpaces(p);
    const char* castlingField = p;
    if (*p == '-') {
        ++p;
    } else {
        while (!endOfText(*p) && *p != ' ' && *p != '\t') ++p;
    }
    const char* castlingEnd = p;

    p = skipSpaces(p);
    pos.epPawnSquare = NoEnPassant;
    if (*p == '-') {
        ++p;
    } else if (*p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
        Square target = makeSquare(p[0] - 'a', p[1] - '1');
        // Keep the en-passant chance only where a pawn really stands behind
        // the target square; anything else would let a phantom capture in.
        Square pawnSquare = pos.sideToMove == White ? target - 1 : target + 1;
        int expectedRank = pos.sideToMove == White ? 5 : 2;
        std::uint8_t expectedPawn = pieceCode(Pawn, pos.sideToMove == White ? 1 : 0);
        if (rankOf(target) == expectedRank && pos.board[pawnSquare] == expectedPawn)
            pos.epPawnSquare = static_cast<std::uint8_t>(pawnSquare);
        p += 2;
    }

    p = skipSpaces(p);
    std::uint8_t clock = 0;
    while (*p >= '0' && *p <= '9') clock = static_cast<std::uint8_t>(clock * 10 + (*p++ - '0'));
    pos.halfmoveClock = clock;

    int whiteKing = -1, blackKing = -1;
    for (Square s = H8; s >= A1; --s) {
        if (pos.board[s] == pieceCode(King, 0)) whiteKing = s;
        if (pos.board[s] == pieceCode(King, 1)) blackKing = s;
    }
    if (whiteKing < 0 || blackKing < 0) return false;
    pos.kingSquare[0] = static_cast<std::uint8_t>(whiteKing);
    pos.kingSquare[1] = static_cast<std::uint8_t>(blackKing);
    readCastlingField(pos, castlingField, castlingEnd, chess960);

    // The stored layout until a search orients the position for its kings.
    pos.psq = psqLayouts[0];
    pos.psqMiddle = static_cast<std::int16_t>(computePsqMiddle(pos));
    pos.psqEnd = static_cast<std::int16_t>(computePsqEnd(pos));
    pos.key = computeKey(pos);
    pos.pawnKey = computePawnKey(pos);
    rebuildBitboards(pos);
    pos.materialSignature = computeMaterialSignature(pos);
    ZELVO_ASSERT_POSITION(pos);
    out = pos;
    return true;
}

void rereadPosition(Position& pos) {
    char fen[128];
    writeFen(pos, fen);
    Position fresh;
    if (parseFen(fresh, fen, pos.chess960)) {
        copyCastlingLayout(fresh, pos);
        pos = fresh;
    }
}

void writeFen(const Position& pos, char* out) {
    static const char letters[] = " PNBRQK";
    char* o = out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            std::uint8_t code = pos.board[makeSquare(file, rank)];
            if (!code) {
                ++empty;
                continue;
            }
            if (empty) *o++ = static_cast<char>('0' + empty), empty = 0;
            char c = letters[typeOf(code)];
            *o++ = colourOf(code) ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (empty) *o++ = static_cast<char>('0' + empty);
        if (rank) *o++ = '/';
    }
    *o++ = ' ';
    *o++ = pos.sideToMove == Black ? 'b' : 'w';
    *o++ = ' ';
    const int order[] = {1, 0, 3, 2};  // KQkq, HAha
    bool any = false;
    for (int i : order) {
        if (!pos.castling[i]) continue;
        any = true;
        const Square rook = pos.castlingRookSquare[i];
        const bool black = i >= 2;
        if (!pos.shredderFen && outermostRook(pos, i, pos.castlingKingSquare[i >> 1]) == rook)
            *o++ = "QKqk"[i];
        else
            *o++ = static_cast<char>((black ? 'a' : 'A') + fileOf(rook));
    }
    if (!any) *o++ = '-';
    *o++ = ' ';
    if (pos.epPawnSquare < 64) {
        Square target = pos.sideToMove == White ? pos.epPawnSquare + 1 : pos.epPawnSquare - 1;
        *o++ = static_cast<char>('a' + fileOf(target));
        *o++ = static_cast<char>('1' + rankOf(target));
    } else {
        *o++ = '-';
    }
    *o++ = ' ';
    int clock = pos.halfmoveClock;
    if (clock >= 100) *o++ = static_cast<char>('0' + clock / 100);
    if (clock >= 10) *o++ = static_cast<char>('0' + clock / 10 % 10);
    *o++ = static_cast<char>('0' + clock % 10);
    *o++ = ' ';
    *o++ = '1';
    *o = '\0';
}

bool positionIsOk(const Position& pos) {
    // The rebuild writes to its argument, so it runs on a copy and the position under test stays
    // unchanged.
    Position fresh = pos;
    rebuildBitboards(fresh);
    // Bitboards are compared first because the signature test below counts the position's own
    // bitboards and says something about the board only once they agree with it.
    if (std::memcmp(fresh.byPiece, pos.byPiece, sizeof pos.byPiece) != 0) return false;
    if (fresh.byColour[0] != pos.byColour[0] || fresh.byColour[1] != pos.byColour[1]) return false;
    if ((pos.byColour[0] & pos.byColour[1]) != 0) return false;
    if (fresh.materialIndex != pos.materialIndex) return false;
    if (pos.sideToMove != White && pos.sideToMove != Black) return false;
    // The range test guards the board lookup that follows it.
    for (int c = 0; c < 2; ++c)
        if (pos.kingSquare[c] >= 64 || pos.board[pos.kingSquare[c]] != pieceCode(King, c)) return false;
    if (computeKey(pos) != pos.key || computePawnKey(pos) != pos.pawnKey) return false;
    if (computeMaterialSignature(pos) != pos.materialSignature) return false;
    // The fresh sum is narrowed exactly as the stored one was, so both sides of the comparison
    // have 16 bits.
    if (static_cast<std::int16_t>(computePsqMiddle(pos)) != pos.psqMiddle) return false;
    if (static_cast<std::int16_t>(computePsqEnd(pos)) != pos.psqEnd) return false;
    return true;
}
