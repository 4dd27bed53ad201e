// The UCI front end. The main thread reads lines and answers at once; a "go"
// runs the ordinary search driver on the background thread, on a copy of the
// game position, and that thread prints the one "bestmove" of the "go". Bad
// input is answered with an "info string" line and changes nothing.
#include "frontend/uci.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "eval/eval.h"
#include "frontend/loop.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "position/game.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tt.h"
#include "frontend/uci_search.h"

namespace {

// Set once "uci" has handed the process to this front end.
bool dialogueStarted = false;

constexpr std::size_t MaxLineBytes = 1u << 16;
constexpr int MaxMoveOverhead = 5000;

// Options, as the client set them.
struct UciOptions {
    bool ponder = false;
    int moveOverhead = 0;  // milliseconds kept back from every clock
};

// One "go", as parsed.
struct GoRequest {
    std::int64_t time[2] = {-1, -1};  // wtime, btime (ms); -1 when not given
    std::int64_t increment[2] = {0, 0};
    std::int64_t movesToGo = 0;
    std::int64_t moveTime = -1;
    std::int64_t depth = 0;
    std::uint64_t nodes = 0;
    bool infinite = false;
    bool ponder = false;
};

UciOptions options;
// The game: currentPosition and the keys of its positions for repetitions.
FrontEndState game;

// The search thread's job and its signals. `stopRequested` and
// `ponderhitReceived` are written by the main thread; the search thread waits
// on them before its "bestmove" when the "go" was infinite or pondering.
UciJob job;
std::mutex signalMutex;
std::condition_variable signalChanged;
bool stopRequested = false;
bool ponderhitReceived = false;
bool ponderSearch = false;  // the running "go" was "go ponder"
bool infiniteSearch = false;
bool searchActive = false;  // from "go" until its "bestmove" is out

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

// A whole word of decimal digits with an optional minus sign, saturating far
// beyond any clock. False for anything else.
bool readInteger(std::string_view word, std::int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    if (i == word.size()) return false;
    std::int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        if (v < 1000000000000000LL) v = v * 10 + (word[i] - '0');
    }
    value = negative ? -v : v;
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
bool searchRunning() {
    std::lock_guard<std::mutex> lock(signalMutex);
    return searchActive;
}

void searchThreadEntry() {
    UciJob& j = job;
    const UciResult result = runUciSearch(j);
    {
        // An infinite or pondering "go" answers only after "stop" (or, when
        // pondering, "ponderhit"), even if the search ended by itself.
        std::unique_lock<std::mutex> lock(signalMutex);
        signalChanged.wait(lock, [] {
            return stopRequested || (!infiniteSearch && (!ponderSearch || ponderhitReceived));
        });
    }
    char line[40];
    char best[6];
    char reply[6];
    if (result.best == 0) {
        std::snprintf(line, sizeof line, "bestmove 0000\n");
    } else {
        uciMoveText(j.position, result.best, best);
        if (result.ponder != 0) {
            Position after = j.position;
            UndoRecord undo;
            makeMove(after, moveFrom(result.best), moveTo(result.best), undo);
            uciMoveText(after, result.ponder, reply);
            std::snprintf(line, sizeof line, "bestmove %s ponder %s\n", best, reply);
        } else {
            std::snprintf(line, sizeof line, "bestmove %s\n", best);
        }
    }
    std::lock_guard<std::mutex> lock(signalMutex);
    writeLine(line);
    searchActive = false;
}

// ------------------------------------------------------------------ position

// Is `pos` one the search can work on: one king a side, and none of the
// set-up faults setboard refuses?
bool isPlayablePosition(const Position& pos) {
    for (int colour = 0; colour < 2; ++colour)
        if (popCount(pos.byPiece[pieceIndex(King, colour)]) != 1) return false;
    return setupFault(pos) == SetupFault::None;
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// Plays the UCI move `word` on `pos` when it is legal there; false (and `pos`
// unchanged) otherwise. A promotion without its letter becomes a queen.
bool playUciMove(Position& pos, std::string_view word) {
    if (word.size() < 4 || word.size() > 5) return false;
    if (!isFileLetter(word[0]) || !isRankDigit(word[1]) || !isFileLetter(word[2]) || !isRankDigit(word[3]))
        return false;
    const Square from = makeSquare(word[0] - 'a', word[1] - '1');
    const Square to = makeSquare(word[2] - 'a', word[3] - '1');
    if (!isLegalMove(pos, from, to)) return false;
    const bool promotion = typeOf(pos.board[from]) == Pawn && (rankOf(to) == 7 || rankOf(to) == 0);
    int promoted = Queen;
    if (word.size() == 5) {
        if (!promotion) return false;
        switch (word[4]) {
            case 'q': promoted = Queen; break;
            case 'r': promoted = Rook; break;
            case 'b': promoted = Bishop; break;
            case 'n': promoted = Knight; break;
            default: return false;
        }
    }
    UndoRecord undo;
    makeMove(pos, from, to, undo);
    if (promoted != Queen) {
        // The engine's moves always promote to a queen; another piece is
        // put in its place and every derived field set up afresh.
        pos.board[to] = static_cast<std::uint8_t>((pos.board[to] & (WhiteBit | BlackBit)) | promoted);
        rebuildBitboards(pos);
        char fen[128];
        writeFen(pos, fen);
        Position fresh;
        if (!parseFen(fresh, fen)) return false;
        pos = fresh;
    }
    return true;
}

void commandPosition(const std::vector<std::string_view>& words, std::size_t at) {
    Position pos;
    std::size_t i = at;
    if (i < words.size() && words[i] == "startpos") {
        parseFen(pos, initialFen);
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        ++i;
        std::string fen;
        while (i < words.size() && words[i] != "moves") {
            if (!fen.empty()) fen.push_back(' ');
            fen.append(words[i]);
            ++i;
        }
        if (fen.empty() || fen.size() > 200 || !parseFen(pos, fen.c_str()) || !isPlayablePosition(pos)) {
            infoString("impossible position '" + quoted(fen) + "', the position is unchanged");
            return;
        }
    } else {
        infoString("position needs 'startpos' or 'fen', the position is unchanged");
        return;
    }

    // The game from here: its keys for the repetition test.
    FrontEndState record;
    record.GameRecord[0] = sideNeutralKey(pos);
    record.gameLength = 1;
    if (i < words.size()) {
        if (words[i] != "moves") {
            infoString("expected 'moves' but read '" + quoted(words[i]) + "', no moves applied");
        } else {
            for (++i; i < words.size(); ++i) {
                if (!playUciMove(pos, words[i])) {
                    infoString("illegal move '" + quoted(words[i]) + "', the moves before it are applied");
                    break;
                }
                appendGameKey(record, sideNeutralKey(pos));
            }
        }
    }
    currentPosition = pos;
    std::memcpy(game.GameRecord, record.GameRecord, sizeof game.GameRecord);
    game.gameLength = record.gameLength;
}

// ------------------------------------------------------------------ options

void printOptions() {
    char line[160];
    std::snprintf(line, sizeof line, "option name Hash type spin default %zu min 1 max %zu\n", DefaultHashMegabytes,
                  MaxHashMegabytes);
    writeLine(line);
    writeLine("option name Ponder type check default false\n");
    writeLine("option name Clear Hash type button\n");
    std::snprintf(line, sizeof line, "option name Move Overhead type spin default 0 min 0 max %d\n", MaxMoveOverhead);
    writeLine(line);
    std::snprintf(line, sizeof line, "option name Threads type spin default 1 min 1 max %d\n", MaxSearchThreads);
    writeLine(line);
}

void commandSetOption(const std::vector<std::string_view>& words, std::size_t at) {
    // setoption name <words> [value <words>]
    if (at >= words.size() || words[at] != "name") {
        infoString("setoption needs 'name'");
        return;
    }
    std::string name, value;
    bool hasValue = false;
    std::size_t i = at + 1;
    for (; i < words.size() && words[i] != "value"; ++i) {
        if (!name.empty()) name.push_back(' ');
        name.append(words[i]);
    }
    if (i < words.size()) {
        hasValue = true;
        for (++i; i < words.size(); ++i) {
            if (!value.empty()) value.push_back(' ');
            value.append(words[i]);
        }
    }
    std::int64_t number = 0;
    if (sameWordIgnoringCase(name, "Hash")) {
        if (!hasValue || !readInteger(value, number) || number < 1 ||
            number > static_cast<std::int64_t>(MaxHashMegabytes)) {
            infoString("Hash takes a whole number of MiB from 1 to " + std::to_string(MaxHashMegabytes) +
                       ", the table is unchanged");
            return;
        }
        if (searchRunning()) {
            infoString("Hash cannot change while the engine thinks, the table is unchanged");
            return;
        }
        stopUciSearch();  // joins the finished thread
        const std::size_t wanted = allowedHashMegabytes(static_cast<std::size_t>(number));
        const std::size_t size = resizeTranspositionTable(static_cast<std::size_t>(number));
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
    } else if (sameWordIgnoringCase(name, "Clear Hash")) {
        if (searchRunning()) {
            infoString("Clear Hash cannot run while the engine thinks");
            return;
        }
        stopUciSearch();
        clearTranspositionTable();
        clearPawnTable();
    } else if (sameWordIgnoringCase(name, "Move Overhead")) {
        if (!hasValue || !readInteger(value, number) || number < 0 || number > MaxMoveOverhead) {
            infoString("Move Overhead takes milliseconds from 0 to " + std::to_string(MaxMoveOverhead) +
                       ", unchanged");
            return;
        }
        options.moveOverhead = static_cast<int>(number);
    } else if (sameWordIgnoringCase(name, "Threads")) {
        if (!hasValue || !readInteger(value, number) || number < 1 || number > MaxSearchThreads) {
            infoString("Threads takes a whole number from 1 to " + std::to_string(MaxSearchThreads) + ", unchanged");
            return;
        }
        if (searchRunning()) {
            infoString("Threads cannot change while the engine thinks, unchanged");
            return;
        }
        stopUciSearch();  // joins the finished thread
        setSearchThreads(static_cast<int>(number));
    } else {
        infoString("unknown option '" + quoted(name) + "'");
    }
}

// ---------------------------------------------------------------------- go

// Fills `request` from the words of "go"; unknown or malformed parts are
// reported and left out.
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
        std::int64_t* target = nullptr;
        if (w == "wtime") target = &request.time[0];
        else if (w == "btime") target = &request.time[1];
        else if (w == "winc") target = &request.increment[0];
        else if (w == "binc") target = &request.increment[1];
        else if (w == "movestogo") target = &request.movesToGo;
        else if (w == "movetime") target = &request.moveTime;
        else if (w == "depth") target = &request.depth;
        std::int64_t value = 0;
        if (target != nullptr) {
            if (i + 1 < words.size() && readInteger(words[i + 1], value)) {
                *target = value;
                ++i;
            } else {
                infoString("go " + std::string(w) + " needs a number, left out");
            }
        } else if (w == "nodes") {
            if (i + 1 < words.size() && readInteger(words[i + 1], value) && value > 0) {
                request.nodes = static_cast<std::uint64_t>(value);
                ++i;
            } else {
                infoString("go nodes needs a positive number, left out");
            }
        } else if (w == "searchmoves" || w == "mate") {
            // Not supported: the search always considers every move.
            infoString("go " + std::string(w) + " is not supported, left out");
            if (w == "mate" && i + 1 < words.size() && readInteger(words[i + 1], value)) ++i;
            if (w == "searchmoves")
                while (i + 1 < words.size() && words[i + 1].size() >= 4 && isFileLetter(words[i + 1][0]) &&
                       isRankDigit(words[i + 1][1]))
                    ++i;
        } else {
            infoString("unknown go parameter '" + quoted(w) + "', left out");
        }
    }
}

