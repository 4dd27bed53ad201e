#!/usr/bin/env bash
# The Windows builds search exactly like the native engine: `bench` prints the
# same lines (moves, scores, node counts, "Nodes searched") in every build;
# only the closing "Nodes/second" differs.
# usage: compare_bench.sh NATIVE_ZELVO WINDOWS_ZELVO [WINDOWS_ZELVO_POPCNT|-]
set -u
native=$1
shift

searched() { printf '%s\n' "$1" | grep -E '^Nodes searched: [0-9]+$'; }
speed() { printf '%s\n' "$1" | grep -E '^Nodes/second: [0-9]+$'; }

reference=$("$native" bench) || { echo "FAIL: $native bench exited with $?"; exit 1; }
if [[ -z $(searched "$reference") ]]; then
    echo "FAIL: no 'Nodes searched' line from $native bench"
    exit 1
fi
echo "native: $(searched "$reference"), $(speed "$reference")"
status=0
for program in "$@"; do
    [[ $program == - ]] && continue
    out=$("$program" bench) || { echo "FAIL: $program bench exited with $?"; status=1; continue; }
    echo "$(basename "$program").exe: $(searched "$out"), $(speed "$out")"
    if ! diff <(sed '$d' <<<"$reference") <(sed '$d' <<<"$out") >/dev/null; then
        echo "FAIL: $program bench differs from the native engine:"
        diff <(sed '$d' <<<"$reference") <(sed '$d' <<<"$out") | head -n 20
        status=1
    fi
done
exit $status
