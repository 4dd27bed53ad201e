#include "position/game.h"

int gameResult(const Position&) { return 0; }
int isGeneratedMove(const Position&, Square, Square) { return 0; }
bool isLegalMove(const Position&, Square, Square) { return false; }
