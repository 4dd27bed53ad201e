// The perft and bench tool modes: start-up, then the tool of the lower layer
// (the perft counter, the bench searches) with its report.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/commands.h"
#include "frontend/startup.h"
#include "movegen/perft.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "search/bench.h"
#include "search/threads.h"

namespace {

void writeText(const char* text) { platform::writeOutput(text, std::strlen(text)); }

}  // namespace

int runPerftCommand(int argc, char** argv) {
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
    bool valid = parseBenchDepth(argc, argv, depth);
    if (valid && argc > 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[3], &end, 10);
        valid = end != argv[3] && *end == '\0' && value >= 1 && value <= MaxSearchThreads;
        if (valid) threads = static_cast<int>(value);
    }
    if (!valid) {
        writeText("usage: bench [DEPTH 1..31 [THREADS]]\n");
        return 1;
    }
    startupInit();
    if (threads > 0) setSearchThreads(threads);
    char line[256];
    // The table's page size weighs on the speed: say which the system gave.
    std::snprintf(line, sizeof line, "Search memory: %s\n", searchMemoryPages());
    writeText(line);

    std::uint64_t total = 0;
    const std::uint32_t start = platform::milliseconds();
    const int count = benchPositionCount();
    for (int i = 0; i < count; ++i) {
        Move move = 0;
        int score = 0;
        const std::uint64_t nodes = benchSearch(benchPosition(i), depth, move, score);
        const int from = moveFrom(move), to = moveTo(move);
        std::snprintf(line, sizeof line, "%2d/%d %c%c%c%c score %6d nodes %12" PRIu64 "  %s\n", i + 1, count,
                      'a' + from / 8, '1' + from % 8, 'a' + to / 8, '1' + to % 8, score, nodes, benchPosition(i));
        writeText(line);
        total += nodes;
    }
    const std::uint32_t ms = platform::milliseconds() - start;
    const std::uint64_t perSecond = total * 1000 / (ms > 0 ? ms : 1);
    std::snprintf(line, sizeof line, "Nodes searched: %" PRIu64 "\nNodes/second: %" PRIu64 "\n", total, perSecond);
    writeText(line);
    if (threads > 0) {
        std::snprintf(line, sizeof line, "Threads: %d\nMilliseconds: %u\n", threads, ms);
        writeText(line);
    }
    return 0;
}
