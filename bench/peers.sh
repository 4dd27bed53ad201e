#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Search speed beside two peer engines: Zelvo, Toga II and Glaurung each think
# for a fixed time on every bench position (the list `zelvo bench` prints), one
# engine at a time, and each engine's own node count and clock give its
# nodes per second. A measurement over less than 0.2 s (a search that ended
# at once, as on a forced mate) is reported as 0 and left out of the means.
# Node definitions differ between engines (Zelvo counts the
# moves it searches), so the ratio is a guide, not a verdict.
#
# Usage: bench/peers.sh [ZELVO] [SECONDS] [FIRST] [LAST]
#   ZELVO    the engine (default build/release/zelvo-popcnt)
#   SECONDS  thinking time per position (default 2)
#   FIRST, LAST  1-based range of bench positions (default all)
# Needs Debian's toga2 and glaurung packages (apt-get install toga2 glaurung).
set -euo pipefail

zelvo=${1:-build/release/zelvo-popcnt}
seconds=${2:-2}
toga=$(command -v toga2 || echo /usr/games/toga2)
glaurung=$(command -v glaurung || echo /usr/games/glaurung)

[[ -x $zelvo ]] || { echo "no engine at $zelvo" >&2; exit 2; }
[[ -x $toga ]] || { echo "toga2 not found (apt-get install toga2)" >&2; exit 2; }
[[ -x $glaurung ]] || { echo "glaurung not found (apt-get install glaurung)" >&2; exit 2; }

# The bench lines end with the position's FEN (six fields).
mapfile -t fens < <("$zelvo" bench 1 | grep -E '^ *[0-9]+/[0-9]+ ' | awk '{ print $(NF-5), $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF }')
first=${3:-1}
last=${4:-${#fens[@]}}

# Zelvo: xboard analysis for the given time. The last thinking line carries
# the node count and the time in centiseconds since the search began.
zelvo_run() {
    local fen=$1 line
    line=$( { printf 'xboard\nprotover 2\nnew\nforce\nsetboard %s\nanalyze\n' "$fen"; sleep "$seconds"
              printf 'exit\nquit\n'; } | "$zelvo" | grep -E '^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ' | tail -n 1)
    awk '{ if ($3 >= 20) printf "%d %d\n", $4, $4 * 100 / $3; else print $4 + 0, 0 }' <<<"$line"
}

# UCI engines: one thread, no book, 128 MiB of hash, "go movetime"; the last
# info line with nodes and time.
uci_run() {
    local engine=$1 fen=$2 ms=$((seconds * 1000)) info
    info=$( { printf 'uci\nsetoption name Hash value 128\nsetoption name Threads value 1\n'
              printf 'setoption name Number of Threads value 1\nsetoption name OwnBook value false\n'
              printf 'isready\nucinewgame\nposition fen %s\ngo movetime %d\n' "$fen" "$ms"
              sleep "$seconds"; sleep 1; printf 'quit\n'; } | "$engine" 2>/dev/null |
            grep -E '^info .*nodes [0-9]+.* time [0-9]+|^info .*time [0-9]+.* nodes [0-9]+' | tail -n 1)
    awk '{ for (i = 1; i < NF; ++i) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) }
           if (t >= 200) printf "%d %d\n", n, n * 1000 / t; else print n + 0, 0 }' <<<"$info"
}

printf '%-4s %14s %14s %14s\n' pos "zelvo n/s" "toga2 n/s" "glaurung n/s"
declare -A total_rate=([zelvo]=0 [toga]=0 [glaurung]=0)
count=0
for ((i = first - 1; i < last; ++i)); do
    fen=${fens[$i]}
    read -r zn zr < <(zelvo_run "$fen")
    read -r tn tr < <(uci_run "$toga" "$fen")
    read -r gn gr < <(uci_run "$glaurung" "$fen")
    if ((zr == 0 || tr == 0 || gr == 0)); then
        printf '%-4d %14d %14d %14d  (too short, left out)\n' $((i + 1)) "$zr" "$tr" "$gr"
        continue
    fi
    printf '%-4d %14d %14d %14d\n' $((i + 1)) "$zr" "$tr" "$gr"
    total_rate[zelvo]=$((total_rate[zelvo] + zr))
    total_rate[toga]=$((total_rate[toga] + tr))
    total_rate[glaurung]=$((total_rate[glaurung] + gr))
    count=$((count + 1))
done
((count > 0)) || exit 0
printf '%-4s %14d %14d %14d\n' mean $((total_rate[zelvo] / count)) $((total_rate[toga] / count)) $((total_rate[glaurung] / count))
awk -v z=${total_rate[zelvo]} -v t=${total_rate[toga]} -v g=${total_rate[glaurung]} \
    'BEGIN { printf "zelvo / toga2 = %.2f, zelvo / glaurung = %.2f\n", (t ? z / t : 0), (g ? z / g : 0) }'
