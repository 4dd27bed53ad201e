// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one reader of numbers for every numeric field of both protocols
// (xboard's "time", "level", "st", "sd", "memory", "cores", option values;
// UCI's "go" limits and spin options). A field is a whole word of decimal
// digits, with a leading minus only where the field allows a negative value;
// anything else is no number, and the command that carried it changes
// nothing. Values beyond 64 bits saturate, so no length of digits can wrap
// into a small or negative value; each field then brings the value into the
// range the engine can honour.
#pragma once

#include <cstdint>
#include <string_view>

enum class NumberSign { Unsigned, Signed };

// Reads `word` whole. False (and `value` untouched) for an empty word, a
// sign where none is allowed, or any character that is not a digit.
bool readNumberWord(std::string_view word, NumberSign sign, std::int64_t& value);

// The number at the start of `text`, ending at the first character that is
// no digit (for fields written inside a longer word, as xboard's "level 40
// 5:30 0.5"). `length` receives the characters read; false when there is no
// digit (after the optional minus) at the start.
bool readNumberPrefix(std::string_view text, NumberSign sign, std::int64_t& value, std::size_t& length);

// A number brought into [minimum, maximum].
constexpr std::int64_t clampNumber(std::int64_t value, std::int64_t minimum, std::int64_t maximum) {
    return value < minimum ? minimum : value > maximum ? maximum : value;
}
