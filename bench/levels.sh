#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Calibration of Zelvo's strength levels (UCI_LimitStrength, UCI_Elo): plays
# each level against rated opponents through headless xboard (bench/elo.sh,
# which plays and checks the games) and fits each level's rating on the
# opponents' scale.
#
#   bench/levels.sh [OPTIONS] ZELVO LEVEL:OPPONENT[=RATING]...
#
# LEVEL is the UCI_Elo the Zelvo side plays at. OPPONENT is one of
# bench/elo.sh's engines with its settings after commas, or one of these
# shorthands:
#   stockfish@R   Debian's Stockfish 15.1 at UCI_Elo R (1350..2850) with
#                 UCI_LimitStrength on; its rating is R, on the scale its
#                 authors calibrated it to (CCRL 40/4), the anchor of the fit
#   full          Zelvo itself at full strength
# An opponent without an @ carries its rating after "=" (fairymax=1950), a
# rating you assume; without one it is played but left out of the fit.
#   bench/levels.sh build/release/zelvo 1200:stockfish@1400 1600:stockfish@1600
#
# Options:
#   --games N     games per pairing (default 20), in opening pairs
#   --clock C     bench/elo.sh's clock (default 10+0.1)
#   --jobs J      pairings played at once (default 1; each takes one core)
#   --out DIR     every pairing's games and report, and the table (default: a
#                 new folder in $TMPDIR, else /tmp). What a pairing played in DIR before
#                 is kept, batch by batch (bench/elo.sh --out): a calibration
#                 cut short carries on where it stopped (only the batches in
#                 play are lost), a larger --games adds games to the pairings
#                 played before, and a pairing added later joins the fit of
#                 those already played.
#
# The fit: each pairing gives the level's rating as the opponent's rating
# plus the Elo difference of the games, with the 95% interval of the opening
# pairs (bench/elo-stats.pl, pentanomial); a level with several rated
# pairings takes their inverse-variance mean. A pairing whose games all went
# one way has no interval and only bounds the rating: it is listed, not
# fitted. The table flags a level whose measured rating lies more than 100
# from its label.
set -u
here=$(cd "$(dirname "$0")" && pwd)
stats="$here/elo-stats.pl"
export PATH="$PATH:/usr/games"

usage() {
    sed -n '/^#   bench\/levels.sh \[OPTIONS\]/,/^# The fit/p' "$0" | sed 's/^# \{0,1\}//' | head -n -1 >&2
    exit 2
}
fail() { echo "levels.sh: $*" >&2; exit 2; }

games=20
clock=10+0.1
jobs=1
out=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --games) games=${2:?}; shift 2 ;;
        --clock) clock=${2:?}; shift 2 ;;
        --jobs) jobs=${2:?}; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        -*) fail "unknown option $1" ;;
        *) args+=("$1"); shift ;;
    esac
