#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The engine's folders are layers, each built on those below it:
#   platform < position < movegen < rules < eval < search < frontend
# position is the board record, FEN, keys and make/unmake; movegen the
# attack tables, generators and perft counts over them; rules legality, move
# text, set-up faults and the game's end, all asked of the generators; the
# evaluation reads the attack tables and asks the evasion generator about
# mate. A file may include its own folder and any folder below it. This fails
# for an include of a higher folder, and for a folder the order does not
# name yet (a new folder has to be given its place).
#
#   tests/layers.sh [SRC]          check (SRC defaults to the src beside tests)
#   tests/layers.sh --graph [SRC]  print which folder includes which, and how often
set -euo pipefail

graph=0
if [ "${1:-}" = --graph ]; then
    graph=1
    shift
fi
src=${1:-$(dirname "$0")/../src}
[ -d "$src" ] || { echo "layers.sh: no source folder at $src" >&2; exit 2; }

order="platform position movegen rules eval search frontend"

cd "$src"
# One line per include of an engine header: "FILE FROM TO".
edges=$(grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' --include='*.inc' . |
    sed -E 's|^\./([^/]+)/([^:]*):[0-9]+:[^"]*"([^"]*)".*|\1/\2 \1 \3|' |
    awk '{ split($3, part, "/"); to = (2 in part) ? part[1] : $2; print $1, $2, to }')

if [ "$graph" = 1 ]; then
    printf '%s\n' "$edges" | awk '$2 != $3 { print $2 " -> " $3 }' | sort | uniq -c |
        awk '{ printf "%-10s -> %-10s %3d\n", $2, $4, $1 }'
    exit 0
fi

printf '%s\n' "$edges" | awk -v order="$order" '
    BEGIN { n = split(order, name, " "); for (i = 1; i <= n; ++i) rank[name[i]] = i }
    {
        file = $1; from = $2; to = $3
        if (!(from in rank)) { printf "%s: folder %s has no place in the layer order\n", file, from; bad = 1; next }
        if (!(to in rank)) { printf "%s: includes %s, a folder with no place in the layer order\n", file, to; bad = 1; next }
        if (rank[to] > rank[from]) { printf "%s: %s includes %s, a higher layer\n", file, from, to; bad = 1 }
        ++checked
    }
    END {
        if (checked == 0) { print "layers.sh: no includes found"; exit 2 }
        if (bad) { print "layer order: " order; exit 1 }
        printf "%d includes, none upward (%s)\n", checked, order
    }'
