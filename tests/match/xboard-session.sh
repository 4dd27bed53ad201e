# shellcheck shell=bash
# shellcheck disable=SC2154 # zelvo and out are the sourcing script's
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The xboard session of the tests that drive xboard as a person does, with
# the mouse and keys on a virtual display (human-game.sh, xboard-analysis.sh).
# Sourced, not run: the script sets `zelvo` (the engine's path, or a command
# name found on PATH) and `out` (the output folder), then calls
#   startSession SCREEN    the tools are checked (exit 77 when xboard,
#                          xdotool or a tool of the virtual display is
#                          missing, 1 when the engine is),
#                          the output folder is emptied of an earlier run's
#                          files and a virtual display with a screen of
#                          SCREEN (WIDTHxHEIGHTxDEPTH) starts
#                          (tests/support/virtual-display.sh);
#   startXboard LOG ARGS   xboard with its debug log in LOG and the ARGS that
#                          name the engine; it returns once the window is up
#                          and the handshake is over (an xboard that could
#                          not open the display is started once more, on a
#                          new display);
# and uses the helpers below: the log's lines (lines, sentSince, sentLine),
# waitUntil, the board's squares on the screen (squareCentre), pressKey,
# engineOutputAside, quitXboard, shot and fail. On exit xboard, the engine
# and Xvfb are ended.
# The output folder keeps xboard's debug log (xboard.debug unless the
# script names another), its output (xboard.out), its settings, Xvfb's
# output and the screenshots.

# shellcheck source=tests/support/virtual-display.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/virtual-display.sh"

xboardPid="" enginePid=""
log=""

cleanUp() {
    [ -n "$xboardPid" ] && kill "$xboardPid" 2>/dev/null
    [ -n "$enginePid" ] && kill "$enginePid" 2>/dev/null
    [ -n "$xboardPid" ] && wait "$xboardPid" 2>/dev/null
    stopVirtualDisplay
}

# A picture of the whole display, as PNG where ImageMagick is installed.
shot() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$out/$1.png" 2>/dev/null
    elif command -v xwd >/dev/null 2>&1; then
        xwd -root -silent >"$out/$1.xwd" 2>/dev/null
    fi
}

fail() {
    echo "FAIL: $*"
    shot failure
    echo "last lines of xboard's log:"
    tail -15 "$log" 2>/dev/null | sed 's/^/    /'
    echo "see $out (xboard.debug, screenshots)"
    exit 1
}

