// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The UCI front end. The main thread reads lines and answers at once; a "go"
// runs the ordinary search driver on the background thread, on a copy of the
// game position, and that thread prints the one "bestmove" of the "go". Bad
// input is answered with an "info string" line and changes nothing.
#include "frontend/uci.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "eval/eval.h"
#include "frontend/book.h"
#include "frontend/levels.h"
#include "frontend/loop.h"
#include "frontend/numbers.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "position/game.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

// Set once "uci" has handed the process to this front end.
bool dialogueStarted = false;

constexpr std::size_t MaxLineBytes = 1u << 16;

// Options, as the client set them.
struct UciOptions {
    bool ponder = false;
    bool analyseMode = false;  // UCI_AnalyseMode: accepted; the search is the same either way
};

// A clock or move time beyond this is read as this: ten hours, the longest
// any search runs (a longer clock's deadline could pass the search clock's
// 32-bit wrap).
constexpr std::int64_t LongestTimeMs = 36000000;

// One "go", as parsed: each limit in the range the engine honours. A limit
// given at or below zero asks for as little search as gives a move: a clock
// or move time of 0, depth 1, one node.
struct GoRequest {
    std::int64_t time[2] = {-1, -1};  // wtime, btime (ms, 0 to ten hours); -1 when not given
    std::int64_t increment[2] = {0, 0};  // ms, 0 to ten hours
    std::int64_t movesToGo = 0;          // 0: none given
    std::int64_t moveTime = -1;          // ms, 0 to ten hours; -1 when not given
    std::int64_t depth = 0;              // 1 to MaxSearchDepth; 0 when not given
    std::uint64_t nodes = 0;             // 0 when not given
    bool infinite = false;
    bool ponder = false;
    std::int64_t mate = 0;                       // moves, 1 to 100; 0: no mate goal
    bool hasSearchMoves = false;
    std::vector<std::string> searchMoves;        // as written, checked against the position at "go"
};

UciOptions options;
void say(const std::string& line) { writeLine((line + "\n").c_str()); }

void infoString(const std::string& text) { say("info string " + text); }

// ------------------------------------------------------------------ words

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool sameWordIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string quoted(std::string_view word) {
    std::string text(word.substr(0, 80));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return text;
}

// ------------------------------------------------------------ search thread

// Is a "go" still without its "bestmove"?
bool searchRunning() { return answerDue(theEngine); }

// "info depth D seldepth S [multipv K] score cp S|mate M [upperbound] nodes N
// nps X hashfull H time T pv ...", the line played out on a copy of the root so
// that each move is written in UCI text; the line stops at its first
// terminator (or a move that does not fit, which the table's line may hold
// after a cut). "multipv" only when several lines were asked for;
// "seldepth" only when the line knows it.
void printUciThinking(const ThinkingLine& line) {
    char text[4096];
    char score[24];
    uciScoreText(line.score, score);
    const std::uint64_t nps = line.milliseconds > 0 ? line.nodes * 1000u / line.milliseconds : 0;
    int length = std::snprintf(text, sizeof text, "info depth %d", line.depth);
    if (line.selDepth > 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " seldepth %d",
                                line.selDepth);
    if (line.multiPv > 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " multipv %d",
                                line.multiPv);
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                            " score %s%s nodes %" PRIu64 " nps %" PRIu64 " hashfull %d time %u pv", score,
                            line.upperBound ? " upperbound" : "", line.nodes, nps,
                            hashFullPerMille(theEngine.tables.tt), line.milliseconds);
    Position pos = theEngine.job.root;
    for (int i = 0; i < PvColumns && length < static_cast<int>(sizeof text) - 16; ++i) {
        const Move m = line.pv[i];
        if (moveFrom(m) == moveTo(m) || !isLegalMove(pos, moveFrom(m), moveTo(m))) break;
        char move[6];
        writeMoveText(pos, m, move);
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " %s", move);
        UndoRecord undo;
        makeMove(pos, moveFrom(m), moveTo(m), undo);
    }
    text[length++] = '\n';
    text[length] = '\0';
    writeLine(text);
}

