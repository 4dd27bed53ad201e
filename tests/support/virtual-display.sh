# shellcheck shell=bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The virtual X display of every test and benchmark that runs xboard (the
# headless matches of run-match.sh, the clicked games of xboard-session.sh,
# the installed package's game, bench/xboard-start.sh). Sourced, not run:
#
#   virtualDisplayMissing          prints the first tool the display needs
#                                  that is not installed (Xvfb, xauth,
#                                  xdpyinfo) and succeeds; fails when all are
#                                  there
#   startVirtualDisplay FOLDER [SCREEN]
#                                  starts Xvfb with a screen of SCREEN
#                                  (WIDTHxHEIGHTxDEPTH, default 1280x1024x24)
#                                  and exports DISPLAY and XAUTHORITY once
#                                  the server answers a client; fails (with
#                                  the reason on standard error) when no
#                                  server answered in two starts
#   stopVirtualDisplay             ends the server and waits for it, so that
#                                  its lock file and socket are gone
#   withVirtualDisplay FOLDER SCREEN LOG COMMAND...
#                                  COMMAND on a display of its own, its
#                                  output appended to LOG; run once more on a
#                                  new display when it ended saying it could
#                                  not open the display; its exit status
#
# Xvfb picks a free display number itself (-displayfd), so servers started
# side by side never race for one. It names the number when it is ready, yet
# a clicked game once had xboard told "cannot open display" 0.3 s after
# that, while other games ran on the machine: only an answer to a real
# client (xdpyinfo) counts here, and a start that gets none in time is ended
# and made once more. The server never resets (-noreset): by default it
# resets each time its last client leaves (the probe, or an xdotool poll
# before xboard's window is up), and with several servers starting at once a
# client that came during such a reset was refused (17 of 80 in a trial of
# eight servers at a time on one core; none with -noreset). The server
# accepts only clients with its own cookie (in FOLDER/Xauthority while it
# runs), so nothing of one test's ever talks to another test's server.
# FOLDER keeps Xvfb's output (xvfb.out).

virtualDisplayPid=""
virtualDisplayFolder=""

virtualDisplayMissing() {
    local tool
    for tool in Xvfb xauth xdpyinfo; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$tool"
            return 0
        fi
    done
    return 1
}

# Does the server of display DISPLAY take a client?
virtualDisplayAnswers() { xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; }

# One start: 0 when the server answers, 1 (the reason on standard error)
# when it ended or stayed silent, with the server then ended.
startVirtualDisplayOnce() {
    local folder=$1 screen=$2 cookie number deadline
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    virtualDisplayFolder=$folder
    export XAUTHORITY=$folder/Xauthority
    rm -f "$folder/display"
    : >"$XAUTHORITY"
    # The server takes every cookie of the file, whatever display it is
    # filed under; clients look theirs up by the number, added below.
    if ! xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>>"$folder/xvfb.out"; then
        echo "virtual display: xauth could not write $XAUTHORITY (see $folder/xvfb.out)" >&2
        return 1
    fi
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$XAUTHORITY" \
        3>"$folder/display" >>"$folder/xvfb.out" 2>&1 &
    virtualDisplayPid=$!
    deadline=$((SECONDS + 30))
    until [ -s "$folder/display" ]; do
        if ! kill -0 "$virtualDisplayPid" 2>/dev/null; then
            echo "virtual display: Xvfb ended before it named a display (see $folder/xvfb.out)" >&2
            stopVirtualDisplay
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "virtual display: Xvfb named no display within 30 s" >&2
            stopVirtualDisplay
            return 1
        fi
        sleep 0.1
    done
    number=$(head -1 "$folder/display")
    export DISPLAY=:$number
    if ! xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" 2>>"$folder/xvfb.out"; then
        echo "virtual display: xauth could not add display $DISPLAY to $XAUTHORITY" >&2
        stopVirtualDisplay
        return 1
    fi
    deadline=$((SECONDS + 30))
    until virtualDisplayAnswers; do
        if ! kill -0 "$virtualDisplayPid" 2>/dev/null; then
            echo "virtual display: Xvfb ended after it named display $DISPLAY (see $folder/xvfb.out)" >&2
            stopVirtualDisplay
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "virtual display: Xvfb named display $DISPLAY, but it took no client within 30 s" >&2
            stopVirtualDisplay
            return 1
        fi
        sleep 0.1
    done
}

startVirtualDisplay() {
    local folder=$1 screen=${2:-1280x1024x24}
    mkdir -p "$folder"
    folder=$(cd "$folder" && pwd)
    startVirtualDisplayOnce "$folder" "$screen" && return 0
    echo "virtual display: starting Xvfb once more" >&2
    startVirtualDisplayOnce "$folder" "$screen"
}

stopVirtualDisplay() {
    local i
    # (Each step may fail harmlessly: the scripts that source this may run
    # under set -e.)
    if [ -n "$virtualDisplayPid" ]; then
        kill "$virtualDisplayPid" 2>/dev/null || true
        # Xvfb removes its lock file and socket as it ends; one that does not
        # end on TERM within five seconds is killed.
        for ((i = 0; i < 50; i++)); do
            kill -0 "$virtualDisplayPid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$virtualDisplayPid" 2>/dev/null || true
        wait "$virtualDisplayPid" 2>/dev/null || true
        virtualDisplayPid=""
    fi
    if [ -n "$virtualDisplayFolder" ]; then
        rm -f "$virtualDisplayFolder/Xauthority" "$virtualDisplayFolder/display"
        virtualDisplayFolder=""
    fi
}

# Did the output from line FROM of LOG on say that the display could not be
# opened (GTK's "cannot open display", Xlib's "unable to open display")?
displayRefusedIn() { tail -n +"$2" "$1" 2>/dev/null | grep -q -i -E "(cannot|can't|unable to) open display"; }

withVirtualDisplay() {
    local folder=$1 screen=$2 log=$3 attempt from status=0
    shift 3
    touch "$log"
    for attempt in 1 2; do
        startVirtualDisplay "$folder" "$screen" 2>>"$log" || return 1
        from=$(($(wc -l <"$log") + 1))
        status=0
        "$@" >>"$log" 2>&1 || status=$?
        stopVirtualDisplay
        if ((status == 0 || attempt == 2)) || ! displayRefusedIn "$log" "$from"; then
            break
        fi
        echo "virtual display: $1 could not open the display; once more on a new one" >>"$log"
    done
    return $status
}
