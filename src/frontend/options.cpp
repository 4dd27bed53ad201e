// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/options.h"

#include <cctype>
#include <string>

#include "frontend/book.h"
#include "frontend/engine.h"
#include "search/levels.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace {

// The cast cannot lose anything: setOption has already refused a number outside the row's 1 to
// MaxSearchThreads, and has refused the change while an answer is due.
OptionResult applyThreads(Engine& engine, const OptionValue& value) {
    setThreads(engine, static_cast<int>(value.number));
    return {};
}

// Compares three sizes: what was asked for, what allowedHashMegabytes makes of it, and what
// setHash reports the table has afterwards. The outcome is Set in each case, so a shortfall
// reaches the user only through the note.
OptionResult applyHash(Engine& engine, const OptionValue& value) {
    const auto asked = static_cast<std::size_t>(value.number);
    const std::size_t wanted = allowedHashMegabytes(asked);
    const std::size_t size = setHash(engine, asked);
    // Tested before the rounding: with 100 asked, 64 wanted and the table still at 16, the size
    // differs from the asked one too, and the next test would report a rounding instead of the
    // lack of memory.
    if (size != wanted)
        return {OptionOutcome::Set, "not enough memory for " + std::to_string(wanted) + " MiB, Hash stays " +
                                        std::to_string(size) + " MiB"};
    // Here the size is the wanted one, so a difference can only come from allowedHashMegabytes:
    // asked 100 and got 64 gives the rounding note, asked 64 and got 64 gives none.
    if (size != asked)
        return {OptionOutcome::Set,
                "Hash " + std::to_string(asked) + " rounded down to " + std::to_string(size) + " MiB (a power of two)"};
    return {};
}

OptionResult applyClearHash(Engine& engine, const OptionValue&) {
    clearTables(engine);
    return {};
}

OptionResult applyChess960(Engine& engine, const OptionValue& value) {
    // The game position is read again under the new castling rules; GUIs
    // send a position before their next search in any case.
    setChess960(engine, value.on);
    return {};
}

// After a book option the file is read at once if the book is on, so that a
// problem with it shows while the options are being set.
OptionResult preparedBook(OpeningBook& book) { return {OptionOutcome::Set, prepareBook(book, false)}; }

// The field is written before preparedBook, which works from the book's new state. A problem with
// the file comes back as a note and does not undo the setting. The function's address also
// identifies the option in shownDefault.
OptionResult applyOwnBook(Engine& engine, const OptionValue& value) {
    engine.book.enabled = value.on;
    return preparedBook(engine.book);
}

OptionResult applyBookFile(Engine& engine, const OptionValue& value) {
    setBookPath(engine.book, value.text);
    return preparedBook(engine.book);
}

OptionResult applyBestBookMove(Engine& engine, const OptionValue& value) {
    engine.book.bestMove = value.on;
    return preparedBook(engine.book);
}

// Whatever text setTablebasePath returns becomes the note, with the outcome Set even when that
// text reports something.
OptionResult applySyzygyPath(Engine& engine, const OptionValue& value) {
    return {OptionOutcome::Set, setTablebasePath(engine, value.text)};
}

// Begins with a comma because it is appended directly to the refusal, as in "Move Overhead takes
// milliseconds from 0 to 5000, unchanged".
constexpr const char* Unchanged = ", unchanged";

}  // namespace

