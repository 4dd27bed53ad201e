// Helpers shared by the test programs.
#pragma once

#include "frontend/startup.h"

inline void initEngineForTests() {
    static bool done = false;
    if (!done) {
        startupInit();
        done = true;
    }
}
