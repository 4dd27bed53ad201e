#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Elo of a Zelvo build or setting against another, or against an engine from
# Debian: games through headless xboard (tests/match/run-match.sh) from the
# opening set, each opening played twice with colours swapped, in batches of
# a few opening pairs (one xboard run each). After every batch it prints the
# score from the first engine's view and the Elo difference with its 95%
# interval; with --sprt it also runs a sequential test after every batch and
# stops as soon as the test decides. The statistics are bench/elo-stats.pl's
# (see its header): the interval and the test use the pentanomial counts of
# the opening pairs (logistic Elo, normal/GSPRT approximation of the
# log-likelihood ratio); the per-game (trinomial) interval is shown beside.
#
#   bench/elo.sh [OPTIONS] FIRST SECOND
#
# FIRST is a Zelvo executable. SECOND is another Zelvo executable (or the same
# one with other settings), or one of fairymax, phalanx, gnuchess (xboard
# engines) and glaurung, toga2, stockfish (UCI engines, behind Debian's
# polyglot; a check option of theirs is set as NAME=1 or NAME=0).
# Settings follow an engine after commas (quote the whole when a name holds a
# space):
#   uci          Zelvo as a UCI engine behind polyglot (default: the xboard
#                protocol, version 2, as xboard starts it)
#   threads=N    search threads: "cores N" in xboard, Threads in UCI
#   name=NAME    the side's name in the PGN and the report
#   NAME=VALUE   an engine option: "option NAME=VALUE" over xboard,
#                "setoption name NAME value VALUE" over UCI; Zelvo's are
#                "Time Usage" (percent of its usual time, 100) and
#                "Move Overhead" (ms, 0)
# for example
#   bench/elo.sh "build/release/zelvo,Time Usage=200" build/release/zelvo
#   bench/elo.sh --sprt 0 10 --clock 40/20 new/zelvo old/zelvo
#   bench/elo.sh "build/release/zelvo,uci" glaurung
#
# Options:
#   --games N        games to play (default 100: each of the 50 openings
#                    twice); with --sprt the most it plays (default 20000).
#                    An odd number is rounded up: games come in pairs.
#   --sprt ELO0 ELO1 test H0 "Elo = ELO0" against H1 "Elo = ELO1" (the
#                    first engine's Elo gain), checked after every batch
#   --alpha A, --beta B  the test's error rates (default 0.05 each: it stops
#                    at LLR <= -2.94 or >= 2.94)
#   --clock CLOCK    MOVES/SECONDS, e.g. 40/20: 40 moves in 20 s, no
#                    increment; SECONDS+INCREMENT, e.g. 10+0.1: sudden death
#                    with an increment a move (default 10+0.1). SECONDS may
#                    be written M:SS.
#   --batch PAIRS    opening pairs per xboard run (default 2: 4 games)
#   --openings FILE  set-up positions, one FEN a line (default
#                    bench/smp-openings.fen, 50 positions), used in turn and
#                    from the top again when the match is longer. phalanx
#                    takes no set-up position: against it the openings are the
#                    20 move sequences of tests/match/openings.pgn.
#   --out DIR        keep every batch (PGN, xboard's and polyglot's logs,
#                    gzipped once checked) and the report here (default: a new
#                    folder in $TMPDIR, else /tmp). A folder that holds this match's
#                    batches from before carries on after them (a batch cut
#                    short is played again): the match resumes, or grows to a
#                    larger --games.
#
# Pondering is off on both sides. Both get xboard's hash size (memory).
# polyglot hands its UCI engine no increment that is not a whole number of
# seconds (at 10+0.1 it tells the engine 10+0, while xboard's clock still
# adds the 0.1 s): the report says so for such a side.
# Each batch is checked in the logs: every engine option sent to the engine
# (xboard's debug log; for a UCI side polyglot's log shows the setoption,
# or that polyglot sent none because the engine's default is that value,
# bench/polyglot-option.pl), every threads=N put into the engine's "cores" line; a setting that did not
# arrive stops the match.
# The peers are Debian packages (apt-get install fairymax phalanx gnuchess
# glaurung toga2 stockfish polyglot, with xboard and xvfb); the CI tests need only
# those tests/match/install-deps.sh installs.
# Exit status: 0 when the games were played (games lost on time or by a
# crash count as played and are listed), 1 when a batch played no game or a
# setting did not reach its engine, 2 for bad arguments.
# Run it on an otherwise idle machine: with the cores busy, timed games
# measure the load as much as the engines.
set -u
here=$(cd "$(dirname "$0")" && pwd)
match="$here/../tests/match/run-match.sh"
stats="$here/elo-stats.pl"
export PATH="$PATH:/usr/games"

