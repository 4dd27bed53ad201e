#include "movegen/movegen.h"

int findAttacker(const Position&, Square, int) { return 0; }
int attackedByPieces(const Position&, Square, int) { return 0; }
