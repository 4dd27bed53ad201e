#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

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
# OUTPUT_DIR (default: a new folder in $TMPDIR, else /tmp) keeps xboard's debug log
# (xboard.debug: every line exchanged with the engine), its output and the
# screenshots. The session itself (Xvfb, xboard, the clicks and keys, the
# log) is xboard-session.sh's, shared with human-game.sh. Exit codes: 0
# everything as expected, 1 not (the message says where), 77 xboard,
# xdotool or a tool of the virtual display (Xvfb, xauth, xdpyinfo) is not
# installed (skipped; tests/match/install-deps.sh installs them).
set -u

zelvo=${1:?usage: xboard-analysis.sh ZELVO [OUTPUT_DIR] [LINES]}
out=${2:-$(mktemp -d -t zelvo-xboard-analysis.XXXXXX)}
want=${3:-3}
# shellcheck source=tests/match/xboard-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/xboard-session.sh"
startSession 1280x1024x24
startXboard "$log" -fcp "$zelvo" -firstOptions "MultiPV=$want"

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
quitXboard
echo "PASS: xboard analysis with $want lines and an excluded move (log and screenshots in $out)"
