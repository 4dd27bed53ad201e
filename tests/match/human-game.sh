#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# A person's game against Zelvo in xboard, played with the mouse and keys as
# a person plays it: xboard with its defaults (protocol 2, Zelvo as the first
# engine started by its command as the engine list starts it, the 40 moves in
# 5 minutes clock, pondering on) on a virtual display, driven by xdotool.
#
#   human-game.sh ZELVO [OUTPUT_DIR]
#
# ZELVO is the engine's path, or a command name found on PATH (the installed
# package's "zelvo"). The game, in xboard's default mode (the person plays
# White, Zelvo answers as Black):
#   1. the person clicks e2 and e4; Zelvo must answer with a legal move;
#   2. the person clicks g1 and f3; Zelvo answers;
#   3. Retract Move (Ctrl+X): xboard sends "remove", the pair is taken back;
#      the person now plays g1-e2, which is legal only if Zelvo took back both
#      moves (with the knight still on f3, g1 is empty), and Zelvo answers;
#   4. Analysis Mode (Ctrl+A): Zelvo's thinking lines are about the position
#      on the board; the person drags the engine output window it opens off
#      the board's top ranks;
#   5. Backward (Alt+Left): xboard sends "undo"; the thinking lines from then
#      on must be about the position one move earlier, with the other side
#      to move; the person then clicks the move Zelvo suggests there, and
#      the thinking follows to the new position;
#   6. Exit (Ctrl+Q): xboard sends "quit", and xboard and Zelvo both end.
# Legality is judged by a separate Zelvo process replaying the game in force
# mode (its move generator is the one the perft tests hold to the table).
# HUMAN_GAME_ENGINE_LIST_NAME=NAME plays against the engine of that name in
# xboard's engine list (where the installed package's engine-list file puts
# it) instead of starting ZELVO with -fcp; ZELVO still runs the legality
# checks.
#
# OUTPUT_DIR (default: a new folder in $TMPDIR, else /tmp) keeps xboard's debug log
# (xboard.debug: every line exchanged with the engine), its output and
# screenshots of the display after each step and at a failure. The session
# itself (Xvfb, xboard, the clicks and keys, the log) is xboard-session.sh's,
# shared with xboard-analysis.sh.
# Exit codes: 0 the game went as a person expects, 1 it did not (the message
# says where), 77 xboard, xdotool or a tool of the virtual display (Xvfb,
# xauth, xdpyinfo) is not installed (skipped; tests/match/install-deps.sh
# installs them).
set -u

zelvo=${1:?usage: human-game.sh ZELVO [OUTPUT_DIR]}
out=${2:-$(mktemp -d -t zelvo-human-game.XXXXXX)}
started=$SECONDS
# shellcheck source=tests/match/xboard-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/xboard-session.sh"
startSession 1024x768x24

engineMoves() { grep -c '<first : move ' "$log" 2>/dev/null; }
refused() { grep -q '<first : Illegal move' "$log"; }
answeredOrRefused() { [ "$(engineMoves)" -gt "$1" ] || refused; }

# Zelvo's answer to MOVES... in force mode from the start: 0 when every move
# is legal, 1 when the last one is illegal. Answers are kept, as the thinking
# lines repeat the same moves.
declare -A legalCache
legalAfter() {
    local key="$*"
    if [ -z "${legalCache[$key]+set}" ]; then
        local moves=("$@") answer
        answer=$({ printf 'xboard\nprotover 2\nnew\nforce\n'
                   printf '%s\n' "${moves[@]}"
                   printf 'ping 1\n'; } | timeout 60 "$zelvo" 2>&1)
        grep -q '^pong 1' <<<"$answer" || fail "the legality check's engine did not answer: $answer"
        local illegal
        illegal=$(grep -o 'Illegal move: [a-h1-8qrbn]*' <<<"$answer" | head -1)
        if [ -z "$illegal" ]; then
            legalCache[$key]=0
        elif [ "$illegal" = "Illegal move: ${moves[-1]}" ]; then
            legalCache[$key]=1
        else
            fail "the game so far (${moves[*]}) does not replay: $illegal"
        fi
    fi
    return "${legalCache[$key]}"
}

# Exit (Ctrl+Q): xboard tells the engine to quit, and both end.
quitXboardAndZelvo() {
    local deadline
    quitXboard
    if [ -n "$enginePid" ]; then
        deadline=$((SECONDS + 10))
        while kill -0 "$enginePid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
        ! kill -0 "$enginePid" 2>/dev/null || fail "the engine did not end after quit"
    fi
    enginePid=""
}

if [ -n "${HUMAN_GAME_ENGINE_LIST_NAME:-}" ]; then
    # The engine from xboard's engine list, as the installed package puts it
    # there: xboard adds the engines of the engine-list files in Debian's
    # plugin folder to its list at its first start and saves the list at
    # exit; the game's xboard then loads the engine by its name in the list
    # (-fe), with what the list keeps for it.
    name=$HUMAN_GAME_ENGINE_LIST_NAME
    startXboard "$out/xboard-first-start.debug" -fcp "$zelvo"
    quitXboardAndZelvo
    sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings" | grep -q -E "^\"?$name\"?( |\$)" ||
        fail "xboard did not put $name in its engine list at its first start"
    echo "ok: xboard's first start put $name in its engine list"
    first=(-fe "$name")
else
    first=(-fcp "$zelvo")
fi
startXboard "$out/xboard.debug" "${first[@]}"
grep -q '<first : feature .*myname="Zelvo' "$log" || fail "xboard's first engine is not Zelvo (${first[*]})"
sentSince 1 'protover 2' || fail "xboard did not talk protocol 2 with Zelvo"
echo "xboard started Zelvo ($(grep -m1 -o 'StartChildProcess.*' "$log")); window $WIDTH x $HEIGHT at $X,$Y, board at $boardLeft,$boardTop"

