#!/usr/bin/env bash
# Strength of the multi-core search: Zelvo with THREADS threads against Zelvo
# with one, through headless xboard, pondering off (so the two never think at
# once and the threaded side has the cores to itself), from the match
# openings with colours swapped. Prints the score from the one-thread side,
# then the threaded side's Elo difference with a 95% error bar.
#
#   bench/smp-match.sh ZELVO [GAMES] [THREADS] [TIME_CONTROL] [INCREMENT]
#
# Openings: bench/smp-openings.fen (50 positions, so up to 100 games; the
# first 20 are the match openings), or MATCH_OPENINGS_FEN.
# Both sides speak protocol 1, so xboard sends no "cores" of its own; the
# threaded side is a small wrapper that sends "cores THREADS" ahead of the
# GUI's commands, and xboard names it after the wrapper ("threads2").
set -u
here=$(cd "$(dirname "$0")" && pwd)
zelvo=${1:?usage: smp-match.sh ZELVO [GAMES] [THREADS] [TIME_CONTROL] [INCREMENT]}
games=${2:-100}
threads=${3:-2}
tc=${4:-0:10}
inc=${5:-0.1}
zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo")
out=${MATCH_OUTPUT_DIR:-$(mktemp -d /tmp/zelvo-smp-match.XXXXXX)}
mkdir -p "$out"

wrapper="$out/threads$threads"
cat >"$wrapper" <<WRAP
#!/bin/sh
{ echo "cores $threads"; exec cat; } | exec "$zelvo"
WRAP
chmod +x "$wrapper"

MATCH_OUTPUT_DIR="$out" MATCH_OPENINGS_FEN="${MATCH_OPENINGS_FEN:-$here/smp-openings.fen}" \
MATCH_XBOARD_ARGS="-secondProtocolVersion 1 -secondFeatures setboard=1 -ponderNextMove false" \
    bash "$here/../tests/match/run-match.sh" "$zelvo" "$games" "$tc" "$inc" "$wrapper" | tee "$out/match.log"
status=${PIPESTATUS[0]}

# Score of the one-thread side -> Elo of the threaded side, with the error
# bar from the per-game score variance (normal approximation, 95%).
perl -ne '
    next unless /^Zelvo vs .*: \+(\d+) =(\d+) -(\d+) in (\d+) games/;
    my ($w, $d, $l, $n) = ($3, $2, $1, $4);   # from the threaded side
    next unless $n;
    my $s = ($w + $d / 2) / $n;
    my $var = ($w * (1 - $s) ** 2 + $d * (0.5 - $s) ** 2 + $l * (0 - $s) ** 2) / $n;
    my $elo = sub { my $p = shift; $p = 0.001 if $p < 0.001; $p = 0.999 if $p > 0.999; -400 * log(1 / $p - 1) / log(10) };
    my $margin = 1.96 * sqrt($var / $n);
    printf "threads vs one thread: +%d =%d -%d, score %.3f, Elo %+.0f (95%%: %+.0f .. %+.0f)\n",
        $w, $d, $l, $s, $elo->($s), $elo->($s - $margin), $elo->($s + $margin);
' "$out/match.log"
exit "$status"
