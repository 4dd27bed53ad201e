// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Command-line tool modes of the engine executables. With no arguments the
// engine is the xboard engine; these are for engine authors and tests.
#pragma once

#include <cstdio>
#include <string>

#include "eval/eval.h"

int runPerftCommand(int argc, char** argv);  // zelvo perft DEPTH [FEN]
int runEvalCommand(int argc, char** argv);   // zelvo eval [FEN]
int runBenchCommand(int argc, char** argv);  // zelvo bench [DEPTH [THREADS]]

// The eval tool on start-up tables already built, with the evaluation caches
// `tables` (emptied first), writing to `out` and `err`.
int evalCommand(EvalTables& tables, int argc, char** argv, std::FILE* out, std::FILE* err);

// Exit code of every refused command line: an unknown argument, or a tool's
// argument that is missing, malformed or out of range (a FEN the tool cannot
// take included).
constexpr int BadArgumentsExitCode = 2;

// "--help" or "-h".
bool isHelpOption(const char* argument);
// zelvo --help: what Zelvo is, how a GUI starts it, every tool mode with its
// arguments, where the GUI guide is.
void writeHelp(std::FILE* to);
// zelvo --version: "Zelvo 1.1".
void writeVersion(std::FILE* to);
// The engine's first line, written before it reads any input: "Zelvo 1.1 by
// the Zelvo developers". Some GUIs (Scid) wait for the engine to speak before
// they send their first command; xboard, polyglot and every UCI GUI pass over
// a line they do not know (UCI GUIs over anything before "uciok").
void writeGreeting();
// A refused command line, on standard error: "TOOL: MESSAGE" (or
// "zelvo: MESSAGE" with no tool), then the usage: the line of `tool`
// ("perft", "eval", "bench") when one is named, every line otherwise.
// Returns BadArgumentsExitCode.
int usageError(const char* tool, const std::string& message);
