#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Cost of one static evaluation (nanoseconds per evaluate call) over a few
# thousand positions from play: with empty caches, with a warm pawn table,
# and with every position in the evaluation cache. Builds bench/eval_bench.cpp
# against the release engine library.
#
# Usage: bench/eval.sh [BUILD_DIR] [POSITIONS] [PASSES]
#   BUILD_DIR  a release build (default build/release; cmake --workflow --preset release)
#   POSITIONS  positions from play (default 5000)
#   PASSES     timed passes per measurement, the best one counts (default 20)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build/release}
positions=${2:-5000}
passes=${3:-20}

if [[ -f $build/libzelvo_engine_popcnt.a ]]; then
    library=$build/libzelvo_engine_popcnt.a
    flags=(-DZELVO_HW_POPCNT -mpopcnt)
elif [[ -f $build/libzelvo_engine.a ]]; then
    library=$build/libzelvo_engine.a
    flags=()
else
    echo "no engine library in $build (build it: cmake --workflow --preset release)" >&2
    exit 2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O3 -DNDEBUG "${flags[@]}" -I"$root/src" "$here/eval_bench.cpp" "$library" -pthread -o "$tmp/eval_bench"
echo "library: $(basename "$library")"
"$tmp/eval_bench" "$positions" "$passes"
