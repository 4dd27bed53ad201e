#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Perft through the Windows executables: for every position of the table, the
# deepest count within LEAF_LIMIT, whose whole output (root moves, order,
# total) must match the native engine's and whose total must match the table.
# One count per position keeps the number of wine process starts small.
# usage: compare_perft.sh NATIVE_ZELVO TABLE LEAF_LIMIT WINDOWS_ZELVO...
set -u
native=$1
table=$2
limit=$3
shift 3
passed=0
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    fen=${line%%;*}
    depth=0
    count=0
    for item in ${line#*;}; do
        d=${item%%:*}
        rest=${item#*:}
        c=${rest%%/*}
        if ((c <= limit && d > depth)); then
            depth=$d
            count=$c
        fi
    done
    ((depth == 0)) && continue
    ok=1
    # The FEN fields go on as separate arguments, as a user types them.
    # shellcheck disable=SC2086
    reference=$("$native" perft "$depth" $fen)
    if [[ $(tail -n 1 <<<"$reference") != "Nodes searched: $count" ]]; then
        echo "FAIL: native '$fen' depth $depth: expected $count, got: $(tail -n 1 <<<"$reference")"
        ok=0
    fi
    # The Windows programs side by side: most of their time is wine's
    # start, which waits as much as it computes.
    pids=()
    for i in $(seq 1 $#); do
        program=${!i}
        [[ $program == - ]] && continue
        # shellcheck disable=SC2086
        { "$program" perft "$depth" $fen >"$scratch/out$i"; echo $? >"$scratch/status$i"; } &
        pids+=($!)
    done
    wait "${pids[@]}"
    for i in $(seq 1 $#); do
        program=${!i}
        [[ $program == - ]] && continue
        out=$(cat "$scratch/out$i")
        status=$(cat "$scratch/status$i")
        if ((status != 0)); then
            echo "FAIL: $program exited $status on '$fen' depth $depth"
            ok=0
        elif [[ $out != "$reference" ]]; then
            echo "FAIL: '$fen' depth $depth: $program prints other output than the native engine"
            diff <(echo "$reference") <(echo "$out") | head -n 10
            ok=0
        fi
    done
    if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done <"$table"

echo "perft positions: $passed passed, $failed failed"
((failed == 0 && passed > 0))