// "info depth D currmove M currmovenumber N", from the search thread.
void printUciCurrentMove(int depth, Move move, int number) {
    char text[80];
    char moveText[6];
    writeMoveText(theEngine.job.root, move, moveText);
    std::snprintf(text, sizeof text, "info depth %d currmove %s currmovenumber %d\n", depth, moveText, number);
    writeLine(text);
}

// The reply the engine expects to its move `best` (a legal move of `root`),
// written into `text`: the second move of the search's line when the line
// begins with `best`, or else the table's move in the position after `best`
// (a search that went on from the previous one's table entry has a line of
// one move; a move drawn by a level is not the line's). False, and no text,
// when neither is a legal move there: a GUI stops pondering for good after a
// "bestmove" without a ponder move, so one is given whenever one is known.
bool expectedReply(const Position& root, Move best, const Move* line, char* text) {
    Position after = root;
    UndoRecord undo;
    makeMove(after, moveFrom(best), moveTo(best), undo);
    const auto legalThere = [&after](Move m) {
        return moveFrom(m) != moveTo(m) && isLegalMove(after, moveFrom(m), moveTo(m));
    };
    Move reply = line[0] == best ? line[1] : 0;
    if (!legalThere(reply)) reply = tableMove(theEngine.tables.tt, after);
    if (!legalThere(reply)) return false;
    writeMoveText(after, reply, text);
    return true;
}

// On the search thread when the search of a "go" is over: the move, the
// expected reply, and the "bestmove" line once the client may have it.
bool finishGo(Engine& engine, const SearchResult& found) {
    const Position& root = engine.job.root;
    Move best = chooseMove(found, engine.job.choice, engine.draws);
    if (best == 0 || !isLegalMove(root, moveFrom(best), moveTo(best))) best = firstLegalMove(root);
    char line[40];
    if (best == 0) {
        std::snprintf(line, sizeof line, "bestmove 0000\n");
    } else {
        char bestText[6];
        writeMoveText(root, best, bestText);
        char replyText[6];
        if (expectedReply(root, best, mainWorker(engine.tables.pool).pvTable[0], replyText))
            std::snprintf(line, sizeof line, "bestmove %s ponder %s\n", bestText, replyText);
        else
            std::snprintf(line, sizeof line, "bestmove %s\n", bestText);
    }
    // An infinite or pondering "go" answers only after "stop" (or, when
    // pondering, "ponderhit"), even if the search ended by itself.
    std::unique_lock<std::mutex> lock(engine.mutex);
    engine.changed.wait(lock, [&engine] {
        return engine.stopRequested ||
               (!engine.infiniteSearch && (!engine.ponderSearch || engine.ponderhitReceived));
    });
    writeLine(line);
    engine.answerDue = false;
    engine.changed.notify_all();
    return false;
}

// ------------------------------------------------------------------ position

