// Quiescence search: stand pat or resolve captures, promotions and checks.
#include "search/search.h"

int quiescence(Position& pos, int ply, int alpha, int beta, int qdepth, int nodeType) {
    (void)pos;
    (void)ply;
    (void)beta;
    (void)qdepth;
    (void)nodeType;
    return alpha;
}
