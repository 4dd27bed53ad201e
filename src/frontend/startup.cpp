// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/startup.h"

#include "eval/eval.h"
#include "frontend/engine.h"
#include "movegen/geometry.h"
#include "position/position.h"

// The order matters: keys and the geometry before the piece-square tables
// and the first position. The evaluation weights are stored with their tuned
// values, so there is no overlay step.
void startupInit() {
    initKeys();
    initGeometryTables();
    buildPsqTables();
    buildMaterialTable();
    initSliderAttacks();
}
