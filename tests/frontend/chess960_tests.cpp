// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Chess960 through both front ends: xboard's "variant fischerandom" with
// setboard and castling written O-O / O-O-O, the king taking its own rook or
// the king's step; UCI's UCI_Chess960 with castling as the king taking its
// own rook; and the way back to normal chess, where castling is e1g1.
#include <sstream>
#include <string>

#include "frontend/frontend_test_support.h"
#include "frontend/uci.h"
#include "rules/game.h"

using frontendtest::FrontEndTest;

namespace {

// King d1 between rooks b1 and h1 (and the same for black): every castling
// text has a form of its own, and d1c1 is an ordinary king move.
const char* const wideStart = "1r1k3r/pppppppp/8/8/8/8/PPPPPPPP/1R1K3R w HBhb - 0 1";

// Mate in one by castling and by nothing else: O-O for white (king g1 takes
// rook h1, the rook lands on f1), O-O-O for white (king c1, rook a1 to d1),
// O-O for black.
const char* const mateByShortCastling = "5k2/8/4Q2P/8/8/8/8/6KR w K - 0 1";
const char* const mateByLongCastling = "3k4/8/1P2Q3/8/8/8/P7/R1K5 w Q - 0 1";
const char* const blackMatesByShortCastling = "6kr/8/8/8/8/4q2p/8/5K2 b k - 0 1";

std::string fenOf(const Position& pos) {
    char fen[128];
    writeFen(pos, fen);
    return fen;
}

std::string gameFen() { return fenOf(theEngine.game.position); }

// The "move" line of the output ("" when there is none).
std::string moveLine(const std::string& text) {
    const std::size_t at = text.find("move ");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

class XboardChess960 : public FrontEndTest {
protected:
    // A Chess960 game from `fen`, in force mode.
    void start(const char* fen) {
        block(std::string("new\nvariant fischerandom\nsetboard ") + fen + "\nforce\n");
        ASSERT_EQ(gameFen(), fen);
    }
};

class UciChess960 : public frontendtest::UciFrontEndTest {
protected:
    // The "bestmove" line of a depth-limited search of the game position.
    std::string bestmove(int depth) {
        capturedOutputClear();
        lines("go depth " + std::to_string(depth) + "\n");
        waitForAnswer(theEngine);
        const std::string text = output();
        const std::size_t at = text.find("bestmove ");
        if (at == std::string::npos) return "";
        return text.substr(at, text.find('\n', at) - at);
    }
    static void capturedOutputClear() { frontendtest::capturedOutput().clear(); }
};

}  // namespace

TEST_F(XboardChess960, TheOpponentsCastlingInEveryFormItCanTake) {
    const std::string shortCastled = "1r1k3r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b hb - 1 1";
    const std::string longCastled = "1r1k3r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b hb - 1 1";
    struct Case {
        const char* text;
        std::string after;
    };
    const Case cases[] = {
        {"O-O", shortCastled},
        {"0-0", shortCastled},
        {"d1h1", shortCastled},  // the king takes its own rook
        {"d1g1", shortCastled},  // the king's step: no ordinary move d1g1
        {"O-O-O", longCastled},
        {"d1b1", longCastled},
        // An ordinary king move, though castling would put the king there.
        {"d1c1", "1r1k3r/pppppppp/8/8/8/8/PPPPPPPP/1RK4R b hb - 1 1"},
    };
    for (const Case& c : cases) {
        start(wideStart);
        block(std::string(c.text) + "\n");
        EXPECT_EQ(gameFen(), c.after) << c.text;
        EXPECT_EQ(output().find("Illegal move"), std::string::npos) << c.text << ": " << output();
    }
}

TEST_F(XboardChess960, BlackCastlesBothWaysAfterWhite) {
    struct Case {
        const char* text;
        const char* backRank;
    };
    const Case cases[] = {{"O-O", "1r3rk1"}, {"d8h8", "1r3rk1"}, {"d8g8", "1r3rk1"},
                          {"O-O-O", "2kr3r"}, {"d8b8", "2kr3r"}};
    for (const Case& c : cases) {
        start(wideStart);
        block(std::string("O-O\n") + c.text + "\n");
        EXPECT_EQ(gameFen(), std::string(c.backRank) + "/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w - - 2 1") << c.text;
    }
}

TEST_F(XboardChess960, CastlingThatIsNotLegalIsRefused) {
    // Castling through a piece (the knight on g1) in both texts, and a right
    // spent by a king move there and back.
    start("1r1k2nr/pppppppp/8/8/8/8/PPPPPPPP/1R1K2NR w HBhb - 0 1");
    block("O-O\n");
    EXPECT_NE(output().find("Illegal move: O-O\n"), std::string::npos) << output();
    block("d1h1\n");
    EXPECT_NE(output().find("Illegal move: d1h1\n"), std::string::npos) << output();
    EXPECT_EQ(gameFen(), "1r1k2nr/pppppppp/8/8/8/8/PPPPPPPP/1R1K2NR w HBhb - 0 1");
    block("d1c1\nd8c8\nc1d1\n");
    block("O-O-O\n");
    EXPECT_NE(output().find("Illegal move: O-O-O\n"), std::string::npos) << output();
}

TEST_F(XboardChess960, TheEngineCastlesAsOOrOOO) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {mateByShortCastling, "move O-O"},
        {mateByLongCastling, "move O-O-O"},
        {blackMatesByShortCastling, "move O-O"},
    };
    for (const auto& c : cases) {
        start(c.fen);
        frontendtest::capturedOutput().clear();
        block("sd 3\ngo\n");
        EXPECT_EQ(moveLine(output()), c.move) << c.fen;
        // The move was played: it mates.
        EXPECT_EQ(gameResult(theEngine.game.position), 2) << gameFen();
    }
}

