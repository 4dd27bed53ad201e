// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// What the executable says about its own command line: --help, --version
// and the usage that goes with a refused argument. A newcomer who types
// `zelvo --help` at a terminal learns that the program is meant for a GUI,
// how a GUI starts it, and what the tool modes take.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/commands.h"
#include "frontend/xboard.h"
#include "rules/perft_command.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/threads.h"

#ifndef ZELVO_VERSION
#error "ZELVO_VERSION comes from project() in CMakeLists.txt"
#endif

namespace {

// The usage names the command the manual page, the README and the GUI guide
// name, whichever build answers: the package's `zelvo` picks the build for
// the processor and passes the arguments on (on Windows, zelvo.exe is the
// portable build).
constexpr const char* ProgramName = "zelvo";

// One line of the usage: the tool word (none for the engine itself), its
// arguments and what it does.
struct UsageLine {
    const char* tool;
    const char* arguments;
    const char* summary;
};

constexpr UsageLine usageLines[] = {
    {"", "", "the engine of a chess GUI"},
    {"--book", "FILE", "the engine, playing from a Polyglot book"},
    {"perft", "DEPTH [FEN]", "count the legal-move tree"},
    {"eval", "[FEN]", "static evaluation, term by term"},
    {"bench", "[DEPTH [THREADS]]", "time fixed-depth searches"},
    {"--help", "| -h", "show this text"},
    {"--version", "", "show the name and version"},
};

std::string usageCommand(const UsageLine& line) {
    std::string command = ProgramName;
    if (*line.tool) command += std::string(" ") + line.tool;
    if (*line.arguments) command += std::string(" ") + line.arguments;
    return command;
}

// Every line, the summaries lined up in one column.
void writeUsageLines(std::FILE* to) {
    std::size_t width = 0;
    for (const UsageLine& line : usageLines) {
        const std::size_t length = usageCommand(line).size();
        if (length > width) width = length;
    }
    bool first = true;
    for (const UsageLine& line : usageLines) {
        std::fprintf(to, "%s%-*s  %s\n", first ? "usage: " : "       ", static_cast<int>(width),
                     usageCommand(line).c_str(), line.summary);
        first = false;
    }
}

}  // namespace

bool isHelpOption(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

void writeVersion(std::FILE* to) { std::fprintf(to, "Zelvo %s\n", ZELVO_VERSION); }

void writeGreeting() { writeLine("Zelvo " ZELVO_VERSION " by the Zelvo developers\n"); }

void writeHelp(std::FILE* to) {
    std::fprintf(to,
                 "Zelvo %s, a chess engine for xboard (CECP) and UCI chess GUIs.\n"
                 "\n"
                 "Zelvo has no board or window of its own. A chess GUI or tournament manager\n"
                 "(xboard, WinBoard, Arena, Cute Chess, ...) starts it with no arguments and\n"
                 "talks to it over standard input and output: Zelvo speaks xboard, and UCI\n"
                 "when the first command it reads is \"uci\". Give the GUI the path of this\n"
                 "program as an engine of either kind; it needs no arguments or settings.\n"
                 "\n",
                 ZELVO_VERSION);
    writeUsageLines(to);
    std::fprintf(to,
                 "\n"
                 "Tool modes, for engine authors:\n"
                 "  perft  DEPTH from 0 to %d; one line per root move, then \"Nodes searched: N\".\n"
                 "  eval   The last line is \"Evaluation: N\", from the side to move's view.\n"
                 "  bench  DEPTH from 1 to %d (default %d), THREADS from 1 to %d (default 1);\n"
                 "         \"Nodes searched\" is the search's signature, \"Nodes/second\" its speed.\n"
                 "  FEN is a position in Forsyth-Edwards notation, its fields as separate\n"
                 "  arguments or as one; without it the tool takes the initial position.\n"
                 "\n"
                 "Opening book: --book FILE plays from FILE, a book in the Polyglot .bin format\n"
                 "(Debian's gnuchess-book has one: /usr/share/games/gnuchess/book.bin), while the\n"
                 "game is in it. GUIs set the same with the options OwnBook and Book File; with\n"
                 "Best Book Move the heaviest move is played, otherwise one drawn by weight.\n"
                 "ZELVO_BOOK_SEED=N in the environment fixes the draws (the same book moves\n"
                 "in every game).\n"
                 "\n"
                 "To try the engine by hand, run %s with no arguments and type\n"
                 "  xboard\n"
                 "  new\n"
                 "  go        (Zelvo thinks, then plays a move for white)\n"
                 "  quit\n"
                 "\n"
                 "The GUI guide (xboard, WinBoard, cutechess-cli, Arena, lichess-bot, ...):\n"
                 "docs/gui.md in the sources and in the Windows zip;\n"
                 "/usr/share/doc/zelvo/gui.md from the Debian package (share/doc/zelvo/gui.md\n"
                 "under the prefix of cmake --install). The manual page: man 6 zelvo.\n"
                 "\n"
                 "Exit status: 0 on success, %d when the arguments are refused (the reason\n"
                 "goes to standard error).\n",
                 MaxPerftDepth, MaxSearchDepth, DefaultBenchDepth, MaxSearchThreads, ProgramName, BadArgumentsExitCode);
}

int usageError(const char* tool, const std::string& message) {
    const bool oneTool = tool != nullptr && *tool;
    // A tool's complaint starts with the tool's name, as the ones about a
    // FEN from the tools themselves do.
    std::fprintf(stderr, "%s: %s\n", oneTool ? tool : ProgramName, message.c_str());
    if (oneTool) {
        for (const UsageLine& line : usageLines)
            if (std::strcmp(line.tool, tool) == 0) std::fprintf(stderr, "usage: %s\n", usageCommand(line).c_str());
    } else {
        writeUsageLines(stderr);
    }
    std::fprintf(stderr, "Run '%s --help' for more.\n", ProgramName);
    return BadArgumentsExitCode;
}
