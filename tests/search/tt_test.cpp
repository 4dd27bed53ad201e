// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Transposition table: store/probe rules, mate scores, replacement, en passant.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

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

// Each test has a table of its own, empty and of the default size.
class TranspositionTest : public testing::Test {
  protected:
    TranspositionTable table;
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
        hashStore(table, c.alpha, c.beta, c.score, makeMoveCode(sq("e2"), sq("e4")), 6, pos, 3);
        HashProbe probe{};
        ASSERT_EQ(hashProbe(table, 6, pos, probe, 3), 1);
        EXPECT_EQ(probe.lower, c.lower) << c.score;
        EXPECT_EQ(probe.upper, c.upper) << c.score;
        EXPECT_EQ(probe.moveFrom, sq("e2"));
        EXPECT_EQ(probe.moveTo, sq("e4"));
        // Asking for more depth gives the move but no bounds.
        ASSERT_EQ(hashProbe(table, 7, pos, probe, 3), 1);
        EXPECT_EQ(probe.lower, -20000);
        EXPECT_EQ(probe.upper, 20000);
        EXPECT_EQ(probe.depth, 6);
    }
    HashProbe untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(hashProbe(table, 1, withKey(0x777), untouched, 0), 0);
    EXPECT_EQ(untouched.lower, 1);
}

TEST_F(TranspositionTest, MateScoresAreRelativeToTheNode) {
    Position pos = withKey(0xABC0000000000010ULL);
    hashStore(table, -20000, 20000, 9990, 0, 5, pos, 4);
    EXPECT_EQ(table.entries[pos.key & HashSlotMask].score, 9994);
    HashProbe probe{};
    hashProbe(table, 5, pos, probe, 2);
    EXPECT_EQ(probe.lower, 9992);

    // Exactly -9800 is not adjusted on the way in, but is on the way out.
    Position other = withKey(0xABC0000000000020ULL);
    hashStore(table, -20000, 20000, -9800, 0, 5, other, 3);
    EXPECT_EQ(table.entries[other.key & HashSlotMask].score, -9800);
    hashProbe(table, 5, other, probe, 3);
    EXPECT_EQ(probe.lower, -9797);
}

TEST_F(TranspositionTest, SameKeyKeepsTheDeeperResult) {
    Position pos = withKey(0xDEF0000000000030ULL);
    hashStore(table, -100, 100, 5, makeMoveCode(1, 2), 8, pos, 0);
    hashStore(table, -100, 100, 7, makeMoveCode(3, 4), 7, pos, 0);  // shallower: ignored
    HashProbe probe{};
    hashProbe(table, 0, pos, probe, 0);
    EXPECT_EQ(probe.lower, 5);
    EXPECT_EQ(probe.moveFrom, 1);
    hashStore(table, -100, 100, 9, makeMoveCode(3, 4), 8, pos, 0);  // equal depth: replaces
    hashProbe(table, 0, pos, probe, 0);
    EXPECT_EQ(probe.lower, 9);
    EXPECT_EQ(probe.moveFrom, 3);
}

