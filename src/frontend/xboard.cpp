// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The command loop: reads standard input in blocks and handles the xboard
// commands of each block in turn. Words are recognised by prefix in a fixed
// order; what is not recognised is skipped. Every scan stops at the block's
// terminating zero, so no input can make the loop read outside the block.
#include "frontend/xboard.h"
#include "frontend/book.h"
#include "frontend/numbers.h"
#include "frontend/options.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "eval/weights.h"
#include "movegen/geometry.h"
#include "platform/platform.h"
#include "position/position.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"

void resetFrontEnd(FrontEndState& state) {
    Engine& engine = *state.engine;
    resetEngine(engine);
    state = FrontEndState{};
    state.engine = &engine;
}

namespace {

// The block being handled: bytes [0, n) and a zero at n.
struct Cursor {
    const char* block;
    std::size_t n;
    std::size_t at;

    char peek(std::size_t offset = 0) const { return at + offset < n ? block[at + offset] : '\0'; }
    void advance(std::size_t count) { at = count < n - at ? at + count : n; }
};

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isSeparator(char c) { return c == ' ' || isLineEnd(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWith(const Cursor& cur, const char* word) {
    std::size_t i = cur.at;
    for (; *word != '\0'; ++word, ++i) {
        if (i >= cur.n || cur.block[i] != *word) return false;
    }
    return true;
}

// Skips one word: up to the next space, line end or zero byte.
void skipWord(Cursor& cur) {
    while (cur.at < cur.n && !isSeparator(cur.block[cur.at]) && cur.block[cur.at] != '\0') ++cur.at;
}

void skipToLineEnd(Cursor& cur) {
    while (cur.at < cur.n && !isLineEnd(cur.block[cur.at])) ++cur.at;
}

// The next word of the command's line (spaces before it skipped): up to a
// space, a line end or the block's end; empty at the line's end.
std::string_view nextWord(Cursor& cur) {
    while (cur.at < cur.n && (cur.block[cur.at] == ' ' || cur.block[cur.at] == '\t')) ++cur.at;
    const std::size_t start = cur.at;
    skipWord(cur);
    return {cur.block + start, cur.at - start};
}

// "Error (KIND): TEXT", TEXT shown in printable characters only and cut
// short, so that no input can make the reply long or break the GUI's line.
void replyError(const char* kind, std::string_view text) {
    std::string reply = "Error (";
    reply += kind;
    reply += "): ";
    for (std::size_t i = 0; i < text.size() && i < 64; ++i)
        reply.push_back(text[i] >= ' ' && text[i] < 0x7F ? text[i] : '?');
    reply.push_back('\n');
    writeLine(reply.c_str());
}

// The command from `start` to its line's end, for an error reply; the cursor
// is left at the line end, so nothing more of the broken command is read.
std::string_view restOfCommand(Cursor& cur, std::size_t start) {
    skipToLineEnd(cur);
    return {cur.block + start, cur.at - start};
}

// The next word read as the command's number (see numbers.h). A missing or
// broken number is answered with an error, the rest of the line is skipped
// and false returned: the command then changes nothing.
bool readField(Cursor& cur, std::size_t commandStart, NumberSign sign, std::int64_t& value) {
    if (readNumberWord(nextWord(cur), sign, value)) return true;
    replyError("bad number", restOfCommand(cur, commandStart));
    return false;
}

// Sets up a fresh game on the initial position ("new", "result").
void startNewGame(FrontEndState& state) {
    Engine& engine = *state.engine;
    stopAndJoin(engine);
    restartClockCount(engine);
    newGame(engine);
    state.newGameFlag = true;
}

void commandSetboard(Engine& engine, Cursor& cur) {
    // The FEN is the rest of the line; it is copied so that a short or broken
    // FEN can never be read on into the next command.
    std::size_t start = cur.at + 9;
    cur.advance(9);
    if (start > cur.n) start = cur.n;
    skipToLineEnd(cur);
    std::size_t length = cur.at - start;
    char fen[InputBlockBytes + 16];
    std::memcpy(fen, cur.block + start, length);
    std::memset(fen + length, 0, 16);

    stopAndJoin(engine);
    // A set-up the engine cannot play from (a king in reach of capture, a
    // pawn on its first or last rank) is refused like a broken one: the game
    // goes on from the position it had.
    Position pos;
    if (!parseFen(pos, fen, engine.chess960) || setupFault(pos) != SetupFault::None) {
        writeLine("tellusererror Illegal position\n");
        return;
    }
    clearTranspositionTable(engine.tables.tt);
    clearPawnTable(engine.tables.eval);
    setGamePosition(engine, pos, true);
}

void commandResult(FrontEndState& state, Cursor& cur) {
    Engine& engine = *state.engine;
    stopSearch(engine);
    cur.advance(7);
    while (cur.at < cur.n) {
        char c = cur.block[cur.at];
        if (c == ' ' || c == '*' || c == '-' || c == '/' || c == '0' || c == '1' || c == '2')
            ++cur.at;
        else
            break;
    }
    if (cur.peek() == '{') {
        while (cur.at < cur.n && cur.block[cur.at] != '}') ++cur.at;
    }
    cur.advance(1);
    bool analyzing = state.analyzeMode;
    startNewGame(state);
    state.analyzeMode = analyzing;
}

// The largest "time" the clock arithmetic can hold: about 24 days in
// centiseconds, whose milliseconds still fit 32 signed bits.
constexpr std::int64_t MaxClockCentiseconds = 0x7FFFFFFF / 10;
// The longest fixed time a move ("st") and the largest increment: the
// longest any search runs.
constexpr std::int64_t MaxMoveSeconds = NoTimeLimitMs / 1000;
// Moves in a time control beyond any game.
constexpr std::int64_t MaxMovesPerControl = 1000;

// The increment of "level": whole seconds with an optional fraction ("0.1"
// is 100 ms), in milliseconds.
bool readIncrement(std::string_view word, std::int64_t& milliseconds) {
    const std::size_t point = word.find('.');
    std::int64_t seconds = 0;
    if (!readNumberWord(word.substr(0, point), NumberSign::Unsigned, seconds)) return false;
    std::int64_t fraction = 0;
    if (point != std::string_view::npos) {
        const std::string_view decimals = word.substr(point + 1);
        std::int64_t ignored = 0;
        if (!decimals.empty() && !readNumberWord(decimals, NumberSign::Unsigned, ignored)) return false;
        std::int64_t scale = 100;
        for (const char digit : decimals) {
            fraction += scale * (digit - '0');
            scale /= 10;
        }
    }
    milliseconds = clampNumber(seconds, 0, MaxMoveSeconds) * 1000 + fraction;
    return true;
}

// The base time of "level": minutes, or minutes:seconds. The engine plans by
// "time", so the value itself is not kept; only its form is checked.
bool isBaseTime(std::string_view word) {
    const std::size_t colon = word.find(':');
    std::int64_t part = 0;
    if (!readNumberWord(word.substr(0, colon), NumberSign::Unsigned, part)) return false;
    return colon == std::string_view::npos || readNumberWord(word.substr(colon + 1), NumberSign::Unsigned, part);
}

// "level MPS BASE INC". A broken field is answered with an error and the
// clock stays as it was.
void commandLevel(Engine& engine, Cursor& cur) {
    const std::size_t start = cur.at;
    cur.advance(5);
    std::int64_t moves = 0, incrementMs = 0;
    if (!readNumberWord(nextWord(cur), NumberSign::Unsigned, moves) || !isBaseTime(nextWord(cur)) ||
        !readIncrement(nextWord(cur), incrementMs)) {
        replyError("bad number", restOfCommand(cur, start));
        return;
    }
    setTimeControl(engine, static_cast<std::uint32_t>(clampNumber(moves, 0, MaxMovesPerControl)),
                   static_cast<std::uint32_t>(incrementMs));
}

// "time N": the engine's clock in centiseconds. A clock at or below zero (a
// GUI may report a flag fallen) leaves the least time, never none.
void commandTime(Engine& engine, Cursor& cur) {
    const std::size_t start = cur.at;
    cur.advance(4);
    std::int64_t centiseconds = 0;
    if (!readField(cur, start, NumberSign::Signed, centiseconds)) return;
    setClockTime(engine, static_cast<std::uint32_t>(clampNumber(centiseconds, 0, MaxClockCentiseconds)));
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// Plays the opponent's move (or one entered in force mode) on the game:
// the engine answers it at the end of the block unless in force mode.
void acceptMove(FrontEndState& state, const MoveInput& move) {
    Engine& engine = *state.engine;
    state.moveRequested = true;
    countMoveOnClock(engine, state.forceMode);
    playGameMove(engine, move);
}

void replyIllegal(const char* text, std::size_t length) {
    std::string reply = "Illegal move: ";
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] > ' ' && text[i] < 0x7F) reply.push_back(text[i]);
    reply.push_back('\n');
    writeLine(reply.c_str());
}

// A move in coordinate notation, or a word to skip. Returns whether
// it was a move.
bool commandMoveOrWord(FrontEndState& state, Cursor& cur) {
    Engine& engine = *state.engine;
    if (!(isFileLetter(cur.peek(0)) && isRankDigit(cur.peek(1)) && isFileLetter(cur.peek(2)) &&
          isRankDigit(cur.peek(3)))) {
        // A command the engine does not know: the GUI is told, and nothing
        // of its line is read as further commands.
        const std::size_t before = cur.at;
        skipWord(cur);
        if (cur.at == before) {
            cur.advance(1);  // a stray zero byte
            return false;
        }
        replyError("unknown command", std::string_view(cur.block + before, cur.at - before));
        skipToLineEnd(cur);
        return false;
    }
    const char* text = cur.block + cur.at;
    const char fifth = cur.peek(4);
    const std::size_t length = fifth == '\0' || isSeparator(fifth) ? 4 : 5;
    // The whole word goes: a longer one is no move, and its tail no command.
    skipWord(cur);

    // The background search is joined, not only stopped: the move changes the
    // position and make-move reads tables a starting search may be rewriting.
    stopAndJoin(engine);
    MoveInput move;
    if (!readMoveText(engine.game.position, text, length, move)) {
        replyIllegal(text, length);
        return true;
    }
    acceptMove(state, move);
    return true;
}

// Castling as xboard writes it in Chess960: "O-O" or "O-O-O" (in any game).
void commandCastling(FrontEndState& state, Cursor& cur) {
    Engine& engine = *state.engine;
    const char* text = cur.block + cur.at;
    const std::size_t start = cur.at;
    skipWord(cur);
    const std::size_t length = cur.at - start;
    stopAndJoin(engine);
    MoveInput move;
    if (!readCastlingText(engine.game.position, text, length, move)) {
        replyIllegal(text, length);
        return;
    }
    acceptMove(state, move);
}

// "variant NAME": normal chess or Chess960 ("fischerandom"); any other
// variant is refused and the game stays as it was.
void commandVariant(Engine& engine, Cursor& cur) {
    cur.advance(8);
    const std::size_t start = cur.at;
    skipWord(cur);
    const std::string name(cur.block + start, cur.at - start);
    stopAndJoin(engine);
    if (name == "fischerandom") {
        setChess960(engine, true);
    } else if (name == "normal") {
        setChess960(engine, false);
    } else {
        writeLine(("Error (variant not supported): " + name.substr(0, 32) + "\n").c_str());
    }
}

// "undo" takes back one move, "remove" two. With fewer moves in the game
// the command is refused and nothing changes.
void commandTakeBack(FrontEndState& state, int moves, const char* word) {
    Engine& engine = *state.engine;
    stopAndJoin(engine);
    if (engine.game.movesPlayed < static_cast<std::uint32_t>(moves)) {
        char reply[64];
        std::snprintf(reply, sizeof reply, "Error (no move to take back): %s\n", word);
        writeLine(reply);
        return;
    }
    for (int i = 0; i < moves; ++i) undoGameMove(engine);
    // A move read before the take-back no longer asks for an answer.
    state.moveRequested = false;
}

// The non-essential bytes of the engine's other tables, which "memory"
// leaves to themselves: pawn hash, evaluation cache, material table and
// attack store, rounded up to whole MiB.
constexpr std::size_t OtherTablesMegabytes =
    (PawnTableBytes + EvalCacheBytes + MaterialTableBytes + AttackStorePoolBytes + (1u << 20) - 1) >> 20;

// Does the block hold `word` at the cursor followed by a space and a digit?
bool wordWithNumber(const Cursor& cur, const char* word) {
    if (!startsWith(cur, word)) return false;
    const std::size_t length = std::strlen(word);
    return cur.peek(length) == ' ' && isDigit(cur.peek(length + 1));
}

// Does the block hold `word` at the cursor as a whole word?
bool wholeWord(const Cursor& cur, const char* word) {
    if (!startsWith(cur, word)) return false;
    const char next = cur.peek(std::strlen(word));
    return next == '\0' || isSeparator(next);
}

// "ping N": the answer is owed until everything before it, the engine's
// move included, is done, so it is sent at the end of the block.
void commandPing(FrontEndState& state, Cursor& cur) {
    Engine& engine = *state.engine;
    const std::size_t start = cur.at;
    cur.advance(4);
    const std::string_view number = nextWord(cur);
    std::int64_t value = 0;
    if (!readNumberWord(number, NumberSign::Signed, value)) {
        replyError("bad number", restOfCommand(cur, start));
        return;
    }
    // The engine's own move, when it is thinking on one, sends the answer.
    withAnswerLock(engine, [&state, number](bool) {
        state.pendingPongs.append("pong ");
        state.pendingPongs.append(number.substr(0, 24));
        state.pendingPongs.push_back('\n');
    });
}

void commandMemory(Engine& engine, Cursor& cur) {
    const std::size_t start = cur.at;
    cur.advance(6);
    std::int64_t megabytes = 0;
    if (!readField(cur, start, NumberSign::Unsigned, megabytes)) return;
    const std::size_t total = static_cast<std::size_t>(clampNumber(megabytes, 0, std::int64_t{1} << 40));
    const std::size_t table = total > OtherTablesMegabytes ? total - OtherTablesMegabytes : 1;
    const std::size_t wanted = allowedHashMegabytes(table);
    if (wanted == transpositionTableMegabytes(engine.tables.tt)) return;  // nothing to change, nothing cleared
    if (setHash(engine, table) != wanted) writeLine("# memory: the table keeps its size\n");
}

// "egtpath syzygy PATH": the Syzygy tables' folders (the rest of the line,
// TablebasePathSeparator between folders), set as the SyzygyPath option is;
// what was loaded, or what was wrong, is told to the user once. Tables of
// other kinds are not read.
void commandEgtPath(Engine& engine, Cursor& cur) {
    const std::size_t start = cur.at;
    cur.advance(7);
    const std::string_view kind = nextWord(cur);
    while (cur.at < cur.n && (cur.block[cur.at] == ' ' || cur.block[cur.at] == '\t')) ++cur.at;
    const std::size_t pathStart = cur.at;
    skipToLineEnd(cur);
    std::string_view path(cur.block + pathStart, cur.at - pathStart);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t' || path.back() == '\r')) path.remove_suffix(1);
    const EngineOption* option = findOption("SyzygyPath");
    if (kind != "syzygy" || option == nullptr || !offeredTo(*option, OfferedToXboard | OfferedToUci)) {
        replyError("unknown tablebase kind", std::string_view(cur.block + start, cur.at - start));
        return;
    }
    OptionValue value;
    value.text = std::string(path);
    const OptionResult result = setOption(engine, *option, value);
    if (result.outcome == OptionOutcome::Busy)
        replyError("busy", std::string_view(cur.block + start, cur.at - start));
    else if (!result.note.empty())
        writeLine(("telluser " + result.note + "\n").c_str());
}

// The second feature line: the protocol's features, the engine's options
// (xboard shows them in its engine settings), and done=1.
void writeFeatures(Engine& engine) {
    std::string line =
        "feature ping=1 myname=\"Zelvo 1.1\" sigint=0 sigterm=0 colors=0 analyze=1 setboard=1 usermove=0 memory=1 "
        "smp=1 exclude=1 variants=\"normal,fischerandom\"";
    if (tablebasesBuiltIn()) line += " egt=\"syzygy\"";
    for (int place = 1; place <= static_cast<int>(engineOptions().size()); ++place) {
        for (const EngineOption& option : engineOptions()) {
            if (!offeredTo(option, OfferedToXboard) || option.xboardPlace != place) continue;
            line += " option=\"" + std::string(option.name);
            switch (option.kind) {
                case OptionKind::Spin:
                    line += " -spin " + std::to_string(shownDefault(engine, option)) + " " +
                            std::to_string(option.minimum) + " " + std::to_string(option.maximum);
                    break;
                case OptionKind::Check:
                    line += " -check " + std::to_string(shownDefault(engine, option));
                    break;
                case OptionKind::File:
                    line += " -file " + shownDefaultText(engine, option);
                    break;
                case OptionKind::Button:
                    line += " -button";
                    break;
            }
            line += "\"";
        }
    }
    line += " done=1\n";
    writeLine(line.c_str());
}

// "exclude MOVE", "include MOVE", "exclude all", "include all": the root
// moves analysis may search. A new position starts again with every move.
void commandExclusion(FrontEndState& state, Cursor& cur, bool exclude) {
    cur.advance(8);
    const std::size_t start = cur.at;
    skipWord(cur);
    const std::size_t length = cur.at - start;
    const char* word = cur.block + start;
    Engine& engine = *state.engine;
    if (!state.restricted || state.exclusionsAt != engine.game.changes) {
        state.restricted = false;
        state.exclusionsAt = engine.game.changes;
        state.allowedCount = legalMoves(engine.game.position, state.allowedMoves);
    }
    if (length == 3 && std::memcmp(word, "all", 3) == 0) {
        if (exclude) {
            state.restricted = true;
            state.allowedCount = 0;
        } else {
            state.restricted = false;
            state.allowedCount = legalMoves(engine.game.position, state.allowedMoves);
        }
        return;
    }
    MoveInput input;
    if (length < 4 || length > 5 || !readMoveText(engine.game.position, word, length, input)) {
        std::string reply = "Error (not a legal move): ";
        reply.append(word, length < 16 ? length : 16);
        reply += "\n";
        writeLine(reply.c_str());
        return;
    }
    const Move move = makeMoveCode(input.from, input.to);
    int at = 0;
    while (at < state.allowedCount && state.allowedMoves[at] != move) ++at;
    if (exclude && at < state.allowedCount) {
        state.allowedMoves[at] = state.allowedMoves[--state.allowedCount];
        state.restricted = true;
    } else if (!exclude && at == state.allowedCount) {
        state.allowedMoves[state.allowedCount++] = move;
    }
}

// "option NAME=VALUE" sets one of the engine's options. An option the
// engine does not have is answered "Error (unknown option): NAME", a value
// it cannot take "Error (bad value): NAME=VALUE"; either changes nothing. A
// problem the setting brings to light (a book file that cannot be read) is
// told to the user.
void commandOption(Engine& engine, Cursor& cur) {
    cur.advance(6);
    while (cur.at < cur.n && cur.block[cur.at] == ' ') ++cur.at;
    const std::size_t start = cur.at;
    skipToLineEnd(cur);
    std::string_view command(cur.block + start, cur.at - start);
    while (!command.empty() && (command.back() == ' ' || command.back() == '\t')) command.remove_suffix(1);
    const std::size_t equals = command.find('=');
    const std::string_view name = command.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : command.substr(equals + 1);
    const EngineOption* option = findOption(name);
    if (option == nullptr || !offeredTo(*option, OfferedToXboard)) {
        replyError("unknown option", name);
        return;
    }
    OptionValue read;
    bool valid = equals != std::string_view::npos;
    switch (option->kind) {
        case OptionKind::Spin:
            valid = valid && readNumberWord(value, NumberSign::Signed, read.number);
            break;
        case OptionKind::Check:
            valid = valid && (value == "0" || value == "1");
            read.on = value == "1";
            break;
        case OptionKind::File:
            read.text = std::string(value);
            break;
        case OptionKind::Button:
            break;
    }
    const OptionResult result = valid ? setOption(engine, *option, read) : OptionResult{OptionOutcome::BadValue, ""};
    if (result.outcome != OptionOutcome::Set)
        replyError("bad value", command);
    else if (!result.note.empty())
        writeLine(("telluser " + result.note + "\n").c_str());
}

// While the engine thinks on its own move the dialogue stays open: "?"
// makes it move now, the commands that end the game's current course drop
// the move unplayed, "ping" is answered after the move, and every other
// command waits for the move, as it would have when the engine searched on
// this thread.
void settleOwnMove(Engine& engine, const Cursor& cur) {
    if (!answerDue(engine)) return;
    if (wholeWord(cur, "?")) {
        finishAnswer(engine, false);
    } else if (startsWith(cur, "force") || startsWith(cur, "new") || startsWith(cur, "result") ||
               startsWith(cur, "undo") || startsWith(cur, "remove") || startsWith(cur, "quit")) {
        finishAnswer(engine, true);
    } else if (!wordWithNumber(cur, "ping")) {
        waitForAnswer(engine);
    }
}

}  // namespace

BlockResult handleCommands(FrontEndState& state, const char* block, std::size_t n) {
    Engine& engine = *state.engine;
    Cursor cur{block, n, 0};
    if (n > 0 && block[0] == '.') cur.at = 1;
    auto skipBlanks = [&cur] {
        while (cur.at < cur.n && isSeparator(cur.block[cur.at])) ++cur.at;
    };
    skipBlanks();
    while (cur.at < cur.n) {
        bool recognised = true;
        settleOwnMove(engine, cur);
        if (startsWith(cur, "option")) {
            commandOption(engine, cur);
        } else if (startsWith(cur, "new")) {
            // A new game: the engine plays black, so the opponent's first
            // move gets an answer, and "go" makes it play white.
            cur.advance(3);
            state.analyzeMode = false;
            // A new game is normal chess until "variant" says otherwise.
            setChess960(engine, false);
            startNewGame(state);
            recomputeClockShare(engine);
            state.depthLimit = MaxSearchDepth;
            state.forceMode = false;
            state.moveRequested = false;
        } else if (startsWith(cur, "quit")) {
            return BlockResult::Quit;
        } else if (startsWith(cur, "xboard")) {
            cur.advance(6);
            writeLine("Zelvo 1.1 started sucessfully\n");
        } else if (startsWith(cur, "protover")) {
            cur.advance(10);
            writeLine("feature setboard=1\n");
            // Everything else in one more line, ended by done=1 so that the
            // interface need not wait for more.
            writeFeatures(engine);
        } else if (startsWith(cur, "setboard")) {
            commandSetboard(engine, cur);
        } else if (startsWith(cur, "accepted setboard")) {
            cur.advance(17);
        } else if (startsWith(cur, "rejected")) {
            // The feature's name goes with it, as with "accepted".
            cur.advance(8);
            nextWord(cur);
        } else if (startsWith(cur, "random")) {
            cur.advance(6);
        } else if (startsWith(cur, "undo")) {
            cur.advance(4);
            commandTakeBack(state, 1, "undo");
        } else if (startsWith(cur, "white")) {
            cur.advance(5);
            setSideToMove(engine, White);
        } else if (startsWith(cur, "black")) {
            cur.advance(5);
            setSideToMove(engine, Black);
        } else if (startsWith(cur, "computer")) {
            cur.advance(8);
        } else if (startsWith(cur, "name") || wholeWord(cur, "ics") || wholeWord(cur, "hint") ||
                   wholeWord(cur, "bk")) {
            // The opponent's name, the server, a request for a hint or for
            // the book's moves: nothing the engine acts on, and nothing in
            // the rest of the line is a command.
            skipToLineEnd(cur);
        } else if (startsWith(cur, "rating")) {
            cur.advance(7);
            skipWord(cur);
            cur.advance(1);
            skipWord(cur);
        } else if (wholeWord(cur, "time")) {
            commandTime(engine, cur);
        } else if (wholeWord(cur, "otim")) {
            // The opponent's clock plays no part in the engine's plan.
            const std::size_t start = cur.at;
            cur.advance(4);
            std::int64_t ignored = 0;
            readField(cur, start, NumberSign::Signed, ignored);
        } else if (startsWith(cur, "post")) {
            cur.advance(4);
        } else if (startsWith(cur, "nopost")) {
            cur.advance(6);
        } else if (startsWith(cur, "hard")) {
            cur.advance(4);
            state.ponderEnabled = true;
        } else if (startsWith(cur, "easy")) {
            cur.advance(4);
            state.ponderEnabled = false;
        } else if (startsWith(cur, "force")) {
            cur.advance(5);
            stopSearch(engine);
            state.moveRequested = false;
            state.forceMode = true;
        } else if (startsWith(cur, "result")) {
            commandResult(state, cur);
        } else if (wholeWord(cur, "level")) {
            commandLevel(engine, cur);
        } else if (startsWith(cur, "go")) {
            // Out of force mode, and the engine plays the side to move now,
            // whatever came before: a new game, a set-up, moves in force mode.
            cur.advance(3);
            stopSearch(engine);
            state.forceMode = false;
            state.newGameFlag = false;
            state.moveRequested = true;
        } else if (startsWith(cur, "exclude ")) {
            commandExclusion(state, cur, true);
        } else if (startsWith(cur, "include ")) {
            commandExclusion(state, cur, false);
        } else if (startsWith(cur, "analyze")) {
            cur.advance(8);
            state.analyzeMode = true;
            state.forceMode = true;
        } else if (startsWith(cur, "cores")) {
            // The number of search threads; a running background search ends
            // first, since its helpers are about to change.
            const std::size_t start = cur.at;
            cur.advance(5);
            std::int64_t cores = 1;
            if (readField(cur, start, NumberSign::Unsigned, cores))
                setThreads(engine, static_cast<int>(clampNumber(cores, 1, MaxSearchThreads)));
        } else if (startsWith(cur, "exit")) {
            cur.advance(5);
            state.analyzeMode = false;
            state.forceMode = true;
        } else if (wholeWord(cur, "uci") && !state.protocolCommandSeen) {
            // A UCI client: the rest of the dialogue is UCI.
            cur.advance(3);
            state.uciStart = cur.at;
            return BlockResult::Uci;
        } else if (wholeWord(cur, "ping")) {
            commandPing(state, cur);
        } else if (wholeWord(cur, "sd")) {
            // A depth of 0 is the least search there is: one ply.
            const std::size_t start = cur.at;
            cur.advance(2);
            std::int64_t depth = 0;
            if (readField(cur, start, NumberSign::Unsigned, depth))
                state.depthLimit = static_cast<int>(clampNumber(depth, 1, MaxSearchDepth));
        } else if (wholeWord(cur, "st")) {
            // N seconds a move, every N; 0 is as little time as a search takes.
            const std::size_t start = cur.at;
            cur.advance(2);
            std::int64_t seconds = 0;
            if (readField(cur, start, NumberSign::Unsigned, seconds))
                setSecondsPerMove(engine, static_cast<std::int32_t>(clampNumber(seconds, 0, MaxMoveSeconds)));
        } else if (wholeWord(cur, "memory")) {
            commandMemory(engine, cur);
        } else if (wholeWord(cur, "egtpath")) {
            commandEgtPath(engine, cur);
        } else if (startsWith(cur, "accepted ")) {
            // The echo of a feature: the feature's name goes with it, so
            // that "accepted ping" is not read as a "ping".
            cur.advance(9);
            while (cur.at < cur.n && cur.block[cur.at] == ' ') ++cur.at;
            skipWord(cur);
        } else if (startsWith(cur, "variant ")) {
            commandVariant(engine, cur);
        } else if (wholeWord(cur, "O-O") || wholeWord(cur, "O-O-O") || wholeWord(cur, "0-0") ||
                   wholeWord(cur, "0-0-0")) {
            commandCastling(state, cur);
        } else if (wholeWord(cur, "remove")) {
            cur.advance(6);
            commandTakeBack(state, 2, "remove");
        } else if (wholeWord(cur, "?") && state.moveRequested && !state.forceMode && !state.analyzeMode) {
            // The search this block asks for has not started yet: it is to
            // move as soon as it has a move.
            skipWord(cur);
            state.moveNow = true;
        } else if (wholeWord(cur, "draw") || wholeWord(cur, "?") || wholeWord(cur, ".")) {
            // A draw offer is declined by playing on; "?" has already made
            // the engine move if it was thinking on its own move; analysis
            // status is not reported.
            skipWord(cur);
        } else {
            recognised = commandMoveOrWord(state, cur);
        }
        if (recognised) state.protocolCommandSeen = true;
        skipBlanks();
    }
    return BlockResult::Continue;
}

BlockResult handleBlock(FrontEndState& state, const char* block, std::size_t n) {
    const BlockResult result = handleCommands(state, block, n);
    if (result != BlockResult::Continue) return result;
    endOfBlock(state);
    return BlockResult::Continue;
}

BlockResult runCommandLoop(FrontEndState& state, LineAssembler& in, InputReader read) {
    Engine& engine = *state.engine;
    for (;;) {
        std::size_t capacity = 0;
        char* space = readSpace(in, capacity);
        const std::size_t n = read(space, capacity);
        if (n == 0) {
            // End of input: nobody is listening any more. A last line without
            // its line end is still obeyed.
            if (const std::size_t last = takeLastLine(in); last > 0) {
                const BlockResult result = handleBlock(state, in.block, last);
                if (result != BlockResult::Continue) return result;
            }
            waitForEngineMove(state);
            stopAndJoin(engine);
            return BlockResult::Quit;
        }
        if (const std::size_t ready = takeLines(in, n); ready > 0) {
            const BlockResult result = handleBlock(state, in.block, ready);
            if (result == BlockResult::Quit) return result;
            if (result == BlockResult::Uci) {
                // The UCI dialogue takes over with everything read after
                // "uci", an unfinished last line included.
                in.block[in.ready] = in.savedByte;
                return result;
            }
            keepRest(in);
        }
    }
}

void waitForEngineMove(FrontEndState& state) { waitForAnswer(*state.engine); }
