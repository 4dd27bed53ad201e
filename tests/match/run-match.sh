#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Plays a headless xboard match between Zelvo and another engine and checks
# that every game ended normally: by mate, stalemate, a draw rule or a
# resignation, never by an illegal move, a time forfeit, a crash or a
# disconnect. Prints every game's result and the match score.
#
#   run-match.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OPPONENT]
#
# OPPONENT is fairymax (default), phalanx, gnuchess, or glaurung, toga2 or
# stockfish (UCI engines, run through the polyglot adapter). Games start from the positions of
# openings.fen (sent with setboard), each played twice with colours swapped;
# phalanx cannot take a set-up position, so against it the same openings are
# played as moves from openings.pgn.
# MATCH_ZELVO_ROUTE says how xboard talks to Zelvo: "protocol1" (default:
# protocol 1 with the setboard feature), "protocol2" (xboard's defaults, no
# extra flags: the protover 2 handshake) or "uci" (Zelvo as a UCI engine
# behind Debian's polyglot adapter).
# MATCH_OPENINGS_FEN names another file of set-up positions (one FEN a line),
# MATCH_OPENINGS_PGN another file of PGN openings for phalanx.
# MATCH_VARIANT=fischerandom plays Chess960 (xboard's -variant fischerandom):
# the games start from the Chess960 start positions of chess960-starts.fen
# (Shredder-FEN castling) unless MATCH_OPENINGS_FEN names others; both
# engines must play the variant (glaurung and stockfish do through polyglot,
# which switches on their UCI_Chess960; fairymax, phalanx and gnuchess do not).
# OPPONENT may also be the path of another engine (a second Zelvo build),
# which xboard starts with its defaults (protocol 2); MATCH_OPPONENT_ROUTE=uci
# runs it behind polyglot instead.
# Each side's settings (FIRST is Zelvo, SECOND the opponent):
# MATCH_FIRST_NAME, MATCH_SECOND_NAME: its name in the PGN in place of the one
#   it announces (xboard's -fn/-sn); the score is then the first's, found by
#   this name rather than by "zelvo" in it.
# MATCH_FIRST_OPTIONS, MATCH_SECOND_OPTIONS: engine options, "NAME=VALUE" with
#   commas between (xboard's -firstOptions/-secondOptions), sent as "option
#   NAME=VALUE" when the engine announces that option; polyglot turns them
#   into "setoption" for its UCI engine.
# MATCH_FIRST_THREADS, MATCH_SECOND_THREADS: its search threads. xboard sends
#   both engines the same "cores" (polyglot turns it into Threads), so this
#   side's engine command runs behind a filter that puts its own number in
#   that line; the lines changed are kept in OUTPUT_DIR/SIDE-cores.log.
# MATCH_POLYGLOT_LOG=1: each polyglot keeps its dialogue in
#   OUTPUT_DIR/first-polyglot.log or second-polyglot.log.
# MATCH_OUTPUT_DIR keeps the PGN, the summary and xboard's debug log (with
# every line exchanged with the engines) in a chosen folder. Without it they
# go to a new folder in the temporary directory ($TMPDIR, else /tmp), which
# is removed when every game ended normally and kept, and named, when the
# match fails. MATCH_XBOARD_ARGS adds xboard options, for instance "-mps 40"
# for 40 moves per session.
# Exit codes: 0 all games normal, 1 an abnormal game or no match, 77 when
# xboard, a tool of the virtual display (Xvfb, xauth, xdpyinfo) or the
# opponent is not installed (the test is skipped).
set -u

zelvo=${1:?usage: run-match.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OPPONENT]}
games=${2:-4}
timeControl=${3:-0:20}
increment=${4:-0.2}
opponent=${5:-fairymax}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/virtual-display.sh
. "$here/../support/virtual-display.sh"
zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo")
export PATH="$PATH:/usr/games"

for tool in xboard $(virtualDisplayMissing) "$opponent"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tests/match/install-deps.sh installs it)"
        exit 77
    fi
done
route=${MATCH_ZELVO_ROUTE:-protocol1}
case "$opponent" in glaurung|toga2|stockfish) uciOpponent=1 ;; *) uciOpponent=0 ;; esac
variant=${MATCH_VARIANT:-normal}
if { [ $uciOpponent = 1 ] || [ "$route" = uci ] ||
       [ "${MATCH_OPPONENT_ROUTE:-}" = uci ]; } &&
    ! command -v polyglot >/dev/null 2>&1; then
    echo "SKIP: polyglot is not installed"
    exit 77
fi

if [ -n "${MATCH_OUTPUT_DIR:-}" ]; then
    out=$MATCH_OUTPUT_DIR
    ownFolder=0
else
    out=$(mktemp -d -t zelvo-match.XXXXXX)
    ownFolder=1
