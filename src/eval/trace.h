// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// A term-by-term record of one evaluation, for the `eval` tool and tests.
// The hot evaluate() is the same code compiled without the recording.
#pragma once

#include <cstdint>

#include "eval/eval.h"
#include "position/position.h"

enum EvalTerm : int {
    TermPawns,          // pawn structure
    TermMaterial,       // material table
    TermPawnDefended,   // knights, bishops and rooks defended by pawns
    TermMobility,
    TermKingSafety,     // safe king squares and the scaled king attack
    TermKnightForks,
    TermOutposts,
    TermLines,          // bishop and rook lines through one piece
    TermRookFiles,      // open and half-open files
    TermRookPasser,     // rooks behind passed pawns
    TermQueenContact,
    TermPasserRace,     // passed pawns with few pieces, promotion race
    TermCount
};

struct EvalTermScore {
    std::int32_t middle;
    std::int32_t end;
    std::int32_t extra;  // added after the blend, unscaled
};

// Everything in white's view except `score`.
struct EvalTrace {
    EvalTermScore terms[TermCount];
    std::int32_t unitsOnWhiteKing, unitsOnBlackKing;  // attack units
    std::int32_t materialWhite, materialBlack;        // attack material
    std::int32_t psqMiddle, psqEnd;                   // the position's sums
    std::int32_t materialIndex;
    double endgameWeight;
    std::int32_t middleTotal, endTotal, extraTotal;   // psq sums included in the first two
    std::int32_t blended;                             // white's view
    bool cacheHit;                                    // the score came from the cache
    bool mateProbe;                                   // the queen mates in one
    std::int32_t score;                               // side to move's view
};

// evaluate() with every term recorded; the same result, cache use included.
int evaluateTraced(EvalTables& tables, Position& pos, EvalTrace& trace);

extern const char* const evalTermNames[TermCount];
