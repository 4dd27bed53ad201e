// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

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
