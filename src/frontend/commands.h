// Command-line tool modes of the engine executables. With no arguments the
// engine is the xboard engine; these are for engine authors and tests.
#pragma once

#include <cstdio>

int runPerftCommand(int argc, char** argv);  // zelvo perft DEPTH [FEN]
int runEvalCommand(int argc, char** argv);   // zelvo eval [FEN]
int runBenchCommand(int argc, char** argv);  // zelvo bench [DEPTH]

// The eval tool on tables already built, writing to `out` and `err`.
int evalCommand(int argc, char** argv, std::FILE* out, std::FILE* err);
