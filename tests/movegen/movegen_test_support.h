// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers for the move generator tests: positions from FEN and moves as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "position/position.h"
#include "support/same_position.h"

namespace movegen_test {

// Failure is recorded with EXPECT_TRUE, which lets the function go on, so a position comes back
// even for a FEN that parseFen refused.
inline Position fromFen(const std::string& fen) {
    Position pos{};
    EXPECT_TRUE(parseFen(pos, fen.c_str())) << fen;
    return pos;
}

// Reads just the first two characters, so the text must hold a lower-case file letter and a rank
// digit: "e4" gives file 4, rank 3.
inline Square squareAt(const std::string& name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

inline std::string squareName(Square sq) {
    return {static_cast<char>('a' + fileOf(sq)), static_cast<char>('1' + rankOf(sq))};
}

// Always four characters; a promotion adds no piece letter, so it reads like a7a8.
inline std::string moveText(Move m) { return squareName(moveFrom(m)) + squareName(moveTo(m)); }

inline std::vector<std::string> texts(const Move* list, unsigned count) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < count; ++i) out.push_back(moveText(list[i]));
    return out;
}

// Every move of `all` whose from-square is `from`, in list order.
inline std::vector<std::string> movesFrom(const std::vector<std::string>& all, const std::string& from) {
    std::vector<std::string> out;
    // The first two characters of the move are compared with the whole of `from`, so `from` must
    // be exactly a square name such as "e2".
    for (const std::string& m : all)
        if (m.compare(0, 2, from) == 0) out.push_back(m);
    return out;
}

inline bool contains(const std::vector<std::string>& all, const std::string& move) {
    for (const std::string& m : all)
        if (m == move) return true;
    return false;
}

// generateMoves, checking that the position comes back unchanged.
inline std::vector<std::string> generated(const std::string& fen, int tacticalOnly = 0) {
    Position pos = fromFen(fen);
    const Position before = pos;
    Move list[MaxMoves];
    const unsigned count = generateMoves(pos, list, tacticalOnly);
    EXPECT_TRUE(samePosition(before, pos)) << "position edited: " << fen;
    return texts(list, count);
}

// generateEvasions for a side in check, with the checker findAttacker names.
inline std::vector<std::string> evasions(const std::string& fen) {
    Position pos = fromFen(fen);
    const Position before = pos;
    // sideToMove is 1 or 2 while kingSquare is indexed from 0, hence the subtraction.
    const Square ks = pos.kingSquare[pos.sideToMove - 1];
    // Zero means no attacker; otherwise the result is the checker's square plus 64, which keeps
    // square 0 apart from "none". A checker on square 32 comes back as 96.
    const int attacker = findAttacker(pos, ks, pos.sideToMove);
    EXPECT_NE(0, attacker) << "not in check: " << fen;
    // EXPECT_NE does not stop the function, and going on with 0 would hand generateEvasions the
    // square -64.
    if (!attacker) return {};
    Move list[MaxMoves];
    const unsigned count = generateEvasions(pos, list, ks, attacker - 64);
    EXPECT_TRUE(samePosition(before, pos)) << "position edited: " << fen;
    return texts(list, count);
}

}  // namespace movegen_test
