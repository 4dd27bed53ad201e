#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The engine's command line as a person at a terminal meets it: --help and
# --version answer on standard output with exit code 0; an unknown argument
# and every tool's bad arguments are refused on standard error with the
# usage and exit code 2, at once, without the engine reading its input; the
# version is the project's, the same one the engine names itself by in both
# protocols.
# Usage: command_line.sh ZELVO VERSION
set -u
zelvo=$1
version=$2
passed=0
failed=0
tmp=$(mktemp -d)
# Standard input that never ends: a run that wrongly starts the engine
# waits on it until the time limit instead of ending at once.
exec 3< <(sleep 600)
idle=$!
trap 'kill "$idle" 2>/dev/null; rm -rf "$tmp"' EXIT

check() {
    local name=$1 ok=$2
    if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}

# ARGUMENTS | EXIT | STREAM (out, err) | what the first line of that stream
# must match (an extended regular expression) | a line the stream must
# also hold, as a fixed string (empty: none). The other stream must be
# empty.
cases=(
    "--help|0|out|^Zelvo $version, a chess engine|zelvo perft DEPTH [FEN]"
    "-h|0|out|^Zelvo $version, a chess engine|zelvo bench [DEPTH [THREADS]]"
    "bench --help|0|out|^Zelvo $version, a chess engine|zelvo eval [FEN]"
    "perft 3 -h|0|out|^Zelvo $version, a chess engine|docs/gui.md in the sources"
    "--version|0|out|^Zelvo $version\$|"
    "--version extra|2|err|^zelvo: unknown argument 'extra'\$|zelvo perft DEPTH [FEN]"
    "foo|2|err|^zelvo: unknown argument 'foo'\$|zelvo bench [DEPTH [THREADS]]"
    "--foo|2|err|^zelvo: unknown argument '--foo'\$|Run 'zelvo --help' for more."
    "xboard|2|err|^zelvo: unknown argument 'xboard'\$|the engine of a chess GUI"
    "perft|2|err|^perft: DEPTH is missing\$|usage: zelvo perft DEPTH [FEN]"
    "perft x|2|err|^perft: DEPTH must be a whole number from 0 to 32, not 'x'\$|usage: zelvo perft DEPTH [FEN]"
    "perft 33|2|err|^perft: DEPTH must be a whole number from 0 to 32, not '33'\$|usage: zelvo perft DEPTH [FEN]"
    "perft -1|2|err|^perft: DEPTH must be|usage: zelvo perft DEPTH [FEN]"
    "perft 1 garbage|2|err|^perft: malformed FEN: garbage\$|"
    "perft 1 P3k3/8/8/8/8/8/8/4K3 w - - 0 1|2|err|^perft: illegal position: |"
    "eval garbage|2|err|^eval: malformed FEN: garbage\$|"
    "bench x|2|err|^bench: DEPTH must be a whole number from 1 to 31, not 'x'\$|usage: zelvo bench [DEPTH [THREADS]]"
    "bench 0|2|err|^bench: DEPTH must be a whole number from 1 to 31, not '0'\$|usage: zelvo bench [DEPTH [THREADS]]"
    "bench 32|2|err|^bench: DEPTH must be|usage: zelvo bench [DEPTH [THREADS]]"
    "bench 1 0|2|err|^bench: THREADS must be a whole number from 1 to 256, not '0'\$|usage: zelvo bench [DEPTH [THREADS]]"
    "bench 1 257|2|err|^bench: THREADS must be|usage: zelvo bench [DEPTH [THREADS]]"
    "bench 1 1 x|2|err|^bench: unexpected argument 'x'\$|usage: zelvo bench [DEPTH [THREADS]]"
    "--book|2|err|^zelvo: --book needs a FILE\$|zelvo --book FILE"
    "--book a.bin b|2|err|^zelvo: unknown argument 'b'\$|Run 'zelvo --help' for more."
    # Good arguments still answer on standard output alone.
    "perft 1|0|out|^b1a3: 1\$|Nodes searched: 20"
    "eval|0|out|^Position: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\$|Evaluation: 0"
    "bench 1 1|0|out|^Search memory: |Threads: 1"
)

for row in "${cases[@]}"; do
    IFS='|' read -r arguments code stream first line <<<"$row"
    # The arguments split at spaces, as a user types them.
    # shellcheck disable=SC2086
    timeout 30 "$zelvo" $arguments <&3 >"$tmp/out" 2>"$tmp/err"
    status=$?
    if [[ $stream == out ]]; then other=err; else other=out; fi
    ok=1
    why=()
    ((status == code)) || { ok=0; why+=("exit $status, not $code"); }
    [[ -s $tmp/$other ]] && { ok=0; why+=("std$other not empty: $(head -n 1 "$tmp/$other")"); }
    [[ $(head -n 1 "$tmp/$stream") =~ $first ]] || { ok=0; why+=("first line of std$stream: $(head -n 1 "$tmp/$stream")"); }
    if [[ -n $line ]] && ! grep -qF -- "$line" "$tmp/$stream"; then
        ok=0
        why+=("no '$line' in std$stream")
    fi
    check "zelvo $arguments: ${why[*]:-}" "$ok"
done

# Refusals name a usage line of the tool they refuse and nothing else.
timeout 30 "$zelvo" bench x <&3 2>"$tmp/err" >/dev/null
check "a bench refusal shows only bench's usage" \
    "$([[ $(grep -c '^usage: ' "$tmp/err") == 1 && $(grep -c 'perft\|eval' "$tmp/err") == 0 ]] && echo 1 || echo 0)"

# One version everywhere: what --version says is the name the engine gives
# itself in UCI ("id name") and in xboard (the myname feature).
named=$(timeout 30 "$zelvo" --version <&3)
uci=$(printf 'uci\nquit\n' | timeout 60 "$zelvo" | sed -n 's/^id name //p')
check "UCI id name '$uci' is '$named'" "$([[ $uci == "$named" ]] && echo 1 || echo 0)"
xboard=$(printf 'xboard\nprotover 2\nquit\n' | timeout 60 "$zelvo" | sed -n 's/.*myname="\([^"]*\)".*/\1/p')
check "xboard myname '$xboard' is '$named'" "$([[ $xboard == "$named" ]] && echo 1 || echo 0)"

# --book FILE is the engine with its book on: the options start from it (the
# file is read when the book is first needed).
options=$(printf 'uci\nquit\n' | timeout 60 "$zelvo" --book "$tmp/my book.bin" | sed -n 's/^option name //p')
check "--book turns OwnBook on" "$(grep -qx 'OwnBook type check default true' <<<"$options" && echo 1 || echo 0)"
check "--book names the Book File" \
    "$(grep -qxF "Book File type string default $tmp/my book.bin" <<<"$options" && echo 1 || echo 0)"

echo "command line: $passed passed, $failed failed"
((failed == 0 && passed > 0))
