#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Strength of the multi-core search: Zelvo with THREADS threads against Zelvo
# with one, through headless xboard, pondering off (so the two never think at
# once and the threaded side has the cores to itself), from the match
# openings with colours swapped. A bench/elo.sh match (see its header): it
# prints the score and the Elo difference of the threaded side, named
# "threadsN" (the other "one-thread"), with its 95% interval.
#
#   bench/smp-match.sh ZELVO [GAMES] [THREADS] [TIME_CONTROL] [INCREMENT]
#
# TIME_CONTROL is xboard's minutes:seconds (default 0:10), INCREMENT seconds
# (default 0.1).
# Openings: bench/smp-openings.fen (50 positions, so up to 100 games; the
# first 20 are the match openings), or MATCH_OPENINGS_FEN. MATCH_OUTPUT_DIR
# keeps the games, the logs and the report in a chosen folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
zelvo=${1:?usage: smp-match.sh ZELVO [GAMES] [THREADS] [TIME_CONTROL] [INCREMENT]}
games=${2:-100}
threads=${3:-2}
tc=${4:-0:10}
inc=${5:-0.1}
args=(--games "$games" --clock "$tc+$inc" --openings "${MATCH_OPENINGS_FEN:-$here/smp-openings.fen}")
[ -n "${MATCH_OUTPUT_DIR:-}" ] && args+=(--out "$MATCH_OUTPUT_DIR")
exec bash "$here/elo.sh" "${args[@]}" "$zelvo,threads=$threads,name=threads$threads" "$zelvo,name=one-thread"
