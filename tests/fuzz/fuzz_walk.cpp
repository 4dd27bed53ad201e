// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzzing harness: a FEN set-up (the first line of the input), then a walk of
// legal moves chosen by the following bytes, with make/unmake checked
// against a from-scratch recomputation of the whole position after every
// step, isLegalMove checked against the generated move list, and the move
// texts of the protocols read back to the move they were written for. A
// first line that starts with "@" is read as Chess960 (the rest is the FEN:
// KQkq then mean the outermost rooks, wherever king and rooks stand).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frontend/startup.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "position/position.h"
#include "rules/game.h"
#include "support/same_position.h"

namespace {

[[noreturn]] void fail() { __builtin_trap(); }

bool inList(const Move* list, unsigned count, Move move) {
    for (unsigned i = 0; i < count; ++i)
        if (list[i] == move) return true;
    return false;
}

constexpr int MaxWalk = 64;

// The coordinate text of every listed move reads back as that move, and so
// do "O-O" and "O-O-O" for castling; text for a square pair that is no
// listed move reads, if at all, as a castling move the king's step names.
void checkMoveTexts(const Position& pos, const Move* list, unsigned count, Square from, Square to) {
    for (unsigned k = 0; k < count; ++k) {
        char text[6];
        writeMoveText(pos, list[k], text);
        MoveInput in;
        if (!readMoveText(pos, text, std::strlen(text), in) || makeMoveCode(in.from, in.to) != list[k]) fail();
        bool kingSide = false;
        if (isCastlingMove(pos, list[k], kingSide)) {
            const char* castling = kingSide ? "O-O" : "O-O-O";
            if (!readCastlingText(pos, castling, std::strlen(castling), in) || makeMoveCode(in.from, in.to) != list[k])
                fail();
        }
    }
    const char probe[4] = {static_cast<char>('a' + (from >> 3)), static_cast<char>('1' + (from & 7)),
                           static_cast<char>('a' + (to >> 3)), static_cast<char>('1' + (to & 7))};
    MoveInput in;
    if (!readMoveText(pos, probe, 4, in)) return;
    const Move read = makeMoveCode(in.from, in.to);
    bool kingSide = false;
    if (!inList(list, count, read)) fail();
    if (read != makeMoveCode(from, to) && (!pos.chess960 || !isCastlingMove(pos, read, kingSide))) fail();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startupInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t fenLength = 0;
    while (fenLength < size && data[fenLength] != '\n') ++fenLength;
    if (fenLength > 200) return 0;
    const bool chess960 = fenLength > 0 && data[0] == '@';
    const std::string fen(reinterpret_cast<const char*>(data) + (chess960 ? 1 : 0), fenLength - (chess960 ? 1 : 0));
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    if (!parseFen(pos, fen.c_str(), chess960)) return 0;
    if (!positionIsOk(pos)) fail();
    if (setupFault(pos) != SetupFault::None) return 0;

    Position history[MaxWalk + 1];
    UndoRecord undo[MaxWalk];
    int ply = 0;
    history[0] = pos;
    for (std::size_t i = fenLength + 1; i < size; ++i) {
        const std::uint8_t choice = data[i];
        Move list[MaxMoves];
        const unsigned count = legalMoves(pos, list);

        // The front end's move test agrees with the list: every listed move
        // passes, and so does a probed square pair exactly when listed.
        for (unsigned k = 0; k < count; ++k)
            if (!isLegalMove(pos, moveFrom(list[k]), moveTo(list[k]))) fail();
        const Square from = choice & 63;
        const Square to = (choice * 37 + static_cast<int>(i)) & 63;
        if (isLegalMove(pos, from, to) != inList(list, count, makeMoveCode(from, to))) fail();
        checkMoveTexts(pos, list, count, from, to);
        if ((gameResult(pos) == 0) != (count > 0)) fail();

        // A byte from 0xF0 up takes a move back; any other plays one.
        if (choice >= 0xF0 || count == 0 || ply == MaxWalk) {
            if (ply == 0) continue;
            --ply;
            unmakeMove(pos, undo[ply]);
            if (!samePosition(pos, history[ply])) fail();
            continue;
        }
        const Move move = list[choice % count];
        makeMove(pos, moveFrom(move), moveTo(move), undo[ply]);
        ++ply;
        history[ply] = pos;
        if (!positionIsOk(pos)) fail();
        if (setupFault(pos) != SetupFault::None) fail();
    }
    while (ply > 0) {
        --ply;
        unmakeMove(pos, undo[ply]);
        if (!samePosition(pos, history[ply])) fail();
    }
    return 0;
}
