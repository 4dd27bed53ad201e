// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/output.h"

#include <cstring>

#include "platform/platform.h"

OutputSink frontEndOutput = platform::writeOutput;

void writeLine(const char* text) { frontEndOutput(text, std::strlen(text)); }
