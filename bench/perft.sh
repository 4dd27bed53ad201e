#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Perft speed of the move generator beside Stockfish's, whole processes timed
# from outside (start-up included), runs alternating so that drifts of the
# machine's speed hit both alike. Reports median wall and CPU seconds and the
# ratio Zelvo / Stockfish (below 1.0: Zelvo is faster).
#
# Usage: bench/perft.sh [ZELVO_POPCNT] [DEPTH] [RUNS]
#   ZELVO_POPCNT  the engine (default build/release/zelvo-popcnt)
#   DEPTH         perft depth from the initial position (default 6)
#   RUNS          timed runs of each (default 5), after one warm-up run each
# Needs Debian's stockfish package (apt-get install stockfish).
set -euo pipefail

zelvo=${1:-build/release/zelvo-popcnt}
depth=${2:-6}
runs=${3:-5}
stockfish=$(command -v stockfish || echo /usr/games/stockfish)

[[ -x $zelvo ]] || { echo "no engine at $zelvo (build it: cmake --workflow --preset release)" >&2; exit 2; }
[[ -x $stockfish ]] || { echo "stockfish not found (apt-get install stockfish)" >&2; exit 2; }

run_zelvo() { "$zelvo" perft "$depth" | tail -n 1; }
run_stockfish() { printf 'go perft %s\nquit\n' "$depth" | "$stockfish" | grep '^Nodes searched'; }

# One run: prints "wall cpu" in seconds and checks the node count.
timed() {
    local name=$1 start end out cpu
    local t0 t1
    read -r t0 < <(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
    start=$(date +%s.%N)
    out=$("run_$name")
    end=$(date +%s.%N)
    read -r t1 < <(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
    cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f", (b - a) / hz }')
    echo "$out" >"$tmp/$name.nodes"
    awk -v s="$start" -v e="$end" -v c="$cpu" 'BEGIN { printf "%.3f %s\n", e - s, c }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

timed zelvo >/dev/null
timed stockfish >/dev/null
for ((i = 0; i < runs; i++)); do
    timed zelvo >>"$tmp/zelvo.times"
    timed stockfish >>"$tmp/stockfish.times"
done

zn=$(cat "$tmp/zelvo.nodes")
sn=$(cat "$tmp/stockfish.nodes")
if [[ $zn != "$sn" ]]; then
    echo "node counts differ: zelvo '$zn', stockfish '$sn'" >&2
    exit 1
fi

zw=$(cut -d' ' -f1 "$tmp/zelvo.times" | median)
zc=$(cut -d' ' -f2 "$tmp/zelvo.times" | median)
sw=$(cut -d' ' -f1 "$tmp/stockfish.times" | median)
sc=$(cut -d' ' -f2 "$tmp/stockfish.times" | median)
echo "perft $depth from the initial position, $zn, median of $runs runs"
printf '%-12s %8s %8s\n' "" "wall s" "cpu s"
printf '%-12s %8s %8s\n' "zelvo" "$zw" "$zc" "stockfish" "$sw" "$sc"
awk -v zw="$zw" -v sw="$sw" -v zc="$zc" -v sc="$sc" \
    'BEGIN { printf "ratio zelvo/stockfish: wall %.2f, cpu %.2f\n", zw / sw, (sc > 0 ? zc / sc : 0) }'