void commandPosition(const std::vector<std::string_view>& words, std::size_t at) {
    Position pos;
    std::size_t i = at;
    if (i < words.size() && words[i] == "startpos") {
        parseFen(pos, initialFen, theEngine.chess960);
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        ++i;
        std::string fen;
        while (i < words.size() && words[i] != "moves") {
            if (!fen.empty()) fen.push_back(' ');
            fen.append(words[i]);
            ++i;
        }
        if (fen.empty() || fen.size() > 200 || !parseFen(pos, fen.c_str(), theEngine.chess960)) {
            infoString("impossible position '" + quoted(fen) + "', the position is unchanged");
            return;
        }
        if (const SetupFault fault = setupFault(pos); fault != SetupFault::None) {
            infoString("impossible position '" + quoted(fen) + "' (" + setupFaultText(fault) +
                       "), the position is unchanged");
            return;
        }
    } else {
        infoString("position needs 'startpos' or 'fen', the position is unchanged");
        return;
    }

    // A running search works on its own copy of the root, so the game may
    // change under it.
    Engine& engine = theEngine;
    setGamePosition(engine, pos, false);
    if (i < words.size()) {
        if (words[i] != "moves") {
            infoString("expected 'moves' but read '" + quoted(words[i]) + "', no moves applied");
        } else {
            for (++i; i < words.size(); ++i) {
                MoveInput move;
                if (!readMoveText(engine.game.position, words[i].data(), words[i].size(), move)) {
                    infoString("illegal move '" + quoted(words[i]) + "', the moves before it are applied");
                    break;
                }
                playGameMove(engine, move);
            }
        }
    }
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// ------------------------------------------------------------------ options

// The options in the order GUIs list them: the machine's resources first,
// then the search's lines, the clock, the book, and last the UCI_ switches
// (the variant, the strength limit followed by its rating, then analysis).
void printOptions() {
    char line[160];
    std::snprintf(line, sizeof line, "option name Threads type spin default 1 min 1 max %d\n", MaxSearchThreads);
    writeLine(line);
    std::snprintf(line, sizeof line, "option name Hash type spin default %zu min 1 max %zu\n", DefaultHashMegabytes,
                  MaxHashMegabytes);
    writeLine(line);
    writeLine("option name Clear Hash type button\n");
    writeLine("option name Ponder type check default false\n");
    const auto printSpins = [&](bool uciSwitches) {
        for (int i = 0; i < spinOptionCount; ++i) {
            const SpinOption& option = spinOptions[i];
            if ((std::strncmp(option.name, "UCI_", 4) == 0) != uciSwitches) continue;
            std::snprintf(line, sizeof line, "option name %s type spin default %d min %d max %d\n", option.name,
                          option.defaultValue, option.minimum, option.maximum);
            writeLine(line);
        }
    };
    printSpins(false);
    // The book options' defaults are the settings of the command line.
    std::snprintf(line, sizeof line, "option name OwnBook type check default %s\n",
                  theBook.enabled ? "true" : "false");
    writeLine(line);
    say("option name Book File type string default " + (theBook.path.empty() ? std::string("<empty>") : theBook.path));
    writeLine("option name Best Book Move type check default false\n");
    writeLine("option name UCI_Chess960 type check default false\n");
    writeLine("option name UCI_LimitStrength type check default false\n");
    printSpins(true);
    writeLine("option name UCI_AnalyseMode type check default false\n");
}

// A check option's value: true or false, case ignored. False when it is
// neither (the option is then left as it was).
bool readCheckValue(bool hasValue, std::string_view value, bool& out) {
    if (hasValue && sameWordIgnoringCase(value, "true")) out = true;
    else if (hasValue && sameWordIgnoringCase(value, "false")) out = false;
    else return false;
    return true;
}

// After a book option: the file is read now if the book is on, so that a
// problem with it shows while the options are being set.
void reportBookProblem(const std::string& problem) {
    if (!problem.empty()) infoString(problem);
}

void commandSetOption(const std::vector<std::string_view>& words, std::size_t at) {
    // setoption name <words> [value <words>]
    if (at >= words.size() || words[at] != "name") {
        infoString("setoption needs 'name'");
        return;
    }
    std::string name, value;
    // The value exactly as written, inner spaces kept (a file's path).
    std::string rawValue;
    bool hasValue = false;
    std::size_t i = at + 1;
    for (; i < words.size() && words[i] != "value"; ++i) {
        if (!name.empty()) name.push_back(' ');
        name.append(words[i]);
    }
    if (i < words.size()) {
        hasValue = true;
        if (i + 1 < words.size()) {
            const char* start = words[i + 1].data();
            rawValue.assign(start, static_cast<std::size_t>(words.back().data() + words.back().size() - start));
        }
        for (++i; i < words.size(); ++i) {
            if (!value.empty()) value.push_back(' ');
            value.append(words[i]);
        }
    }
    std::int64_t number = 0;
    if (sameWordIgnoringCase(name, "Hash")) {
        if (!hasValue || !readNumberWord(value, NumberSign::Unsigned, number) || number < 1 ||
            number > static_cast<std::int64_t>(MaxHashMegabytes)) {
            infoString("Hash takes a whole number of MiB from 1 to " + std::to_string(MaxHashMegabytes) +
                       ", the table is unchanged");
            return;
        }
        if (searchRunning()) {
            infoString("Hash cannot change while the engine thinks, the table is unchanged");
            return;
        }
        const std::size_t wanted = allowedHashMegabytes(static_cast<std::size_t>(number));
        const std::size_t size = setHash(theEngine, static_cast<std::size_t>(number));
        if (size != wanted)
            infoString("not enough memory for " + std::to_string(wanted) + " MiB, Hash stays " +
                       std::to_string(size) + " MiB");
        else if (size != static_cast<std::size_t>(number))
            infoString("Hash " + std::to_string(number) + " rounded down to " + std::to_string(size) +
                       " MiB (a power of two)");
    } else if (sameWordIgnoringCase(name, "Ponder")) {
        if (hasValue && sameWordIgnoringCase(value, "true")) {
            options.ponder = true;
        } else if (hasValue && sameWordIgnoringCase(value, "false")) {
            options.ponder = false;
        } else {
            infoString("Ponder takes true or false, unchanged");
        }
    } else if (sameWordIgnoringCase(name, "UCI_AnalyseMode")) {
        if (hasValue && sameWordIgnoringCase(value, "true")) {
            options.analyseMode = true;
        } else if (hasValue && sameWordIgnoringCase(value, "false")) {
            options.analyseMode = false;
        } else {
            infoString("UCI_AnalyseMode takes true or false, unchanged");
        }
    } else if (sameWordIgnoringCase(name, "UCI_LimitStrength")) {
        bool limited = false;
        if (readCheckValue(hasValue, value, limited))
            theEngine.limitStrength.store(limited, std::memory_order_relaxed);
        else
            infoString("UCI_LimitStrength takes true or false, unchanged");
    } else if (sameWordIgnoringCase(name, "OwnBook")) {
        if (!readCheckValue(hasValue, value, theBook.enabled)) {
            infoString("OwnBook takes true or false, unchanged");
            return;
        }
        reportBookProblem(prepareBook(theBook, false));
    } else if (sameWordIgnoringCase(name, "Book File")) {
        // "<empty>" is the protocol's empty string.
        setBookPath(theBook, rawValue == "<empty>" ? std::string() : rawValue);
        reportBookProblem(prepareBook(theBook, false));
    } else if (sameWordIgnoringCase(name, "Best Book Move")) {
        if (!readCheckValue(hasValue, value, theBook.bestMove)) infoString("Best Book Move takes true or false, unchanged");
    } else if (sameWordIgnoringCase(name, "UCI_Chess960")) {
        // The game position is read again under the new castling rules;
        // GUIs send "position" before their next "go" in any case.
        bool on = theEngine.chess960;
        if (readCheckValue(hasValue, value, on))
            setChess960(theEngine, on);
        else
            infoString("UCI_Chess960 takes true or false, unchanged");
    } else if (sameWordIgnoringCase(name, "Clear Hash")) {
        if (searchRunning()) {
            infoString("Clear Hash cannot run while the engine thinks");
            return;
        }
        clearTables(theEngine);
    } else if (const SpinOption* option = findSpinOption(name.data(), name.size())) {
        // A rating below the levels is still a rating, brought into their
        // range like one above them; no other option takes a sign.
        const NumberSign sign = option->clamped ? NumberSign::Signed : NumberSign::Unsigned;
        const bool isNumber = hasValue && readNumberWord(value, sign, number);
        if (isNumber && option->clamped) number = clampNumber(number, option->minimum, option->maximum);
        if (!isNumber || number < option->minimum || number > option->maximum) {
            infoString(std::string(option->name) + " takes " + option->meaning + " from " +
                       std::to_string(option->minimum) + " to " + std::to_string(option->maximum) + ", unchanged");
            return;
        }
        theEngine.*option->field = static_cast<int>(number);
    } else if (sameWordIgnoringCase(name, "Threads")) {
        if (!hasValue || !readNumberWord(value, NumberSign::Unsigned, number) || number < 1 ||
            number > MaxSearchThreads) {
            infoString("Threads takes a whole number from 1 to " + std::to_string(MaxSearchThreads) + ", unchanged");
            return;
        }
        if (searchRunning()) {
            infoString("Threads cannot change while the engine thinks, unchanged");
            return;
        }
        setThreads(theEngine, static_cast<int>(number));
    } else {
        infoString("unknown option '" + quoted(name) + "'");
    }
}

// ---------------------------------------------------------------------- go

// The words "go" takes, each a parameter or a switch.
bool isGoWord(std::string_view w) {
    static constexpr std::string_view goWords[] = {"wtime", "btime", "winc",     "binc", "movestogo",  "movetime",
                                                   "depth", "nodes", "infinite", "mate", "searchmoves", "ponder"};
    return std::find(std::begin(goWords), std::end(goWords), w) != std::end(goWords);
}

// Fills `request` from the words of "go"; unknown or malformed parts are
// reported and left out. Every number is a whole word of digits, read by the
// protocols' one number reader; a minus sign is allowed where a value below
// zero means something (a clock a GUI lets run below zero, a limit of
// "nothing"), which is then read as zero or the least limit.
void parseGo(const std::vector<std::string_view>& words, std::size_t at, GoRequest& request) {
    for (std::size_t i = at; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "infinite") {
            request.infinite = true;
            continue;
        }
        if (w == "ponder") {
            request.ponder = true;
            continue;
        }
        if (w == "searchmoves") {
            // The moves run to the next word that is no move text; each is
            // checked against the position when the search starts.
            request.hasSearchMoves = true;
            while (i + 1 < words.size() && words[i + 1].size() >= 4 && words[i + 1].size() <= 5 &&
                   isFileLetter(words[i + 1][0]) && isRankDigit(words[i + 1][1]) && isFileLetter(words[i + 1][2]) &&
                   isRankDigit(words[i + 1][3]))
                request.searchMoves.emplace_back(words[++i]);
            continue;
        }
        if (!isGoWord(w)) {
            infoString("unknown go parameter '" + quoted(w) + "', left out");
            continue;
        }
        // A number follows. A word that is no number is taken as this
        // parameter's bad value unless it is the next parameter.
        const NumberSign sign = w == "movestogo" ? NumberSign::Unsigned : NumberSign::Signed;
        std::int64_t value = 0;
        if (i + 1 >= words.size() || isGoWord(words[i + 1])) {
            infoString("go " + std::string(w) + " needs a whole number, left out");
            continue;
        }
        if (!readNumberWord(words[++i], sign, value)) {
            infoString("go " + std::string(w) + " takes a whole number, not '" + quoted(words[i]) + "', left out");
            continue;
        }
        const int side = w[0] == 'b' ? 1 : 0;
        if (w == "wtime" || w == "btime") {
            request.time[side] = clampNumber(value, 0, LongestTimeMs);
        } else if (w == "winc" || w == "binc") {
            request.increment[side] = clampNumber(value, 0, LongestTimeMs);
        } else if (w == "movestogo") {
            request.movesToGo = clampNumber(value, 0, 1000);
        } else if (w == "movetime") {
            request.moveTime = clampNumber(value, 0, LongestTimeMs);
        } else if (w == "depth") {
            request.depth = clampNumber(value, 1, MaxSearchDepth);
        } else if (w == "nodes") {
            request.nodes = static_cast<std::uint64_t>(clampNumber(value, 1, std::numeric_limits<std::int64_t>::max()));
        } else if (value > 0) {  // "mate"
            request.mate = clampNumber(value, 1, 100);
        } else {
            request.depth = 1;  // a mate in no moves: nothing to look for, the least search
        }
    }
}

