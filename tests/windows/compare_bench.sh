#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows builds search exactly like the native engine: `bench` prints the
# same lines (moves, scores, node counts, "Nodes searched") in every build;
# only the speed and the page size the system gave ("Search memory") differ.
# usage: compare_bench.sh NATIVE_ZELVO WINDOWS_ZELVO [WINDOWS_ZELVO_POPCNT|-]
set -u
native=$1
shift

searched() { printf '%s\n' "$1" | grep -E '^Nodes searched: [0-9]+$'; }
speed() { printf '%s\n' "$1" | grep -E '^Nodes/second: [0-9]+$'; }
pages() { printf '%s\n' "$1" | grep -E '^Search memory: '; }
search() { printf '%s\n' "$1" | grep -vE '^(Search memory|Nodes/second): '; }

reference=$("$native" bench) || { echo "FAIL: $native bench exited with $?"; exit 1; }
if [[ -z $(searched "$reference") ]]; then
    echo "FAIL: no 'Nodes searched' line from $native bench"
    exit 1
fi
echo "native: $(searched "$reference"), $(speed "$reference"), $(pages "$reference")"
status=0
for program in "$@"; do
    [[ $program == - ]] && continue
    out=$("$program" bench) || { echo "FAIL: $program bench exited with $?"; status=1; continue; }
    echo "$(basename "$program").exe: $(searched "$out"), $(speed "$out"), $(pages "$out")"
    if ! diff <(search "$reference") <(search "$out") >/dev/null; then
        echo "FAIL: $program bench differs from the native engine:"
        diff <(search "$reference") <(search "$out") | head -n 20
        status=1
    fi
done
exit $status
