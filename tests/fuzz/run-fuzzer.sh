#!/usr/bin/env bash
# Runs one fuzz target for a fixed time from its seed corpus, with the
# protocol dictionary. New inputs go to a scratch corpus, never into the
# repository; a crash leaves its input in the current directory and fails.
# usage: run-fuzzer.sh FUZZER SEED_DIR DICT SECONDS [extra libFuzzer flags]
set -euo pipefail
fuzzer=$1 seeds=$2 dict=$3 seconds=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# An input counts as hung after 300 s: a depth-2 search of some impossible
# set-ups (a dozen interlocked pawns a side) takes about a minute under the
# sanitizers, and a busy machine stretches that further.
"$fuzzer" -max_total_time="$seconds" -dict="$dict" -timeout=300 -rss_limit_mb=4096 -print_final_stats=1 \
    "$@" "$scratch" "$seeds"
