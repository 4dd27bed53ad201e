// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Program entry. With no arguments the executable is the engine reading
// standard input, as a GUI starts it; with a tool word as the first argument
// it runs that tool; --help and --version answer a person at a terminal, and
// anything else is refused with the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontend/book.h"
#include "frontend/commands.h"
#include "frontend/dialogue.h"
#include "frontend/engine.h"
#include "frontend/startup.h"
#include "frontend/uci.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    const char* bookFile = nullptr;
    if (argc > 1) {
        // A plea for help anywhere on the line wins over what is wrong with
        // the rest of it ("zelvo bench --help").
        for (int i = 1; i < argc; ++i) {
            if (isHelpOption(argv[i])) {
                writeHelp(stdout);
                return 0;
            }
        }
        if (std::strcmp(argv[1], "perft") == 0) return runPerftCommand(argc, argv);
        if (std::strcmp(argv[1], "eval") == 0) return runEvalCommand(argc, argv);
        if (std::strcmp(argv[1], "bench") == 0) return runBenchCommand(argc, argv);
        if (std::strcmp(argv[1], "--version") == 0 && argc == 2) {
            writeVersion(stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--book") == 0) {
            if (argc < 3 || argv[2][0] == '\0') return usageError(nullptr, "--book needs a FILE");
            if (argc > 3) return usageError(nullptr, std::string("unknown argument '") + argv[3] + "'");
            bookFile = argv[2];
        } else {
            const int unknown = std::strcmp(argv[1], "--version") == 0 ? 2 : 1;
            return usageError(nullptr, std::string("unknown argument '") + argv[unknown] + "'");
        }
    }
    platform::ignoreInterrupts();
    startupInit();
    // The one engine of the process; the dialogue holds it.
    const std::unique_ptr<Engine> owned = makeEngine();
    Engine& engine = *owned;
    // The engine's table is set up before the first search needs its pages.
    makeTranspositionTableResident(engine.tables.tt);
    if (bookFile != nullptr) {
        // The engine with its own book on, read from the file named.
        engine.book.enabled = true;
        setBookPath(engine.book, bookFile);
    }
    // A fixed seed for the book's weighted draws replays a game's book moves
    // (tests); without it they differ from run to run.
    if (const char* seed = std::getenv("ZELVO_BOOK_SEED"); seed != nullptr && *seed != '\0') {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(seed, &end, 10);
        if (*end == '\0') setBookSeed(engine.book, value);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    writeGreeting();
    FrontEndState dialogue;
    dialogue.engine = &engine;
    const auto in = std::make_unique<LineAssembler>();
    [[maybe_unused]] const Dialogue ended = runDialogue(dialogue, *in, platform::readInput);
#ifdef _WIN32
    // Wine sometimes reports a process that ends while another of its
    // threads is still searching as killed, not as exited with its code.
    // The search stops within milliseconds when told, so end it first.
    stopDialogueSearch(engine, ended);
#endif
    // "quit" ends the process at once, even with a background search running:
    // no destructors, no join (on Windows, the stop above comes first).
    std::_Exit(0);
}
