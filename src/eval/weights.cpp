// Evaluation weights and the tables prepared from them at start-up.
#include "eval/eval.h"

double endgameWeight[96];

void buildPsqTables() {}
void buildMaterialTable() {}
