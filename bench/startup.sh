#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up cost of the engine: time from launch to the answer to "xboard"
# (the engine exits right after it on "quit"), and peak resident memory.
# Prints the median and the range over RUNS launches; the machine may be
# shared, so quote the median.
#
#   bench/startup.sh [ENGINE] [RUNS]
set -euo pipefail
engine=${1:-build/release/zelvo-popcnt}
runs=${2:-21}
[ -x "$engine" ] || { echo "no engine at $engine (cmake --workflow --preset release)"; exit 1; }

peakFile=$(mktemp -t zelvo-startup.XXXXXX)
trap 'rm -f "$peakFile"' EXIT
times=()
peaks=()
cpus=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    out=$(printf 'xboard\nquit\n' | /usr/bin/time -f '%M %U %S' "$engine" 2>"$peakFile")
    end=$(date +%s%N)
    [ "$out" = $'Zelvo 1.1 by the Zelvo developers\nZelvo 1.1 started sucessfully' ] || { echo "unexpected answer: $out"; exit 1; }
    times+=($(((end - start) / 1000)))
    read -r peak user sys < <(tail -1 "$peakFile")
    peaks+=("$peak")
    cpus+=($(echo "($user + $sys) * 1000" | bc | cut -d. -f1))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)], a[1], a[NR]}'; }
read -r tm tlo thi <<<"$(median "${times[@]}")"
read -r pm plo phi <<<"$(median "${peaks[@]}")"
read -r cm clo chi <<<"$(median "${cpus[@]}")"
printf 'launch to answer: median %.1f ms (min %.1f, max %.1f) over %d runs\n' \
    "$(echo "$tm / 1000" | bc -l)" "$(echo "$tlo / 1000" | bc -l)" "$(echo "$thi / 1000" | bc -l)" "$runs"
printf 'processor time (user + system): median %d ms (min %d, max %d), 10 ms resolution\n' "$cm" "$clo" "$chi"
printf 'peak resident memory: median %.1f MiB (min %.1f, max %.1f)\n' \
    "$(echo "$pm / 1024" | bc -l)" "$(echo "$plo / 1024" | bc -l)" "$(echo "$phi / 1024" | bc -l)"
if grep -q '^HugePages_Total: *[1-9]' /proc/meminfo; then
    echo "explicit huge pages are configured on this machine"
else
    echo "no explicit huge pages configured; transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null)"
fi
