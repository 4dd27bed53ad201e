// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Cost of one static evaluation over a few thousand positions from play.
//
// The positions come from games the engine plays against itself by one-ply
// greed (the move whose position evaluates best, now and then a random one),
// from a handful of openings, with a fixed seed. Three passes are timed:
//   cold  - evaluation cache and pawn table empty: every call computes all;
//   pawns - evaluation cache empty, pawn table warm from an earlier pass;
//   hot   - every position already in the evaluation cache.
// Built and run by bench/eval.sh against a release library.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "eval/eval.h"
#include "frontend/startup.h"
#include "movegen/movegen.h"
#include "position/position.h"

namespace {

std::vector<Move> legalMoves(Position& pos) {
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

std::vector<Position> positionsFromPlay(EvalTables& tables, int count) {
    static const char* const openings[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
        "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
        "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
    };
    std::mt19937 rng(12345);
    std::vector<Position> out;
    while (static_cast<int>(out.size()) < count) {
        for (const char* fen : openings) {
            Position pos;
            parseFen(pos, fen);
            for (int ply = 0; ply < 160 && static_cast<int>(out.size()) < count; ++ply) {
                std::vector<Move> moves = legalMoves(pos);
                if (moves.empty() || pos.halfmoveClock >= 100) break;
                Move chosen = moves[rng() % moves.size()];
                if (rng() % 5 != 0) {
                    int best = -1000000;
                    for (Move m : moves) {
                        UndoRecord undo;
                        makeMove(pos, moveFrom(m), moveTo(m), undo);
                        int score = -evaluate(tables, pos);
                        unmakeMove(pos, undo);
                        if (score > best) best = score, chosen = m;
                    }
                }
                UndoRecord undo;
                makeMove(pos, moveFrom(chosen), moveTo(chosen), undo);
                out.push_back(pos);
            }
        }
    }
    return out;
}

// Nanoseconds per evaluate call over all positions, the best of `rounds`
// passes; `before` runs untimed ahead of each pass.
template <typename Before>
double timePass(EvalTables& tables, std::vector<Position>& positions, int rounds, Before before, long long& checksum) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        before();
        auto start = std::chrono::steady_clock::now();
        long long sum = 0;
        for (Position& pos : positions) sum += evaluate(tables, pos);
        auto end = std::chrono::steady_clock::now();
        checksum = sum;
        double ns = std::chrono::duration<double, std::nano>(end - start).count() / positions.size();
        best = std::min(best, ns);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    startupInit();
    EvalTables tables;
    std::vector<Position> positions = positionsFromPlay(tables, count);
    // As a search sees them: pawn rows oriented, sums recomputed.
    for (Position& pos : positions) orientPawnRows(pos);

    long long cold = 0, pawns = 0, hot = 0;
    auto emptyCaches = [&] {
        clearEvalCache(tables);
        clearPawnTable(tables);
    };
    double coldNs = timePass(tables, positions, rounds, emptyCaches, cold);
    double pawnsNs = timePass(tables, positions, rounds, [&] { clearEvalCache(tables); }, pawns);
    double hotNs = timePass(tables, positions, rounds, [] {}, hot);

    std::printf("positions: %zu from play, best of %d passes\n", positions.size(), rounds);
    std::printf("cold  (evaluation cache and pawn table empty): %8.1f ns per call\n", coldNs);
    std::printf("pawns (evaluation cache empty, pawn table warm): %6.1f ns per call\n", pawnsNs);
    std::printf("hot   (every position in the evaluation cache):  %6.1f ns per call\n", hotNs);
    std::printf("score checksum: %lld %lld %lld\n", cold, pawns, hot);
    return cold == pawns && pawns == hot ? 0 : 1;
}