void startGo(const GoRequest& request) {
    Engine& engine = theEngine;
    const int us = engine.game.position.sideToMove - 1;
    SearchLimits limits = searchLimits(engine, 0);
    limits.thinking = printUciThinking;
    limits.currentMove = printUciCurrentMove;
    if (request.depth > 0) limits.maxDepth = static_cast<int>(request.depth);
    limits.nodeBudget = request.nodes;
    // The clock as xboard's "time" and "st" give it: a clock or move time
    // of 0 is the least time, in which the engine still searches a move.
    TimeRequest time;
    if (request.moveTime >= 0) time.moveTimeMs = request.moveTime;
    if (request.time[us] >= 0) {
        time.clockMs = request.time[us];
        time.incrementMs = request.increment[us];
        time.movesToGo = static_cast<std::uint32_t>(request.movesToGo);
    }
    applyTimeRequest(engine, time, limits);
    const bool timed = request.time[us] >= 0 || request.moveTime >= 0;
    // Searches without any time limit are analysis; "go ponder" is a ponder
    // search that a "ponderhit" turns into the timed one.
    limits.mode = request.ponder ? 1 : (request.infinite || !timed) ? 2 : 0;
    // A ponder search without a clock or a move time has nothing to be
    // timed by after "ponderhit": it goes on as if unlimited (ten hours).
    if (request.ponder && !timed) limits.moveTime = 36000000;
    limits.mateIn = static_cast<int>(request.mate);
    // searchmoves: the legal ones of the list; with none legal the search
    // takes every move, as without the list.
    Move rootMoves[MaxMoves];
    int rootCount = 0;
    if (request.hasSearchMoves) {
        const Position& pos = engine.game.position;
        for (const std::string& text : request.searchMoves) {
            MoveInput move;
            if (!readMoveText(pos, text.data(), text.size(), move)) {
                infoString("searchmoves: '" + quoted(text) + "' is no legal move here, left out");
                continue;
            }
            if (rootCount < MaxMoves) rootMoves[rootCount++] = makeMoveCode(move.from, move.to);
        }
        if (rootCount > 0) {
            limits.rootMoves = rootMoves;
            limits.rootMoveCount = rootCount;
        } else {
            infoString("searchmoves names no legal move, every move is searched");
        }
    }
    // A move to be played (not analysis, nor a mate search): at the
    // strength and with the variety the options ask for.
    MoveChoice choice;
    if (!request.infinite && request.mate == 0) choice = preparePlayingSearch(engine, limits);
    buildRepetitionList(engine);
    // A root without a legal move is not searched: its score is said at once,
    // so that a GUI does not go on showing the last position's analysis, and
    // "bestmove 0000" follows when the search may answer.
    if (const int outcome = gameResult(engine.game.position); outcome != 0)
        say(outcome == 2 ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
    if (!startSearch(engine, limits, finishGo, request.infinite, request.ponder, choice)) {
        infoString("no search thread could be started");
        writeLine("bestmove 0000\n");
    }
}

// The book's move for a "go" that plays a move: not for an infinite or
// pondering search (analysis, or a search whose answer waits for the
// opponent), nor for a mate search or one restricted to some moves. The
// answer comes at once, with an "info string" naming the book move.
bool answerFromBook(const GoRequest& request) {
    if (request.infinite || request.ponder || request.mate > 0 || request.hasSearchMoves) return false;
    const Position& pos = theEngine.game.position;
    std::string problem, note;
    const Move move = probeBook(theBook, pos, problem, note);
    reportBookProblem(problem);
    if (move == 0) return false;
    char text[6];
    writeMoveText(pos, move, text);
    infoString("book move " + note);
    say(std::string("bestmove ") + text);
    return true;
}

void commandGo(const std::vector<std::string_view>& words, std::size_t at) {
    GoRequest request;
    parseGo(words, at, request);
    stopUciSearch();  // a "go" while thinking: the old one answers first
    if (answerFromBook(request)) return;
    startGo(request);
}

void commandPonderhit() {
    if (!searchRunning()) return;
    ponderHitSearch(theEngine);
}

void printIdentity() {
    writeLine("id name Zelvo 1.1\n");
    writeLine("id author the Zelvo developers\n");
    printOptions();
    writeLine("uciok\n");
}

void commandNewGame() {
    stopUciSearch();
    newGame(theEngine);
}

}  // namespace

