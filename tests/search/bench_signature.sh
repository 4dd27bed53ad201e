#!/bin/bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The bench's node count is the search's signature: two runs in a row, and the
# portable and popcount builds, must print the same "Nodes searched", and it
# must be the number pinned in bench_signature.txt beside this script.
# usage: bench_signature.sh ZELVO [ZELVO_POPCNT|-] [DEPTH]
set -u
engine=$1
popcnt=${2:--}
depth=${3:-}
pinned_file="$(dirname "$0")/bench_signature.txt"

run() {
    local out
    out=$("$1" bench $depth) || { echo "FAIL: $1 bench $depth exited with $?" >&2; exit 1; }
    local searched rate
    searched=$(printf '%s\n' "$out" | tail -n 2 | head -n 1)
    rate=$(printf '%s\n' "$out" | tail -n 1)
    if ! [[ $searched =~ ^Nodes\ searched:\ [0-9]+$ && $rate =~ ^Nodes/second:\ [0-9]+$ ]]; then
        echo "FAIL: last two lines of $1 bench $depth are not the totals:" >&2
        printf '%s\n%s\n' "$searched" "$rate" >&2
        exit 1
    fi
    echo "${searched#Nodes searched: }"
}

label="Bench${depth:+ $depth}"
pinned=$(sed -n "s/^$label: \([0-9][0-9]*\)\$/\1/p" "$pinned_file")
if [[ -z $pinned ]]; then
    echo "FAIL: no '$label: N' line in $pinned_file" >&2
    exit 1
fi

first=$(run "$engine") || exit 1
second=$(run "$engine") || exit 1
echo "zelvo bench${depth:+ $depth}: $first, then $second (pinned: $pinned)"
if [[ $first != "$second" ]]; then
    echo "FAIL: two runs in a row differ" >&2
    exit 1
fi
if [[ $popcnt != - ]]; then
    other=$(run "$popcnt") || exit 1
    echo "zelvo-popcnt bench${depth:+ $depth}: $other"
    if [[ $first != "$other" ]]; then
        echo "FAIL: the popcount build searches differently" >&2
        exit 1
    fi
fi
if [[ $first != "$pinned" ]]; then
    echo "FAIL: the search's signature changed: $first nodes, $pinned pinned in bench_signature.txt" >&2
    echo "(a change meant to alter the search updates the file and says so in its message)" >&2
    exit 1
fi
echo "bench signature $first"
