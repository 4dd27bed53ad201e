// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The perft and bench tool modes: start-up, then the tool of the lower layer
// (the perft counter, the bench searches) with its report.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/commands.h"
#include "frontend/output.h"
#include "frontend/startup.h"
#include "platform/platform.h"
#include "rules/perft_command.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/tables.h"
#include "search/threads.h"

namespace {

// A number argument out of its range or no number at all.
int badNumber(const char* tool, const char* name, int low, int high, const char* given) {
    return usageError(tool, std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not '" + given + "'");
}

}  // namespace

// The depth is checked before the tables are built, so that a mistyped
// command line is answered with the usage at once; the FEN is read by the
// perft command itself, which names what is wrong with it.
int runPerftCommand(int argc, char** argv) {
    int depth = 0;
    if (argc < 3) return usageError("perft", "DEPTH is missing");
    if (!parsePerftDepth(argv[2], depth)) return badNumber("perft", "DEPTH", 0, MaxPerftDepth, argv[2]);
    startupInit();
    return perftCommand(argc, argv, stdout, stderr);
}

// `zelvo bench [DEPTH [THREADS]]`: every bench position searched to DEPTH,
// one line each, then the total node count (the search's signature with one
// thread) and the speed; with THREADS given, also the wall time, for
// comparing thread counts.
int runBenchCommand(int argc, char** argv) {
    int depth = DefaultBenchDepth;
    int threads = 0;
    if (!parseBenchDepth(argc, argv, depth)) return badNumber("bench", "DEPTH", 1, MaxSearchDepth, argv[2]);
    if (argc > 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || value < 1 || value > MaxSearchThreads)
            return badNumber("bench", "THREADS", 1, MaxSearchThreads, argv[3]);
        threads = static_cast<int>(value);
    }
    if (argc > 4) return usageError("bench", std::string("unexpected argument '") + argv[4] + "'");
    startupInit();
    // The bench's own tables, their pages taken before the clock starts.
    SearchTables tables;
    makeTranspositionTableResident(tables.tt);
    if (threads > 0) setSearchThreads(tables.pool, threads);
    char line[256];
    // The table's page size weighs on the speed: say which the system gave.
    std::snprintf(line, sizeof line, "Search memory: %s\n", tableMemoryPages(tables.tt));
    writeLine(line);

    std::uint64_t total = 0;
    const std::uint32_t start = platform::milliseconds();
    const int count = benchPositionCount();
    for (int i = 0; i < count; ++i) {
        Move move = 0;
        int score = 0;
        const std::uint64_t nodes = benchSearch(tables, benchPosition(i), depth, move, score);
        const int from = moveFrom(move), to = moveTo(move);
        std::snprintf(line, sizeof line, "%2d/%d %c%c%c%c score %6d nodes %12" PRIu64 "  %s\n", i + 1, count,
                      'a' + from / 8, '1' + from % 8, 'a' + to / 8, '1' + to % 8, score, nodes, benchPosition(i));
        writeLine(line);
        total += nodes;
    }
    const std::uint32_t ms = platform::milliseconds() - start;
    const std::uint64_t perSecond = total * 1000 / (ms > 0 ? ms : 1);
    std::snprintf(line, sizeof line, "Nodes searched: %" PRIu64 "\nNodes/second: %" PRIu64 "\n", total, perSecond);
    writeLine(line);
    if (threads > 0) {
        std::snprintf(line, sizeof line, "Threads: %d\nMilliseconds: %u\n", threads, ms);
        writeLine(line);
    }
    return 0;
}
