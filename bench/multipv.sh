#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The cost of several lines: the time each MultiPV setting takes to finish
# depth DEPTH on the bench positions (taken from src/search/bench.cpp),
# through UCI, one position after another with a fresh table each. Prints
# each setting's total milliseconds and its ratio to MultiPV 1. The settings
# run in turn per position, so a busy machine slows all of them alike.
#
#   bench/multipv.sh build/release/zelvo-popcnt [DEPTH [SETTINGS...]]
#   e.g. bench/multipv.sh build/release/zelvo-popcnt 12 1 3 5
set -euo pipefail
engine=${1:?usage: bench/multipv.sh ENGINE [DEPTH [MULTIPV...]]}
depth=${2:-12}
shift $(( $# >= 2 ? 2 : 1 ))
settings=("${@:-1 3 5}")
read -r -a settings <<<"${settings[*]}"
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t fens < <(sed -n 's/^ *"\([^"]*\/[^"]*\)",$/\1/p' "$here/../src/search/bench.cpp")
declare -A total
for n in "${settings[@]}"; do total[$n]=0; done
for fen in "${fens[@]}"; do
    for n in "${settings[@]}"; do
        # The input stays open until the answer: at the end of its input
        # the engine stops searching. The last info line names the time.
        coproc ZELVO { timeout 600 "$engine" 2>/dev/null; }
        printf 'uci\nsetoption name MultiPV value %s\nposition fen %s\ngo depth %s\n' \
            "$n" "$fen" "$depth" >&"${ZELVO[1]}"
        ms=0
        while IFS= read -r line <&"${ZELVO[0]}"; do
            if [[ $line == "info depth "* ]]; then
                [[ $line =~ \ time\ ([0-9]+) ]] && ms=${BASH_REMATCH[1]}
            elif [[ $line == bestmove* ]]; then
                break
            fi
        done
        echo quit >&"${ZELVO[1]}"
        wait "$ZELVO_PID" || true
        total[$n]=$(( ${total[$n]} + ms ))
    done
done
base=${total[${settings[0]}]}
for n in "${settings[@]}"; do
    awk -v n="$n" -v t="${total[$n]}" -v b="$base" \
        'BEGIN { printf "MultiPV %-3s %9d ms  x%.2f\n", n, t, (b > 0 ? t / b : 0) }'
done
