// Iterative deepening with time control and thinking output.
#include "search/driver.h"

#include "search/search.h"

TimeLimits computeTimeLimits(std::uint32_t movesToGo, std::uint32_t clockTime, int mode, bool reused,
                             std::uint32_t increment, std::uint32_t moveShare) {
    (void)movesToGo;
    (void)clockTime;
    (void)mode;
    (void)reused;
    (void)increment;
    (void)moveShare;
    return {36000000, 36000000};
}

int searchPosition(Position& pos, Move& move, std::uint32_t& elapsed, int& depthReached, std::uint32_t movesToGo,
                   std::uint32_t clockTime, int mode, int maxDepth) {
    (void)pos;
    (void)movesToGo;
    (void)clockTime;
    (void)mode;
    (void)maxDepth;
    move = 0;
    elapsed = 0;
    depthReached = 0;
    return 0;
}
