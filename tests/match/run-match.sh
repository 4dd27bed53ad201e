#!/usr/bin/env bash
# Plays a headless xboard match between Zelvo and another engine and checks
# that every game ended normally: by mate, stalemate, a draw rule or a
# resignation, never by an illegal move, a time forfeit, a crash or a
# disconnect. Prints every game's result and the match score.
#
#   run-match.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OPPONENT]
#
# OPPONENT is fairymax (default), phalanx, gnuchess, or glaurung or toga2 (UCI
# engines, run through the polyglot adapter). Games start from the positions of
# openings.fen (sent with setboard), each played twice with colours swapped;
# phalanx cannot take a set-up position, so against it the same openings are
# played as moves from openings.pgn.
# MATCH_ZELVO_ROUTE says how xboard talks to Zelvo: "protocol1" (default:
# protocol 1 with the setboard feature), "protocol2" (xboard's defaults, no
# extra flags: the protover 2 handshake) or "uci" (Zelvo as a UCI engine
# behind Debian's polyglot adapter).
# MATCH_OPENINGS_FEN names another file of set-up positions (one FEN a line).
# MATCH_OUTPUT_DIR keeps the PGN, the summary and xboard's debug log (with
# every line exchanged with the engines) in a chosen folder; MATCH_XBOARD_ARGS
# adds xboard options, for instance "-mps 40" for 40 moves per session.
# Exit codes: 0 all games normal, 1 an abnormal game or no match, 77 when
# xboard, Xvfb or the opponent is not installed (the test is skipped).
set -u

zelvo=${1:?usage: run-match.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OPPONENT]}
games=${2:-4}
timeControl=${3:-0:20}
increment=${4:-0.2}
opponent=${5:-fairymax}

here=$(cd "$(dirname "$0")" && pwd)
zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo")
export PATH="$PATH:/usr/games"

for tool in xboard xvfb-run "$opponent"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tests/match/install-deps.sh installs it)"
        exit 77
    fi
done
route=${MATCH_ZELVO_ROUTE:-protocol1}
if { [ "$opponent" = glaurung ] || [ "$opponent" = toga2 ] || [ "$route" = uci ]; } &&
    ! command -v polyglot >/dev/null 2>&1; then
    echo "SKIP: polyglot is not installed"
    exit 77
fi

out=${MATCH_OUTPUT_DIR:-$(mktemp -d /tmp/zelvo-match.XXXXXX)}
mkdir -p "$out"
pgn="$out/games.pgn"
rm -f "$pgn"

case "$opponent" in
    # xboard's own -sUCI switch hangs before the match starts under -noGUI;
    # naming the adapter as the engine command works.
    glaurung|toga2) second=(-scp "polyglot -noini -ec $opponent") ;;
    gnuchess) second=(-scp "gnuchess --xboard") ;;
    *) second=(-scp "$opponent") ;;
esac
case "$opponent" in
    phalanx) openings=(-lgf "$here/openings.pgn" -lgi -2) ;;
    *) openings=(-lpf "${MATCH_OPENINGS_FEN:-$here/openings.fen}" -lpi -2) ;;
esac

case "$route" in
    # Protocol 1 with the setboard feature: xboard neither sends protover
    # nor falls back to "edit".
    protocol1) first=(-fcp "$zelvo" -firstProtocolVersion 1 -firstFeatures "setboard=1") ;;
    protocol2) first=(-fcp "$zelvo") ;;
    uci) first=(-fcp "polyglot -noini -ec $zelvo") ;;
    *) echo "unknown MATCH_ZELVO_ROUTE $route"; exit 1 ;;
esac
# Flags are called only with autoCallFlag; noGUI runs end only without the
# exit popup.
(cd "$out" && timeout 7200 xvfb-run -a xboard -noGUI \
    "${first[@]}" -fd "$out" \
    "${second[@]}" -sd "$out" \
    -matchGames "$games" -tc "$timeControl" -inc "$increment" \
    "${openings[@]}" \
    -sgf "$pgn" -autoCallFlag true -popupExitMessage false -saveSettingsOnExit false \
    -settingsFile "$out/xboard.settings" \
    -checkMates true -testClaims true -materialDraws true -ruleMoves 51 -repeatsToDraw 3 \
    -debugMode true -nameOfDebugFile "$out/xboard.debug" ${MATCH_XBOARD_ARGS:-} >"$out/xboard.out" 2>&1)
status=$?

if [ ! -s "$pgn" ]; then
    echo "FAIL: no games were played (xboard exit $status); see $out"
    tail -20 "$out/xboard.out"
    exit 1
fi

bash "$here/check-games.sh" "$pgn" "$games" "$opponent at $timeControl+$increment" || {
    echo "see $out"
    exit 1
}
