// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The `eval` tool mode: the static evaluation of one position, as a search of
// that position would see it at its root, with a term-by-term breakdown.
#include <cstdio>
#include <string>

#include "eval/eval.h"
#include "eval/trace.h"
#include "frontend/commands.h"
#include "frontend/startup.h"
#include "position/position.h"
#include "rules/game.h"

namespace {

void printRow(std::FILE* out, const char* name, int middle, int end, int extra) {
    std::fprintf(out, "%-26s %7d %7d %7d\n", name, middle, end, extra);
}

}  // namespace

// zelvo eval [FEN fields...]: the breakdown is in white's view; the last line
// is the score from the side to move's view.
int evalCommand(EvalTables& tables, int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::string fen;
    for (int i = 2; i < argc; ++i) {
        if (!fen.empty()) fen += ' ';
        fen += argv[i];
    }
    if (fen.empty()) fen = initialFen;

    Position pos;
    if (!parseFen(pos, fen.c_str())) {
        std::fprintf(err, "eval: malformed FEN: %s\n", fen.c_str());
        return 2;
    }
    // A king left in check is still a position to look at (the mate probe
    // is shown on such set-ups); a pawn on its first or last rank is not:
    // the pawn terms index their tables by the square in front of it. Nor is
    // a side with no king or two: the king terms know one king by its square.
    if (const SetupFault fault = setupFault(pos);
        fault == SetupFault::PawnOnBackRank || fault == SetupFault::KingCount) {
        std::fprintf(err, "eval: illegal position: %s\n", setupFaultText(fault));
        return 2;
    }

    // What a search does at its root before the first evaluation: pawn rows
    // oriented for these kings, piece-square sums recomputed, empty caches.
    orientPawnRows(pos);
    clearEvalCache(tables);
    clearPawnTable(tables);

    EvalTrace trace;
    int score = evaluateTraced(tables, pos, trace);

    char text[100];
    writeFen(pos, text);
    std::fprintf(out, "Position: %s\n", text);
    if (trace.mateProbe) {
        std::fprintf(out, "The side to move mates in one with its queen.\n");
        std::fprintf(out, "Evaluation: %d\n", score);
        return 0;
    }

    std::fprintf(out, "%-26s %7s %7s %7s\n", "Terms (white's view)", "middle", "end", "extra");
    for (int t = 0; t < TermCount; ++t)
        printRow(out, evalTermNames[t], trace.terms[t].middle, trace.terms[t].end, trace.terms[t].extra);
    printRow(out, "piece-square sums", trace.psqMiddle, trace.psqEnd, 0);
    printRow(out, "sums", trace.middleTotal, trace.endTotal, trace.extraTotal);
    std::fprintf(out, "Attack units on the white king: %d (black attack material %d)\n", trace.unitsOnWhiteKing,
                trace.materialBlack);
    std::fprintf(out, "Attack units on the black king: %d (white attack material %d)\n", trace.unitsOnBlackKing,
                trace.materialWhite);
    std::fprintf(out, "Phase: material index %d, endgame weight %.4f\n", trace.materialIndex, trace.endgameWeight);
    std::fprintf(out, "Blended total in white's view: %d\n", trace.blended);
    std::fprintf(out, "Evaluation: %d\n", score);
    return 0;
}

int runEvalCommand(int argc, char** argv) {
    startupInit();
    EvalTables tables;
    return evalCommand(tables, argc, argv, stdout, stderr);
}