TEST_F(XboardChess960, VariantWithoutSetboardIsTheStandardArrayAsChess960) {
    block("new\nvariant fischerandom\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\n");
    block("e1h1\n");
    EXPECT_EQ(gameFen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
}

TEST_F(XboardChess960, NewReturnsToNormalChess) {
    start(wideStart);
    block("new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\n");
    EXPECT_FALSE(theEngine.game.position.chess960);
    // The king-takes-rook text is no move in normal chess; e1g1 castles.
    block("e1h1\n");
    EXPECT_NE(output().find("Illegal move: e1h1\n"), std::string::npos) << output();
    block("e1g1\n");
    EXPECT_EQ(gameFen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
}

TEST_F(XboardChess960, OtherVariantsAreRefusedAndChangeNothing) {
    block("new\nforce\ne2e4\nvariant crazyhouse\n");
    EXPECT_NE(output().find("Error (variant not supported): crazyhouse\n"), std::string::npos) << output();
    EXPECT_FALSE(theEngine.chess960);
    EXPECT_EQ(gameFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST_F(UciChess960, CastlingTextFollowsTheOption) {
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 ";
    const std::string castled = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1";
    // Off: exactly as always, e1g1 castles and e1h1 is no move.
    lines(opening + "e1g1\n");
    EXPECT_EQ(gameFen(), castled);
    EXPECT_FALSE(theEngine.game.position.chess960);
    lines(opening + "e1h1\n");
    EXPECT_NE(output().find("info string illegal move 'e1h1'"), std::string::npos) << output();
    // On: the king takes its own rook; the king's step is read as castling
    // too, since it is no other move.
    lines("setoption name UCI_Chess960 value true\n" + opening + "e1h1\n");
    EXPECT_EQ(gameFen(), castled);
    EXPECT_TRUE(theEngine.game.position.chess960);
    lines(opening + "e1g1\n");
    EXPECT_EQ(gameFen(), castled);
}

TEST_F(UciChess960, ChessNineSixtyFenWithCastlingMoves) {
    lines("setoption name UCI_Chess960 value true\n");
    // X-FEN KQkq: the outermost rooks, b and h.
    lines("position fen 1r1k3r/pppppppp/8/8/8/8/PPPPPPPP/1R1K3R w KQkq - 0 1 moves d1b1 d8h8\n");
    EXPECT_EQ(gameFen(), "1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 2 1");
}

TEST_F(UciChess960, BestmoveCastlesAsTheKingTakingItsRook) {
    lines("setoption name UCI_Chess960 value true\n");
    const struct {
        const char* fen;
        const char* bestmove;
    } cases[] = {
        {mateByShortCastling, "bestmove g1h1"},
        {mateByLongCastling, "bestmove c1a1"},
        {blackMatesByShortCastling, "bestmove g8h8"},
    };
    for (const auto& c : cases) {
        lines(std::string("position fen ") + c.fen + "\n");
        EXPECT_EQ(bestmove(3), c.bestmove) << c.fen;
    }
}

TEST_F(UciChess960, TheStartposAfterTheOptionIsChessNineSixty) {
    lines("setoption name UCI_Chess960 value true\nposition startpos\n");
    EXPECT_TRUE(theEngine.game.position.chess960);
    lines("setoption name UCI_Chess960 value false\nposition startpos\n");
    EXPECT_FALSE(theEngine.game.position.chess960);
    lines("setoption name UCI_Chess960 value sometimes\n");
    EXPECT_NE(output().find("info string UCI_Chess960 takes true or false, unchanged"), std::string::npos)
        << output();
    EXPECT_FALSE(theEngine.chess960);
}
