// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's options, one table for both protocols: each option's name,
// kind, range, default and what setting it does. UCI lists and sets them
// with "option name ..." and "setoption"; xboard offers them in its feature
// line and sets them with "option NAME=VALUE". Each protocol reads the value
// in its own words (true/false or 1/0 for a check) and words the answer its
// own way; what the value means, and what it may be, is said once, here.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frontend/numbers.h"

struct Engine;

enum class OptionKind {
    Spin,    // a whole number in a range
    Check,   // on or off
    File,    // a file's path (UCI: a string)
    Button,  // an action without a value
};

// Which protocols offer an option.
// NeedsTablebases: offered only by a build that probes endgame tables.
enum OptionProtocols : unsigned { OfferedToUci = 1, OfferedToXboard = 2, OfferedToBoth = 3, NeedsTablebases = 4 };
struct EngineOption;
// Whether `option` is offered to `protocol` (OfferedToUci or OfferedToXboard) by this build.
bool offeredTo(const EngineOption& option, unsigned protocol);

// A value as a protocol read it: `number` for a spin, `on` for a check,
// `text` for a file.
struct OptionValue {
    std::int64_t number = 0;
    bool on = false;
    std::string text;
};

enum class OptionOutcome {
    Set,       // done; `note` may still say something (a value rounded, a book that cannot be read)
    BadValue,  // out of range: nothing changed
    Busy,      // not while a search runs: nothing changed
};
struct OptionResult {
    OptionOutcome outcome = OptionOutcome::Set;
    std::string note;
};

struct EngineOption {
    const char* name;
    OptionKind kind;
    unsigned protocols;
    std::int64_t defaultValue;  // a spin's default, a check's (0 or 1)
    std::int64_t minimum;
    std::int64_t maximum;
    // A spin out of range is brought into it rather than refused (a rating
    // a GUI asks for that the levels do not reach); only such a spin takes
    // a minus sign.
    bool clamped;
    // For UCI's refusal: "<name> takes <meaning> from <min> to <max><unchanged>".
    const char* meaning;
    const char* unchanged;
    // Refused while the engine thinks (the table and the threads the search
    // is using).
    bool notWhileThinking;
    // A plain option is a field of the engine: a number or a switch.
    int Engine::*number;
    std::atomic<bool> Engine::*flag;
    // Any other setting is an action.
    OptionResult (*apply)(Engine& engine, const OptionValue& value);
    // Where xboard's feature line lists the option (1 first); UCI lists the
    // options in the table's order.
    int xboardPlace;
};

// Every option, in UCI's order.
std::span<const EngineOption> engineOptions();

// The option of that name (case ignored), nullptr for none.
const EngineOption* findOption(std::string_view name);
// The default a GUI is shown: the book's options follow the command line.
std::int64_t shownDefault(const Engine& engine, const EngineOption& option);
std::string shownDefaultText(const Engine& engine, const EngineOption& option);
// Sets an option whose value a protocol has read and checked for its kind:
// a spin's range is checked (or clamped) here.
OptionResult setOption(Engine& engine, const EngineOption& option, const OptionValue& value);
// Every plain option back at its default (tests, a reset engine).
void resetPlainOptions(Engine& engine);
