#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Search instructions per node of one or more builds: `zelvo bench DEPTH`
# under valgrind's callgrind, the instructions of the root search (the
# outermost alphaBeta, table clearing and start-up left out) divided by the
# nodes the bench counted. Instruction counts hardly move with the machine's
# load, so two builds compare on a busy machine where timings do not; a pure
# speed-up also keeps the node count, which is printed beside.
#
#   bench/instructions.sh [--depth D] LABEL=ENGINE ...
#   bench/instructions.sh before=old/zelvo after=build/release/zelvo
# Needs valgrind (apt-get install valgrind); one build takes a few minutes at
# the default depth 8.
set -euo pipefail

depth=8
if [ "${1:-}" = --depth ]; then
    depth=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: bench/instructions.sh [--depth D] LABEL=ENGINE ..." >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind not found (apt-get install valgrind)" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-14s %14s %16s %12s %8s\n' build "Nodes searched" "instructions" "per node" ratio
base=""
for pair in "$@"; do
    label=${pair%%=*}
    engine=${pair#*=}
    [ -x "$engine" ] || { echo "no engine at $engine" >&2; exit 2; }
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out" "$engine" bench "$depth" >"$tmp/bench" 2>/dev/null
    nodes=$(awk '/^Nodes searched/ { print $NF }' "$tmp/bench")
    # The root call is the one alphaBeta entry that is not recursive ('2).
    instructions=$(callgrind_annotate --inclusive=yes "$tmp/out" 2>/dev/null | grep 'alphaBeta(' | grep -v "'2" |
        awk '{ gsub(",", "", $1); print $1; exit }')
    [ -n "$nodes" ] && [ -n "$instructions" ] || { echo "$label: no bench figures" >&2; exit 1; }
    per=$(awk -v i="$instructions" -v n="$nodes" 'BEGIN { printf "%.0f", i / n }')
    [ -n "$base" ] || base=$per
    printf '%-14s %14s %16s %12s %8.3f\n' "$label" "$nodes" "$instructions" "$per" \
        "$(awk -v a="$per" -v b="$base" 'BEGIN { print a / b }')"
done
