// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers shared by the evaluation tests: positions set up the way a search
// sees its root, colour flips, and positions gathered from random play.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"

// The evaluation's caches of the test program, made once.
inline EvalTables& testTables() {
    static EvalTables tables;
    return tables;
}

// Parses `fen` and prepares it as a search does at its root: pawn rows
// oriented for its kings, piece-square sums recomputed, empty caches.
inline Position rootPosition(const std::string& fen) {
    Position pos;
    EXPECT_TRUE(parseFen(pos, fen.c_str())) << fen;
    orientPawnRows(pos);
    clearEvalCache(testTables());
    clearPawnTable(testTables());
    return pos;
}

inline int rootEvaluation(const std::string& fen) {
    Position pos = rootPosition(fen);
    return evaluate(testTables(), pos);
}

// The same position with ranks mirrored, colours swapped and the other side
// to move.
inline std::string flipFen(const std::string& fen) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : fen) {
        if (c == ' ') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    while (fields.size() < 6) fields.push_back(fields.size() == 4 ? "0" : fields.size() == 5 ? "1" : "-");

    std::vector<std::string> ranks;
    std::string rank;
    for (char c : fields[0]) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                  : static_cast<char>(std::toupper(c));
        }
    }
    ranks.push_back(rank);
    std::string placement;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!placement.empty()) placement += '/';
        placement += *it;
    }
    std::string side = fields[1] == "b" ? "w" : "b";
    std::string castling = fields[2];
    if (castling != "-")
        for (char& c : castling)
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                              : static_cast<char>(std::toupper(c));
    std::string ep = fields[3];
    if (ep != "-" && ep.size() == 2) ep[1] = static_cast<char>('1' + ('8' - ep[1]));
    return placement + " " + side + " " + castling + " " + ep + " " + fields[4] + " " + fields[5];
}

// Legal moves of the side to move (king moves checked after making them).
inline std::vector<Move> legalMoves(Position& pos) {
    Move list[MaxMoves];
    const int us = pos.sideToMove;
    const Square king = pos.kingSquare[us - 1];
    int checker = findAttacker(pos, king, us);
    unsigned n = checker ? generateEvasions(pos, list, king, checker - 64) : generateMoves(pos, list, 0);
    std::vector<Move> legal;
    for (unsigned i = 0; i < n; ++i) {
        UndoRecord undo;
        makeMove(pos, moveFrom(list[i]), moveTo(list[i]), undo);
        if (findAttacker(pos, pos.kingSquare[us - 1], us) == 0) legal.push_back(list[i]);
        unmakeMove(pos, undo);
    }
    return legal;
}

// FENs of positions reached by random legal play from a few starts; fixed
// seed, so every run sees the same positions.
inline std::vector<std::string> positionsFromPlay(int count, unsigned seed = 20240611) {
    static const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/pp3ppp/8/8/8/8/PPP2PPP/4K3 w - - 0 1",
        "2r3k1/5ppp/8/3N4/8/1B6/5PPP/6K1 b - - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    };
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    char text[100];
    while (static_cast<int>(out.size()) < count) {
        for (const char* start : starts) {
            Position pos;
            if (!parseFen(pos, start)) continue;
            int plies = 20 + static_cast<int>(rng() % 100);
            for (int ply = 0; ply < plies && static_cast<int>(out.size()) < count; ++ply) {
                std::vector<Move> moves = legalMoves(pos);
                if (moves.empty()) break;
                Move m = moves[rng() % moves.size()];
                UndoRecord undo;
                makeMove(pos, moveFrom(m), moveTo(m), undo);
                writeFen(pos, text);
                out.emplace_back(text);
            }
        }
    }
    return out;
}
