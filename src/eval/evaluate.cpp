// The static evaluation.
#include "eval/eval.h"

int evaluate(Position&) { return 0; }
