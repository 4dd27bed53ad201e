// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup.h"

#include "eval/eval.h"
#include "frontend/engine.h"
#include "movegen/geometry.h"
#include "position/position.h"
#include "search/tt.h"

// The order matters: keys before the memory block, the geometry before the
// piece-square tables and the first position, the memory block before the
// material table and the slider store. The evaluation weights are stored with
// their tuned values, so there is no overlay step.
void startupInit() {
    initKeys();
    allocateSearchMemory();
    initGeometryTables();
    buildPsqTables();
    parseFen(initialFen);
    clearTranspositionTable();
    clearPawnTable();
    buildMaterialTable();
    initSliderAttacks();
    // The engine's game starts on the initial position too.
    resetEngine(theEngine);
}
