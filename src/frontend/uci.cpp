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
#include "frontend/engine.h"
#include "search/levels.h"
#include "frontend/line_reader.h"
#include "frontend/output.h"
#include "frontend/options.h"
#include "frontend/numbers.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace {

// One "go", as parsed: each limit in the range the engine honours (a clock
// or move time beyond the longest search, NoTimeLimitMs, is read as that). A limit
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
bool searchRunning(Engine& engine) { return answerDue(engine); }

// "info depth D seldepth S [multipv K] score cp S|mate M [upperbound] nodes N
// nps X hashfull H [tbhits B] time T pv ...", the line played out on a copy of the root so
// that each move is written in UCI text; the line stops at its first
// terminator (or a move that does not fit, which the table's line may hold
// after a cut). "multipv" only when several lines were asked for;
// "seldepth" only when the line knows it.
void printUciThinking(Engine& engine, const ThinkingLine& line) {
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
                            " score %s%s nodes %" PRIu64 " nps %" PRIu64 " hashfull %d", score,
                            line.upperBound ? " upperbound" : "", line.nodes, nps,
                            hashFullPerMille(engine.tables.tt));
    // The tables' probes only where tables are loaded: without them the
    // line is as it always was.
    if (engine.tables.syzygy.largest > 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " tbhits %" PRIu64,
                                engine.tables.tbHits.load(std::memory_order_relaxed));
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " time %u pv",
                            line.milliseconds);
    length += static_cast<int>(writeLineText(engine.job.root, line.pv, PvColumns, LineTextForm{}, text + length,
                                             sizeof text - 1 - static_cast<std::size_t>(length)));
    text[length++] = '\n';
    text[length] = '\0';
    writeLine(text);
}

// "info depth D currmove M currmovenumber N", from the search thread.
void printUciCurrentMove(Engine& engine, int depth, Move move, int number) {
    char text[80];
    char moveText[6];
    writeMoveText(engine.job.root, move, moveText);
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
bool expectedReply(const TranspositionTable& table, const Position& root, Move best, const Move* line, char* text) {
    Position after = root;
    UndoRecord undo;
    makeMove(after, moveFrom(best), moveTo(best), undo);
    const auto legalThere = [&after](Move m) {
        return moveFrom(m) != moveTo(m) && isLegalMove(after, moveFrom(m), moveTo(m));
    };
    Move reply = line[0] == best ? line[1] : 0;
    if (!legalThere(reply)) reply = tableMove(table, after);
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
        if (expectedReply(engine.tables.tt, root, best, found.line, replyText))
            std::snprintf(line, sizeof line, "bestmove %s ponder %s\n", bestText, replyText);
        else
            std::snprintf(line, sizeof line, "bestmove %s\n", bestText);
    }
    // An infinite or pondering "go" answers only after "stop" (or, when
    // pondering, "ponderhit"), even if the search ended by itself.
    return deliverAnswerWhenReleased(engine, [&line](bool) {
        writeLine(line);
        return false;
    });
}

// ------------------------------------------------------------------ position

