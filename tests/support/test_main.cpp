// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared test entry: the engine's start-up tables are built once per program.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    initEngineForTests();
    return RUN_ALL_TESTS();
}
