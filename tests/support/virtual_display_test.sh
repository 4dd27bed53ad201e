#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The virtual display's start (virtual-display.sh) against the ways a start
# has gone wrong, each played by a stand-in Xvfb that then runs the real one:
#   late     names its display two seconds before it takes a client (as in
#            CI: "cannot open display" 0.3 s after the number was written);
#            the start must wait for the answer;
#   dies     ends before naming a display; the start must make a second one;
#   refused  (a stand-in client) is told it cannot open the display; the
#            command must run once more, on a new display.
# Each start must leave a display that takes clients with the cookie and
# refuses them without it, and the stop must leave neither the server nor
# its lock file. Exit 77 when Xvfb, xauth or xdpyinfo is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/virtual-display.sh
. "$here/virtual-display.sh"
if missing=$(virtualDisplayMissing); then
    echo "SKIP: $missing is not installed (tests/match/install-deps.sh installs it)"
    exit 77
fi
realXvfb=$(command -v Xvfb)
scratch=$(mktemp -d -t zelvo-display-test.XXXXXX)
failed=0
trap 'stopVirtualDisplay; if ((failed == 0)); then rm -rf "$scratch"; else echo "files in $scratch"; fi' EXIT
fail() { echo "FAIL: $*"; failed=1; }

mkdir -p "$scratch/bin"
cat >"$scratch/bin/Xvfb" <<EOF
#!/usr/bin/env bash
count=\$((\$(cat "$scratch/starts" 2>/dev/null || echo 0) + 1))
echo \$count >"$scratch/starts"
args=() fd=""
while [ \$# -gt 0 ]; do
    if [ "\$1" = -displayfd ]; then fd=\$2; shift 2; else args+=("\$1"); shift; fi
done
if [ "\$count" = 1 ]; then
    case "\$STAND_IN" in
        late)
            number=\$(for ((n = 200; ; n++)); do [ -e /tmp/.X\$n-lock ] || { echo \$n; break; }; done)
            echo \$number >&"\$fd"
            exec {fd}>&-
            sleep 2
            exec "$realXvfb" :\$number "\${args[@]}" ;;
        dies) echo "stand-in Xvfb: ends at once" >&2; exit 1 ;;
    esac
fi
exec "$realXvfb" -displayfd "\$fd" "\${args[@]}"
EOF
chmod +x "$scratch/bin/Xvfb"

# The display of the last start takes a client with its cookie only.
checkDisplay() {
    local what=$1
    xdpyinfo >/dev/null 2>&1 || fail "$what: display $DISPLAY took no client"
    XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && fail "$what: display $DISPLAY took a client without the cookie"
}
checkStopped() {
    local what=$1 pid=$2 number=${DISPLAY#:}
    kill -0 "$pid" 2>/dev/null && fail "$what: Xvfb $pid still runs after the stop"
    [ -e "/tmp/.X$number-lock" ] && fail "$what: the lock file of display $DISPLAY is left"
}

for case in late dies; do
    rm -f "$scratch/starts"
    begin=$SECONDS
    if STAND_IN=$case PATH="$scratch/bin:$PATH" startVirtualDisplay "$scratch/$case" 320x240x24 2>"$scratch/$case.err"; then
        checkDisplay "$case"
        pid=$virtualDisplayPid
        stopVirtualDisplay
        checkStopped "$case" "$pid"
        echo "ok: $case: display $DISPLAY after $(cat "$scratch/starts") start(s), $((SECONDS - begin)) s"
    else
        fail "$case: no display: $(cat "$scratch/$case.err")"
    fi
done
[ "$(cat "$scratch/late.err")" = "" ] || fail "late: the start was made again: $(cat "$scratch/late.err")"
grep -q "once more" "$scratch/dies.err" || fail "dies: the second start was not announced"

# A command that is refused its display the first time.
rm -f "$scratch/runs"
refusedOnce() {
    local runs
    runs=$(($(cat "$scratch/runs" 2>/dev/null || echo 0) + 1))
    echo $runs >"$scratch/runs"
    if ((runs == 1)); then
        echo "stand-in: cannot open display: $DISPLAY"
        return 1
    fi
    xdpyinfo >/dev/null
}
if withVirtualDisplay "$scratch/refused" 320x240x24 "$scratch/refused.log" refusedOnce; then
    [ "$(cat "$scratch/runs")" = 2 ] || fail "refused: the command ran $(cat "$scratch/runs") times, not twice"
    echo "ok: refused: the command ran once more and passed"
else
    fail "refused: the second run failed: $(cat "$scratch/refused.log")"
fi
[ -z "$virtualDisplayPid" ] || fail "refused: withVirtualDisplay left its server running"
((failed == 0)) && echo "virtual display: all starts passed"
exit $failed
