#!/usr/bin/env bash
# Zelvo's analysis in xboard's own analysis window, used the way an analyst
# uses it: xboard on a virtual display, driven with the mouse and keys by
# xdotool, Zelvo as the first engine with its MultiPV option set through
# xboard's engine options.
#
#   xboard-analysis.sh ZELVO [OUTPUT_DIR] [LINES]
#
# The steps:
#   1. xboard starts Zelvo with -firstOptions "MultiPV=LINES" (default 3) and
#      sends "option MultiPV=LINES" after the features;
#   2. Analysis Mode (Ctrl+A): xboard sends "analyze", and Zelvo's thinking
#      lines come LINES per depth, each starting with a different legal move;
#      xboard's engine output window shows them (screenshot analysis.png);
#   3. the analyst excludes the best move by playing it with Ctrl held (the
#      move is not played, only excluded): xboard sends "exclude MOVE", and
#      every thinking line after the restart leaves that move out
#      (screenshot excluded.png);
#   4. the same move played again with Ctrl held: xboard sends "include MOVE"
#      and the move may come back;
#   5. Exit (Ctrl+Q): xboard sends "quit" and both end.
# Not in CI (it takes about half a minute); run by hand or from a bench run.
#
# OUTPUT_DIR (default: a new folder under /tmp) keeps xboard's debug log
# (xboard.debug: every line exchanged with the engine), its output and the
# screenshots. Exit codes: 0 everything as expected, 1 not (the message says
# where), 77 xboard, Xvfb or xdotool is not installed (skipped;
# tests/match/install-deps.sh installs them).
set -u

zelvo=${1:?usage: xboard-analysis.sh ZELVO [OUTPUT_DIR] [LINES]}
out=${2:-$(mktemp -d /tmp/zelvo-xboard-analysis.XXXXXX)}
want=${3:-3}
export PATH="$PATH:/usr/games"
case "$zelvo" in
    */*) zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo") ;;
esac

for tool in xboard Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tests/match/install-deps.sh installs it)"
        exit 77
    fi
done
command -v "$zelvo" >/dev/null 2>&1 || { echo "FAIL: no engine $zelvo"; exit 1; }

mkdir -p "$out"
rm -f "$out"/*.debug "$out"/xboard.out "$out"/*.png "$out"/*.xwd
log=$out/xboard.debug

xvfbPid="" xboardPid=""
cleanUp() {
    [ -n "$xboardPid" ] && kill "$xboardPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanUp EXIT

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

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.out" 2>&1 &
xvfbPid=$!
exec 3>&-
for ((i = 0; i < 300; i++)); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$out/display")

lines() { wc -l <"$log" 2>/dev/null || echo 0; }
sentSince() { tail -n +"$1" "$log" 2>/dev/null | grep -q -E "(>first : |^)$2\$"; }
sentLine() {
    echo $(($1 - 1 + $(tail -n +"$1" "$log" | grep -n -m1 -E "(>first : |^)$2\$" | cut -d: -f1)))
}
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

settings=$out/xboard.settings
rm -f "$settings"
pitch=50
findWindow() {
    window=$(xdotool search --onlyvisible --name '^xboard' 2>/dev/null | tail -1)
    [ -n "$window" ]
}
handshakeDone() { grep -q '<first : pong' "$log" 2>/dev/null; }
(cd "$out" && exec xboard -settingsFile "$settings" -saveSettingsFile "$settings" -size middling \
    -debug -nameOfDebugFile "$log" -fcp "$zelvo" -firstOptions "MultiPV=$want" >>"$out/xboard.out" 2>&1) &
xboardPid=$!
waitUntil 60 findWindow || fail "no xboard window appeared"
waitUntil 60 handshakeDone || fail "xboard's handshake with the engine did not end (no pong)"
eval "$(xdotool getwindowgeometry --shell "$window")"
boardLeft=$((X + 2))
boardTop=$((Y + HEIGHT - 2 - 8 * pitch))
squareCentre() {
    local file=$(($(printf '%d' "'${1:0:1}") - 97)) rank=${1:1:1}
    echo $((boardLeft + file * pitch + pitch / 2)) $((boardTop + (8 - rank) * pitch + pitch / 2))
}
pressKey() { xdotool mousemove $(squareCentre h1) sleep 0.2 key "$1"; }

# 1. The option reached the engine.
grep -q "<first : feature .*option=\"MultiPV -spin" "$log" || fail "Zelvo did not offer its MultiPV option"
waitUntil 20 sentSince 1 "option MultiPV=$want" || fail "xboard did not send option MultiPV=$want"
echo "ok: xboard sent option MultiPV=$want"

# Thinking lines from line FROM of the log on: "DEPTH FIRSTMOVE" per line.
thinkingSince() {
    tail -n +"$1" "$log" |
        sed -n -E 's/^[0-9]+ <first : +([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8][a-h][1-8][qrbn]?).*/\1 \2/p'
}
# Depths from line FROM on that have at least `want` lines, with the
# distinct first moves of each ("DEPTH COUNT DISTINCT").
fullDepthsSince() {
    thinkingSince "$1" | awk -v want="$want" '
        { n[$1]++; if (!seen[$1 " " $2]++) d[$1]++ }
        END { for (k in n) if (n[k] >= want) print k, n[k], d[k] }' | sort -n
}
haveFullDepths() { [ "$(fullDepthsSince "$1" | wc -l)" -ge 3 ]; }

