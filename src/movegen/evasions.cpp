#include "movegen/movegen.h"

unsigned generateEvasions(Position&, Move*, Square, Square) { return 0; }
unsigned genMovesTo(Position&, Move*, Square, int) { return 0; }
int moveExposesKing(const Position&, Square, Square, Square) { return 0; }