// ------------------------------------------------------------------ output

void uciScoreText(int score, char* out) {
    // Scores beyond this are mates: MateScore less the plies to the mate.
    constexpr int MateBound = 9800;
    if (score > MateBound) {
        std::snprintf(out, 24, "mate %d", (MateScore - score + 1) / 2);
    } else if (score < -MateBound) {
        const int moves = (MateScore + score) / 2;
        std::snprintf(out, 24, moves == 0 ? "mate 0" : "mate -%d", moves);
    } else {
        std::snprintf(out, 24, "cp %d", score);
    }
}

void stopUciSearch() {
    // The running "go" answers first, then its thread is joined.
    finishAnswer(theEngine, false);
    stopAndJoin(theEngine);
}

void resetUci() {
    stopUciSearch();
    dialogueStarted = false;
    options = UciOptions{};
    resetEngine(theEngine);
}

bool handleUciLine(const char* text, std::size_t length) {
    const std::vector<std::string_view> words = splitWords(std::string_view(text, length));
    // Words before the first command are reported and skipped, as the
    // protocol asks ("joho debug on" is "debug on").
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "quit") return false;
        if (w == "uci") {
            printIdentity();
        } else if (w == "isready") {
            writeLine("readyok\n");
        } else if (w == "ucinewgame") {
            commandNewGame();
        } else if (w == "position") {
            if (searchRunning())
                infoString("position while thinking: the search goes on with the position it had");
            commandPosition(words, i + 1);
        } else if (w == "go") {
            commandGo(words, i + 1);
        } else if (w == "stop") {
            stopUciSearch();
        } else if (w == "ponderhit") {
            commandPonderhit();
        } else if (w == "setoption") {
            commandSetOption(words, i + 1);
        } else if (w == "debug" || w == "register") {
            // Accepted and ignored.
        } else {
            infoString("unknown command '" + quoted(w) + "'");
            continue;
        }
        return true;
    }
    return true;
}

