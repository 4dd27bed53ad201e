#!/usr/bin/env bash
# The table of tablebase positions (tablebase_positions.txt) against Debian's
# command-line prober `fathom`: each position's line must be what fathom says
# of its FEN now, on the tables of TABLE_FOLDER, whose files must match their
# SHA256SUMS. The engine's unit tests (tablebase_test.cpp) compare the
# engine's probes with the same lines, so the two together compare the
# engine with fathom.
#
# A line: FEN | WDL DTZ | win MOVES | draw MOVES | loss MOVES | rank MOVE=RANK ...
#   WDL, DTZ  fathom's result of the position for the side to move, with the
#             FEN's 50-move counter ([WDL], [DTZ]);
#   win, draw, loss  its moves by the result after them ([WinningMoves],
#             [DrawingMoves]: cursed wins, draws and blessed losses,
#             [LosingMoves]), in fathom's SAN;
#   rank      the rank of each move in fathom's ranking by the DTZ tables
#             (Stockfish's root ranking on a scale of 1000).
#
# usage: tablebase_fathom.sh TABLE TABLE_FOLDER            compare
#        tablebase_fathom.sh --record TABLE TABLE_FOLDER   rewrite each line from its FEN
set -uo pipefail
record=0
if [ "${1:-}" = --record ]; then record=1; shift; fi
table=${1:?usage: tablebase_fathom.sh [--record] TABLE TABLE_FOLDER}
folder=${2:?usage: tablebase_fathom.sh [--record] TABLE TABLE_FOLDER}

fathom=$(command -v fathom || echo /usr/games/fathom)
if ! [ -x "$fathom" ]; then
    echo "tablebase_fathom.sh: Debian's fathom is not installed (apt-get install fathom)" >&2
    if [ "${ZELVO_REQUIRE_ALL:-0}" = 1 ]; then exit 1; fi
    exit 77
fi
if ! (cd "$folder" && sha256sum --quiet -c SHA256SUMS); then
    echo "tablebase_fathom.sh: the tables in $folder do not match their SHA256SUMS" >&2
    exit 1
fi

# One position's line from fathom's output.
describe() {
    local fen=$1 out
    out=$("$fathom" --path="$folder" "$fen" 2>&1) || { echo "$fen | fathom failed: $out"; return; }
    awk -v fen="$fen" '
        function tag(name,   s) {
            s = $0; sub("^\\[" name " \"", "", s); sub("\"\\]$", "", s); gsub(",", "", s); return s
        }
        /^\[WDL / { wdl = tag("WDL") }
        /^\[DTZ / { dtz = tag("DTZ") }
        /^\[WinningMoves / { win = tag("WinningMoves") }
        /^\[DrawingMoves / { draw = tag("DrawingMoves") }
        /^\[LosingMoves / { loss = tag("LosingMoves") }
        / moves returned from DTZ probe$/ { dtzList = 1; next }
        / moves returned from WDL probe$/ { dtzList = 0 }
        dtzList && / rank = / { ranks = ranks " " $1 "=" $4 }
        END {
            line = fen " | " wdl " " dtz " | win"
            if (win != "") line = line " " win
            line = line " | draw"
            if (draw != "") line = line " " draw
            line = line " | loss"
            if (loss != "") line = line " " loss
            print line " | rank" ranks
        }' <<<"$out"
}

failures=0 count=0
output=()
while IFS= read -r line || [ -n "$line" ]; do
    if [[ -z "$line" || "$line" == \#* ]]; then
        output+=("$line")
        continue
    fi
    fen=${line%% |*}
    expected=$(describe "$fen")
    output+=("$expected")
    count=$((count + 1))
    if ((!record)) && [ "$line" != "$expected" ]; then
        echo "MISMATCH for $fen"
        echo "  table:  $line"
        echo "  fathom: $expected"
        failures=$((failures + 1))
    fi
done <"$table"

if ((record)); then
    printf '%s\n' "${output[@]}" >"$table"
    echo "recorded $count positions in $table"
    exit 0
fi
echo "$count positions compared with fathom: $((count - failures)) agree, $failures differ"
((failures == 0))
