#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Creates the wine prefix the Windows tests share by a first start of the
# engine (perft 1). Wine's first start of a new prefix has been seen to fail
# once in a while ("could not load kernel32.dll") and then work on the next
# attempt; the failure is printed, the half-made prefix removed and the
# start tried once more, so that only a wine that cannot start at all fails.
# usage: make-prefix.sh WINE_RUN ZELVO.exe   (WINEPREFIX names the prefix)
set -u
run=$1 exe=$2
: "${WINEPREFIX:?make-prefix.sh needs WINEPREFIX}"
for attempt in 1 2; do
    if out=$(bash "$run" "$exe" perft 1 2>&1) && grep -q '^Nodes' <<<"$out"; then
        printf '%s\n' "$out"
        exit 0
    fi
    echo "wine's start $attempt of the new prefix failed:" >&2
    printf '%s\n' "$out" >&2
    # The half-made prefix's server ends, and its folder in the temporary
    # directory goes with the prefix.
    bash "$(dirname "$0")/end-prefix.sh"
    rm -rf "$WINEPREFIX"
done
exit 1
