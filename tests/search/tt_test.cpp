// Transposition table: store/probe rules, mate scores, replacement, en passant.
#include <gtest/gtest.h>

#include <cstring>

#include "position/position.h"
#include "search/tt.h"

namespace {

Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// A position whose key we choose, so windows can be filled at will.
Position withKey(std::uint64_t key, int ep = NoEnPassant) {
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    pos.key = key;
    pos.epPawnSquare = static_cast<std::uint8_t>(ep);
    return pos;
}

class TranspositionTest : public testing::Test {
  protected:
    void SetUp() override { clearTranspositionTable(); }
    void TearDown() override { clearTranspositionTable(); }
};

}  // namespace

TEST_F(TranspositionTest, BoundsFollowTheWindow) {
    struct Case {
        int alpha, beta, score, lower, upper;
    };
    const Case cases[] = {
        {-50, 50, 10, 10, 10},        // inside: exact
        {-50, 50, 50, 50, 20000},     // at beta: lower bound
        {-50, 50, 80, 80, 20000},     // above beta: lower bound
        {-50, 50, -50, -20000, -50},  // at alpha: upper bound
        {-50, 50, -90, -20000, -90},  // below alpha: upper bound
    };
    std::uint64_t key = 0x1234500000000001ULL;
    for (const Case& c : cases) {
        Position pos = withKey(key += 0x100000000ULL);
        hashStore(c.alpha, c.beta, c.score, makeMoveCode(sq("e2"), sq("e4")), 6, pos, 3);
        HashProbe probe{};
        ASSERT_EQ(hashProbe(6, pos, probe, 3), 1);
        EXPECT_EQ(probe.lower, c.lower) << c.score;
        EXPECT_EQ(probe.upper, c.upper) << c.score;
        EXPECT_EQ(probe.moveFrom, sq("e2"));
        EXPECT_EQ(probe.moveTo, sq("e4"));
        // Asking for more depth gives the move but no bounds.
        ASSERT_EQ(hashProbe(7, pos, probe, 3), 1);
        EXPECT_EQ(probe.lower, -20000);
        EXPECT_EQ(probe.upper, 20000);
        EXPECT_EQ(probe.depth, 6);
    }
    HashProbe untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(hashProbe(1, withKey(0x777), untouched, 0), 0);
    EXPECT_EQ(untouched.lower, 1);
}

TEST_F(TranspositionTest, MateScoresAreRelativeToTheNode) {
    Position pos = withKey(0xABC0000000000010ULL);
    hashStore(-20000, 20000, 9990, 0, 5, pos, 4);
    EXPECT_EQ(transpositionTable[pos.key & HashSlotMask].score, 9994);
    HashProbe probe{};
    hashProbe(5, pos, probe, 2);
    EXPECT_EQ(probe.lower, 9992);

    // Exactly -9800 is not adjusted on the way in, but is on the way out.
    Position other = withKey(0xABC0000000000020ULL);
    hashStore(-20000, 20000, -9800, 0, 5, other, 3);
    EXPECT_EQ(transpositionTable[other.key & HashSlotMask].score, -9800);
    hashProbe(5, other, probe, 3);
    EXPECT_EQ(probe.lower, -9797);
}

TEST_F(TranspositionTest, SameKeyKeepsTheDeeperResult) {
    Position pos = withKey(0xDEF0000000000030ULL);
    hashStore(-100, 100, 5, makeMoveCode(1, 2), 8, pos, 0);
    hashStore(-100, 100, 7, makeMoveCode(3, 4), 7, pos, 0);  // shallower: ignored
    HashProbe probe{};
    hashProbe(0, pos, probe, 0);
    EXPECT_EQ(probe.lower, 5);
    EXPECT_EQ(probe.moveFrom, 1);
    hashStore(-100, 100, 9, makeMoveCode(3, 4), 8, pos, 0);  // equal depth: replaces
    hashProbe(0, pos, probe, 0);
    EXPECT_EQ(probe.lower, 9);
    EXPECT_EQ(probe.moveFrom, 3);
}