void startSearch(const GoRequest& request) {
    const int us = currentPosition.sideToMove - 1;
    job = UciJob{};
    job.position = currentPosition;
    job.limits.depth = request.depth > 0 ? static_cast<int>(std::min<std::int64_t>(request.depth, MaxSearchDepth)) : 0;
    job.limits.nodes = request.nodes;
    const std::int64_t overhead = options.moveOverhead;
    if (request.moveTime >= 0) job.limits.moveTime = std::max<std::int64_t>(request.moveTime - overhead, 1);
    if (request.time[us] >= 0) {
        job.limits.clock = std::max<std::int64_t>(request.time[us] - overhead, 0);
        job.limits.increment = std::max<std::int64_t>(request.increment[us], 0);
        job.limits.movesToGo = request.movesToGo > 0 ? std::min<std::int64_t>(request.movesToGo, 1000) : 0;
    }
    job.limits.ponder = request.ponder;
    job.limits.infinite = request.infinite;

    buildRepetitionList(game);
    std::memcpy(job.gameKeys, gameRepetitionKeys, sizeof job.gameKeys);
    {
        std::lock_guard<std::mutex> lock(signalMutex);
        stopRequested = false;
        ponderhitReceived = false;
        ponderSearch = request.ponder;
        infiniteSearch = request.infinite;
        searchActive = true;
    }
    prepareUciSearch(job);
    // The search lays out its pawn tables for its root's kings as it starts;
    // doing that here first leaves the thread nothing to rewrite while this
    // thread reads the next "position" against the same tables.
    orientPawnTables(job.position);
    if (!platform::startThread(searchThreadEntry)) {
        infoString("no search thread could be started");
        writeLine("bestmove 0000\n");
        std::lock_guard<std::mutex> lock(signalMutex);
        searchActive = false;
    }
}

