// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzzing harness: the argument parsers of the perft, eval and bench tools.
// The input is split into arguments at zero bytes; its first byte picks the
// tool. A perft or bench that parses is run at a small depth.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/commands.h"
#include "frontend/startup.h"
#include "movegen/perft.h"
#include "rules/perft_command.h"
#include "search/bench.h"
#include "search/tables.h"

namespace {

std::FILE* sink = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startupInit();
    sink = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    static const char* const tools[3] = {"perft", "eval", "bench"};
    const int tool = data[0] % 3;
    std::vector<std::string> args = {"zelvo", tools[tool]};
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 1) args.push_back(current);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    if (tool == 0) {
        int depth = 0;
        Position pos;
        if (parsePerftArguments(argc, argv.data(), depth, pos, sink) && depth <= 2) perft(pos, depth);
    } else if (tool == 1) {
        static EvalTables tables;
        evalCommand(tables, argc, argv.data(), sink, sink);
    } else {
        int depth = 0;
        if (parseBenchDepth(argc, argv.data(), depth)) {
            Move move = 0;
            int score = 0;
            static SearchTables tables;
            benchSearch(tables, benchPosition(depth % benchPositionCount()), 1, move, score);
        }
    }
    return 0;
}