fi
mkdir -p "$out"
# (xboard runs in the folder: a relative name would not find it there.)
out=$(cd "$out" && pwd)
# A passed match leaves nothing in a folder of its own making; a failed one
# keeps it for its logs.
finish() {
    local status=$?
    stopVirtualDisplay
    if ((ownFolder)); then
        if ((status == 0)); then rm -rf "$out"; else echo "run-match.sh: the match's files stay in $out"; fi
    fi
}
trap finish EXIT
pgn="$out/games.pgn"
rm -f "$pgn"
# xboard runs in the output folder: an engine named by a relative path is
# found from here.
case "$opponent" in */*) opponent=$(cd "$(dirname "$opponent")" && pwd)/$(basename "$opponent") ;; esac

# The command that starts a UCI engine behind polyglot for one side.
polyglotCommand() {
    local command="polyglot -noini -ec $2"
    [ "${MATCH_POLYGLOT_LOG:-0}" = 1 ] && command="$command -log true -lf $out/$1-polyglot.log"
    echo "$command"
}

case "$opponent" in
    # xboard's own -sUCI switch hangs before the match starts under -noGUI;
    # naming the adapter as the engine command works.
    glaurung|toga2|stockfish) second=(-scp "$(polyglotCommand second "$opponent")") ;;
    gnuchess) second=(-scp "gnuchess --xboard") ;;
    */*) if [ "${MATCH_OPPONENT_ROUTE:-protocol2}" = uci ]; then
             second=(-scp "$(polyglotCommand second "$opponent")")
         else
             second=(-scp "$opponent")
         fi ;;
    *) second=(-scp "$opponent") ;;
esac
case "$variant" in
    normal) variantArgs=() defaultFen=$here/openings.fen ;;
    fischerandom) variantArgs=(-variant fischerandom) defaultFen=$here/chess960-starts.fen ;;
    *) echo "unknown MATCH_VARIANT $variant (normal or fischerandom)"; exit 1 ;;
esac
case "$opponent" in
    phalanx) openings=(-lgf "${MATCH_OPENINGS_PGN:-$here/openings.pgn}" -lgi -2) ;;
    *) openings=(-lpf "${MATCH_OPENINGS_FEN:-$defaultFen}" -lpi -2) ;;
esac

case "$route" in
    # Protocol 1 with the setboard feature: xboard neither sends protover
    # nor falls back to "edit".
    protocol1) first=(-fcp "$zelvo" -firstProtocolVersion 1 -firstFeatures "setboard=1") ;;
    protocol2) first=(-fcp "$zelvo") ;;
    uci) first=(-fcp "$(polyglotCommand first "$zelvo")") ;;
    *) echo "unknown MATCH_ZELVO_ROUTE $route"; exit 1 ;;
esac

# A side's own thread count: its command (after -fcp or -scp) becomes a small
# script that feeds it xboard's lines with the "cores" line changed.
withThreads() {
    local side=$1 threads=$2 command=$3 wrapper="$out/$1-engine"
    cat >"$wrapper" <<WRAP
#!/bin/sh
sed -u 's/^cores .*/cores $threads/w $out/$side-cores.log' | exec $command
WRAP
    chmod +x "$wrapper"
    echo "$wrapper"
}
[ -n "${MATCH_FIRST_THREADS:-}" ] && first[1]=$(withThreads first "$MATCH_FIRST_THREADS" "${first[1]}")
[ -n "${MATCH_SECOND_THREADS:-}" ] && second[1]=$(withThreads second "$MATCH_SECOND_THREADS" "${second[1]}")
[ -n "${MATCH_FIRST_NAME:-}" ] && first+=(-fn "$MATCH_FIRST_NAME")
[ -n "${MATCH_SECOND_NAME:-}" ] && second+=(-sn "$MATCH_SECOND_NAME")
[ -n "${MATCH_FIRST_OPTIONS:-}" ] && first+=(-firstOptions "$MATCH_FIRST_OPTIONS")
[ -n "${MATCH_SECOND_OPTIONS:-}" ] && second+=(-secondOptions "$MATCH_SECOND_OPTIONS")
# Flags are called only with autoCallFlag; noGUI runs end only without the
# exit popup. xboard runs in the output folder, on a virtual display of its
# own (started once more when xboard could not open it).
playMatch() (
    cd "$out" && exec timeout 7200 xboard -noGUI \
        "${first[@]}" -fd "$out" \
        "${second[@]}" -sd "$out" \
        -matchGames "$games" -tc "$timeControl" -inc "$increment" \
        "${variantArgs[@]}" "${openings[@]}" \
        -sgf "$pgn" -autoCallFlag true -popupExitMessage false -saveSettingsOnExit false \
        -settingsFile "$out/xboard.settings" \
        -checkMates true -testClaims true -materialDraws true -ruleMoves 51 -repeatsToDraw 3 \
        -debugMode true -nameOfDebugFile "$out/xboard.debug" ${MATCH_XBOARD_ARGS:-}
)
rm -f "$out/xboard.out" "$out/xvfb.out"
withVirtualDisplay "$out" 1280x1024x24 "$out/xboard.out" playMatch
status=$?
trap - TERM INT HUP

if [ ! -s "$pgn" ]; then
    echo "FAIL: no games were played (xboard exit $status); see $out"
    tail -20 "$out/xboard.out"
    exit 1
fi

label="$opponent at $timeControl+$increment"
[ "$variant" = normal ] || label="$label ($variant)"
bash "$here/check-games.sh" "$pgn" "$games" "$label" "${MATCH_FIRST_NAME:-}" || {
    echo "see $out"
    exit 1
}
# Every game was played in the variant asked for (xboard falls back to normal
# chess when an engine does not announce the variant).
if [ "$variant" != normal ]; then
    inVariant=$(grep -c "^\[Variant \"$variant\"\]" "$pgn")
    if [ "$inVariant" -ne "$games" ]; then
        echo "FAIL: $inVariant of $games games were played as $variant; see $out"
        exit 1
    fi
fi
