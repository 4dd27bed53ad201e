// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The process's output sink: every line a front end writes (answers, moves,
// thinking lines) goes through it, one call a line. Standard output by
// default; tests swap in a capture. It is the one piece of run-time state
// that belongs to the process rather than to an engine.
#pragma once

#include <cstddef>

// Where the front ends' own lines go (the "move" line, feature lines, error
// replies). Standard output by default; tests swap in a capture.
using OutputSink = void (*)(const char* text, std::size_t length);
extern OutputSink frontEndOutput;
void writeLine(const char* text);
