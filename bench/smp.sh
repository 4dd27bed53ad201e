#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Multi-core search, every thread count side by side in one run: nodes per
# second per thread with a fixed time per bench position, and the time to
# finish the bench positions to a fixed depth, each as medians of
# interleaved rounds and as a ratio to one thread's; beside them the nodes
# per processor second (a thread's own speed, whatever share of a core the
# machine gave it) and that share (processor time / wall time / threads).
# Builds bench/smp_bench.cpp against the release engine library. Needs as many
# otherwise idle cores as the largest thread count to mean anything; say the
# load (uptime) beside the figures.
#
# Usage: bench/smp.sh [BUILD_DIR] [MOVETIME_MS] [DEPTH] [ROUNDS] [THREADS...]
#   BUILD_DIR    a release build (default build/release)
#   MOVETIME_MS  time per position for the nodes per second (default 200)
#   DEPTH        depth of the timed bench (default 11; 0: none)
#   ROUNDS       interleaved rounds (default 3)
#   THREADS      thread counts, one first (default 1 2 4 8)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build/release}
movetime=${2:-200}
depth=${3:-11}
rounds=${4:-3}
shift $(($# < 4 ? $# : 4))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)

# shellcheck source=bench/bench-program.sh
. "$here/bench-program.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
buildBenchProgram "$build" "$here/smp_bench.cpp" "$tmp/smp_bench"
echo "library: $(basename "$library"); load before: $(uptime | sed 's/.*load average: //')"
"$tmp/smp_bench" "$movetime" "$depth" "$rounds" "${counts[@]}"
echo "load after: $(uptime | sed 's/.*load average: //')"