done
[ ${#args[@]} -ge 2 ] || usage
zelvo=${args[0]}
[ -x "$zelvo" ] && [ -f "$zelvo" ] || fail "$zelvo is no executable"
zelvo=$(cd "$(dirname "$zelvo")" && pwd)/$(basename "$zelvo")
[[ $jobs =~ ^[1-9][0-9]*$ ]] || fail "--jobs takes a positive number"
out=${out:-$(mktemp -d -t zelvo-levels.XXXXXX)}
mkdir -p "$out"

# Each pairing: its folder, the level, the opponent as bench/elo.sh takes
# it, and the opponent's rating ("" when unrated).
declare -a dirs levels opponents ratings
for pairing in "${args[@]:1}"; do
    [[ $pairing =~ ^([0-9]+):(.+)$ ]] || fail "a pairing is LEVEL:OPPONENT, not '$pairing'"
    level=${BASH_REMATCH[1]} what=${BASH_REMATCH[2]} rating=""
    if [[ $what =~ ^stockfish@([0-9]+)$ ]]; then
        rating=${BASH_REMATCH[1]}
        opponent="stockfish,UCI_LimitStrength=1,UCI_Elo=$rating,name=stockfish-$rating"
    elif [ "$what" = full ]; then
        opponent="$zelvo,name=zelvo-full"
    else
        [[ $what =~ ^(.+)=([0-9]+)$ ]] && what=${BASH_REMATCH[1]} rating=${BASH_REMATCH[2]}
        opponent=$what
    fi
    levels+=("$level") opponents+=("$opponent") ratings+=("$rating")
    dirs+=("$out/$level-$(tr -c 'A-Za-z0-9@\n-' _ <<<"$what")")
done

# The pairings, `jobs` at a time.
play() {
    local i=$1 status
    bash "$here/elo.sh" --games "$games" --clock "$clock" --out "${dirs[$i]}" \
        "$zelvo,UCI_LimitStrength=1,UCI_Elo=${levels[$i]},name=zelvo-${levels[$i]}" "${opponents[$i]}" \
        >>"${dirs[$i]}.log" 2>&1
    status=$?
    echo "played ${levels[$i]} against ${opponents[$i]%%,*}: exit $status" >&2
}
for i in "${!levels[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    play "$i" &
done
wait

# The fit, one line per pairing, then one per level.
table="$out/levels.txt"
{
    echo "Zelvo levels ($zelvo), clock $clock, $games games a pairing"
    printf '%-6s %-34s %7s %-24s %s\n' level opponent rating "games (score)" "Elo difference (95%)"
    for i in "${!levels[@]}"; do
        # The batches elo.sh checked: not one stopped by a setting that did
        # not arrive.
        pgns=()
        for checked in "${dirs[$i]}"/batch-*/checked; do
            [ -f "$checked" ] && pgns+=("$(dirname "$checked")/games.pgn")
        done
        summary=$([ ${#pgns[@]} -gt 0 ] && perl "$stats" pgn "zelvo-${levels[$i]}" "${pgns[@]}" 2>/dev/null)
        score=$(sed -n 's/^score *\(.*\) in \([0-9]*\) games: \(.*\)/\1 in \2 (\3)/p' <<<"$summary")
        elo=$(grep -m1 pentanomial <<<"$summary" || grep -m1 '^Elo' <<<"$summary")
        printf '%-6s %-34s %7s %-24s %s\n' "${levels[$i]}" "${opponents[$i]%%,UCI*}" "${ratings[$i]:--}" "$score" \
            "$(sed 's/^Elo *//; s/, pentanomial.*//; s/, trinomial.*/ (per game)/' <<<"$elo")"
        [ -n "${ratings[$i]}" ] || continue
        # level rating difference low high, for the fit
        perl -ne 'print "$1 $2 $3\n" if /^Elo\s+([-+]?[\d.]+) \(95%: ([-+]?[\d.]+) \.\. ([-+]?[\d.]+)\), pentanomial/' \
            <<<"$summary" | sed "s/^/${levels[$i]} ${ratings[$i]} /" >>"$out/fit.in"
    done
    echo
    echo "level  measured (95% interval)   label - measured"
    if [ -s "$out/fit.in" ]; then
        perl -e '
            my %sum;
            while (<>) {
                my ($level, $rating, $d, $lo, $hi) = split;
                my $sigma = ($hi - $lo) / 3.92;
                next unless $sigma > 0;
                my $w = 1 / ($sigma * $sigma);
                $sum{$level}{w} += $w;
                $sum{$level}{x} += $w * ($rating + $d);
            }
            for my $level (sort { $a <=> $b } keys %sum) {
                my $mean = $sum{$level}{x} / $sum{$level}{w};
                my $half = 1.96 / sqrt($sum{$level}{w});
                my $off = $level - $mean;
                printf "%-6d %5.0f (%5.0f .. %5.0f)   %+5.0f%s\n", $level, $mean, $mean - $half, $mean + $half, $off,
                    abs($off) > 100 ? "  <- more than 100 from the label" : "";
            }' "$out/fit.in"
    fi
    rm -f "$out/fit.in"
    echo "games and logs: $out"
} | tee "$table"
