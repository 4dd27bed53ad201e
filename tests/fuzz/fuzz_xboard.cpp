// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzzing harness: the xboard command loop (and, after "uci", the UCI
// front end, on the rest of the input) fed arbitrary input, split into
// reads of fuzzer-chosen sizes, with every search of the front end cut to a
// depth of one ply (and its captures) so one input runs in milliseconds.
// The position the input leaves is searched too, so every set-up the loop
// accepts reaches the search. Inputs that still take long (set-ups crowded
// with queens, whose captures run until the clock stops them) are run but
// not kept in the corpus, so that the fuzzer does not spend most of its time
// on their variations.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "frontend/dialogue.h"
#include "frontend/xboard.h"
#include "frontend/startup.h"
#include "frontend/uci.h"
#include "position/position.h"
#include "rules/game.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

void discardOutput(const char*, std::size_t) {}

const std::uint8_t* inputData = nullptr;
std::size_t inputLeft = 0;
std::size_t readSize = 1;

// Hands the input over in reads of `readSize` bytes, then end of input.
std::size_t fuzzRead(char* buffer, std::size_t capacity) {
    std::size_t n = inputLeft < readSize ? inputLeft : readSize;
    if (n > capacity) n = capacity;
    std::memcpy(buffer, inputData, n);
    inputData += n;
    inputLeft -= n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startupInit();
    // The front ends print through their sink, discarded below; anything
    // else on standard output would only clutter libFuzzer's report, which
    // goes to standard error.
    if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
    // A "uci" before any xboard command hands the rest of the input to the
    // UCI front end, which goes on reading through the harness's reader.
    frontEndOutput = discardOutput;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<FrontEndState> state = std::make_unique<FrontEndState>();
    static std::unique_ptr<LineAssembler> in = std::make_unique<LineAssembler>();
    if (size == 0) return 0;
    const std::clock_t start = std::clock();  // CPU time: the same on a busy machine
    // The first byte picks the read size: whole input at once, or pieces
    // that cut lines anywhere.
    const std::size_t sizes[8] = {InputBlockBytes, 1, 2, 3, 7, 16, 100, 4096};
    readSize = sizes[data[0] & 7];
    inputData = data + 1;
    inputLeft = size - 1;

    // Every input starts from a fresh dialogue and engine, with the fuzzing
    // build's default table (1 MiB, the smallest) and one search thread: a
    // "memory", "Hash", "cores" or "Threads" of an earlier input does not
    // carry over (an input's searches would otherwise run with up to 63
    // helpers, slower, and not the same when the input is replayed alone).
    static std::unique_ptr<Engine> owned = makeEngine();
    Engine& engine = *owned;
    state->engine = &engine;
    resetUci(engine);
    resetFrontEnd(*state);
    engine.depthLimit = 1;
    setHash(engine, 1);
    setThreads(engine, 1);
    *in = LineAssembler{};
    const Dialogue ended = runDialogue(*state, *in, fuzzRead);
    // A "quit" leaves the search of the front end that ran it going (the
    // engine then ends the process); each front end stops its own search.
    stopDialogueSearch(engine, ended);

    // The game position must still be sound, and searchable.
    Position pos = engine.game.position;
    // (A position "white" or "black" made unplayable is one the engine
    // refuses to search as well.)
    if (setupFault(pos) == SetupFault::None && gameResult(pos) == 0) {
        // Timed, so that a set-up crowded with queens (whose captures alone
        // take minutes under the sanitizers) is cut off by the search's own
        // clock; one ply of an ordinary position takes a millisecond or two.
        SearchLimits limits = searchLimits(engine, SearchMode::Timed);
        limits.time.moveTimeMs = 100;
        const Move move = searchPosition(mainWorker(engine.tables.pool), pos, limits).move;
        // No move only from a first iteration the clock cut short.
        const bool cutShort = move == 0 && mainWorker(engine.tables.pool).searchAborted;
        if (!cutShort && !isLegalMove(engine.game.position, moveFrom(move), moveTo(move))) __builtin_trap();
    }
    constexpr std::clock_t SlowInput = CLOCKS_PER_SEC / 20;  // 50 ms
    return std::clock() - start > SlowInput ? -1 : 0;
}
