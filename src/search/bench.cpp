// `zelvo bench [DEPTH]`: a fixed set of positions searched to a fixed depth;
// the total node count is the search's signature.
#include "frontend/commands.h"

int runBenchCommand(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