namespace {
// clang-format off
const EngineOption optionTable[] = {
    {"Threads", OptionKind::Spin, OfferedToUci, 1, 1, MaxSearchThreads, false, "a whole number", Unchanged, true,
     nullptr, nullptr, applyThreads, 0},
    {"Hash", OptionKind::Spin, OfferedToUci, DefaultHashMegabytes, 1, static_cast<std::int64_t>(MaxHashMegabytes), false,
     "a whole number of MiB", ", the table is unchanged", true, nullptr, nullptr, applyHash, 0},
    {"Clear Hash", OptionKind::Button, OfferedToUci, 0, 0, 0, false, "", Unchanged, true, nullptr, nullptr,
     applyClearHash, 0},
    {"Ponder", OptionKind::Check, OfferedToUci, 0, 0, 1, false, "", Unchanged, false, nullptr, &Engine::ponder,
     nullptr, 0},
    {"MultiPV", OptionKind::Spin, OfferedToBoth, 1, 1, MaxMultiPv, false, "a number of lines", Unchanged, false,
     &Engine::multiPv, nullptr, nullptr, 1},
    {"Move Overhead", OptionKind::Spin, OfferedToBoth, 0, 0, 5000, false, "milliseconds", Unchanged, false,
     &Engine::moveOverheadMs, nullptr, nullptr, 2},
    {"Time Usage", OptionKind::Spin, OfferedToBoth, 100, MinTimeUsagePercent, MaxTimeUsagePercent, false,
     "a percentage of the usual time", Unchanged, false, &Engine::timeUsage, nullptr, nullptr, 3},
    {"Variety", OptionKind::Spin, OfferedToBoth, 0, 0, 100, false, "centipawns", Unchanged, false, &Engine::variety,
     nullptr, nullptr, 5},
    {"Random Seed", OptionKind::Spin, OfferedToBoth, 0, 0, 2147483647, false, "a seed (0: none)", Unchanged, false,
     &Engine::randomSeed, nullptr, nullptr, 6},
    {"OwnBook", OptionKind::Check, OfferedToBoth, 0, 0, 1, false, "", Unchanged, false, nullptr, nullptr,
     applyOwnBook, 10},
    {"Book File", OptionKind::File, OfferedToBoth, 0, 0, 0, false, "", Unchanged, false, nullptr, nullptr,
     applyBookFile, 11},
    {"Best Book Move", OptionKind::Check, OfferedToBoth, 0, 0, 1, false, "", Unchanged, false, nullptr, nullptr,
     applyBestBookMove, 12},
    // The endgame tables, with the conventional engines' names and meanings
    // (xboard sets the path with "egtpath syzygy").
    {"SyzygyPath", OptionKind::File, OfferedToUci | NeedsTablebases, 0, 0, 0, false, "", Unchanged, true, nullptr,
     nullptr, applySyzygyPath, 0},
    {"SyzygyProbeDepth", OptionKind::Spin, OfferedToUci | NeedsTablebases, 1, 1, 100, false, "a depth in plies",
     Unchanged, false, &Engine::syzygyProbeDepth, nullptr, nullptr, 0},
    {"Syzygy50MoveRule", OptionKind::Check, OfferedToUci | NeedsTablebases, 1, 0, 1, false, "", Unchanged, false,
     nullptr, &Engine::syzygy50MoveRule, nullptr, 0},
    {"SyzygyProbeLimit", OptionKind::Spin, OfferedToUci | NeedsTablebases, 7, 0, 7, false, "a number of men",
     Unchanged, false, &Engine::syzygyProbeLimit, nullptr, nullptr, 0},
    {"UCI_Chess960", OptionKind::Check, OfferedToUci, 0, 0, 1, false, "", Unchanged, false, nullptr, nullptr,
     applyChess960, 0},
    {"UCI_LimitStrength", OptionKind::Check, OfferedToBoth, 0, 0, 1, false, "", Unchanged, false, nullptr,
     &Engine::limitStrength, nullptr, 9},
    {"UCI_Elo", OptionKind::Spin, OfferedToBoth, DefaultLevelElo, MinLevelElo, MaxLevelElo, true, "a rating",
     Unchanged, false, &Engine::elo, nullptr, nullptr, 4},
    {"UCI_AnalyseMode", OptionKind::Check, OfferedToUci, 0, 0, 1, false, "", Unchanged, false, nullptr,
     &Engine::analyseMode, nullptr, 0},
    // xboard's thinking lines: the whole line rather than its first two
    // moves, and mate scores as 100000 + N.
    {"Full PV", OptionKind::Check, OfferedToXboard, 0, 0, 1, false, "", Unchanged, false, nullptr,
     &Engine::xboardWholeLine, nullptr, 7},
    {"Mate Scores", OptionKind::Check, OfferedToXboard, 0, 0, 1, false, "", Unchanged, false, nullptr,
     &Engine::xboardMateScores, nullptr, 8},
};
// clang-format on
}  // namespace

