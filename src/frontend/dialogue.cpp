// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/dialogue.h"

#include "frontend/uci.h"

Dialogue runDialogue(FrontEndState& state, LineAssembler& in, InputReader read) {
    if (runCommandLoop(state, in, read) != BlockResult::Uci) return Dialogue::Xboard;
    runUciLoop(in, state.uciStart, read);
    return Dialogue::Uci;
}

void stopDialogueSearch(Dialogue dialogue) {
    if (dialogue == Dialogue::Uci) {
        stopUciSearch();
    } else {
        finishAnswer(theEngine, true);
        stopAndJoin(theEngine);
    }
}
