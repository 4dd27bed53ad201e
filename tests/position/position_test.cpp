// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Position set-up, keys, material counters and make/unmake.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "support/same_position.h"

namespace {

Position fromFen(const char* fen) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen)) << fen;
    return pos;
}

Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

}  // namespace

TEST(Fen, InitialPosition) {
    Position pos = fromFen(initialFen);
    EXPECT_EQ(pos.materialIndex, 64);
    EXPECT_EQ(pos.materialSignature, 236195);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pos.castling[i], 1);
    EXPECT_EQ(pos.epPawnSquare, 72);
    EXPECT_EQ(pos.kingSquare[0], 32);
    EXPECT_EQ(pos.kingSquare[1], 39);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.halfmoveClock, 0);
    EXPECT_EQ(pos.board[sq("a1")], 0x44);
    EXPECT_EQ(pos.board[sq("d8")], 0x85);
    EXPECT_EQ(popCount(pos.byColour[0]), 16);
    EXPECT_TRUE(positionIsOk(pos));
}

TEST(Fen, FieldsAreReadAsTheEngineUsesThem) {
    struct Case {
        const char* fen;
        int side, ep, clock;
        int rights[4];
    };
    const Case cases[] = {
        // After 1.e4: the en-passant field names e3, the record keeps the pawn's square e4.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", Black, 35, 0, {1, 1, 1, 1}},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", White, 28, 0, {1, 1, 1, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 17 40", White, 72, 17, {0, 1, 1, 0}},
        // Extra spaces between fields are accepted.
        {"r3k2r/8/8/8/8/8/8/R3K2R   b   -   -   3   9", Black, 72, 3, {0, 0, 0, 0}},
        // An en-passant field with no pawn behind it gives no en-passant chance.
        {"4k3/8/8/8/8/8/8/4K3 w - d6 0 1", White, 72, 0, {0, 0, 0, 0}},
        // Castling rights without the rook at home are dropped.
        {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", White, 72, 0, {0, 1, 0, 0}},
        // The half-move clock wraps at 256 like the 8-bit field it fills.
        {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", White, 72, 44, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Position pos = fromFen(c.fen);
        EXPECT_EQ(pos.sideToMove, c.side) << c.fen;
        EXPECT_EQ(pos.epPawnSquare, c.ep) << c.fen;
        EXPECT_EQ(pos.halfmoveClock, c.clock) << c.fen;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pos.castling[i], c.rights[i]) << c.fen << " right " << i;
        EXPECT_TRUE(positionIsOk(pos)) << c.fen;
    }
}

TEST(Fen, BadPlacementIsRefusedAndLeavesThePositionAlone) {
    const char* bad[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/PPPPPPPP w - - 0 1",  // more than 64 cells
        "8/8/8/8/8/8/8/8/8/K6k w - - 0 1",                                 // digits past the board
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                                     // no black king
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                                     // no white king
        // A board field not of eight ranks of eight squares, or with any
        // character besides piece letters and digits, is no position (it
        // used to be read as another one).
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",  // X is no piece
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",   // a rank of seven squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", // a rank of nine
        "rnbqkbnr/pppp.ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // punctuation inside
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP//RNBQKBNR w KQkq - 0 1", // an empty rank
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // seven ranks
        "9k6/8/8/8/8/8/4K3 w - - 0 1",                               // a digit past a rank's end
        "4k3/8/8/8/8/8/8/4K2 w - - 0 1",                             // one square short at the end
        "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",                            // a ninth, empty rank
        "4k3/8/8/8/8/8/8/4K03 w - - 0 1",                            // the digit 0
        "",
        "   ",
    };
    for (const char* fen : bad) {
        Position pos = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        const Position before = pos;
        EXPECT_FALSE(parseFen(pos, fen)) << fen;
        EXPECT_TRUE(samePosition(pos, before)) << fen;
    }
}

TEST(Fen, WriteFenRoundTrips) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 1",
    };
    char out[100];
    for (const char* fen : fens) {
        writeFen(fromFen(fen), out);
        EXPECT_EQ(std::string(out), fen);
    }
}

