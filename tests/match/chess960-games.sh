#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Chess960 games through headless xboard (-variant fischerandom): Zelvo
# against Glaurung and Stockfish (both through Debian's polyglot, which
# switches on their UCI_Chess960), over both of Zelvo's protocols: xboard
# protocol 2 directly, and UCI behind polyglot. Each pairing plays GAMES games
# from the start positions of chess960-starts.fen, each position twice with
# colours swapped, and is checked by run-match.sh: no illegal move, time
# forfeit, crash, disconnect or false claim, and every game in the variant.
#
#   chess960-games.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OUTPUT_DIR]
#
# Defaults: 4 games a pairing at 0:20 + 0.2 s. Each pairing's PGN and logs
# stay in OUTPUT_DIR/OPPONENT-ROUTE (default: a new temporary folder).
# Needs xboard, xvfb, polyglot, glaurung and stockfish (apt-get install
# stockfish; the rest are in install-deps.sh). Exit 0 when every pairing
# ended normally, 1 otherwise, 77 when a tool is missing.
set -u
zelvo=${1:?usage: chess960-games.sh ZELVO [GAMES] [TIME_CONTROL] [INCREMENT] [OUTPUT_DIR]}
games=${2:-4}
timeControl=${3:-0:20}
increment=${4:-0.2}
out=${5:-$(mktemp -d -t zelvo-chess960.XXXXXX)}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
export PATH="$PATH:/usr/games"
for tool in xboard Xvfb xauth xdpyinfo polyglot glaurung stockfish; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

failed=0
summary=()
for opponent in glaurung stockfish; do
    for route in protocol2 uci; do
        dir="$out/$opponent-$route"
        echo "=== Zelvo ($route) vs $opponent: $games games at $timeControl+$increment"
        MATCH_OUTPUT_DIR="$dir" MATCH_VARIANT=fischerandom MATCH_ZELVO_ROUTE=$route \
            bash "$here/run-match.sh" "$zelvo" "$games" "$timeControl" "$increment" "$opponent" | tee "$dir.log"
        status=${PIPESTATUS[0]}
        ((status == 0)) || failed=1
        summary+=("$route vs $opponent: $(grep '^Zelvo vs' "$dir.log" | sed 's/.*): //')$( ((status == 0)) || echo "  FAILED")")
    done
done
echo "=== Chess960 summary (Zelvo's score; results and logs in $out)"
printf '  %s\n' "${summary[@]}"
exit $failed
