// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The UCI front end: entered when a client opens with "uci" before any
// xboard command. It reads whole lines, keeps the game position given by
// "position", and runs every "go" on the background thread so that "stop",
// "ponderhit", "isready" and "quit" are answered while the engine thinks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/line_reader.h"
#include "position/position.h"

// Runs the UCI dialogue until "quit" or the end of input, answering the
// opening "uci" first. in.block[start, in.total) holds the input already
// read after that word; the dialogue goes on gathering lines in `in`.
void runUciLoop(LineAssembler& in, std::size_t start, InputReader read);

// Handles one input line (without its line end). Returns false on "quit".
// For the loop above and for tests.
bool handleUciLine(const char* line, std::size_t length);

// Waits until no search runs: stops a running one first (its "bestmove" is
// printed) and joins its thread.
void stopUciSearch();

// Puts the UCI front end back to its start-up state (tests).
void resetUci();

// "cp N" or "mate M" for a score from the side to move's point of view.
// `out` needs 24 bytes.
void uciScoreText(int score, char* out);
