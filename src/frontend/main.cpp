// Program entry. With a tool word as the first argument the executable runs
// that tool; otherwise it is the xboard engine reading standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/commands.h"
#include "frontend/loop.h"
#include "frontend/startup.h"
#include "frontend/uci.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    if (argc > 1) {
        if (std::strcmp(argv[1], "perft") == 0) return runPerftCommand(argc, argv);
        if (std::strcmp(argv[1], "eval") == 0) return runEvalCommand(argc, argv);
        if (std::strcmp(argv[1], "bench") == 0) return runBenchCommand(argc, argv);
    }
    platform::ignoreInterrupts();
    startupInit();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int code = runCommandLoop();
#ifdef _WIN32
    // Wine sometimes reports a process that ends while another of its
    // threads is still searching as killed, not as exited with its code.
    // The search stops within milliseconds when told, so end it first.
    stopFrontEndSearch();
#endif
    // "quit" ends the process at once, even with a background search running:
    // no destructors, no join (on Windows, the stop above comes first).
    std::_Exit(code);
}