TEST_F(TranspositionTest, ReplacementPrefersStaleAndShallow) {
    const std::uint64_t slot = 0x40;
    auto key = [&](int i) { return (static_cast<std::uint64_t>(i + 1) << 40) | slot; };
    // Four fresh entries of depths 5, 3, 3, 9: the first depth-3 entry goes.
    const int depths[4] = {5, 3, 3, 9};
    for (int i = 0; i < 4; ++i) hashStore(table, -1, 1, 0, 0, depths[i], withKey(key(i)), 0);
    hashStore(table, -1, 1, 0, 0, 4, withKey(key(10)), 0);
    EXPECT_EQ(entryKey(table, table.entries[slot + 1]), key(10));
    EXPECT_EQ(entryKey(table, table.entries[slot + 2]), key(2));

    // A fresh depth-7 entry (value 7) goes before a stale depth-40 one (8);
    // a stale depth-20 entry (-12) goes before a fresh depth-1 one.
    clearTranspositionTable(table);
    hashStore(table, -1, 1, 0, 0, 40, withKey(key(0)), 0);
    hashStore(table, -1, 1, 0, 0, 20, withKey(key(1)), 0);
    ageTranspositionTable(table);
    hashStore(table, -1, 1, 0, 0, 7, withKey(key(2)), 0);
    hashStore(table, -1, 1, 0, 0, 1, withKey(key(3)), 0);
    // Refresh the depth-20 entry's age? No: it stays stale. Value order:
    // slot0 stale 40 -> 8, slot1 stale 20 -> -12, slot2 fresh 7, slot3 fresh 1.
    hashStore(table, -1, 1, 0, 0, 2, withKey(key(4)), 0);
    EXPECT_EQ(entryKey(table, table.entries[slot + 1]), key(4));
    // Now slot0 (8), slot2 (7), slot3 (1), slot1 (2): depth 1 goes next.
    hashStore(table, -1, 1, 0, 0, 2, withKey(key(5)), 0);
    EXPECT_EQ(entryKey(table, table.entries[slot + 3]), key(5));
    // Remaining candidates: stale 40 (8) and fresh 7 (7), fresh 2, 2: a
    // depth-2 entry goes; then among fresh 7 and stale 40 the fresh 7 goes.
    clearTranspositionTable(table);
    hashStore(table, -1, 1, 0, 0, 40, withKey(key(0)), 0);
    ageTranspositionTable(table);
    hashStore(table, -1, 1, 0, 0, 7, withKey(key(1)), 0);
    hashStore(table, -1, 1, 0, 0, 9, withKey(key(2)), 0);
    hashStore(table, -1, 1, 0, 0, 9, withKey(key(3)), 0);
    hashStore(table, -1, 1, 0, 0, 9, withKey(key(4)), 0);
    EXPECT_EQ(entryKey(table, table.entries[slot + 1]), key(4));
    EXPECT_EQ(entryKey(table, table.entries[slot]), key(0));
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
        clearTranspositionTable(table);
        hashStore(table, -1, 1, 0, makeMoveCode(sq("b1"), c.moveTo), 3, withKey(k, c.storedEp), 0);
        HashProbe probe{};
        EXPECT_EQ(hashProbe(table, 3, withKey(k, c.probeEp), probe, 0), c.found) << c.storedEp << " " << c.moveTo;
        // The front end's look-up of a move follows the same rule.
        EXPECT_EQ(tableMove(table, withKey(k, c.probeEp)), c.found ? makeMoveCode(sq("b1"), c.moveTo) : 0)
            << c.storedEp << " " << c.moveTo;
    }
}

// A front end asks for a move after the search (the reply it expects): the
// entry's move, with the entry left as it was, stale or not; nothing from a
// cleared table or for another key of the window.
TEST_F(TranspositionTest, TableMoveReadsWithoutTouching) {
    const Position pos = withKey(0x4440000000000070ULL);
    const Move move = makeMoveCode(sq("g8"), sq("f6"));
    hashStore(table, -1, 1, 0, move, 9, pos, 0);
    ageTranspositionTable(table);
    const HashEntry& slot = table.entries[pos.key & HashSlotMask];
    ASSERT_TRUE(entryStale(table, slot));
    EXPECT_EQ(tableMove(table, pos), move);
    EXPECT_TRUE(entryStale(table, slot));
    EXPECT_EQ(tableMove(table, withKey(pos.key + 1)), 0);
    clearTranspositionTable(table);
    EXPECT_EQ(tableMove(table, pos), 0);
}

TEST_F(TranspositionTest, AgeingMarksStaleAndProbeRefreshes) {
    Position pos = withKey(0x9990000000000060ULL);
    hashStore(table, -1, 1, 0, 0, 3, pos, 0);
    ageTranspositionTable(table);
    EXPECT_TRUE(entryStale(table, table.entries[pos.key & HashSlotMask]));
    HashProbe probe{};
    hashProbe(table, 1, pos, probe, 0);
    EXPECT_FALSE(entryStale(table, table.entries[pos.key & HashSlotMask]));
}

