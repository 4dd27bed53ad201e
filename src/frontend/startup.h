// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up sequence every run goes through before reading input.
#pragma once

void startupInit();
