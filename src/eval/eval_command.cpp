// The `eval` tool mode: a readable breakdown of the static evaluation.
#include "frontend/commands.h"

int runEvalCommand(int, char**) { return 0; }