namespace {

// The table as a plain array of records with an explicit stale byte, cleared
// by writing zeros and aged by marking every slot: the rules the real
// table's generations must reproduce exactly.
struct ModelEntry {
    std::uint64_t key;
    int score, moveFrom, moveTo, depth, ep, bound, stale;
};
constexpr std::uint64_t ModelBase = 0x3F00;
constexpr int ModelSlots = 12;  // windows start at ModelBase .. ModelBase + 8
ModelEntry model[ModelSlots];

void modelClear() { std::memset(model, 0, sizeof model); }
void modelAge() {
    for (ModelEntry& e : model) e.stale = 1;
}
void modelStore(int alpha, int beta, int score, Move move, int depth, const Position& pos, int ply) {
    int s = score;
    if (score > 9800 || score < -9800) s = score < 0 ? score - ply : score + ply;
    const int bound = score >= beta ? BoundLower : (score > alpha ? BoundExact : BoundUpper);
    const ModelEntry stored{pos.key, s, moveFrom(move), moveTo(move), depth, pos.epPawnSquare, bound, 0};
    ModelEntry* window = model + ((pos.key & HashSlotMask) - ModelBase);
    ModelEntry* victim = nullptr;
    int lowest = 1000;
    for (int i = 0; i < 4; ++i) {
        if (window[i].key == pos.key) {
            if (depth < window[i].depth) return;
            window[i] = stored;
            return;
        }
        const int value = static_cast<std::int8_t>(window[i].depth) - 32 * window[i].stale;
        if (value < lowest) {
            lowest = value;
            victim = &window[i];
        }
    }
    *victim = stored;
}
int modelProbe(unsigned depth, const Position& pos, HashProbe& probe, int ply) {
    ModelEntry* window = model + ((pos.key & HashSlotMask) - ModelBase);
    for (int i = 0; i < 4; ++i) {
        ModelEntry& e = window[i];
        if (e.key != pos.key) continue;
        if (e.ep != pos.epPawnSquare && std::abs(e.ep - e.moveTo) <= 1) continue;
        probe = HashProbe{-20000, 20000, static_cast<std::uint8_t>(e.moveFrom), static_cast<std::uint8_t>(e.moveTo),
                          static_cast<std::uint8_t>(e.depth)};
        e.stale = 0;
        int s = e.score;
        if (s >= 9800 || s <= -9800) s = s < 0 ? s + ply : s - ply;
        if (depth > static_cast<unsigned>(e.depth)) return 1;
        if (e.bound == BoundExact) probe.lower = probe.upper = s;
        else if (e.bound == BoundLower) probe.lower = s;
        else probe.upper = s;
        return 1;
    }
    return 0;
}

}  // namespace

// Random stores, probes, clearings and ageings on a few overlapping windows,
// against the model, through the point where the generation counter runs
// out and the table is renumbered (twice: once by an ageing, once by a
// clearing). Every slot's key, fields and staleness agree after every step.
TEST_F(TranspositionTest, GenerationsBehaveLikeZeroingAndMarking) {
    modelClear();
    std::mt19937_64 random(2024);
    // Eight keys per start slot, some with an en-passant square.
    auto position = [&](std::uint64_t r) {
        Position pos = withKey(((r % 8 + 1) << 32) | (ModelBase + (r >> 8) % 9),
                               (r >> 16) % 4 == 0 ? 24 + static_cast<int>((r >> 20) % 8) * 8 + 3 : NoEnPassant);
        return pos;
    };
    bool renumberedByAgeing = false, renumberedByClearing = false;
    for (int step = 0; step < 60000 && !(renumberedByAgeing && renumberedByClearing); ++step) {
        const std::uint64_t r = random();
        const int op = static_cast<int>(r % 100);
        if (op < 45) {
            const Position pos = position(r >> 8);
            const int depth = static_cast<int>((r >> 40) % 12);
            const int score = static_cast<int>((r >> 44) % 400) - 200 + ((r >> 53) % 8 == 0 ? 9790 : 0);
            const Move move = makeMoveCode(static_cast<int>((r >> 56) % 64), static_cast<int>((r >> 30) % 64));
            hashStore(table, -50, 50, score, move, depth, pos, 3);
            modelStore(-50, 50, score, move, depth, pos, 3);
        } else if (op < 90) {
            const Position pos = position(r >> 8);
            const unsigned depth = static_cast<unsigned>((r >> 40) % 12);
            HashProbe real{7, 7, 7, 7, 7}, expected{7, 7, 7, 7, 7};
            ASSERT_EQ(hashProbe(table, depth, pos, real, 2), modelProbe(depth, pos, expected, 2)) << step;
            ASSERT_EQ(real.lower, expected.lower) << step;
            ASSERT_EQ(real.upper, expected.upper) << step;
            ASSERT_EQ(real.moveFrom, expected.moveFrom) << step;
            ASSERT_EQ(real.moveTo, expected.moveTo) << step;
            ASSERT_EQ(real.depth, expected.depth) << step;
        } else if (op < 97) {
            if (tableGeneration(table) == MaxTableGeneration) renumberedByAgeing = true;
            ageTranspositionTable(table);
            modelAge();
        } else {
            if (tableGeneration(table) == MaxTableGeneration) renumberedByClearing = true;
            clearTranspositionTable(table);
            modelClear();
        }
        // Run the counter up to its end quickly, once the model has content.
        if (step >= 300 && tableGeneration(table) < MaxTableGeneration - 30) {
            while (tableGeneration(table) < MaxTableGeneration - 30) {
                ageTranspositionTable(table);
                modelAge();
            }
        }
        for (int i = 0; i < ModelSlots; ++i) {
            const HashEntry& e = table.entries[ModelBase + static_cast<std::uint64_t>(i)];
            const ModelEntry& m = model[i];
            ASSERT_EQ(entryKey(table, e), m.key) << step << " slot " << i;
            ASSERT_EQ(entryStale(table, e), m.stale != 0) << step << " slot " << i;
            if (m.key == 0) continue;
            ASSERT_EQ(e.score, m.score);
            ASSERT_EQ(e.moveFrom, m.moveFrom);
            ASSERT_EQ(e.moveTo, m.moveTo);
            ASSERT_EQ(e.depth, m.depth);
            ASSERT_EQ(e.epPawnSquare, m.ep);
            ASSERT_EQ(e.boundAge & 3, m.bound);
        }
    }
    EXPECT_TRUE(renumberedByAgeing);
    EXPECT_TRUE(renumberedByClearing);
}

