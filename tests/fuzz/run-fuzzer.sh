#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one fuzz target for a fixed time from its seed corpus, with the
# protocol dictionary. New inputs go to a scratch corpus, never into the
# repository; a crash leaves its input in the current directory and fails.
# usage: run-fuzzer.sh FUZZER SEED_DIR DICT SECONDS [extra libFuzzer flags]
set -euo pipefail
fuzzer=$1 seeds=$2 dict=$3 seconds=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# An input counts as hung after 300 s: even at one ply, the captures of a
# crowded set-up (fourteen queens a side) run until the search's clock stops
# them, a fuzzed clock can put that minutes away, and a busy machine
# stretches it further.
# The seed is fixed (ZELVO_FUZZ_SEED, default 1) so that a smoke run of the
# same tree makes the same mutations and a failure can be replayed; set it
# to 0 for a fresh seed each run when hunting.
"$fuzzer" -max_total_time="$seconds" -dict="$dict" -timeout=300 -rss_limit_mb=4096 -print_final_stats=1 \
    -seed="${ZELVO_FUZZ_SEED:-1}" "$@" "$scratch" "$seeds"
