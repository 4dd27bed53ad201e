// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/perft_command.h"

#include <cstdlib>
#include <cstring>

#include "movegen/perft.h"
#include "rules/game.h"

namespace {

int rightCount(const Position& pos) { return pos.castling[0] + pos.castling[1] + pos.castling[2] + pos.castling[3]; }

void writeSquare(char* out, Square sq) {
    out[0] = static_cast<char>('a' + fileOf(sq));
    out[1] = static_cast<char>('1' + rankOf(sq));
}

}  // namespace

bool parsePerftDepth(const char* text, int& depth) {
    char* endPtr = nullptr;
    const long value = std::strtol(text, &endPtr, 10);
    if (endPtr == text || *endPtr != '\0' || value < 0 || value > MaxPerftDepth) return false;
    depth = static_cast<int>(value);
    return true;
}

bool parsePerftArguments(int argc, char** argv, int& depth, Position& pos, std::FILE* err) {
    if (argc < 3 || !parsePerftDepth(argv[2], depth)) {
        std::fprintf(err, "perft: DEPTH must be a whole number from 0 to %d\n", MaxPerftDepth);
        return false;
    }
    // The FEN fields arrive as separate arguments or as one; join them.
    char fen[512];
    std::size_t length = 0;
    fen[0] = '\0';
    for (int i = 3; i < argc; ++i) {
        const std::size_t part = std::strlen(argv[i]);
        if (length + part + 2 > sizeof fen) {
            std::fprintf(err, "perft: FEN too long\n");
            return false;
        }
        if (length) fen[length++] = ' ';
        std::memcpy(fen + length, argv[i], part);
        length += part;
        fen[length] = '\0';
    }

    const char* text = argc > 3 ? fen : initialFen;
    if (!parseFen(pos, text)) {
        std::fprintf(err, "perft: malformed FEN: %s\n", fen);
        return false;
    }
    // X-FEN's K Q k q with a king off the e-file: read as standard chess
    // those rights are dropped; as Chess960 they name the outermost rooks.
    // The reading that keeps more rights is the one the text meant.
    Position chess960;
    if (parseFen(chess960, text, true) && rightCount(chess960) > rightCount(pos)) pos = chess960;
    if (const SetupFault fault = setupFault(pos); fault != SetupFault::None) {
        std::fprintf(err, "perft: illegal position: %s\n", setupFaultText(fault));
        return false;
    }
    return true;
}

int perftCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    int depth = 0;
    Position pos;
    if (!parsePerftArguments(argc, argv, depth, pos, err)) return 2;

    Move list[MaxMoves];
    std::uint64_t total = 0;
    if (depth == 0) {
        total = 1;
    } else {
        const unsigned count = legalMoves(pos, list);
        for (unsigned i = 0; i < count; ++i) {
            UndoRecord undo;
            makeMove(pos, moveFrom(list[i]), moveTo(list[i]), undo);
            const std::uint64_t leaves = perft(pos, depth - 1);
            unmakeMove(pos, undo);
            char text[5];
            writeSquare(text, moveFrom(list[i]));
            writeSquare(text + 2, moveTo(list[i]));
            text[4] = '\0';
            std::fprintf(out, "%s: %llu\n", text, static_cast<unsigned long long>(leaves));
            total += leaves;
        }
    }
    std::fprintf(out, "\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::fflush(out);
    return 0;
}