TEST_F(TranspositionTest, ReplacementPrefersStaleAndShallow) {
    const std::uint64_t slot = 0x40;
    auto key = [&](int i) { return (static_cast<std::uint64_t>(i + 1) << 40) | slot; };
    // Four fresh entries of depths 5, 3, 3, 9: the first depth-3 entry goes.
    const int depths[4] = {5, 3, 3, 9};
    for (int i = 0; i < 4; ++i) hashStore(-1, 1, 0, 0, depths[i], withKey(key(i)), 0);
    hashStore(-1, 1, 0, 0, 4, withKey(key(10)), 0);
    EXPECT_EQ(entryKey(transpositionTable[slot + 1]), key(10));
    EXPECT_EQ(entryKey(transpositionTable[slot + 2]), key(2));

    // A fresh depth-7 entry (value 7) goes before a stale depth-40 one (8);
    // a stale depth-20 entry (-12) goes before a fresh depth-1 one.
    clearTranspositionTable();
    hashStore(-1, 1, 0, 0, 40, withKey(key(0)), 0);
    hashStore(-1, 1, 0, 0, 20, withKey(key(1)), 0);
    ageTranspositionTable();
    hashStore(-1, 1, 0, 0, 7, withKey(key(2)), 0);
    hashStore(-1, 1, 0, 0, 1, withKey(key(3)), 0);
    // Refresh the depth-20 entry's age? No: it stays stale. Value order:
    // slot0 stale 40 -> 8, slot1 stale 20 -> -12, slot2 fresh 7, slot3 fresh 1.
    hashStore(-1, 1, 0, 0, 2, withKey(key(4)), 0);
    EXPECT_EQ(entryKey(transpositionTable[slot + 1]), key(4));
    // Now slot0 (8), slot2 (7), slot3 (1), slot1 (2): depth 1 goes next.
    hashStore(-1, 1, 0, 0, 2, withKey(key(5)), 0);
    EXPECT_EQ(entryKey(transpositionTable[slot + 3]), key(5));
    // Remaining candidates: stale 40 (8) and fresh 7 (7), fresh 2, 2: a
    // depth-2 entry goes; then among fresh 7 and stale 40 the fresh 7 goes.
    clearTranspositionTable();
    hashStore(-1, 1, 0, 0, 40, withKey(key(0)), 0);
    ageTranspositionTable();
    hashStore(-1, 1, 0, 0, 7, withKey(key(1)), 0);
    hashStore(-1, 1, 0, 0, 9, withKey(key(2)), 0);
    hashStore(-1, 1, 0, 0, 9, withKey(key(3)), 0);
    hashStore(-1, 1, 0, 0, 9, withKey(key(4)), 0);
    EXPECT_EQ(entryKey(transpositionTable[slot + 1]), key(4));
    EXPECT_EQ(entryKey(transpositionTable[slot]), key(0));
}

TEST_F(TranspositionTest, EnPassantStateMatching) {
    const std::uint64_t k = 0x5550000000000050ULL;
    struct Case {
        int storedEp, moveTo, probeEp;
        int found;
    };
    const Case cases[] = {
        {sq("e4"), sq("e3"), NoEnPassant, 0},  // best move may be the en-passant capture
        {sq("e4"), sq("e5"), NoEnPassant, 0},
        {sq("e4"), sq("a1"), NoEnPassant, 1},
        {sq("e4"), sq("e3"), sq("e4"), 1},     // same state always matches
        {NoEnPassant, sq("e3"), sq("d5"), 1},  // stored without a chance: always found
    };
    for (const Case& c : cases) {
        clearTranspositionTable();
        hashStore(-1, 1, 0, makeMoveCode(sq("b1"), c.moveTo), 3, withKey(k, c.storedEp), 0);
        HashProbe probe{};
        EXPECT_EQ(hashProbe(3, withKey(k, c.probeEp), probe, 0), c.found) << c.storedEp << " " << c.moveTo;
    }
}

TEST_F(TranspositionTest, AgeingMarksStaleAndProbeRefreshes) {
    Position pos = withKey(0x9990000000000060ULL);
    hashStore(-1, 1, 0, 0, 3, pos, 0);
    ageTranspositionTable();
    EXPECT_EQ(transpositionTable[pos.key & HashSlotMask].stale, 1);
    HashProbe probe{};
    hashProbe(1, pos, probe, 0);
    EXPECT_EQ(transpositionTable[pos.key & HashSlotMask].stale, 0);
}

TEST(SearchMemory, LayoutAndSizes) {
    auto* base = reinterpret_cast<std::uint8_t*>(pawnTable);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(transpositionTable) - base, 4 << 20);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(evalCache) - base, 132 << 20);
    EXPECT_EQ(materialTable - base, (136 << 20));
    // The slider store has been taken from the front of the pool.
    EXPECT_EQ(attackStorePool - base, (136 << 20) + (256 << 10) + 861184);
}