# 2. Analysis with several lines.
before=$(lines)
pressKey ctrl+a
waitUntil 20 sentSince "$before" analyze || fail "Analysis Mode (Ctrl+A) did not send analyze"
from=$(sentLine "$before" analyze)
waitUntil 60 haveFullDepths "$from" || fail "fewer than three depths with $want lines each: $(thinkingSince "$from" | tr '\n' ' ')"
while read -r depth count distinct; do
    [ "$count" -eq "$want" ] || fail "depth $depth has $count lines, not $want"
    [ "$distinct" -eq "$want" ] || fail "depth $depth's $want lines start with only $distinct different moves"
done < <(fullDepthsSince "$from")
deepest=$(fullDepthsSince "$from" | tail -1 | cut -d' ' -f1)
echo "ok: $want lines per depth, each with its own first move, up to depth $deepest:"
thinkingSince "$from" | awk -v d="$deepest" '$1 == d { print "    " $0 }'
sleep 1
shot analysis

# 3. Exclude the best move: the last full depth's first line.
best=$(thinkingSince "$from" | awk -v d="$deepest" '$1 == d { print $2; exit }')
[ -n "$best" ] || fail "no best move to exclude"
ctrlMove() {
    local from=${1:0:2} to=${1:2:2}
    xdotool mousemove $(squareCentre "$from") keydown ctrl sleep 0.2 click 1 sleep 0.3 \
        mousemove $(squareCentre "$to") sleep 0.2 click 1 sleep 0.2 keyup ctrl
}
before=$(lines)
ctrlMove "$best"
waitUntil 20 sentSince "$before" "exclude $best" || fail "playing $best with Ctrl held did not send exclude $best"
from=$(sentLine "$before" "exclude $best")
sentSince "$before" "$best" && fail "xboard played $best instead of excluding it"
echo "ok: xboard sent exclude $best"
waitUntil 60 haveFullDepths "$from" || fail "no analysis after the exclusion: $(thinkingSince "$from" | tr '\n' ' ')"
sleep 2
# Lines under way when the exclusion arrived may still name it; once the new
# analysis has printed a line of depth 1..3, none may.
restart=$(thinkingSince "$from" | awk '$1 <= 3 { print NR; exit }')
[ -n "$restart" ] || fail "the analysis did not restart after the exclusion"
if thinkingSince "$from" | tail -n +"$restart" | awk -v m="$best" '$2 == m { found = 1 } END { exit !found }'; then
    fail "a thinking line after the exclusion starts with the excluded $best"
fi
echo "ok: after the exclusion no thinking line starts with $best; now:"
deepest=$(fullDepthsSince "$from" | tail -1 | cut -d' ' -f1)
thinkingSince "$from" | tail -n +"$restart" | awk -v d="$deepest" '$1 == d { print "    " $0 }'
shot excluded

# 4. The same Ctrl move again includes it.
before=$(lines)
ctrlMove "$best"
waitUntil 20 sentSince "$before" "include $best" || fail "playing $best again with Ctrl held did not send include $best"
echo "ok: xboard sent include $best"

# 5. Exit.
before=$(lines)
pressKey ctrl+q
deadline=$((SECONDS + 30))
while kill -0 "$xboardPid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
! kill -0 "$xboardPid" 2>/dev/null || fail "xboard did not exit after Ctrl+Q"
xboardPid=""
sentSince "$before" quit || fail "xboard did not send quit to the engine"
echo "PASS: xboard analysis with $want lines and an excluded move (log and screenshots in $out)"
