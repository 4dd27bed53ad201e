// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// What both platforms share of the memory services.
#include "platform/memory.h"

#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void* allocateLargeBlockOrExit(std::size_t bytes, HugePages& hugePages) {
    void* block = allocateLargeBlock(bytes, hugePages);
    if (block == nullptr) {
        static const char message[] = "tellusererror Not enough memory for the search tables\n";
        writeOutput(message, sizeof message - 1);
        std::exit(1);
    }
    return block;
}

}  // namespace platform