usage() {
    sed -n '/^#   bench\/elo.sh \[OPTIONS\]/,/^# Pondering/p' "$0" | sed 's/^# \{0,1\}//' | head -n -1 >&2
    exit 2
}
fail() { echo "elo.sh: $*" >&2; exit 2; }

games=""
sprt=()
alpha=0.05
beta=0.05
clock=10+0.1
batch=2
openings=""
out=""
sides=()
while [ $# -gt 0 ]; do
    case "$1" in
        --games) games=${2:?}; shift 2 ;;
        --sprt) sprt=("${2:?}" "${3:?}"); shift 3 ;;
        --alpha) alpha=${2:?}; shift 2 ;;
        --beta) beta=${2:?}; shift 2 ;;
        --clock) clock=${2:?}; shift 2 ;;
        --batch) batch=${2:?}; shift 2 ;;
        --openings) openings=${2:?}; [[ $openings == /* ]] || openings=$PWD/$openings; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        -*) fail "unknown option $1" ;;
        *) sides+=("$1"); shift ;;
    esac
done
[ ${#sides[@]} -eq 2 ] || usage
[[ $batch =~ ^[1-9][0-9]*$ ]] || fail "--batch takes a positive number of opening pairs"
if [ -z "$games" ]; then
    games=$([ ${#sprt[@]} -gt 0 ] && echo 20000 || echo 100)
fi
[[ $games =~ ^[1-9][0-9]*$ ]] || fail "--games takes a positive number"
pairs=$(((games + 1) / 2))
sprtArgs=()
[ ${#sprt[@]} -gt 0 ] && sprtArgs=(--sprt "${sprt[@]}" "$alpha" "$beta")
# Refuses bad bounds or error rates before any game is played.
perl "$stats" "${sprtArgs[@]}" wdl 1 1 1 >/dev/null 2>&1 || fail "bad --sprt, --alpha or --beta"

# The clock: xboard's -tc (minutes:seconds), -inc and, for moves per
# session, -mps.
minutesSeconds() {
    case "$1" in
        *:*) echo "$1" ;;
        *) printf '%d:%02d' $(($1 / 60)) $(($1 % 60)) ;;
    esac
}
if [[ $clock =~ ^([0-9]+)/([0-9]+|[0-9]+:[0-5][0-9])s?$ ]]; then
    tc=$(minutesSeconds "${BASH_REMATCH[2]}") inc=-1 clockArgs="-mps ${BASH_REMATCH[1]}"
elif [[ $clock =~ ^([0-9]+|[0-9]+:[0-5][0-9])\+([0-9]+(\.[0-9]+)?)$ ]]; then
    tc=$(minutesSeconds "${BASH_REMATCH[1]}") inc=${BASH_REMATCH[2]} clockArgs=""
else
    fail "--clock takes MOVES/SECONDS (40/20) or SECONDS+INCREMENT (10+0.1)"
fi

# Each side: its engine, route, threads, name and options, from the engine
# argument and its settings.
declare -A engine route threads name options label
peers=" fairymax phalanx gnuchess glaurung toga2 stockfish "
for i in 0 1; do
    side=$([ $i = 0 ] && echo first || echo second)
    IFS=, read -r -a parts <<<"${sides[$i]}"
    what=${parts[0]}
    threads[$side]="" name[$side]="" options[$side]="" label[$side]=""
    if [ $i = 1 ] && [[ $peers == *" $what "* ]]; then
        command -v "$what" >/dev/null || fail "$what is not installed (apt-get install $what)"
        engine[$side]=$what
        case "$what" in glaurung|toga2|stockfish) route[$side]="uci (polyglot)" ;; *) route[$side]=xboard ;; esac
        label[$side]=$what
    else
        [ -x "$what" ] && [ -f "$what" ] ||
            fail "$what is no executable$([ $i = 1 ] && echo " nor one of$peers")"
        engine[$side]=$(cd "$(dirname "$what")" && pwd)/$(basename "$what")
        route[$side]="xboard protocol 2"
        label[$side]=zelvo
    fi
    for setting in "${parts[@]:1}"; do
        case "$setting" in
            uci)
                [[ ${engine[$side]} == /* ]] || fail "$what takes no uci setting: its protocol is fixed"
                route[$side]="uci (polyglot)"
                label[$side]+=-uci ;;
            threads=*)
                threads[$side]=${setting#threads=}
                [[ ${threads[$side]} =~ ^[1-9][0-9]*$ ]] || fail "threads takes a positive number: $setting"
                label[$side]+=-t${threads[$side]} ;;
            name=*) name[$side]=${setting#name=} ;;
            ?*=*)
                options[$side]+=${options[$side]:+,}$setting
                label[$side]+=-$(tr -d ' =' <<<"$setting") ;;
            *) fail "unknown setting '$setting' of ${parts[0]}" ;;
        esac
    done
done
[ -z "${name[first]}" ] && name[first]=${label[first]}
[ -z "${name[second]}" ] && name[second]=${label[second]}
if [ "${name[first]}" = "${name[second]}" ]; then
    name[first]+=-first
    name[second]+=-second
fi
[[ "${name[first]}${name[second]}" =~ [\ \"] ]] && fail "names take no spaces or quotes"

# The openings in play order: set-up positions, or for phalanx PGN games.
if [ "${engine[second]}" = phalanx ]; then
    [ -z "$openings" ] || fail "phalanx takes no set-up positions: it plays the openings of tests/match/openings.pgn"
    openings=$(cd "$here/../tests/match" && pwd)/openings.pgn
    openingsKind=pgn
    nOpenings=$(grep -c '^\[Event ' "$openings")
else
    openings=${openings:-$here/smp-openings.fen}
    [ -r "$openings" ] || fail "cannot read $openings"
    openingsKind=fen
    nOpenings=$(grep -c . "$openings")
fi
[ "$nOpenings" -gt 0 ] || fail "no openings in $openings"

# A Zelvo side's options must be ones it announces (xboard drops the rest
# without a word): asked before any game, so that a misspelt name costs no
# batch.
for side in first second; do
    [[ ${engine[$side]} == /* ]] && [ -n "${options[$side]}" ] || continue
    if [[ ${route[$side]} == uci* ]]; then
        announced=$(printf 'uci\nquit\n' | timeout 10 "${engine[$side]}" | sed -n 's/^option name \(.*\) type .*/\1/p')
    else
        announced=$(printf 'xboard\nprotover 2\nquit\n' | timeout 10 "${engine[$side]}" |
                    grep -o 'option="[^"]*"' | sed 's/^option="\(.*\) -[a-z]*.*/\1/')
    fi
    IFS=, read -r -a list <<<"${options[$side]}"
    for option in "${list[@]}"; do
        # polyglot keeps these two for itself: it sets them from xboard's
        # cores and memory.
        case "${option%%=*}" in
            Threads) fail "threads are a setting of their own: threads=${option#*=}" ;;
            Hash) fail "the hash size comes from xboard's memory, the same for both sides" ;;
        esac
        grep -qxF "${option%%=*}" <<<"$announced" ||
            fail "${engine[$side]} (${route[$side]}) has no option '${option%%=*}'; it offers: $(paste -sd, <<<"$announced" | sed 's/,/, /g')"
    done