startSession() {
    local screen=$1 tool
    export PATH="$PATH:/usr/games"
    case "$zelvo" in
        */*) zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo") ;;
    esac
    for tool in xboard xdotool $(virtualDisplayMissing); do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (tests/match/install-deps.sh installs it)"
            exit 77
        fi
    done
    command -v "$zelvo" >/dev/null 2>&1 || { echo "FAIL: no engine $zelvo"; exit 1; }

    mkdir -p "$out"
    # (xboard runs in the folder: a relative name would not find it there.)
    out=$(cd "$out" && pwd)
    rm -f "$out"/*.debug "$out"/xboard.out "$out"/xvfb.out "$out"/*.png "$out"/*.xwd
    log=$out/xboard.debug
    settings=$out/xboard.settings
    rm -f "$settings"
    trap cleanUp EXIT

    displayScreen=$screen
    startVirtualDisplay "$out" "$screen" || fail "no virtual display (see xvfb.out)"
}

# The log grows while it is read; every search starts at a line number taken
# before the action it looks for.
lines() { wc -l <"$log" 2>/dev/null || echo 0; }
# Does the log from line FROM on show xboard sending COMMAND to the engine?
# (Lines after the first of one write are logged without the prefix.)
sentSince() { tail -n +"$1" "$log" 2>/dev/null | grep -q -E "(>first : |^)$2\$"; }
# The line number of the first line from FROM on that sends COMMAND.
sentLine() {
    echo $(($1 - 1 + $(tail -n +"$1" "$log" | grep -n -m1 -E "(>first : |^)$2\$" | cut -d: -f1)))
}
# Polls until `CONDITION...` holds, for at most SECONDS.
waitUntil() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        kill -0 "$xboardPid" 2>/dev/null || fail "xboard ended unexpectedly (see xboard.out)"
        sleep 0.1
    done
}

findWindow() {
    window=$(xdotool search --onlyvisible --name '^xboard' 2>/dev/null | tail -1)
    [ -n "$window" ]
}
# The handshake is over when xboard has its answer to the "ping" after "new".
handshakeDone() { grep -q '<first : pong' "$log" 2>/dev/null; }
# xboard as a person starts it: Debian's system-wide settings apply, a
# user's do not. xboard reads and saves its settings in the output folder's
# file instead of ~/.xboardrc (which it finds through the password database,
# whatever HOME says); a later start in the same session finds what an
# earlier one saved there. The size is fixed so that the squares are where
# the clicks go: "middling" draws 49-pixel squares between 1-pixel lines.
pitch=50
# Starts xboard with its debug log in LOG and the ARGS that name the engine,
# and waits for its window and the end of the handshake. An xboard that could
# not open the display is started once more, on a new display.
startXboard() {
    log=$1
    shift
    local attempt from deadline
    for attempt in 1 2; do
        : >>"$out/xboard.out"
        from=$(($(wc -l <"$out/xboard.out") + 1))
        (cd "$out" && exec xboard -settingsFile "$settings" -saveSettingsFile "$settings" -size middling \
            -debug -nameOfDebugFile "$log" "$@" >>"$out/xboard.out" 2>&1) &
        xboardPid=$!
        deadline=$((SECONDS + 60))
        until findWindow; do
            if ! kill -0 "$xboardPid" 2>/dev/null; then
                wait "$xboardPid" 2>/dev/null
                xboardPid=""
                if ((attempt == 1)) && displayRefusedIn "$out/xboard.out" "$from"; then
                    echo "xboard could not open display $DISPLAY; once more on a new display"
                    stopVirtualDisplay
                    startVirtualDisplay "$out" "$displayScreen" || fail "no virtual display (see xvfb.out)"
                    continue 2
                fi
                fail "xboard ended unexpectedly (see xboard.out)"
            fi
            ((SECONDS < deadline)) || fail "no xboard window appeared"
            sleep 0.1
        done
        break
    done
    waitUntil 60 handshakeDone || fail "xboard's handshake with the engine did not end (no pong)"
    enginePid=$(pgrep -P "$xboardPid" | head -1)
    # The board fills the bottom left of xboard's window inside a 2-pixel
    # border, below the menus, clocks and message line. Nothing manages the
    # windows on the virtual display, so the window stays where it appeared.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    boardLeft=$((X + 2))
    boardTop=$((Y + HEIGHT - 2 - 8 * pitch))
}
squareCentre() {
    local file=$(($(printf '%d' "'${1:0:1}") - 97)) rank=${1:1:1}
    echo $((boardLeft + file * pitch + pitch / 2)) $((boardTop + (8 - rank) * pitch + pitch / 2))
}
# Keys go to the window under the pointer, so the pointer rests on the
# board's bottom rank: the engine output window that Analysis Mode opens
# covers the top of xboard's window until engineOutputAside moves it.
pressKey() {
    # shellcheck disable=SC2046 # squareCentre gives two words, x and y
    xdotool mousemove $(squareCentre h1) sleep 0.2 key "$1"
}
# The engine output window that Analysis Mode opens appears at the top left
# of the screen, over the board's top two and a half ranks: a click on a
# square there lands in that window, and xboard never sees it. A person
# drags the window off the board before moving a piece from there; this
# puts it beside xboard's window. (It is found as xboard's other window, as
# its title is translated.)
engineOutputFound() {
    engineOutput=$(xdotool search --onlyvisible --pid "$xboardPid" 2>/dev/null | grep -v -x "$window" | tail -1)
    [ -n "$engineOutput" ]
}
engineOutputOffBoard() {
    # shellcheck disable=SC2034 # the eval sets all six; none may leak out
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$engineOutput")"
    [ "$X" -ge $((boardLeft + 8 * pitch)) ] || [ $((Y + HEIGHT)) -le "$boardTop" ]
}
engineOutputAside() {
    waitUntil 20 engineOutputFound || fail "Analysis Mode opened no engine output window"
    xdotool windowmove "$engineOutput" $((X + WIDTH + 10)) "$Y"
    waitUntil 10 engineOutputOffBoard || fail "the engine output window still covers the board"
}
# Exit (Ctrl+Q): xboard tells the engine to quit and ends.
quitXboard() {
    local before deadline
    before=$(lines)
    pressKey ctrl+q
    deadline=$((SECONDS + 30))
    while kill -0 "$xboardPid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    ! kill -0 "$xboardPid" 2>/dev/null || fail "xboard did not exit after Ctrl+Q"
    xboardPid=""
    sentSince "$before" quit || fail "xboard did not send quit to the engine"
}