namespace {
// Resident memory of the process in KiB (Linux), -1 where it is not known.
long residentKiB() {
#ifdef __linux__
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
#else
    return -1;
#endif
}
}  // namespace

// A large table is taken from the system without touching its pages: resident
// memory grows by what the searches write, not by the table's size. A size
// the system refuses leaves the table as it was, contents included. 16 GiB
// is granted on most 64-bit machines with that much memory (the kernel's
// overcommit check compares one request with the machine's memory) and
// refused on smaller ones; either outcome is checked.
TEST(TranspositionTableSize, LargeTablesStayUntouchedAndRefusalsKeepTheOldTable) {
    TranspositionTable table;
    ASSERT_EQ(resizeTranspositionTable(table, 64), 64u);
    const Position marked = withKey(0x7770000000000123ULL);
    hashStore(table, -1, 1, 0, makeMoveCode(1, 2), 5, marked, 0);
    HashProbe probe{};
    ASSERT_EQ(hashProbe(table, 0, marked, probe, 0), 1);

    for (std::size_t megabytes : {std::size_t{16384}, MaxHashMegabytes}) {
        SCOPED_TRACE(megabytes);
        const long before = residentKiB();
        const std::size_t size = resizeTranspositionTable(table, megabytes);
        if (size == 64) {
            std::printf("table of %zu MiB: refused by the system\n", megabytes);
            // Refused: the same table, its entry still there.
            EXPECT_EQ(table.slotMask + 1, (std::size_t{64} << 20) / sizeof(HashEntry));
            EXPECT_EQ(hashProbe(table, 0, marked, probe, 0), 1);
            continue;
        }
        ASSERT_EQ(size, megabytes);
        EXPECT_EQ(table.slotMask + 1, (megabytes << 20) / sizeof(HashEntry));
        // A new table is empty; its first and last windows work.
        EXPECT_EQ(hashProbe(table, 0, marked, probe, 0), 0);
        const Position last = withKey(0x1230000000000000ULL | table.slotMask);
        hashStore(table, -1, 1, 0, makeMoveCode(3, 4), 5, last, 0);
        hashStore(table, -1, 1, 0, makeMoveCode(3, 4), 5, marked, 0);
        EXPECT_EQ(hashProbe(table, 0, last, probe, 0), 1);
        EXPECT_EQ(probe.moveFrom, 3);
        clearTranspositionTable(table);
        ageTranspositionTable(table);
        EXPECT_EQ(hashProbe(table, 0, last, probe, 0), 0);
        if (before >= 0) {
            const long grown = residentKiB() - before;
            std::printf("table of %zu MiB: resident memory grew by %ld KiB\n", megabytes, grown);
            EXPECT_LT(grown, 64 * 1024);
        }
        // Back to a small table for the refusal check below.
        ASSERT_EQ(resizeTranspositionTable(table, 64), 64u);
        hashStore(table, -1, 1, 0, makeMoveCode(1, 2), 5, marked, 0);
    }
    ASSERT_EQ(resizeTranspositionTable(table, DefaultHashMegabytes), DefaultHashMegabytes);
}

