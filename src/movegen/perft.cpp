#include "movegen/perft.h"

#include "frontend/commands.h"

std::uint64_t perft(Position&, int) { return 0; }

int runPerftCommand(int, char**) { return 0; }
