#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Zelvo's book lookups against Debian's polyglot on the same books. polyglot
# builds a small book from a PGN here (make-book), and, as a UCI adapter
# with its own book on (best move, no random choice), answers a "go" from
# the book itself in every position the book holds. Zelvo walks through the
# book along lines of its own weighted draws; in each position reached,
# Zelvo with Best Book Move and polyglot must agree on whether the position
# is in the book and, if so, on the move. The same runs on Debian's
# gnuchess-book when it is installed, a real book with castling and
# en-passant positions.
# Skipped (exit code 77) without polyglot, or, for the second book, without
# gnuchess-book, unless ZELVO_REQUIRE_ALL=1 (then a missing tool fails).
# Usage: book_polyglot.sh ZELVO PGN
set -u
zelvo=$1
pgn=$2
export PATH="$PATH:/usr/games"
gnuchessBook=${ZELVO_GNUCHESS_BOOK:-/usr/share/games/gnuchess/book.bin}
required=${ZELVO_REQUIRE_ALL:-0}

missing() {
    if [[ $required == 1 ]]; then
        echo "FAIL: $1 is not installed (tests/match/install-deps.sh installs it)"
        exit 1
    fi
    echo "SKIPPED: $1 is not installed (tests/match/install-deps.sh installs it)"
    exit 77
}
command -v polyglot >/dev/null || missing polyglot

passed=0
failed=0
tmp=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$tmp"' EXIT

check() {
    local name=$1 ok=$2
    if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}

# start NAME COMMAND...: the command reads fifo NAME.in and writes NAME.out;
# this shell writes to descriptor IN_NAME and reads from OUT_NAME.
declare -A inFd outFd
round=0
start() {
    local name=$1 fifo
    shift
    fifo=$tmp/$round-$name
    mkfifo "$fifo.in" "$fifo.out"
    "$@" <"$fifo.in" >"$fifo.out" 2>"$fifo.err" &
    pids+=($!)
    exec {in}>"$fifo.in" {out}<"$fifo.out"
    inFd[$name]=$in
    outFd[$name]=$out
}
send() { printf '%s\n' "$2" >&"${inFd[$1]}"; }

# ask NAME MOVES: "go depth 1" after the moves from the initial position;
# sets `answer` to "book MOVE" when the answer came from a book, "search
# MOVE" otherwise. Zelvo names its book moves with "info string book move";
# polyglot sends its fixed line "info depth 1 time 0 nodes 0 nps 0 cpuload 0"
# before its own book move, where a searching engine sends a score.
ask() {
    local name=$1 moves=$2 line source=search
    send "$name" "position startpos${moves:+ moves $moves}"
    send "$name" "go depth 1"
    while IFS= read -r -t 30 line <&"${outFd[$name]}"; do
        line=${line%$'\r'}
        case $line in
            "info string book move "*) source=book ;;
            "info depth 1 time 0 nodes 0 nps 0 cpuload 0") source=book ;;
            bestmove*)
                line=${line#bestmove }
                answer="$source ${line%% *}"
                return 0
                ;;
        esac
    done
    answer="no answer"
}

handshake() {
    local name=$1 line
    send "$name" "uci"
    shift
    for option in "$@"; do send "$name" "setoption name $option"; done
    send "$name" "isready"
    while IFS= read -r -t 30 line <&"${outFd[$name]}"; do
        [[ ${line%$'\r'} == readyok ]] && return 0
    done
    return 1
}

# compare LABEL BOOK WALKS PLIES: WALKS lines of Zelvo's weighted draws, each
# to PLIES plies or to the end of the book, and every position on them asked
# of both.
compare() {
    local label=$1 book=$2 walks=$3 plies=$4
    round=$((round + 1))
    start walker env ZELVO_BOOK_SEED=20240229 "$zelvo"
    start best "$zelvo"
    start polyglot polyglot -noini -ec "$zelvo" -pg Book=true -pg "BookFile=$book" -pg BookRandom=false
    handshake walker "OwnBook value true" "Book File value $book" || { check "$label: the walker starts" 0; return; }
    handshake best "OwnBook value true" "Best Book Move value true" "Book File value $book" ||
        { check "$label: Zelvo starts" 0; return; }
    handshake polyglot || { check "$label: polyglot starts" 0; return; }

    declare -A seen=()
    local walk ply moves zelvoAnswer polyglotAnswer inBook=0 outOfBook=0 agree=0 total=0 disagreements=""
    for ((walk = 0; walk < walks; walk++)); do
        moves=""
        for ((ply = 0; ply <= plies; ply++)); do
            if [[ -z ${seen[x$moves]:-} ]]; then
                seen[x$moves]=1
                ask best "$moves"
                zelvoAnswer=$answer
                ask polyglot "$moves"
                polyglotAnswer=$answer
                total=$((total + 1))
                if [[ $zelvoAnswer == "$polyglotAnswer" || ($zelvoAnswer == search* && $polyglotAnswer == search*) ]]; then
                    agree=$((agree + 1))
                    [[ $zelvoAnswer == book* ]] && inBook=$((inBook + 1)) || outOfBook=$((outOfBook + 1))
                else
                    disagreements+=$'\n'"  after '${moves:-the initial position}': Zelvo $zelvoAnswer, polyglot $polyglotAnswer"
                fi
            fi
            ask walker "$moves"
            [[ $answer == book* ]] || break
            moves="${moves:+$moves }${answer#book }"
        done
    done
    for name in walker best polyglot; do send "$name" quit; done
    echo "$label: $total positions, $inBook in the book, $outOfBook out of it; polyglot and Zelvo agree on $agree${disagreements}"
    check "$label: Zelvo and polyglot agree in every position" "$((agree == total))"
    check "$label: the walks met at least $5 book positions" "$((inBook >= $5))"
    check "$label: the walks left the book" "$((outOfBook > 0))"
}

# A small book from the PGN, its games given results in turn so that the
# moves carry different weights (make-book weighs a move by its results).
perl -pe 'BEGIN { @r = ("1-0", "1/2-1/2", "0-1", "1-0"); }
          if (/^\[Result /) { $r = $r[$n++ % 4]; $_ = "[Result \"$r\"]\n"; }
          s/ \*\s*$/ $r\n/ if !/^\[/;' "$pgn" >"$tmp/games.pgn"
polyglot make-book -pgn "$tmp/games.pgn" -bin "$tmp/small.bin" -min-game 1 >"$tmp/make-book.log" 2>&1
check "polyglot make-book builds a book from the PGN" "$([[ -s $tmp/small.bin ]] && echo 1 || echo 0)"
[[ -s $tmp/small.bin ]] && compare "book made from $(basename "$pgn")" "$tmp/small.bin" 12 12 5

if [[ -r $gnuchessBook ]]; then
    compare "gnuchess-book" "$gnuchessBook" 16 24 150
elif [[ $required == 1 ]]; then
    check "gnuchess-book is installed ($gnuchessBook)" 0
else
    echo "SKIPPED: the gnuchess-book part: $gnuchessBook is not installed"
fi

echo "book against polyglot: $passed passed, $failed failed"
((failed == 0 && passed > 0))