game=()
# The person moves: click the piece, click the target square; xboard must
# send the move to the engine.
personMoves() {
    local move=$1 from=${1:0:2} to=${1:2:2} before
    before=$(lines)
    xdotool mousemove $(squareCentre "$from") click 1 sleep 0.3 mousemove $(squareCentre "$to") click 1
    waitUntil 20 sentSince "$before" "$move" ||
        fail "xboard did not send $move after clicks on $from ($(squareCentre "$from")) and $to ($(squareCentre "$to"))"
    game+=("$move")
}
# Zelvo's answer: a "move" line within the time it has on its clock (about 7
# seconds a move at xboard's default 40 moves in 5 minutes), legal in the
# game so far. A refusal ("Illegal move") means that Zelvo's position is not
# xboard's; WHY says what that tells.
zelvoAnswers() {
    local count=$1 why=${2:-} reply
    waitUntil 60 answeredOrRefused "$count" ||
        fail "Zelvo did not answer ${game[-1]} (game: ${game[*]})"
    ! refused ||
        fail "Zelvo refused a move of the game ($(grep -m1 -o 'Illegal move.*' "$log"))${why:+: $why}"
    reply=$(grep '<first : move ' "$log" | sed -n "$((count + 1))p" | sed 's/.*<first : move //')
    legalAfter "${game[@]}" "$reply" || fail "Zelvo's answer $reply is illegal after ${game[*]}"
    game+=("$reply")
    echo "ok: Zelvo answered $reply (game: ${game[*]})"
}

# 1.-2. Two moves with Zelvo's answers.
personMoves e2e4
zelvoAnswers 0
personMoves g1f3
zelvoAnswers 1
shot after-two-moves

# 3. Take back the pair and play on from the position before it.
before=$(lines)
pressKey ctrl+x
waitUntil 20 sentSince "$before" remove || fail "Retract Move (Ctrl+X) did not send remove"
echo "ok: Retract Move sent remove"
game=("${game[@]:0:2}")
# g1-e2 is legal in the position before the pair, but not in the one after
# it (the knight left g1 for f3) nor one ply back (Black to move).
personMoves g1e2
zelvoAnswers 2 "it did not take back both moves of the retracted pair"
echo "ok: the game went on from the position before the retracted pair"
shot after-retract

# Analysis lines: "DEPTH SCORE TIME NODES MOVE ..." from the engine, from line
# FROM of the log on; prints the first move of each.
thinkingMovesSince() {
    tail -n +"$1" "$log" | sed -n -E 's/^[0-9]+ <first : [0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8][a-h][1-8][qrbn]?).*/\1/p'
}
# Is some thinking line from FROM on legal in the game's position?
thinkingLegalSince() {
    local move
    for move in $(thinkingMovesSince "$1"); do
        legalAfter "${game[@]}" "$move" && return 0
    done
    return 1
}
# The analysis after the position changed at log line FROM (by WHAT): within
# 60 s a thinking line about the game's position must arrive, and every line
# after that first one must be about it too, for two seconds of analysis.
# Lines already under way when the change was sent may come before it. Sets
# `suggestion` to the first move of the last line.
analysisFollows() {
    local from=$1 what=$2 move stale=0 good=0
    waitUntil 60 thinkingLegalSince "$from" ||
        fail "no thinking line about the position after ${game[*]} within 60 s of $what; lines since: $(thinkingMovesSince "$from" | tr '\n' ' ')"
    sleep 2
    for move in $(thinkingMovesSince "$from"); do
        if legalAfter "${game[@]}" "$move"; then
            good=$((good + 1))
            suggestion=$move
        elif [ $good -eq 0 ]; then
            stale=$((stale + 1))
        else
            fail "after $what, the thinking line starting $move is not about the position after ${game[*]}"
        fi
    done
    echo "ok: after $what, $good thinking lines about the position after ${game[*]} ($stale from before)"
}

# 4. Analysis of the position on the board (White to move). The engine
# output window goes aside: at step 5b Black's suggested move often starts
# on a back-rank square that the window covers.
# (xboard's debug log shows "Impossible move X, type = 0" after "analyze".
# That is xboard clearing its engine output pane for the analysis: its move
# parser is handed a placeholder with no move in it (type 0 is the end of
# the text) and names X, the last move it parsed before. Nothing is
# refused.)
before=$(lines)
pressKey ctrl+a
waitUntil 20 sentSince "$before" analyze || fail "Analysis Mode (Ctrl+A) did not send analyze"
engineOutputAside
analysisFollows "$(sentLine "$before" analyze)" "Analysis Mode (analyze)"
shot analysis

# 5. One move back: the analysis goes on in the earlier position, with the
# other side to move.
before=$(lines)
pressKey alt+Left
waitUntil 20 sentSince "$before" undo || fail "Backward (Alt+Left) in Analysis Mode did not send undo"
unset 'game[-1]'
analysisFollows "$(sentLine "$before" undo)" "Backward (undo)"
shot analysis-after-undo

# 5b. The person plays Zelvo's suggestion there; the analysis follows it.
before=$(lines)
personMoves "$suggestion"
analysisFollows "$(sentLine "$before" "${game[-1]}")" "the move ${game[-1]}"
shot analysis-after-move

# 6. Exit.
quitXboardAndZelvo
echo "ok: Exit ended xboard and Zelvo"
echo "human game passed in $((SECONDS - started)) s; output in $out"
