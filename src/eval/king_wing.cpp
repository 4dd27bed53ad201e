// Orientation of the middle-game pawn rows by the kings' wings.
#include "eval/eval.h"

std::int32_t kingWingCode = 1000;

void orientPawnTables(const Position&) {}
