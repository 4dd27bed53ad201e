#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the engine executables over the perft table: every count must match the
# table and, when two executables are given, their whole outputs (root moves,
# order, totals) must be identical. With "deepest", only the deepest count of
# each position within LEAF_LIMIT is run: one process a position, for builds
# whose every process start is slow (sanitizers) and whose unit tests count
# the shallower entries in-process.
# Usage: perft_programs.sh ZELVO ZELVO_POPCNT|- TABLE [LEAF_LIMIT [deepest]]
set -u
zelvo=$1
popcnt=$2
table=$3
limit=${4:-1000000000}
deepest=${5:-}
passed=0
failed=0

while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    fen=${line%%;*}
    counts=${line#*;}
    if [[ $deepest == deepest ]]; then
        best=
        for item in $counts; do
            rest=${item#*:}
            ((${rest%%/*} <= limit)) && best=$item
        done
        counts=$best
    fi
    for item in $counts; do
        depth=${item%%:*}
        rest=${item#*:}
        count=${rest%%/*}
        ((count > limit)) && continue
        # The FEN fields go on as separate arguments, as a user types them.
        # shellcheck disable=SC2086
        a=$("$zelvo" perft "$depth" $fen)
        status=$?
        ok=1
        if ((status != 0)); then
            echo "FAIL: $zelvo exited $status on '$fen' depth $depth"
            ok=0
        elif [[ $(tail -n 1 <<<"$a") != "Nodes searched: $count" ]]; then
            echo "FAIL: '$fen' depth $depth: expected $count, got: $(tail -n 1 <<<"$a")"
            ok=0
        fi
        if [[ $popcnt != - ]]; then
            # shellcheck disable=SC2086
            b=$("$popcnt" perft "$depth" $fen)
            if [[ $a != "$b" ]]; then
                echo "FAIL: '$fen' depth $depth: the two builds print different output"
                diff <(echo "$a") <(echo "$b") | head -n 10
                ok=0
            fi
        fi
        if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
done <"$table"

echo "perft table: $passed passed, $failed failed"
((failed == 0 && passed > 0))
