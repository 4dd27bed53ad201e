// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The dialogue with the GUI: xboard until the first command says UCI.
#pragma once

#include "frontend/line_reader.h"
#include "frontend/xboard.h"

enum class Dialogue { Xboard, Uci };

// Reads with `read` until "quit" or the end of input: the xboard dialogue,
// handed to the UCI one when "uci" comes before any xboard command. Returns
// the dialogue that was held at the end.
Dialogue runDialogue(FrontEndState& state, LineAssembler& in, InputReader read);

// Stops and joins the search left running by "quit", as that dialogue stops
// its own: UCI's "bestmove" is still printed, xboard's move is dropped.
void stopDialogueSearch(Dialogue dialogue);