TEST(Keys, FixedGeneratorAndSideToMove) {
    Position w = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    Position b = fromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(w.key ^ b.key, sideKey);
    EXPECT_EQ(sideNeutralKey(w), sideNeutralKey(b));
    // The first key drawn from the fixed seed belongs to the white pawn on a1,
    // which is zeroed; the pawn on a2 holds the second draw.
    EXPECT_EQ(pieceKeys[0][0], 0u);
    EXPECT_NE(pieceKeys[0][1], 0u);
    EXPECT_EQ(pawnKeys[0][1], pieceKeys[0][1]);
    EXPECT_EQ(pawnKeys[2][1], 0u);
    // The initial key is a fixed value in every run and build.
    EXPECT_EQ(fromFen(initialFen).key, computeKey(fromFen(initialFen)));
}

TEST(Keys, GeneratorDrawOrder) {
    // Recompute the first drawn key by hand from the C runtime generator.
    std::uint32_t state = 1678579445u;
    auto draw = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<std::uint64_t>((state >> 16) & 0x7FFF);
    };
    std::uint64_t first = 0, second = 0;
    for (int i = 0; i < 5; ++i) first = (first << 15) ^ draw();
    for (int i = 0; i < 5; ++i) second = (second << 15) ^ draw();
    (void)first;  // a1 pawn key, zeroed
    EXPECT_EQ(pieceKeys[0][1], second);
}

TEST(Keys, CastlingAndEnPassantStayOutOfTheKey) {
    EXPECT_EQ(fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").key, fromFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1").key);
    EXPECT_EQ(fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1").key, fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1").key);
}

TEST(Material, SignatureAndIndex) {
    EXPECT_EQ(fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").materialSignature, 0);
    EXPECT_EQ(fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").materialIndex, 0);
    // One black knight and one white queen: 3 + 729; phase 3 + 10.
    Position pos = fromFen("4k1n1/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(pos.materialSignature, 3 + 729);
    EXPECT_EQ(pos.materialIndex, 13);
}

TEST(CastleMask, RightsClearedByKingAndRookSquares) {
    EXPECT_EQ(castleMask[sq("a1")], 0x01010100u);
    EXPECT_EQ(castleMask[sq("h1")], 0x01010001u);
    EXPECT_EQ(castleMask[sq("e1")], 0x01010000u);
    EXPECT_EQ(castleMask[sq("e8")], 0x00000101u);
    EXPECT_EQ(castleMask[sq("h8")], 0x00010101u);
    EXPECT_EQ(castleMask[sq("d4")], 0x01010101u);
}

// Make/unmake for every kind of move: the derived fields after the move equal
// their from-scratch values, and unmake restores every byte.
TEST(MakeMove, EveryMoveKindRoundTrips) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        std::uint32_t flags;
        int ep;
    };
    const Case cases[] = {
        {initialFen, "g1", "f3", 0, 72},
        {initialFen, "e2", "e4", 0, 35},
        {initialFen, "e2", "e3", 0, 72},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4", "d5", FlagCapture, 72},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5", "d6", FlagCapture | FlagEnPassant, 72},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", "e4", "d3", FlagCapture | FlagEnPassant, 72},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", FlagCastling, 72},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", FlagCastling, 72},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "g8", FlagCastling, 72},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", FlagCastling, 72},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", FlagPromotion, 72},
        {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "c8", FlagCapture | FlagPromotion, 72},
        {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2", "h1", FlagCapture | FlagPromotion, 72},
    };
    for (const Case& c : cases) {
        Position pos = fromFen(c.fen);
        const Position before = pos;
        UndoRecord undo;
        makeMove(pos, sq(c.from), sq(c.to), undo);
        EXPECT_EQ(undo.flags, c.flags) << c.fen << " " << c.from << c.to;
        EXPECT_EQ(pos.epPawnSquare, c.ep) << c.fen << " " << c.from << c.to;
        EXPECT_TRUE(positionIsOk(pos)) << c.fen << " " << c.from << c.to;
        unmakeMove(pos, undo);
        EXPECT_TRUE(samePosition(pos, before)) << c.fen << " " << c.from << c.to;
    }
}

