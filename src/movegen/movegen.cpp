#include "movegen/movegen.h"

unsigned generateMoves(Position&, Move*, int) { return 0; }
unsigned genKingMoves(const Position&, Move*, int, Square) { return 0; }
unsigned genQueenMoves(const Position&, Move*, int, Square) { return 0; }
unsigned genQueenCaptures(const Position&, Move*, int, Square) { return 0; }