done

out=${out:-$(mktemp -d -t zelvo-elo.XXXXXX)}
mkdir -p "$out" || fail "cannot make $out"
# xboard runs in each batch's folder: the folder is named from the root.
out=$(cd "$out" && pwd)
report="$out/report.txt"

describe() {
    local side=$1 text
    text="${name[$side]} (${engine[$side]}, ${route[$side]}"
    [ -n "${threads[$side]}" ] && text+=", threads ${threads[$side]}"
    [ -n "${options[$side]}" ] && text+=", ${options[$side]}"
    text+=")"
    if [[ ${route[$side]} == uci* ]] && [[ $inc =~ \.[0-9]*[1-9] ]]; then
        text+=" [polyglot passes no increment: its UCI engine is told ${clock%+*}+0]"
    fi
    echo "$text"
}
{
    echo "elo: $(describe first)"
    echo "  vs $(describe second)"
    echo "  clock $clock, pondering off, openings $openings ($nOpenings, each twice with colours swapped)"
    if [ ${#sprt[@]} -gt 0 ]; then
        echo "  SPRT elo0 ${sprt[0]} elo1 ${sprt[1]} alpha $alpha beta $beta, at most $((2 * pairs)) games, $batch pair(s) a batch"
    else
        echo "  $((2 * pairs)) games, $batch pair(s) a batch"
    fi
    # A rebuilt Zelvo is another match: its games do not join the old ones.
    for side in first second; do
        [[ ${engine[$side]} == /* ]] &&
            echo "  ${name[$side]}'s executable: sha256 $(sha256sum "${engine[$side]}" | cut -c1-16)"
    done
    echo "  output in $out"
} >"$out/match.new"

# A folder that holds batches of this same match carries on after them: the
# batches checked before are kept (a batch cut short is played again), so a
# long measurement stopped by hand or by a reboot resumes, and a longer
# --games adds to what was played. Another match's folder is refused.
played=0
batchNo=0
if [ -f "$out/match.txt" ]; then
    if ! diff -q <(sed '/^  [0-9]* games\|^  SPRT /d' "$out/match.txt") \
                 <(sed '/^  [0-9]* games\|^  SPRT /d' "$out/match.new") >/dev/null; then
        rm -f "$out/match.new"
        fail "$out holds another match (see its match.txt); give another --out"
    fi
    for dir in "$out"/batch-*; do
        [ -d "$dir" ] || continue
        if [ -f "$dir/checked" ] && [ "$dir" = "$(printf '%s/batch-%03d' "$out" $((batchNo + 1)))" ]; then
            batchNo=$((batchNo + 1))
            played=$((played + $(cat "$dir/checked")))
        else
            rm -rf "$dir"
        fi
    done
fi
mv "$out/match.new" "$out/match.txt"
if [ "$batchNo" -gt 0 ]; then
    { cat "$out/match.txt"; echo "  resumed: $((2 * played)) games of $batchNo batch(es) played before"; } | tee -a "$report"
else
    tee "$report" <"$out/match.txt"
fi
rm -f "$out/stats.err"

# Whether xboard's log (or polyglot's) shows each setting of a side reaching
# its engine; prints what did not.
checkSettings() {
    local side=$1 dir=$2 option prefix
    prefix=$([ "$side" = first ] && echo ">first : " || echo ">second: ")
    IFS=, read -r -a list <<<"${options[$side]}"
    for option in "${list[@]}"; do
        grep -qF "${prefix}option $option" "$dir/xboard.debug" ||
            echo "option '$option' was not sent to ${name[$side]} (xboard sends only the options an engine announces)"
        # polyglot sends no setoption for a value the engine has by default
        # (Stockfish's UCI_Elo 1350): that counts as set.
        if [ -f "$dir/$side-polyglot.log" ]; then
            perl "$here/polyglot-option.pl" "$dir/$side-polyglot.log" "${option%%=*}" "${option#*=}" ||
                echo "polyglot did not set '$option' in ${name[$side]}'s engine"
        fi
    done
    if [ -n "${threads[$side]}" ]; then
        grep -qx "cores ${threads[$side]}" "$dir/$side-cores.log" 2>/dev/null ||
            echo "${name[$side]} was sent no cores line to set ${threads[$side]} threads (does it take cores?)"
        if [ -f "$dir/$side-polyglot.log" ] && [ "${threads[$side]}" -gt 1 ]; then
            grep -qF "Adapter->Engine: setoption name Threads value ${threads[$side]}" "$dir/$side-polyglot.log" ||
                echo "polyglot did not set Threads ${threads[$side]} in ${name[$side]}'s engine"
        fi
    fi
}

status=0
summary=""
# What the kept batches played, for the report when they are already enough.
[ "$played" -gt 0 ] &&
    summary=$(perl "$stats" "${sprtArgs[@]}" pgn "${name[first]}" "$out"/batch-*/games.pgn 2>>"$out/stats.err")
grep -q "accepted" <<<"$summary" && played=$pairs
while [ "$played" -lt "$pairs" ]; do
    batchNo=$((batchNo + 1))
    n=$((pairs - played < batch ? pairs - played : batch))
    dir=$(printf '%s/batch-%03d' "$out" "$batchNo")
    mkdir -p "$dir"
    # This batch's openings: the next n of the set, from the top again after
    # the last.
    perl -e '
        my ($kind, $file, $first, $count) = @ARGV;
        open my $fh, "<", $file or die "$file: $!\n";
        my @items = $kind eq "pgn" ? do { local $/; grep { /\S/ } split /(?=^\[Event )/m, <$fh> }
                                   : grep { /\S/ } <$fh>;
        print $items[($first + $_) % @items] for 0 .. $count - 1;
    ' "$openingsKind" "$openings" "$played" "$n" >"$dir/openings.$openingsKind"
    MATCH_OUTPUT_DIR="$dir" MATCH_POLYGLOT_LOG=1 \
    MATCH_ZELVO_ROUTE=$([[ ${route[first]} == uci* ]] && echo uci || echo protocol2) \
    MATCH_OPPONENT_ROUTE=$([[ ${route[second]} == uci* ]] && echo uci || echo protocol2) \
    MATCH_OPENINGS_FEN="$dir/openings.fen" MATCH_OPENINGS_PGN="$dir/openings.pgn" \
    MATCH_FIRST_NAME="${name[first]}" MATCH_SECOND_NAME="${name[second]}" \
    MATCH_FIRST_OPTIONS="${options[first]}" MATCH_SECOND_OPTIONS="${options[second]}" \
    MATCH_FIRST_THREADS="${threads[first]}" MATCH_SECOND_THREADS="${threads[second]}" \
    MATCH_XBOARD_ARGS="$clockArgs -ponderNextMove false" \
        bash "$match" "${engine[first]}" $((2 * n)) "$tc" "$inc" "${engine[second]}" >"$dir/match.log" 2>&1
    matchStatus=$?
    if [ "$matchStatus" = 77 ] || [ ! -s "$dir/games.pgn" ]; then
        echo "batch $batchNo: no games were played (run-match exit $matchStatus):" | tee -a "$report"
        sed 's/^/  /' "$dir/match.log" | tail -5 | tee -a "$report"
        status=1
        break
    fi
    problems=$(checkSettings first "$dir"; checkSettings second "$dir")
    if [ -n "$problems" ]; then
        echo "batch $batchNo: a setting did not reach its engine:" | tee -a "$report"
        echo "$problems" | sed 's/^/  /' | tee -a "$report"
        status=1
        break
    fi
    gzip -qf "$dir"/xboard.debug "$dir"/*-polyglot.log 2>/dev/null
    echo "$n" >"$dir/checked"
    played=$((played + n))
    # Games that ended by a forfeit, a crash or a disconnect, and games
    # missing from the batch, as run-match.sh found them.
    awk -v b="batch $batchNo: " '/^game/ { game = $0 } /ABNORMAL/ { print b game "  <- abnormal ending" }
                                 /^FAIL: [0-9]+ of/ { print b $0 }' "$dir/match.log" | tee -a "$report"
    summary=$(perl "$stats" "${sprtArgs[@]}" pgn "${name[first]}" "$out"/batch-*/games.pgn 2>>"$out/stats.err")
    printf 'batch %d: %s\n' "$batchNo" "$(sed -n 's/^score *//p; s/^Elo *\(.*\), pentanomial.*/Elo \1/p; s/^SPRT.*\(LLR [^ ]*\).*: \(.*\)/\1 \2/p' <<<"$summary" | paste -sd ';' | sed 's/;/; /g')" |
        tee -a "$report"
    grep -q "accepted" <<<"$summary" && break
done

{
    echo
    echo "${name[first]} against ${name[second]}, $clock:"
    sed 's/^/  /' <<<"${summary:-no games}"
    if [ ${#sprt[@]} -gt 0 ] && ! grep -q "accepted" <<<"${summary:-}"; then
        echo "  the test did not decide within $((2 * played)) games"
    fi
    [ -s "$out/stats.err" ] && sort -u "$out/stats.err" | sed 's/^/  /'
    echo "  PGN and logs: $out/batch-*"
} | tee -a "$report"
exit "$status"
