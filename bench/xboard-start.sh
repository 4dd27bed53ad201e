#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Launch-to-first-move under xboard's defaults: xboard (headless, protocol 2,
# no -firstProtocolVersion/-firstFeatures flags) starts ENGINE as White
# against fairymax; the time is read from xboard's debug log, in ms since
# xboard started: when xboard sent "new" (the handshake is over) and when the
# engine's first "move" line arrived. Runs the engines given in turn,
# interleaved, RUNS times each, and prints median, low and high for each.
#
#   bench/xboard-start.sh RUNS ENGINE [ENGINE...]
set -uo pipefail
# shellcheck source=tests/support/virtual-display.sh
. "$(dirname "$0")/../tests/support/virtual-display.sh"
runs=${1:?usage: xboard-start.sh RUNS ENGINE [ENGINE...]}
shift
export PATH="$PATH:/usr/games"
for tool in xboard fairymax $(virtualDisplayMissing); do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (tests/match/install-deps.sh)"; exit 1; }
done
# xboard starts the engines in the run's folder: a relative path would not
# find them from there.
engines=()
for engine in "$@"; do
    case "$engine" in */*) engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine") ;; esac
    engines+=("$engine")
done
set -- "${engines[@]}"
work=$(mktemp -d -t zelvo-xboard-start.XXXXXX)
trap 'stopVirtualDisplay; rm -rf "$work"' EXIT
# One display for every launch, as a person's desktop is there before the
# GUI starts.
startVirtualDisplay "$work" || exit 1

# One launch: prints "NEW_MS MOVE_MS".
measure() {
    local engine=$1 dir=$work/run
    rm -rf "$dir" && mkdir -p "$dir"
    # Its own process group, so that the whole run (xboard and the engines)
    # ends together after the first move.
    setsid xboard -noGUI -fcp "$engine" -fd "$dir" -scp fairymax -sd "$dir" \
        -matchGames 1 -tc 0:10 -inc 0.1 -autoCallFlag true -popupExitMessage false \
        -saveSettingsOnExit false -settingsFile "$dir/x.settings" \
        -debugMode true -nameOfDebugFile "$dir/x.debug" >"$dir/out" 2>&1 &
    local pid=$! waited=0
    while ! grep -q '<first : move ' "$dir/x.debug" 2>/dev/null && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -- -"$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local new move
    new=$(grep -m1 '>first : new' "$dir/x.debug" | cut -d' ' -f1)
    move=$(grep -m1 '<first : move ' "$dir/x.debug" | cut -d' ' -f1)
    echo "${new:-NA} ${move:-NA}"
}

declare -A news moves
for ((i = 0; i < runs; i++)); do
    for engine in "$@"; do
        read -r n m < <(measure "$engine")
        news[$engine]+="$n "
        moves[$engine]+="$m "
    done
done
median() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {printf "%s (range %s..%s)", a[int((NR+1)/2)], a[1], a[NR]}'; }
for engine in "$@"; do
    echo "$engine: handshake over (new) at $(median "${news[$engine]}") ms; first move at $(median "${moves[$engine]}") ms"
done
