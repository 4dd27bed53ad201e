#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Speed of several builds of the engine side by side: runs `zelvo bench` of
# each in turn, ROUNDS times (interleaved, so a change in the machine's load
# hits every build alike), and prints per build the median of the engine's
# own Nodes/second (wall clock) and of nodes per second of processor time
# (user + system, steadier on a shared machine), each also as a ratio to the
# first build, and the median of the round-by-round ratios to the first build
# (a round's builds run back to back, so a drift in the machine's speed
# between rounds cancels out of it). Fails when the builds' bench signatures
# (Nodes searched) differ: a faster build must search the very same tree.
#
#   bench/variants.sh [ROUNDS] [LABEL=ENGINE ...]
# Default builds: the release preset and the fast one (lto-pgo preset), both
# popcount engines:
#   cmake --workflow --preset release && cmake --workflow --preset release-fast
#   bench/variants.sh 5
# Any builds: bench/variants.sh 5 plain=build/a/zelvo-popcnt pgo=build/b/zelvo-popcnt
set -euo pipefail
rounds=${1:-5}
shift || true
if [ $# -eq 0 ]; then
    set -- release=build/release/zelvo-popcnt release-fast=build/release-fast/zelvo-popcnt
fi
labels=()
engines=()
for pair in "$@"; do
    labels+=("${pair%%=*}")
    engines+=("${pair#*=}")
    [ -x "${pair#*=}" ] || { echo "no engine at ${pair#*=}" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# The median of each round's ratio of two builds' figures (files of one line a round).
pairedRatio() {
    paste "$1" "$2" | awk '{ printf "%.6f\n", $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for ((r = 1; r <= rounds; r++)); do
    for i in "${!engines[@]}"; do
        # CPU seconds of the child from bash's own accounting.
        TIMEFORMAT='%U %S'
        { time "${engines[$i]}" bench >"$tmp/out" 2>/dev/null; } 2>"$tmp/cpu"
        nodes=$(awk '/^Nodes searched/ { print $NF }' "$tmp/out")
        wall=$(awk '/^Nodes\/second/ { print $NF }' "$tmp/out")
        read -r user sys <"$tmp/cpu"
        echo "$nodes" >>"$tmp/nodes.$i"
        echo "$wall" >>"$tmp/wall.$i"
        awk -v n="$nodes" -v u="$user" -v s="$sys" 'BEGIN { printf "%d\n", n / (u + s) }' >>"$tmp/cpu.$i"
    done
    echo "round $r of $rounds done" >&2
done

printf '%-14s %16s %12s %8s %12s %8s %12s\n' build "Nodes searched" "nps (wall)" ratio "nps (cpu)" ratio "round ratio"
base_wall=$(median <"$tmp/wall.0")
base_cpu=$(median <"$tmp/cpu.0")
signature=$(sort -u "$tmp/nodes.0")
status=0
for i in "${!engines[@]}"; do
    sig=$(sort -u "$tmp/nodes.$i" | tr '\n' ' ' | sed 's/ $//')
    w=$(median <"$tmp/wall.$i")
    c=$(median <"$tmp/cpu.$i")
    printf '%-14s %16s %12d %8.3f %12d %8.3f %12s\n' "${labels[$i]}" "$sig" "$w" \
        "$(awk -v a="$w" -v b="$base_wall" 'BEGIN { print a / b }')" "$c" \
        "$(awk -v a="$c" -v b="$base_cpu" 'BEGIN { print a / b }')" \
        "$(pairedRatio "$tmp/wall.$i" "$tmp/wall.0")"
    [ "$sig" = "$signature" ] || status=1
done
echo "medians of $rounds interleaved runs each; round ratio: median of the per-round ratios of nps (wall) to the first build"
if [ $status -ne 0 ]; then
    echo "FAIL: the bench signatures differ"
else
    echo "bench signature identical in every build: $signature"
fi
exit $status