TEST(MakeMove, ClockRightsAndEnPassantPawn) {
    Position pos = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    UndoRecord undo;
    makeMove(pos, sq("a1"), sq("a8"), undo);  // rook takes rook: both queen-side rights go
    EXPECT_EQ(pos.castling[0], 0);
    EXPECT_EQ(pos.castling[1], 1);
    EXPECT_EQ(pos.castling[2], 0);
    EXPECT_EQ(pos.castling[3], 1);
    EXPECT_EQ(pos.halfmoveClock, 0);
    unmakeMove(pos, undo);
    makeMove(pos, sq("e1"), sq("e2"), undo);  // king move: both white rights go, clock counts on
    EXPECT_EQ(pos.castling[0] + pos.castling[1], 0);
    EXPECT_EQ(pos.halfmoveClock, 6);

    // Unmaking an en-passant capture puts the pawn back beside the to-square.
    pos = fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    makeMove(pos, sq("e5"), sq("d6"), undo);
    EXPECT_EQ(pos.board[sq("d5")], 0);
    EXPECT_EQ(undo.captureSquare, sq("d5"));
    unmakeMove(pos, undo);
    EXPECT_EQ(pos.board[sq("d5")], 0x81);
    EXPECT_EQ(pos.board[sq("d6")], 0);
}

// A long random walk over generated moves from several positions: after each
// make the incremental fields equal the from-scratch ones, and unmaking the
// whole line restores the start byte for byte.
TEST(MakeMove, RandomWalksStayConsistent) {
    const char* starts[] = {
        initialFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    std::mt19937 rng(2026);
    for (const char* fen : starts) {
        for (int walk = 0; walk < 30; ++walk) {
            Position pos = fromFen(fen);
            const Position start = pos;
            UndoRecord undo[80];
            int made = 0;
            for (; made < 80; ++made) {
                Move list[MaxMoves];
                const int side = pos.sideToMove;
                const Square king = pos.kingSquare[side - 1];
                const int checker = findAttacker(pos, king, side);
                unsigned n = checker ? generateEvasions(pos, list, king, checker - 64) : generateMoves(pos, list, 0);
                // Drop king moves into attacked squares, as the searches do.
                Move legal[MaxMoves];
                unsigned count = 0;
                for (unsigned i = 0; i < n; ++i) {
                    Position probe = pos;
                    UndoRecord u;
                    makeMove(probe, moveFrom(list[i]), moveTo(list[i]), u);
                    if (!findAttacker(probe, probe.kingSquare[side - 1], side)) legal[count++] = list[i];
                }
                if (count == 0) break;
                const Move m = legal[rng() % count];
                makeMove(pos, moveFrom(m), moveTo(m), undo[made]);
                ASSERT_TRUE(positionIsOk(pos)) << fen << " after " << made + 1 << " moves";
            }
            while (made > 0) unmakeMove(pos, undo[--made]);
            ASSERT_TRUE(samePosition(pos, start)) << fen;
        }
    }
}

// Chess960 castling fields: which rights, which rooks, whether the position
// plays Chess960 castling, and the field written back.
TEST(Chess960Fen, CastlingFieldsAreReadAndWrittenInTheirOwnForm) {
    struct Case {
        const char* fen;
        bool chess960Asked;
        int rights[4];          // Q K q k
        const char* rooks[4];   // their squares, "" where there is no right
        bool chess960;
        const char* written;    // the castling field writeFen gives
    };
    const Case cases[] = {
        // Standard chess, as always, with or without the Chess960 reading.
        {initialFen, false, {1, 1, 1, 1}, {"a1", "h1", "a8", "h8"}, false, "KQkq"},
        {initialFen, true, {1, 1, 1, 1}, {"a1", "h1", "a8", "h8"}, true, "KQkq"},
        // Shredder-FEN: files; written back as files, kingside first.
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", false, {1, 1, 1, 1},
         {"f1", "h1", "f8", "h8"}, true, "HFhf"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", false, {1, 1, 1, 1},
         {"a1", "h1", "a8", "h8"}, true, "HAha"},
        // X-FEN: K Q k q are the outermost rooks, a file letter the inner one.
        {"qrnkbnrb/pp1p1p2/2p1p1pp/4N3/P4P2/8/1PPPP1PP/QR1KBNRB w KQkq - 0 9", true, {1, 1, 1, 1},
         {"b1", "g1", "b8", "g8"}, true, "KQkq"},
        {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBg - 0 1", true, {1, 1, 0, 1}, {"b1", "g1", "", "g8"}, true, "KBg"},
        {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w BGg - 0 1", false, {1, 1, 0, 1}, {"b1", "g1", "", "g8"}, true, "GBg"},
        // Without the Chess960 reading, K Q with the king off e1 are dropped
        // as before; a file letter without its rook is dropped too.
        {"qrnkbnrb/pp1p1p2/2p1p1pp/4N3/P4P2/8/1PPPP1PP/QR1KBNRB w KQ - 0 9", false, {0, 0, 0, 0},
         {"", "", "", ""}, false, "-"},
        {"4k3/8/8/8/8/8/8/1R2K3 w BH - 0 1", false, {1, 0, 0, 0}, {"b1", "", "", ""}, true, "B"},
    };
    char out[100];
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(parseFen(pos, c.fen, c.chess960Asked)) << c.fen;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pos.castling[i], c.rights[i]) << c.fen << " right " << i;
            if (c.rights[i]) {
                EXPECT_EQ(pos.castlingRookSquare[i], sq(c.rooks[i])) << c.fen << " right " << i;
            }
        }
        EXPECT_EQ(pos.chess960 != 0, c.chess960) << c.fen;
        writeFen(pos, out);
        std::string field(out);
        field = field.substr(field.find(' ') + 3);
        field = field.substr(0, field.find(' '));
        EXPECT_EQ(field, c.written) << c.fen;
        EXPECT_TRUE(positionIsOk(pos)) << c.fen;
    }
}

