#!/bin/bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Multi-core search: time to finish the bench positions to a fixed depth with
# 1 thread and with N threads, and the nodes per second of each, from
# interleaved runs (medians). Needs a machine with N otherwise idle cores to
# mean anything.
#
# Usage: bench/smp.sh [ZELVO_POPCNT] [DEPTH] [THREADS] [RUNS]
set -euo pipefail
engine=${1:-build/release/zelvo-popcnt}
depth=${2:-9}
threads=${3:-2}
runs=${4:-3}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : int((v[NR/2]+v[NR/2+1])/2)}'; }

one_ms=() one_nps=() many_ms=() many_nps=()
for ((i = 0; i < runs; i++)); do
    for n in 1 "$threads"; do
        out=$("$engine" bench "$depth" "$n")
        ms=$(awk '/^Milliseconds:/ {print $2}' <<<"$out")
        nps=$(awk '/^Nodes\/second:/ {print $2}' <<<"$out")
        if [ "$n" = 1 ]; then one_ms+=("$ms"); one_nps+=("$nps"); else many_ms+=("$ms"); many_nps+=("$nps"); fi
    done
done
m1=$(printf '%s\n' "${one_ms[@]}" | median)
mn=$(printf '%s\n' "${many_ms[@]}" | median)
n1=$(printf '%s\n' "${one_nps[@]}" | median)
nn=$(printf '%s\n' "${many_nps[@]}" | median)
echo "depth $depth, $runs interleaved runs, medians"
echo "1 thread:  ${m1} ms  ${n1} nodes/s"
echo "$threads threads: ${mn} ms  ${nn} nodes/s"
awk -v a="$m1" -v b="$mn" -v c="$n1" -v d="$nn" \
    'BEGIN {printf "time ratio %.3f (goal <= 0.65 for 2 threads), nodes/second ratio %.2f\n", b / a, d / c}'