// The span views a static array, so it and pointers to its rows stay valid for the whole run.
std::span<const EngineOption> engineOptions() { return optionTable; }

// Two conditions on the bits. SyzygyPath carries 1 | 4 = 5: for xboard 5 & 2 is 0 and it is not
// offered; for UCI 5 & 1 is set, and then bit 4 leaves the decision to tablebasesBuiltIn.
bool offeredTo(const EngineOption& option, unsigned protocol) {
    return (option.protocols & protocol) != 0 && ((option.protocols & NeedsTablebases) == 0 || tablebasesBuiltIn());
}

// Looks through the whole table without regard to protocol or build, so a caller must still ask
// offeredTo about the row it gets.
const EngineOption* findOption(std::string_view name) {
    for (const EngineOption& option : optionTable) {
        const std::string_view own(option.name);
        // Equal lengths rule out prefixes and keep name[i] in bounds in the loop below.
        if (own.size() != name.size()) continue;
        bool same = true;
        // The unsigned char casts are needed because std::tolower is undefined for negative values
        // other than EOF, which a plain char above 127 may be.
        for (std::size_t i = 0; i < own.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(own[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return &option;
    }
    return nullptr;
}

// Recognises OwnBook by its action, not its name, and reads the live field, so the answer follows
// later changes as well as the command line.
std::int64_t shownDefault(const Engine& engine, const EngineOption& option) {
    if (option.apply == applyOwnBook) return engine.book.enabled ? 1 : 0;
    return option.defaultValue;
}

// Options other than the two paths give an empty string, which the UCI listing writes as
// "<empty>".
std::string shownDefaultText(const Engine& engine, const EngineOption& option) {
    if (option.apply == applySyzygyPath) return engine.syzygyPath;
    return option.apply == applyBookFile ? engine.book.path : std::string();
}

// Range first, then busy, then the change, so a refusal leaves the engine untouched and an
// out-of-range Threads during a search is answered BadValue, not Busy. Each table row fills
// exactly one of number, flag and apply; a new row must do so too, since apply is called without a
// null test.
OptionResult setOption(Engine& engine, const EngineOption& option, const OptionValue& value) {
    OptionValue checked = value;
    if (option.kind == OptionKind::Spin) {
        // Works on the copy, as the caller's value is const. A clamped rating then passes the test
        // below and is stored without a note, while a Move Overhead of 5001 is refused.
        if (option.clamped) checked.number = clampNumber(checked.number, option.minimum, option.maximum);
        if (checked.number < option.minimum || checked.number > option.maximum) return {OptionOutcome::BadValue, ""};
    }
    if (option.notWhileThinking && answerDue(engine)) return {OptionOutcome::Busy, ""};
    if (option.number != nullptr) {
        // The range check makes this narrowing harmless as long as the row's bounds fit an int;
        // Random Seed's maximum, 2147483647, is already the largest 32-bit one.
        engine.*option.number = static_cast<int>(checked.number);
        return {};
    }
    // The switches are atomic so that another thread may read them during the change; the relaxed
    // store orders no other memory.
    if (option.flag != nullptr) {
        (engine.*option.flag).store(checked.on, std::memory_order_relaxed);
        return {};
    }
    // Passes the checked copy, so an action sees the number after any clamping.
    return option.apply(engine, checked);
}

// Writes the fields directly, without setOption's busy test. Rows with an action have both
// pointers null and are skipped, so threads, hash size, book, tablebase path and Chess960 keep
// their settings.
void resetPlainOptions(Engine& engine) {
    for (const EngineOption& option : optionTable) {
        if (option.number != nullptr) engine.*option.number = static_cast<int>(option.defaultValue);
        if (option.flag != nullptr) (engine.*option.flag).store(option.defaultValue != 0, std::memory_order_relaxed);
    }
}
