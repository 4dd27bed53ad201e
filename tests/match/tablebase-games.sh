#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Endgame table starts played out in headless xboard against a Debian engine
# without tables: Zelvo gets the tables of tests/data/syzygy through xboard's
# egtpath (-egtFormats), each start is played with both colours
# (run-match.sh), and every game must end normally with Zelvo scoring at
# least what the tables give its side: every won start converted (by mate,
# within the 50-move rule), every drawn one held. The table result of each
# start is Debian's fathom's. Not part of CI: a few minutes of games.
#
#   tablebase-games.sh ZELVO [OPPONENT] [TIME_CONTROL] [INCREMENT]
#
# OPPONENT as for run-match.sh (default fairymax). Exit codes: 0 every game
# as the tables say, 1 otherwise, 77 when xboard, the opponent or fathom is
# missing.
set -u
zelvo=${1:?usage: tablebase-games.sh ZELVO [OPPONENT] [TIME_CONTROL] [INCREMENT]}
opponent=${2:-fairymax}
timeControl=${3:-0:30}
increment=${4:-0.3}
here=$(cd "$(dirname "$0")" && pwd)
tables=$(cd "$here/../data/syzygy" && pwd)
export PATH="$PATH:/usr/games"
command -v fathom >/dev/null || { echo "SKIP: fathom is not installed"; exit 77; }

out=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-tablebase-games.XXXXXX")
# Won starts of the common endings, the strong side to move and not, and a
# drawn one whose defender must hold.
cat >"$out/starts.fen" <<'FENS'
8/8/8/4k3/8/8/8/KR6 w - - 0 1
8/8/8/3k4/8/8/1r6/2Q1K3 w - - 0 1
4k3/8/4K3/4P3/8/8/8/8 w - - 0 1
8/8/3k4/8/2r5/8/4K3/4R3 w - - 0 1
FENS
games=$((2 * $(wc -l <"$out/starts.fen")))

MATCH_ZELVO_ROUTE=protocol2 MATCH_OPENINGS_FEN="$out/starts.fen" MATCH_OUTPUT_DIR="$out" \
    MATCH_XBOARD_ARGS="-egtFormats syzygy:$tables ${MATCH_XBOARD_ARGS:-}" \
    bash "$here/run-match.sh" "$zelvo" "$games" "$timeControl" "$increment" "$opponent"
status=$?
[ $status = 77 ] && exit 77

# Zelvo's points in each game against what the tables give its side (the
# FEN tag follows the players and the result in xboard's PGN).
failed=$((status != 0))
checked=0
while IFS='|' read -r fen white black result; do
    expected=$(fathom --path="$tables" "$fen" | sed -n 's/^\[Result "\(.*\)"\]$/\1/p')
    points() {  # points of the side $2 (white/black) in result $1
        case "$1" in 1-0) [ "$2" = white ] && echo 2 || echo 0 ;; 0-1) [ "$2" = black ] && echo 2 || echo 0 ;;
        1/2-1/2) echo 1 ;; *) echo -1 ;; esac
    }
    if [[ ${white,,} == *zelvo* ]]; then side=white; else side=black; fi
    got=$(points "$result" "$side")
    owed=$(points "$expected" "$side")
    checked=$((checked + 1))
    if [ "$got" -lt "$owed" ]; then
        echo "FAIL: $fen: Zelvo ($side) scored $result, the tables give $expected"
        failed=1
    else
        echo "ok: $fen: Zelvo ($side) $result (tables: $expected)"
    fi
done < <(awk -F'"' '/^\[White /{w=$2} /^\[Black /{b=$2} /^\[Result /{r=$2} /^\[FEN /{print $2 "|" w "|" b "|" r}' \
    "$out/games.pgn")
[ "$checked" = "$games" ] || { echo "FAIL: $checked of $games games in the PGN"; failed=1; }
if [ $failed = 0 ]; then rm -rf "$out"; echo "tablebase games: all $games as the tables say"; else echo "kept: $out"; fi
exit $failed
