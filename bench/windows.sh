#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Bench speed of the Windows executables under wine beside the native Linux
# engines: RUNS interleaved rounds of `bench` over all four programs, then
# per program the signature, the page size it got and the median (and range)
# of Nodes/second. The machine may be shared, so compare the medians.
#
#   bench/windows.sh [NATIVE_BUILD_DIR] [WINDOWS_BUILD_DIR] [RUNS]
# (cmake --workflow --preset release; cmake --workflow --preset windows-release)
set -euo pipefail
native=${1:-build/release}
windows=${2:-build/windows-release}
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$(cd "$windows" && pwd)/wineprefix}

names=(zelvo zelvo-popcnt zelvo.exe zelvo-popcnt.exe)
commands=("$native/zelvo" "$native/zelvo-popcnt"
          "$here/../tests/windows/wine-run.sh $windows/zelvo.exe"
          "$here/../tests/windows/wine-run.sh $windows/zelvo-popcnt.exe")
declare -A speeds signature pages
for ((r = 0; r < runs; r++)); do
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086
        out=$(${commands[$i]} bench)
        speeds[$i]+="$(sed -n 's/^Nodes\/second: //p' <<<"$out") "
        signature[$i]=$(sed -n 's/^Nodes searched: //p' <<<"$out")
        pages[$i]=$(sed -n 's/^Search memory: //p' <<<"$out")
    done
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)], a[1], a[NR]}'; }
printf '%-18s %10s %12s %22s  %s\n' program signature "median n/s" "range" "search memory"
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    read -r m lo hi <<<"$(median ${speeds[$i]})"
    printf '%-18s %10s %12s %22s  %s\n' "${names[$i]}" "${signature[$i]}" "$m" "$lo-$hi" "${pages[$i]}"
done