void commandGo(const std::vector<std::string_view>& words, std::size_t at) {
    GoRequest request;
    parseGo(words, at, request);
    stopUciSearch();  // a "go" while thinking: the old one answers first
    startSearch(request);
}

void commandPonderhit() {
    if (!searchRunning()) return;
    bool wasPondering = false;
    {
        std::lock_guard<std::mutex> lock(signalMutex);
        wasPondering = ponderSearch && !ponderhitReceived;
        ponderhitReceived = true;
    }
    if (wasPondering) uciPonderhit(job);
    signalChanged.notify_all();
}

void printIdentity() {
    writeLine("id name Zelvo 1.1\n");
    writeLine("id author the Zelvo developers\n");
    printOptions();
    writeLine("uciok\n");
}

void newGame() {
    stopUciSearch();
    parseFen(initialFen);
    clearTranspositionTable();
    clearPawnTable();
    game.GameRecord[0] = sideNeutralKey(currentPosition);
    game.gameLength = 1;
}

}  // namespace

// ------------------------------------------------------------------ output

void uciMoveText(const Position& pos, Move move, char* out) {
    const Square from = moveFrom(move);
    const Square to = moveTo(move);
    out[0] = static_cast<char>('a' + fileOf(from));
    out[1] = static_cast<char>('1' + rankOf(from));
    out[2] = static_cast<char>('a' + fileOf(to));
    out[3] = static_cast<char>('1' + rankOf(to));
    const bool promotion = typeOf(pos.board[from]) == Pawn && (rankOf(to) == 7 || rankOf(to) == 0);
    out[4] = promotion ? 'q' : '\0';
    out[5] = '\0';
}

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
    if (!platform::threadRunning()) return;
    {
        std::lock_guard<std::mutex> lock(signalMutex);
        stopRequested = true;
    }
    signalChanged.notify_all();
    // The driver may set a fresh deadline when it starts an iteration, so the
    // stop is repeated until the thread has ended.
    while (platform::threadRunning()) {
        uciStop(job);
        if (platform::joinThread(20)) break;
    }
}

void resetUci() {
    stopUciSearch();
    dialogueStarted = false;
    options = UciOptions{};
    resetFrontEnd(game);
    game.GameRecord[0] = sideNeutralKey(currentPosition);
    game.gameLength = 1;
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
            newGame();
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
    if (dialogueStarted)
        stopUciSearch();
    else
        stopAndJoinBackground();
}

int runUciLoop(const char* pending, std::size_t length) {
    dialogueStarted = true;
    game.GameRecord[0] = sideNeutralKey(currentPosition);
    game.gameLength = 1;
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
        const std::size_t n = platform::readInput(chunk, sizeof chunk);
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