bool uciDialogueStarted() { return dialogueStarted; }

void stopFrontEndSearch() {
    if (dialogueStarted) {
        stopUciSearch();
    } else {
        finishAnswer(theEngine, true);
        stopAndJoin(theEngine);
    }
}

int runUciLoop(const char* pending, std::size_t length, InputReader read) {
    dialogueStarted = true;
    setGamePosition(theEngine, theEngine.game.position, false);
    printIdentity();
    std::string buffer(pending, length);
    static char chunk[InputBlockBytes];
    bool discarding = false;  // inside an overlong line
    for (;;) {
        std::size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::size_t lineLength = end;
            if (lineLength > 0 && buffer[lineLength - 1] == '\r') --lineLength;
            if (!discarding) {
                // A zero byte ends nothing and means nothing: it is dropped.
                std::string line = buffer.substr(0, lineLength);
                line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
                if (!handleUciLine(line.data(), line.size())) return 0;
            }
            discarding = false;
            buffer.erase(0, end + 1);
        }
        if (buffer.size() > MaxLineBytes) {
            if (!discarding) infoString("line longer than 64 KiB ignored");
            discarding = true;
            buffer.clear();
        }
        const std::size_t n = read(chunk, sizeof chunk);
        if (n == 0) {
            // End of input: a last line without its line end still counts.
            if (!discarding && !buffer.empty()) {
                buffer.erase(std::remove(buffer.begin(), buffer.end(), '\0'), buffer.end());
                if (!handleUciLine(buffer.data(), buffer.size())) return 0;
            }
            stopUciSearch();
            return 0;
        }
        buffer.append(chunk, n);
    }
}