void commandPosition(Engine& engine, const std::vector<std::string_view>& words, std::size_t at) {
    Position pos;
    std::size_t i = at;
    if (i < words.size() && words[i] == "startpos") {
        parseFen(pos, initialFen, engine.chess960);
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        ++i;
        std::string fen;
        while (i < words.size() && words[i] != "moves") {
            if (!fen.empty()) fen.push_back(' ');
            fen.append(words[i]);
            ++i;
        }
        if (fen.empty() || fen.size() > 200 || !parseFen(pos, fen.c_str(), engine.chess960)) {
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
void printOptions(Engine& engine) {
    for (const EngineOption& option : engineOptions()) {
        if (!offeredTo(option, OfferedToUci)) continue;
        std::string line = std::string("option name ") + option.name;
        switch (option.kind) {
            case OptionKind::Spin:
                line += " type spin default " + std::to_string(shownDefault(engine, option)) + " min " +
                        std::to_string(option.minimum) + " max " + std::to_string(option.maximum);
                break;
            case OptionKind::Check:
                line += std::string(" type check default ") + (shownDefault(engine, option) ? "true" : "false");
                break;
            case OptionKind::File: {
                // "<empty>" is the protocol's empty string.
                const std::string path = shownDefaultText(engine, option);
                line += " type string default " + (path.empty() ? std::string("<empty>") : path);
                break;
            }
            case OptionKind::Button:
                line += " type button";
                break;
        }
        say(line);
    }
}

void commandSetOption(Engine& engine, const std::vector<std::string_view>& words, std::size_t at) {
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
    const EngineOption* option = findOption(name);
    if (option == nullptr || !offeredTo(*option, OfferedToUci)) {
        infoString("unknown option '" + quoted(name) + "'");
        return;
    }
    OptionValue read;
    bool valid = true;
    switch (option->kind) {
        case OptionKind::Spin:
            valid = hasValue && readNumberWord(value, option->clamped ? NumberSign::Signed : NumberSign::Unsigned,
                                               read.number);
            break;
        case OptionKind::Check:
            valid = hasValue && (sameWordIgnoringCase(value, "true") || sameWordIgnoringCase(value, "false"));
            read.on = valid && sameWordIgnoringCase(value, "true");
            break;
        case OptionKind::File:
            read.text = rawValue == "<empty>" ? std::string() : rawValue;
            break;
        case OptionKind::Button:
            break;
    }
    const OptionResult result = valid ? setOption(engine, *option, read) : OptionResult{OptionOutcome::BadValue, ""};
    if (result.outcome == OptionOutcome::BadValue) {
        if (option->kind == OptionKind::Spin)
            infoString(std::string(option->name) + " takes " + option->meaning + " from " +
                       std::to_string(option->minimum) + " to " + std::to_string(option->maximum) + option->unchanged);
        else
            infoString(std::string(option->name) + " takes true or false" + option->unchanged);
    } else if (result.outcome == OptionOutcome::Busy) {
        infoString(std::string(option->name) +
                   (option->kind == OptionKind::Button ? " cannot run while the engine thinks"
                                                       : std::string(" cannot change while the engine thinks") +
                                                             option->unchanged));
    } else if (!result.note.empty()) {
        infoString(result.note);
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
            request.time[side] = clampNumber(value, 0, NoTimeLimitMs);
        } else if (w == "winc" || w == "binc") {
            request.increment[side] = clampNumber(value, 0, NoTimeLimitMs);
        } else if (w == "movestogo") {
            request.movesToGo = clampNumber(value, 0, 1000);
        } else if (w == "movetime") {
            request.moveTime = clampNumber(value, 0, NoTimeLimitMs);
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

void startGo(Engine& engine, const GoRequest& request) {
    const int us = engine.game.position.sideToMove - 1;
    SearchLimits limits = searchLimits(engine, SearchMode::Timed);
    limits.thinking = [&engine](const ThinkingLine& line) { printUciThinking(engine, line); };
    limits.currentMove = [&engine](int depth, Move move, int number) { printUciCurrentMove(engine, depth, move, number); };
    if (request.depth > 0) limits.maxDepth = static_cast<int>(request.depth);
    limits.nodeBudget = request.nodes;
    // The clock as xboard's "time" and "st" give it: a clock or move time
    // of 0 is the least time, in which the engine still searches a move.
    TimeRequest time;
    time.overheadMs = engine.moveOverheadMs;
    time.usagePercent = engine.timeUsage;
    if (request.moveTime >= 0) time.moveTimeMs = request.moveTime;
    if (request.time[us] >= 0) {
        time.clockMs = request.time[us];
        time.incrementMs = request.increment[us];
        time.movesToGo = static_cast<std::uint32_t>(request.movesToGo);
    }
    limits.time = searchTime(time);
    const bool timed = request.time[us] >= 0 || request.moveTime >= 0;
    // Searches without any time limit are analysis; "go ponder" is a ponder
    // search that a "ponderhit" turns into the timed one.
    limits.mode = request.ponder ? SearchMode::Pondering
                  : (request.infinite || !timed) ? SearchMode::Analysis
                                                 : SearchMode::Timed;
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

// The book's move for a "go" that plays a move (an infinite search is
// analysis, a pondering one waits for the opponent). The answer comes at
// once, with an "info string" naming the book move.
bool answerFromBook(Engine& engine, const GoRequest& request) {
    const Position& pos = engine.game.position;
    std::string problem, note;
    const BookQuestion question{!request.infinite && !request.ponder, request.mate > 0, request.hasSearchMoves};
    const Move move = bookMove(engine, question, problem, note);
    if (!problem.empty()) infoString(problem);
    if (move == 0) return false;
    char text[6];
    writeMoveText(pos, move, text);
    infoString("book move " + note);
    say(std::string("bestmove ") + text);
    return true;
}

void commandGo(Engine& engine, const std::vector<std::string_view>& words, std::size_t at) {
    GoRequest request;
    parseGo(words, at, request);
    stopUciSearch(engine);  // a "go" while thinking: the old one answers first
    if (answerFromBook(engine, request)) return;
    startGo(engine, request);
}

void commandPonderhit(Engine& engine) {
    if (!searchRunning(engine)) return;
    ponderHitSearch(engine);
}

void printIdentity(Engine& engine) {
    writeLine("id name Zelvo 1.1\n");
    writeLine("id author the Zelvo developers\n");
    printOptions(engine);
    writeLine("uciok\n");
}

void commandNewGame(Engine& engine) {
    stopUciSearch(engine);
    newGame(engine);
}

}  // namespace

// ------------------------------------------------------------------ output

void uciScoreText(int score, char* out) {
    if (isMateScore(score))
        std::snprintf(out, 24, "mate %d", mateInMoves(score));
    else
        std::snprintf(out, 24, "cp %d", score);
}

void stopUciSearch(Engine& engine) {
    // The running "go" answers first, then its thread is joined.
    finishAnswer(engine, false);
    stopAndJoin(engine);
}

void resetUci(Engine& engine) {
    stopUciSearch(engine);
    resetEngine(engine);
}

bool handleUciLine(Engine& engine, const char* text, std::size_t length) {
    const std::vector<std::string_view> words = splitWords(std::string_view(text, length));
    // Words before the first command are reported and skipped, as the
    // protocol asks ("joho debug on" is "debug on").
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "quit") return false;
        if (w == "uci") {
            printIdentity(engine);
        } else if (w == "isready") {
            writeLine("readyok\n");
        } else if (w == "ucinewgame") {
            commandNewGame(engine);
        } else if (w == "position") {
            if (searchRunning(engine))
                infoString("position while thinking: the search goes on with the position it had");
            commandPosition(engine, words, i + 1);
        } else if (w == "go") {
            commandGo(engine, words, i + 1);
        } else if (w == "stop") {
            stopUciSearch(engine);
        } else if (w == "ponderhit") {
            commandPonderhit(engine);
        } else if (w == "setoption") {
            commandSetOption(engine, words, i + 1);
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

namespace {

// Handles each line of block[0, n): lines end at a line feed or a carriage
// return, and a zero byte inside one means nothing and is dropped. False on
// "quit".
bool handleUciLines(Engine& engine, const char* block, std::size_t n) {
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start;
        while (end < n && block[end] != '\n' && block[end] != '\r') ++end;
        if (end > start) {
            std::string line(block + start, end - start);
            line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            if (!handleUciLine(engine, line.data(), line.size())) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

void runUciLoop(Engine& engine, LineAssembler& in, std::size_t start, InputReader read) {
    setGamePosition(engine, engine.game.position, false);
    printIdentity(engine);
    // What was read after "uci" becomes the unfinished input the next lines
    // are gathered onto.
    const std::size_t rest = in.total > start ? in.total - start : 0;
    std::memmove(in.block, in.block + start, rest);
    in.pending = rest;
    in.ready = in.total = 0;
    std::size_t n = 0;  // the first round handles what is pending without a read
    for (bool first = true;; first = false) {
        if (!first) {
            std::size_t capacity = 0;
            char* space = readSpace(in, capacity);
            n = read(space, capacity);
            if (n == 0) {
                // End of input: a last line without its line end still counts.
                if (const std::size_t last = takeLastLine(in); last > 0 && !handleUciLines(engine, in.block, last)) return;
                stopUciSearch(engine);
                return;
            }
        }
        const std::size_t ready = takeLines(in, n);
        if (in.dropped) {
            in.dropped = false;
            infoString("line longer than 64 KiB ignored");
        }
        if (ready > 0) {
            if (!handleUciLines(engine, in.block, ready)) return;
            keepRest(in);
        }
    }
}
