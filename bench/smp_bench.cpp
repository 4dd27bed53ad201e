// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Multi-core search, side by side for several thread counts in one run:
// nodes per second per thread with a fixed time per bench position, and the
// time to finish the bench positions to a fixed depth. Every round runs each
// thread count once, in turn, so that a change in the machine's load weighs
// on all of them alike; the medians of the rounds are printed, each also as a
// ratio to one thread's, with the nodes per processor second and the share
// of a core each thread got.
//
//   smp_bench MOVETIME_MS DEPTH ROUNDS THREADS...
//
// Built and run by bench/smp.sh against a release library.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include "frontend/startup.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/tables.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

// Processor time of the whole process, every thread's, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every bench position for `moveTimeMs`, each from empty tables: all
// threads' nodes and the wall time of the searches.
void fixedTimeRun(SearchTables& tables, int moveTimeMs, std::uint64_t& nodes, double& seconds) {
    nodes = 0;
    seconds = 0;
    for (int i = 0; i < benchPositionCount(); ++i) {
        Position pos;
        if (!parseFen(pos, benchPosition(i))) continue;
        clearTranspositionTable(tables.tt);
        clearPawnTable(tables.eval);
        SearchLimits limits;
        limits.mode = SearchMode::Timed;
        limits.time.moveTimeMs = static_cast<std::uint32_t>(moveTimeMs);
        limits.time.clockCs = static_cast<std::uint32_t>(moveTimeMs / 10 + 100);
        SearchWorker& worker = mainWorker(tables.pool);
        const auto start = std::chrono::steady_clock::now();
        searchPosition(worker, pos, limits);
        seconds += secondsSince(start);
        nodes += totalNodes(worker);
    }
}

double depthRun(SearchTables& tables, int depth) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < benchPositionCount(); ++i) {
        Move move = 0;
        int score = 0;
        benchSearch(tables, benchPosition(i), depth, move, score);
    }
    return secondsSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: smp_bench MOVETIME_MS DEPTH ROUNDS THREADS...\n");
        return 2;
    }
    const int moveTimeMs = std::atoi(argv[1]);
    const int depth = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    std::vector<int> counts;
    for (int i = 4; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    startupInit();
    SearchTables tables;
    makeTranspositionTableResident(tables.tt);

    // Nodes per processor second tell a thread's own speed even when the
    // machine cannot give every thread a whole core; processor time per
    // wall time and thread tells how much of one it got.
    std::vector<std::vector<double>> perThread(counts.size()), toDepth(counts.size()), perCpu(counts.size()),
        cpuShare(counts.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t c = 0; c < counts.size(); ++c) {
            setSearchThreads(tables.pool, counts[c]);
            std::uint64_t nodes = 0;
            double seconds = 0;
            const double cpuBefore = processorSeconds();
            fixedTimeRun(tables, moveTimeMs, nodes, seconds);
            const double cpu = processorSeconds() - cpuBefore;
            const int threads = searchThreads(tables.pool);
            perThread[c].push_back(static_cast<double>(nodes) / seconds / threads);
            perCpu[c].push_back(static_cast<double>(nodes) / cpu);
            cpuShare[c].push_back(cpu / seconds / threads);
            if (depth > 0) toDepth[c].push_back(depthRun(tables, depth));
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }

    std::printf("%d ms a position (nodes/s), depth %d (time), %d interleaved rounds, medians\n", moveTimeMs, depth,
                rounds);
    std::printf("threads  nodes/s/thread  ratio   depth time s  ratio   nodes/cpu-s  ratio  cpu/wall/thread\n");
    const double oneRate = median(perThread[0]);
    const double oneCpuRate = median(perCpu[0]);
    const double oneTime = depth > 0 ? median(toDepth[0]) : 1;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const double rate = median(perThread[c]);
        const double time = depth > 0 ? median(toDepth[c]) : 0;
        const double cpuRate = median(perCpu[c]);
        std::printf("%7d  %14.0f  %5.3f  %12.2f  %5.3f  %12.0f  %5.3f  %15.3f\n", counts[c], rate, rate / oneRate, time,
                    depth > 0 ? time / oneTime : 0.0, cpuRate, cpuRate / oneCpuRate, median(cpuShare[c]));
    }
    return 0;
}
