#!/bin/bash
# The bench's node count is the search's signature: two runs in a row, and the
# portable and popcount builds, must print the same "Nodes searched".
# usage: bench_signature.sh ZELVO [ZELVO_POPCNT|-] [DEPTH]
set -u
engine=$1
popcnt=${2:--}
depth=${3:-}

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

first=$(run "$engine") || exit 1
second=$(run "$engine") || exit 1
echo "zelvo bench${depth:+ $depth}: $first, then $second"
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
echo "bench signature $first"
