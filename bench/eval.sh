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

# shellcheck source=bench/bench-program.sh
. "$here/bench-program.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
buildBenchProgram "$build" "$here/eval_bench.cpp" "$tmp/eval_bench"
echo "library: $(basename "$library")"
"$tmp/eval_bench" "$positions" "$passes"
