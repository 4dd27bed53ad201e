// Shared test entry: the engine's start-up tables are built once per program.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    initEngineForTests();
    return RUN_ALL_TESTS();
}
