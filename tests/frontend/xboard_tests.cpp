// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The command loop: recognition by prefix in table order, the clock settings,
// the game record and moves in coordinate notation.
#include "frontend/frontend_test_support.h"
#include "search/tt.h"
#include "support/same_position.h"

using frontendtest::capturedOutput;
using frontendtest::featureLine;
using frontendtest::FrontEndTest;
using frontendtest::tableMark;
using frontendtest::tableMarked;

namespace {

std::uint64_t keyAfter(const char* fen) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen));
    return sideNeutralKey(pos);
}

}  // namespace

TEST_F(FrontEndTest, TwoLinesInOneBlockAnswerInOrder) {
    EXPECT_EQ(commands("xboard\nprotover 2\n"), BlockResult::Continue);
    EXPECT_EQ(output(), std::string("Zelvo 1.1 started sucessfully\nfeature setboard=1\n") + featureLine());
}

TEST_F(FrontEndTest, QuitStopsTheBlockAtOnce) {
    EXPECT_EQ(commands("xboard\nquit\nprotover 2\n"), BlockResult::Quit);
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

TEST_F(FrontEndTest, NewgameIsNewFollowedByAnUnknownWord) {
    commands("e2e4\n");
    ASSERT_EQ(engine.game.length, 2u);
    commands("newgame\n");
    EXPECT_TRUE(state.newGameFlag);
    EXPECT_EQ(engine.game.length, 1u);
    EXPECT_EQ(engine.game.keys[0], keyAfter(initialFen));
    EXPECT_EQ(engine.game.position.sideToMove, White);
    EXPECT_EQ(engine.game.position.board[makeSquare(4, 1)], pieceCode(Pawn, 0));  // e2 back home
    EXPECT_EQ(output(), "Error (unknown command): game\n");
}

// Every "st N" is N seconds a move ("st 10" to "st 109" were once taken
// for something else and ignored), up to ten hours.
TEST_F(FrontEndTest, StIsSecondsAMoveForEveryN) {
    const struct {
        const char* text;
        std::int32_t seconds;
    } cases[] = {
        {"st 30\n", 30}, {"st 10\n", 10}, {"st 12\n", 12}, {"st 100\n", 100}, {"st 109\n", 109},
        {"st 0\n", 0},   {"st 99999999999\n", 36000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        commands(c.text);
        EXPECT_EQ(engine.clock.secondsPerMove, c.seconds);
    }
    EXPECT_EQ(output(), "");
    // The following command is still read; a number run into a word is none.
    commands("st 10xboard\n");
    EXPECT_EQ(output(), "Error (bad number): st 10xboard\n");
    EXPECT_EQ(engine.clock.secondsPerMove, 36000);
    capturedOutput().clear();
    commands("st 10\nxboard\n");
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

TEST_F(FrontEndTest, LeadingFullStopIsSkipped) {
    commands(".xboard\n");
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

struct LevelCase {
    const char* text;
    std::uint32_t moves;
    std::uint32_t incrementMs;
};

TEST_F(FrontEndTest, LevelReadsMovesAndIncrement) {
    const LevelCase cases[] = {
        {"level 40 5 0\n", 40, 0},      {"level 0 2:30 12\n", 0, 12000}, {"level 40 15 3\n", 40, 3000},
        {"level 1 0 2\n", 1, 2000},     {"level 40 0:30 0\n", 40, 0},    {"level 120 90 1\n", 120, 1000},
        // Fractional increments, as xboard sends them for 10 s + 0.1 s.
        {"level 0 0:10 0.1\n", 0, 100}, {"level 0 1 2.5\n", 0, 2500},     {"level 0 1 0.05\n", 0, 50},
        {"level 0 1 1.2345\n", 0, 1234}, {"level 0 1 3.\n", 0, 3000},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.text);
        engine.clock.incrementMs = 99;
        commands(c.text);
        EXPECT_EQ(engine.clock.movesPerControl, c.moves);
        EXPECT_EQ(engine.clock.movesToGo, c.moves);
        EXPECT_EQ(engine.clock.incrementMs, c.incrementMs);
    }
}

TEST_F(FrontEndTest, TimeUpdatesBaseMoveTimeOnlyWhenTheClockGrows) {
    commands("time 30000\n");
    EXPECT_EQ(engine.clock.clockTime, 30000u);
    EXPECT_EQ(engine.clock.largestClock, 30000u);
    EXPECT_EQ(engine.clock.baseMoveTime, (30000u - 300u) / 40u);
    EXPECT_EQ(engine.clock.baseMoveTime, 742u);
    commands("time 20000\n");
    EXPECT_EQ(engine.clock.clockTime, 20000u);
    EXPECT_EQ(engine.clock.largestClock, 30000u);
    EXPECT_EQ(engine.clock.baseMoveTime, 742u);
    commands("time 36300\n");
    EXPECT_EQ(engine.clock.baseMoveTime, (36300u - 300u) / 40u);
}

TEST_F(FrontEndTest, TimeWithoutMovesPerControlSharesBySixty) {
    commands("level 0 5 0\ntime 6300\n");
    EXPECT_EQ(engine.clock.baseMoveTime, 100u);
}

TEST_F(FrontEndTest, OtimIsSkippedWithItsDigits) {
    commands("otim 123456 xboard\n");
    EXPECT_EQ(engine.clock.clockTime, 30000u);
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

TEST_F(FrontEndTest, ResultConsumesTheCommentAndResetsTheGame) {
    commands("e2e4\ne7e5\n");
    engine.clock.firstSearchFlag = false;
    state.analyzeMode = true;
    // A comment holding command words must not be read as commands.
    commands("result 1-0 {xboard protover hard}\n");
    EXPECT_EQ(output(), "");
    EXPECT_FALSE(state.ponderEnabled);
    EXPECT_EQ(engine.game.length, 1u);
    EXPECT_EQ(engine.game.keys[0], keyAfter(initialFen));
    EXPECT_TRUE(state.newGameFlag);
    EXPECT_EQ(engine.clock.plyParity, 0u);
    EXPECT_TRUE(state.analyzeMode);       // left as it was
    EXPECT_FALSE(engine.clock.firstSearchFlag);  // left as it was
}

TEST_F(FrontEndTest, ResultForms) {
    const char* texts[] = {"result 1-0 {White mates}\nxboard\n", "result 1/2-1/2 {Draw}\nxboard\n",
                           "result 0-1\nxboard\n", "result *\nxboard\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        capturedOutput().clear();
        commands(text);
        EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
    }
}

TEST_F(FrontEndTest, NewResetsTheGameButKeepsTheClockSettings) {
    commands("level 30 5 2\ntime 9000\nhard\ngo\ne2e4\n");
    engine.clock.firstSearchFlag = false;
    state.analyzeMode = true;
    std::uint32_t base = engine.clock.baseMoveTime;
    commands("new\n");
    EXPECT_FALSE(state.analyzeMode);
    EXPECT_TRUE(engine.clock.firstSearchFlag);
    EXPECT_TRUE(state.newGameFlag);
    EXPECT_FALSE(state.forceMode);  // "new" leaves force mode alone
    EXPECT_TRUE(state.ponderEnabled);
    EXPECT_EQ(engine.clock.movesPerControl, 30u);
    EXPECT_EQ(engine.clock.clockTime, 9000u);
    EXPECT_EQ(engine.clock.baseMoveTime, base);
    EXPECT_EQ(engine.clock.incrementMs, 2000u);
    EXPECT_EQ(engine.game.length, 1u);
}

TEST_F(FrontEndTest, NewClearsTheSharedTables) {
    tableMark(engine, 5);
    ASSERT_TRUE(tableMarked(engine, 5));
    commands("new\n");
    EXPECT_FALSE(tableMarked(engine, 5));
}

// "go" leaves force mode and makes the engine play the side to move, after
// whatever came before it: start-up, a new game, a set-up, moves in force
// mode (a GUI's analysis that sends "setboard", "st", "go" without "new"
// once got no answer at all).
TEST_F(FrontEndTest, GoPlaysTheSideToMoveWhateverCameBefore) {
    const char* before[] = {
        "",
        "new\n",
        "force\n",
        "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\n",
        "new\nforce\ne2e4\n",
        "force\nsetboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1\npost\nst 3\n",
    };
    for (const char* text : before) {
        SCOPED_TRACE(text);
        resetFrontEnd(state);
        commands(text);
        commands("go\n");
        EXPECT_FALSE(state.forceMode);
        EXPECT_TRUE(state.moveRequested);
        EXPECT_FALSE(state.newGameFlag);
    }
    commands("force\n");
    EXPECT_TRUE(state.forceMode);
    EXPECT_FALSE(state.moveRequested);
}

TEST_F(FrontEndTest, AnalyzeAndExitSetTheModes) {
    commands("go\nanalyze\n");
    EXPECT_TRUE(state.analyzeMode);
    EXPECT_TRUE(state.forceMode);
    commands("exit\n");
    EXPECT_FALSE(state.analyzeMode);
    EXPECT_TRUE(state.forceMode);
}

TEST_F(FrontEndTest, HardAndEasySwitchPondering) {
    commands("hard\n");
    EXPECT_TRUE(state.ponderEnabled);
    commands("easy\n");
    EXPECT_FALSE(state.ponderEnabled);
}

// "white" and "black" give the move to that side; the position stays whole
// (its key and sums follow the side to move: the debug build's check after
// every move once found them stale), and an en-passant chance the new side
// cannot take goes.
TEST_F(FrontEndTest, WhiteAndBlackSetTheSideToMoveAndKeepThePositionWhole) {
    const Position before = engine.game.position;
    commands("black\n");
    Position expected;
    ASSERT_TRUE(parseFen(expected, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    EXPECT_TRUE(samePosition(engine.game.position, expected));
    EXPECT_TRUE(positionIsOk(engine.game.position));
    commands("white\n");
    EXPECT_TRUE(samePosition(engine.game.position, before));
    commands("e2e4\nwhite\n");
    ASSERT_TRUE(parseFen(expected, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_TRUE(samePosition(engine.game.position, expected));
}

TEST_F(FrontEndTest, WordsWithArgumentsAreSkippedWhole) {
    // The argument words would otherwise be read as commands.
    commands("name Some Body xboard\nrating 2000 1800\naccepted setboard\nrejected xboard\nics xboard\n"
             "hint\nbk\ncomputer\nrandom\npost\nnopost\notim 500\n");
    EXPECT_EQ(output(), "");
    commands("option xboard\n");
    EXPECT_EQ(output(), "Error (unknown option): xboard\n");
}

TEST_F(FrontEndTest, MovesAreAppliedAndRecorded) {
    commands("e2e4 e7e5\n");
    const char* fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
    Position expected;
    ASSERT_TRUE(parseFen(expected, fen));
    EXPECT_EQ(engine.game.position.key, expected.key);
    EXPECT_EQ(engine.game.length, 3u);
    EXPECT_EQ(engine.game.keys[2], sideNeutralKey(engine.game.position));
    EXPECT_TRUE(state.moveRequested);
    EXPECT_TRUE(positionIsOk(engine.game.position));
}

TEST_F(FrontEndTest, ForceModeCountsMovesInPairs) {
    commands("e2e4\n");
    EXPECT_EQ(engine.clock.plyParity, 1u);
    EXPECT_EQ(engine.clock.movesToGo, 40u);
    commands("e7e5\n");
    EXPECT_EQ(engine.clock.plyParity, 0u);
    EXPECT_EQ(engine.clock.movesToGo, 39u);
    commands("go\ng1f3\n");  // out of force mode the parity is set, not counted
    EXPECT_EQ(engine.clock.plyParity, 1u);
    EXPECT_EQ(engine.clock.movesToGo, 39u);
}

TEST_F(FrontEndTest, IllegalMoveIsRefusedAndChangesNothing) {
    // Too far, the other side's pawn, onto an own piece, nowhere, castling
    // through pieces, and a promotion letter on an illegal move.
    const char* texts[] = {"e2e5", "e7e5", "e1e2", "a1a1", "e1g1", "e2e5q"};
    commands("d2d4\nd7d5\n");
    state.moveRequested = false;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        capturedOutput().clear();
        Position before = engine.game.position;
        const std::uint32_t savedLength = engine.game.length;
        const std::uint64_t savedKey = engine.game.keys[savedLength - 1];
        const std::uint32_t savedMovesToGo = engine.clock.movesToGo;
        std::uint32_t parity = engine.clock.plyParity;
        commands(std::string(text) + "\n");
        EXPECT_EQ(output(), std::string("Illegal move: ") + text + "\n");
        EXPECT_TRUE(samePosition(engine.game.position, before));
        EXPECT_EQ(engine.game.length, savedLength);
        EXPECT_EQ(engine.game.keys[engine.game.length - 1], savedKey);
        EXPECT_EQ(engine.clock.movesToGo, savedMovesToGo);
        EXPECT_FALSE(state.moveRequested);
        EXPECT_EQ(engine.clock.plyParity, parity);
    }
}

struct PromotionCase {
    const char* fen;
    const char* move;
    int square;
    int type;
};

TEST_F(FrontEndTest, PromotionLetters) {
    const char* white = "7k/4P3/8/8/8/8/8/K7 w - - 0 1";
    const char* black = "k7/8/8/8/8/8/4p3/7K b - - 0 1";
    const PromotionCase cases[] = {
        {white, "e7e8", makeSquare(4, 7), Queen},  {white, "e7e8q", makeSquare(4, 7), Queen},
        {white, "e7e8n", makeSquare(4, 7), Knight}, {white, "e7e8b", makeSquare(4, 7), Bishop},
        {white, "e7e8r", makeSquare(4, 7), Rook},   {black, "e2e1n", makeSquare(4, 0), Knight},
        {black, "e2e1q", makeSquare(4, 0), Queen},
    };
    for (const PromotionCase& c : cases) {
        SCOPED_TRACE(c.move);
        commands(std::string("setboard ") + c.fen + "\n" + c.move + "\n");
        std::uint8_t piece = engine.game.position.board[c.square];
        EXPECT_EQ(typeOf(piece), c.type);
        int colour = c.fen == white ? 0 : 1;
        EXPECT_EQ(colourOf(piece), colour);
        // Every derived field describes the piece that stands there.
        const Position& pos = engine.game.position;
        EXPECT_EQ(pos.key, computeKey(pos));
        EXPECT_EQ(pos.pawnKey, computePawnKey(pos));
        EXPECT_EQ(pos.materialSignature, computeMaterialSignature(pos));
        EXPECT_EQ(pos.materialIndex, computeMaterialIndex(pos));
        EXPECT_EQ(pos.byPiece[pieceIndex(c.type, colour)], squareBit(c.square));
        EXPECT_EQ(engine.game.keys[engine.game.length - 1], sideNeutralKey(engine.game.position));
    }
}

// A fifth letter belongs to a pawn reaching the last rank and nothing else:
// "b1c3r" once turned the knight into a rook and left the material
// signature describing a knight.
TEST_F(FrontEndTest, APromotionLetterOnAnyOtherMoveIsIllegal) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {initialFen, "b1c3r"},
        {initialFen, "e2e4q"},
        {initialFen, "e2e4x"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1n"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8k"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        commands(std::string("force\nsetboard ") + c.fen + "\n");
        const Position before = engine.game.position;
        const std::uint32_t length = engine.game.length;
        capturedOutput().clear();
        commands(std::string(c.move) + "\n");
        EXPECT_EQ(output(), std::string("Illegal move: ") + c.move + "\n");
        EXPECT_TRUE(samePosition(engine.game.position, before));
        EXPECT_EQ(engine.game.length, length);
    }
}

TEST_F(FrontEndTest, SetboardSetsThePositionAndAppendsItsKey) {
    const char* fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1";
    tableMark(engine, 7);
    ASSERT_TRUE(tableMarked(engine, 7));
    commands(std::string("setboard ") + fen + "\nxboard\n");
    EXPECT_EQ(engine.game.position.key, keyAfter(fen) ^ sideKey);
    EXPECT_EQ(engine.game.length, 2u);  // the record is not reset
    EXPECT_EQ(engine.game.keys[1], keyAfter(fen));
    EXPECT_FALSE(tableMarked(engine, 7));
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
}

TEST_F(FrontEndTest, SetboardRefusesBrokenPlacementsAndKeepsEverything) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",  // 65 cells
        "rnbqkbnr/pppppppp/9999999/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",  // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1",  // no white king
        "",
        // Well formed, but the search could not be run on them:
        "8/4k3/8/8/4P3/8/8/K6p w - - 0 1",  // a black pawn on h1
        "5k2/8/8/8/8/8/8/4KR2 w - - 0 1",    // black, not to move, in check
        "8/8/8/3kK3/8/8/8/8 b - - 0 1",     // touching kings
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",  // nine black pawns
    };
    commands("e2e4\n");
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        capturedOutput().clear();
        Position before = engine.game.position;
        std::uint32_t length = engine.game.length;
        tableMark(engine, 3);
        commands(std::string("setboard ") + fen + "\n");
        EXPECT_EQ(output(), "tellusererror Illegal position\n");
        EXPECT_TRUE(samePosition(engine.game.position, before));
        EXPECT_EQ(engine.game.length, length);
        EXPECT_TRUE(tableMarked(engine, 3));
    }
}

TEST_F(FrontEndTest, SetboardReadsOnlyItsOwnLine) {
    // A FEN cut short must not take the next line's command as its fields.
    commands("setboard 4k3/8/8/8/8/8/8/4K3\nxboard\n");
    EXPECT_EQ(output(), "Zelvo 1.1 started sucessfully\n");
    EXPECT_EQ(engine.game.position.sideToMove, White);
}

TEST_F(FrontEndTest, ZeroByteInsideABlockIsSkipped) {
    std::string text("xboard\0protover 2\n", 18);
    commands(text);
    EXPECT_EQ(output(), std::string("Zelvo 1.1 started sucessfully\nfeature setboard=1\n") + featureLine());
}

TEST_F(FrontEndTest, GameRecordDropsItsOldestKeysWhenFull) {
    commands("new\n");
    const char* shuffle[] = {"g1f3\n", "g8f6\n", "f3g1\n", "f6g8\n"};
    for (int i = 0; i < 800; ++i) commands(shuffle[i % 4]);
    EXPECT_EQ(engine.game.length, GameRecordCapacity);
    EXPECT_EQ(engine.game.keys[GameRecordCapacity - 1], sideNeutralKey(engine.game.position));
    // 800 plies = 200 cycles: the game is back at the start.
    EXPECT_EQ(sideNeutralKey(engine.game.position), keyAfter(initialFen));
    EXPECT_EQ(engine.game.keys[GameRecordCapacity - 5], keyAfter(initialFen));
}

TEST_F(FrontEndTest, RepetitionListHoldsRepeatedPositionsMostRecentFirst) {
    commands("new\n");
    std::uint64_t keys[9];
    keys[0] = sideNeutralKey(engine.game.position);
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 8; ++i) {
        commands(std::string(moves[i]) + "\n");
        keys[i + 1] = sideNeutralKey(engine.game.position);
    }
    int listed = buildRepetitionList(engine);
    // Plies 8..0: ply 8 (start, seen three times) stands twice, plies 5..7
    // (seen twice) once each, and the oldest occurrences not at all.
    const std::uint64_t expected[] = {keys[8], keys[7], keys[6], keys[5], keys[4], 0};
    ASSERT_EQ(listed, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(engine.repetitionKeys[99 - i], expected[i]) << i;
    EXPECT_EQ(keys[4], keys[0]);
    EXPECT_EQ(keys[8], keys[0]);
}

TEST_F(FrontEndTest, RepetitionListIgnoresPositionsBeforeTheLastIrreversibleMove) {
    commands("new\ng1f3\ng8f6\nf3g1\nf6g8\ne2e4\ne7e5\ng1f3\n");
    int listed = buildRepetitionList(engine);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(engine.repetitionKeys[99], 0u);
}

TEST_F(FrontEndTest, RepetitionListNeverLeavesItsHundredSlots) {
    commands("new\n");
    const char* shuffle[] = {"g1f3\n", "g8f6\n", "f3g1\n", "f6g8\n"};
    for (int i = 0; i < 240; ++i) commands(shuffle[i % 4]);
    ASSERT_GE(engine.game.position.halfmoveClock, 200);
    int listed = buildRepetitionList(engine);
    EXPECT_EQ(listed, 99);
    EXPECT_EQ(engine.repetitionKeys[0], 0u);
    EXPECT_EQ(engine.repetitionKeys[99], sideNeutralKey(engine.game.position));
}

TEST_F(FrontEndTest, RepetitionListIsEmptyForAFreshGame) {
    engine.repetitionKeys[99] = 42;
    EXPECT_EQ(buildRepetitionList(engine), 0);
    EXPECT_EQ(engine.repetitionKeys[99], 0u);
}
