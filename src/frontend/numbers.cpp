// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/numbers.h"

#include <limits>

bool readNumberPrefix(std::string_view text, NumberSign sign, std::int64_t& value, std::size_t& length) {
    std::size_t i = 0;
    const bool negative = sign == NumberSign::Signed && !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t firstDigit = i;
    // Accumulated as a negative number, whose range is one larger, and
    // saturated there.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        v = v < (lowest + digit) / 10 ? lowest : v * 10 - digit;
    }
    if (i == firstDigit) return false;
    if (negative)
        value = v;
    else
        value = v == lowest ? std::numeric_limits<std::int64_t>::max() : -v;
    length = i;
    return true;
}

bool readNumberWord(std::string_view word, NumberSign sign, std::int64_t& value) {
    std::int64_t v = 0;
    std::size_t length = 0;
    if (!readNumberPrefix(word, sign, v, length) || length != word.size()) return false;
    value = v;
    return true;
}
