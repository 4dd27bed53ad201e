// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The dialogue with the GUI: xboard until the first command says UCI.
#pragma once

#include "frontend/line_reader.h"
#include "frontend/xboard.h"

// Reads with `read` until "quit" or the end of input: the xboard dialogue,
// handed to the UCI one when "uci" comes before any xboard command. Returns
// the process exit code (0).
int runDialogue(FrontEndState& state, LineAssembler& in, InputReader read);
