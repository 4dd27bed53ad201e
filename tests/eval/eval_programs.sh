#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs `eval` of the engine executables over a table of positions: each run
# must end with an "Evaluation: N" line, and when two executables are given
# their whole outputs must be identical. Also checks the start position
# default and the answer to a malformed FEN (one stderr line, exit code 2).
# Usage: eval_programs.sh ZELVO ZELVO_POPCNT|- TABLE
set -u
zelvo=$1
popcnt=$2
table=$3
passed=0
failed=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

check() {
    local name=$1 ok=$2
    if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}

while IFS= read -r fen; do
    [[ -z $fen || $fen == \#* ]] && continue
    # The FEN fields go on as separate arguments, as a user types them.
    # shellcheck disable=SC2086
    a=$("$zelvo" eval $fen)
    status=$?
    ok=1
    if ((status != 0)); then
        echo "$zelvo exited $status on '$fen'"
        ok=0
    elif ! [[ $(tail -n 1 <<<"$a") =~ ^Evaluation:\ -?[0-9]+$ ]]; then
        echo "'$fen': last line is '$(tail -n 1 <<<"$a")'"
        ok=0
    fi
    if [[ $popcnt != - ]]; then
        # shellcheck disable=SC2086
        b=$("$popcnt" eval $fen)
        if [[ $a != "$b" ]]; then
            echo "'$fen': the two builds print different output"
            diff <(echo "$a") <(echo "$b") | head -n 10
            ok=0
        fi
    fi
    check "$fen" "$ok"
done <"$table"

# No FEN means the initial position.
default=$("$zelvo" eval)
initial=$("$zelvo" eval rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1)
check "eval without a FEN" "$([[ $default == "$initial" && $(tail -n 1 <<<"$default") == "Evaluation: 0" ]] && echo 1 || echo 0)"

# A malformed FEN: nothing on stdout, one line on stderr, exit code 2.
# A rank of seven squares and a letter that is no piece are malformed too.
# The next three are well formed but have a pawn on the first or last rank,
# whose terms would be read from outside the pawn tables (the last one has
# touching kings too, which the tool would show); the last has two white kings.
for bad in "garbage" "8/8/8/8/8/8/8/8 w - - 0 1" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRRRRRRRRR w - - 0 1" \
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w - - 0 1" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - - 0 1" \
    "8/4k3/8/8/4P3/8/8/K6p w - - 0 1" "P3k3/8/8/8/8/8/8/4K2p w - - 0 1" "Kk6/8/8/8/8/8/4P3/7p w - - 0 1" \
    "4k3/8/8/8/8/8/8/K3K3 w - - 0 1"; do
    # shellcheck disable=SC2086
    out=$("$zelvo" eval $bad 2>"$errors")
    status=$?
    lines=$(wc -l <"$errors")
    check "malformed FEN '$bad' (exit $status, $lines stderr lines)" "$([[ $status == 2 && -z $out && $lines == 1 ]] && echo 1 || echo 0)"
done

echo "eval table: $passed passed, $failed failed"
((failed == 0 && passed > 0))
