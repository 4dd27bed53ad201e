#!/bin/sh
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Starts the fastest Zelvo build this processor can run: the popcount build
# where the processor has the population-count instruction, the portable
# build elsewhere. Both play identically. exec keeps the engine the GUI's
# own child process, so signals and pipes reach it directly.
here=$(dirname "$(readlink -f "$0")")
if grep -qw popcnt /proc/cpuinfo 2>/dev/null && [ -x "$here/zelvo-popcnt" ]; then
    exec "$here/zelvo-popcnt" "$@"
fi
exec "$here/zelvo-portable" "$@"
