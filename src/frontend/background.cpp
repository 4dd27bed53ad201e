// The background search thread: pondering and analysis run the ordinary
// search driver on a private copy of the position while the main thread keeps
// reading commands. It is stopped only through the search deadline.
#include "frontend/loop.h"
#include "platform/platform.h"
#include "position/position.h"
#include "search/search.h"

namespace {

// The position and the limits the next background search starts from. The
// main thread fills them before it starts the thread and never while one
// exists, so the thread's copies can never overlap a change of
// currentPosition or of the clock settings.
Position backgroundStart;
SearchLimits backgroundLimits;

void runSearchThread() { searchThreadMain(); }

}  // namespace

int searchThreadMain() {
    Position pos = backgroundStart;
    searchPosition(engineWorker, pos, backgroundLimits);
    searchMode.store(0, std::memory_order_relaxed);
    return 0;
}

bool startBackgroundSearch(int mode) {
    if (platform::threadRunning()) stopAndJoinBackground();
    searchMode.store(mode, std::memory_order_relaxed);
    backgroundStart = currentPosition;
    backgroundLimits = engineLimits(mode, 0, 0);
    if (platform::startThread(runSearchThread)) return true;
    searchMode.store(0, std::memory_order_relaxed);  // no thread: the engine just waits
    return false;
}
