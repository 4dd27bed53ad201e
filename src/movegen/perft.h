// Leaf counts of the legal-move tree, for checking the move generators.
#pragma once

#include <cstdint>

#include "position/position.h"

std::uint64_t perft(Position& pos, int depth);