// A table of its own is made resident on request (a front end sets up a new
// table before the first search needs it): its pages are there, its entries
// kept; a second request costs nothing. The reserved block always is.
TEST(TranspositionTableSize, ATableOfItsOwnIsMadeResidentWithItsEntries) {
    TranspositionTable table;
    ASSERT_EQ(resizeTranspositionTable(table, 64), 64u);
    EXPECT_TRUE(makeTranspositionTableResident(table));
    const long before = residentKiB();
    ASSERT_EQ(resizeTranspositionTable(table, 256), 256u);
    const Position marked = withKey(0x6660000000000456ULL);
    hashStore(table, -1, 1, 0, makeMoveCode(5, 6), 7, marked, 0);
    const long lazy = residentKiB();
    const bool resident = makeTranspositionTableResident(table);
    const long after = residentKiB();
    HashProbe probe{};
    EXPECT_EQ(hashProbe(table, 0, marked, probe, 0), 1);
    EXPECT_EQ(probe.moveFrom, 5);
    EXPECT_EQ(probe.depth, 7);
    if (before >= 0) {
        std::printf("table of 256 MiB: resident memory grew by %ld KiB, then by %ld KiB (%s)\n", lazy - before,
                    after - lazy, resident ? "made resident" : "too large for the free memory");
        EXPECT_LT(lazy - before, 64 * 1024);  // untouched until asked
        if (resident) {
            EXPECT_GE(after - before, 250 * 1024);
        } else {
            EXPECT_LT(after - before, 64 * 1024);
        }
    }
    EXPECT_EQ(makeTranspositionTableResident(table), resident);
    ASSERT_EQ(resizeTranspositionTable(table, DefaultHashMegabytes), DefaultHashMegabytes);
    EXPECT_TRUE(makeTranspositionTableResident(table));
}

// A new table takes its reserved block from the system untouched; asked to,
// it makes the part its default size addresses resident, before any search
// writes there (start-up, a new game).
TEST(TranspositionTableSize, ANewTableIsEmptyAndItsPagesComeOnRequest) {
    const long before = residentKiB();
    TranspositionTable table;
    EXPECT_EQ(transpositionTableMegabytes(table), DefaultHashMegabytes);
    HashProbe probe{};
    EXPECT_EQ(hashProbe(table, 0, withKey(0x1110000000000042ULL), probe, 0), 0);
    const long made = residentKiB();
    EXPECT_TRUE(makeTranspositionTableResident(table));
    const long after = residentKiB();
    if (before >= 0) {
        std::printf("new table: resident memory grew by %ld KiB, then by %ld KiB\n", made - before, after - made);
        EXPECT_LT(made - before, 4 * 1024);
        EXPECT_GE(after - made, static_cast<long>(DefaultHashMegabytes) * 1024 - 1024);
    }
}

// Two tables share nothing: what one stores, clears, ages or resizes leaves
// the other as it was.
TEST(TranspositionTableSize, TwoTablesAreIndependent) {
    TranspositionTable first, second;
    EXPECT_NE(first.entries, second.entries);
    const Position pos = withKey(0x2220000000000077ULL);
    hashStore(first, -1, 1, 0, makeMoveCode(1, 2), 5, pos, 0);
    HashProbe probe{};
    EXPECT_EQ(hashProbe(second, 0, pos, probe, 0), 0);
    ASSERT_EQ(hashProbe(first, 0, pos, probe, 0), 1);
    hashStore(second, -1, 1, 0, makeMoveCode(3, 4), 6, pos, 0);
    clearTranspositionTable(second);
    ageTranspositionTable(second);
    EXPECT_EQ(tableMove(first, pos), makeMoveCode(1, 2));
    EXPECT_FALSE(entryStale(first, first.entries[pos.key & first.slotMask]));
    ASSERT_EQ(resizeTranspositionTable(second, 2), 2u);
    EXPECT_EQ(transpositionTableMegabytes(first), DefaultHashMegabytes);
    EXPECT_EQ(tableMove(first, pos), makeMoveCode(1, 2));
}
