// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/dialogue.h"

#include "frontend/uci.h"

int runDialogue(FrontEndState& state, LineAssembler& in, InputReader read) {
    if (runCommandLoop(state, in, read) == BlockResult::Uci) return runUciLoop(in, state.uciStart, read);
    return 0;
}