// Chess960 castling moves (king onto its own rook): where king and rook
// land, the rights left, consistency after make, every byte after unmake.
TEST(Chess960MakeMove, CastlingPutsKingAndRookOnTheirStandardSquares) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        const char* king;
        const char* rook;
        int rights[4];
    };
    const Case cases[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1", "g1", "g1", "f1", {0, 0, 1, 1}},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1", "b1", "c1", "d1", {0, 0, 1, 1}},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1", "e8", "b8", "c8", "d8", {1, 1, 0, 0}},
        // The king does not move; the rook does not move; the rook lands
        // where the king stood; the king lands where the rook stood.
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1", "h1", "g1", "f1", {0, 0, 0, 0}},
        {"4k3/8/8/8/8/8/8/3RK3 w D - 0 1", "e1", "d1", "c1", "d1", {0, 0, 0, 0}},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1", "c1", "c1", "d1", {0, 0, 0, 0}},
        {"4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1", "b1", "g1", "g1", "f1", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(parseFen(pos, c.fen)) << c.fen;
        const Position before = pos;
        UndoRecord undo;
        makeMove(pos, sq(c.from), sq(c.to), undo);
        const std::string move = std::string(c.fen) + " " + c.from + c.to;
        EXPECT_EQ(undo.flags, FlagCastling | FlagChess960Castling) << move;
        const int us = before.sideToMove - 1;
        EXPECT_EQ(pos.board[sq(c.king)], pieceCode(King, us)) << move;
        EXPECT_EQ(pos.board[sq(c.rook)], pieceCode(Rook, us)) << move;
        EXPECT_EQ(pos.kingSquare[us], sq(c.king)) << move;
        EXPECT_EQ(popCount(pos.byColour[us]), popCount(before.byColour[us])) << move;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pos.castling[i], c.rights[i]) << move << " right " << i;
        EXPECT_TRUE(positionIsOk(pos)) << move;
        unmakeMove(pos, undo);
        EXPECT_TRUE(samePosition(pos, before)) << move;
    }
}

// A castling rook that moves or is taken away from a non-corner square
// takes its right with it, and only that right.
TEST(Chess960MakeMove, RightsFollowTheCastlingRooks) {
    Position pos;
    ASSERT_TRUE(parseFen(pos, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1"));
    UndoRecord undo;
    makeMove(pos, sq("b1"), sq("b8"), undo);  // rook takes rook: both queen-side rights go
    EXPECT_EQ(pos.castling[0] + pos.castling[2], 0);
    EXPECT_EQ(pos.castling[1] + pos.castling[3], 2);
    unmakeMove(pos, undo);
    makeMove(pos, sq("g1"), sq("g5"), undo);
    EXPECT_EQ(pos.castling[0] + pos.castling[1] * 2 + pos.castling[2] * 4 + pos.castling[3] * 8, 1 + 4 + 8);
    unmakeMove(pos, undo);
    makeMove(pos, sq("e1"), sq("d1"), undo);  // a king step
    EXPECT_EQ(pos.castling[0] + pos.castling[1], 0);
    EXPECT_EQ(pos.castling[2] + pos.castling[3], 2);
}
