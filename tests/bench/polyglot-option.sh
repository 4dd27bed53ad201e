#!/usr/bin/env bash
# Whether bench/polyglot-option.pl reads from polyglot's log that its UCI
# engine has an option's value: set by a setoption (a check option's 1 as
# true), or left at the engine's default, which polyglot does not send
# (Stockfish's UCI_Elo 1350); and not for a value the engine never got, even
# when the log names the option.
#
#   polyglot-option.sh [POLYGLOT-OPTION.PL]
set -u
here=$(cd "$(dirname "$0")" && pwd)
script=${1:-$here/../../bench/polyglot-option.pl}
log=$here/polyglot-stockfish.log
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gzip -c "$log" >"$work/polyglot.log.gz"

# log | option | value | expected exit status | why
while IFS='|' read -r file option value expected why; do
    [ -n "$file" ] || continue
    case "$file" in plain) path=$log ;; gzipped) path=$work/polyglot.log.gz ;; *) path=$work/$file ;; esac
    perl "$script" "$path" "$option" "$value" 2>/dev/null
    status=$?
    if [ "$status" != "$expected" ]; then
        echo "FAIL: $option=$value in $file: exit $status, expected $expected ($why)"
        failures=$((failures + 1))
    fi
done <<'CASES'
plain|UCI_Elo|1350|0|the engine's default, not sent
gzipped|UCI_Elo|1350|0|the same in a gzipped log
plain|UCI_Elo|1400|1|named in the log, but the engine has 1350
plain|UCI_LimitStrength|1|0|a check option sent as true
plain|UCI_LimitStrength|0|1|sent as true, not false
plain|Syzygy50MoveRule|1|0|a check option left at its default true
plain|Syzygy50MoveRule|0|1|its default is true, not false
plain|Move Overhead|100|0|a name with a space, sent
plain|Move|100|1|only the start of a name
plain|Skill Level|5|1|never set
missing.log|UCI_Elo|1350|2|no log to read
CASES

[ "$failures" -eq 0 ] && echo "polyglot-option: all checks passed"
exit $((failures > 0))
