// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/line_reader.h"

#include <cstring>

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

char* readSpace(LineAssembler& in, std::size_t& capacity) {
    capacity = InputBlockBytes - 1 - in.pending;
    return in.block + in.pending;
}

std::size_t takeLines(LineAssembler& in, std::size_t n) {
    char* fresh = in.block + in.pending;
    if (in.discarding) {
        // Still inside an over-long line: drop up to its line end.
        std::size_t i = 0;
        while (i < n && !isLineEnd(fresh[i])) ++i;
        if (i == n) {
            in.ready = in.total = 0;
            return 0;
        }
        in.discarding = false;
        ++i;
        std::memmove(fresh, fresh + i, n - i);
        n -= i;
    }
    in.total = in.pending + n;
    std::size_t ready = in.total;
    while (ready > 0 && !isLineEnd(in.block[ready - 1])) --ready;
    if (ready == 0 && in.total == InputBlockBytes - 1) {
        // One line fills the whole block and has not ended yet.
        in.discarding = true;
        in.dropped = true;
        in.pending = in.ready = in.total = 0;
        return 0;
    }
    if (ready == 0) {
        // Only the start of a line so far: wait for the rest.
        in.pending = in.total;
        in.total = 0;
        return 0;
    }
    in.ready = ready;
    in.savedByte = in.block[ready];
    in.block[ready] = '\0';
    return ready;
}

void keepRest(LineAssembler& in) {
    in.block[in.ready] = in.savedByte;
    in.pending = in.total - in.ready;
    std::memmove(in.block, in.block + in.ready, in.pending);
    in.ready = in.total = 0;
}

std::size_t takeLastLine(LineAssembler& in) {
    if (in.discarding || in.pending == 0) return 0;
    in.ready = in.total = in.pending;
    in.pending = 0;
    in.block[in.ready] = '\0';
    return in.ready;
}

