// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "frontend/numbers.h"

namespace {

// Checks the number readers on a table of words and a few direct calls. Each row gives a word,
// whether a minus is allowed, and the expected verdict and value; one loop runs every row through
// readNumberWord. The value of a refused row is not compared.
struct WordCase {
    std::string_view word;
    NumberSign sign;
    bool accepted;
    std::int64_t value;
};

TEST(NumberWord, ReadsDigitsOnlyWithAMinusWhereAllowed) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    // Its magnitude is one more than top's, so "-9223372036854775808" still fits exactly, while
    // the same digits without the minus saturate to top.
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    const WordCase cases[] = {
        {"0", NumberSign::Unsigned, true, 0},
        {"30000", NumberSign::Unsigned, true, 30000},
        {"-5", NumberSign::Signed, true, -5},
        {"-5", NumberSign::Unsigned, false, 0},
        {"+5", NumberSign::Signed, false, 0},
        {"", NumberSign::Signed, false, 0},
        {"-", NumberSign::Signed, false, 0},
        {"abc", NumberSign::Unsigned, false, 0},
        {"12a", NumberSign::Unsigned, false, 0},
        {"1.5", NumberSign::Unsigned, false, 0},
        {" 7", NumberSign::Unsigned, false, 0},
        // 2^32 and beyond: read whole, not wrapped.
        {"4294967296", NumberSign::Unsigned, true, 4294967296LL},
        {"9223372036854775807", NumberSign::Unsigned, true, top},
        // Past 64 bits: saturated, never wrapped into a small value.
        {"9223372036854775808", NumberSign::Unsigned, true, top},
        {"99999999999999999999999999", NumberSign::Unsigned, true, top},
        {"-9223372036854775808", NumberSign::Signed, true, bottom},
        {"-99999999999999999999999999", NumberSign::Signed, true, bottom},
    };
    for (const WordCase& c : cases) {
        // Set afresh for each row to a number no row expects, so a refused word that still writes
        // its result is caught below.
        std::int64_t value = 42;
        EXPECT_EQ(readNumberWord(c.word, c.sign, value), c.accepted) << c.word;
        EXPECT_EQ(value, c.accepted ? c.value : 42) << c.word;
    }
}

TEST(NumberWord, PrefixStopsAtTheFirstNonDigit) {
    std::int64_t value = 0;
    std::size_t length = 0;
    ASSERT_TRUE(readNumberPrefix("5:30", NumberSign::Unsigned, value, length));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(length, 1u);
    // The length counts the minus as well as the digits: "-12" gives 3, the index of the space.
    ASSERT_TRUE(readNumberPrefix("-12 rest", NumberSign::Signed, value, length));
    EXPECT_EQ(value, -12);
    EXPECT_EQ(length, 3u);
    // With no digit before the colon the call must fail, not succeed with length 0.
    EXPECT_FALSE(readNumberPrefix(":30", NumberSign::Unsigned, value, length));
    EXPECT_EQ(clampNumber(-5, 0, 10), 0);
    EXPECT_EQ(clampNumber(50, 0, 10), 10);
    EXPECT_EQ(clampNumber(7, 0, 10), 7);
}

}  // namespace
