#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The match statistics of bench/elo-stats.pl against figures worked out
# independently: Elo = -400 log10(1/s - 1), interval s +- 1.96 sqrt(var/n)
# through the same curve, LLR = n (s1 - s0) (2s - s0 - s1) / (2 var) with
# s0, s1 the scores of the SPRT's Elo bounds; then the pairing and scoring of
# xboard PGN files, and the refusals.
#
#   elo-stats.sh [ELO_STATS.PL]
set -u
here=$(cd "$(dirname "$0")" && pwd)
stats=${1:-$here/../../bench/elo-stats.pl}
failures=0

# Runs the script with the given arguments and compares its standard output
# with the expected lines (read from standard input).
check() {
    local name=$1
    shift
    local expected actual
    IFS= read -r -d '' expected
    expected=${expected%$'\n'}
    actual=$(perl "$stats" "$@" 2>/dev/null)
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: $name (elo-stats.pl $*)"
        diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

# 100 games +40 =40 -20: s = 0.6, var = (40*0.4^2 + 40*0.1^2 + 20*0.6^2)/100
# = 0.14, margin 1.96 sqrt(0.0014) = 0.07334: Elo 70.44 in 18.55 .. 125.65.
# SPRT 0/10: s1 = 0.514387, LLR = 100 * 0.014387 * 0.185613 / 0.28 = 0.954.
check "trinomial score, interval and LLR" --sprt 0 10 wdl 40 40 20 <<'EOF'
score      +40 =40 -20 in 100 games: 0.6000
Elo        +70.4 (95%: +18.5 .. +125.7), trinomial (per game)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, trinomial: LLR 0.954 in [-2.944, 2.944]: continue
EOF

# 50 pairs 2 8 20 14 6 (pair scores 0 .. 1 in quarters): s = 28.5/50 = 0.57,
# var = 3.13/50 = 0.0626, margin 1.96 sqrt(0.0626/50) = 0.06935: Elo 48.96
# in 0.45 .. 99.46; LLR = 50 * 0.014387 * 0.125613 / 0.1252 = 0.722.
check "pentanomial score, interval and LLR" --sprt 0 10 penta 2 8 20 14 6 <<'EOF'
pairs      50 complete: 2 8 20 14 6 with 0, 0.5, 1, 1.5, 2 points, score 0.5700
Elo        +49.0 (95%: +0.5 .. +99.5), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR 0.722 in [-2.944, 2.944]: continue
EOF

# The test's two ends: s = 0.725 and its mirror 0.275, var 0.055625 each;
# LLR = 100 * 0.014387 * (1.45 - 1.014387) / 0.11125 = 5.633 (H1) and
# 100 * 0.014387 * (0.55 - 1.014387) / 0.11125 = -6.006 (H0).
check "SPRT accepts H1" --sprt 0 10 penta 0 10 20 40 30 <<'EOF'
pairs      100 complete: 0 10 20 40 30 with 0, 0.5, 1, 1.5, 2 points, score 0.7250
Elo        +168.4 (95%: +130.0 .. +211.1), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR 5.633 in [-2.944, 2.944]: H1 accepted (Elo >= 10 more likely)
EOF
check "SPRT accepts H0" --sprt 0 10 penta 30 40 20 10 0 <<'EOF'
pairs      100 complete: 30 40 20 10 0 with 0, 0.5, 1, 1.5, 2 points, score 0.2750
Elo        -168.4 (95%: -211.1 .. -130.0), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR -6.006 in [-2.944, 2.944]: H0 accepted (Elo <= 0 more likely)
EOF

# Bounds of a symmetric test around 0 and other error rates:
# log(0.2/0.9) = -1.504, log(0.8/0.1) = 2.079. Pairs 3 12 20 10 5: s = 0.51,
# var 0.0674 (Elo 6.9496), s0 = 0.492805, s1 = 0.507195: LLR = 50 * 0.014390 * 0.02 /
# 0.1348 = 0.107.
check "negative bound, own alpha and beta" --sprt -5 5 0.1 0.2 penta 3 12 20 10 5 <<'EOF'
pairs      50 complete: 3 12 20 10 5 with 0, 0.5, 1, 1.5, 2 points, score 0.5100
Elo        +6.9 (95%: -43.3 .. +57.5), pentanomial (per opening pair)
SPRT       elo0 -5, elo1 5, alpha 0.1, beta 0.2, pentanomial: LLR 0.107 in [-1.504, 2.079]: continue
EOF

# Every pair won: the score is 1 (infinite Elo) and with no spread neither
# the interval nor the ratio is defined, so the test goes on rather than
# deciding on five pairs. The same for one drawn pair.
check "all pairs won" --sprt 0 10 penta 0 0 0 0 5 <<'EOF'
pairs      5 complete: 0 0 0 0 5 with 0, 0.5, 1, 1.5, 2 points, score 1.0000
Elo        +inf (95%: none yet, every result alike), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR 0.000 in [-2.944, 2.944]: continue
EOF
check "one drawn pair" --sprt 0 10 penta 0 0 1 0 0 <<'EOF'
pairs      1 complete: 0 0 1 0 0 with 0, 0.5, 1, 1.5, 2 points, score 0.5000
Elo        +0.0 (95%: none yet, every result alike), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR 0.000 in [-2.944, 2.944]: continue
EOF
check "no games" wdl 0 0 0 <<'EOF'
score      +0 =0 -0 in 0 games: 0.0000
no finished games
EOF

# Two PGN files as xboard saves a match with -lpi -2. For zelvo-a: file 1 has
# a pair won twice (2 points), a draw and a loss on time (0.5 points) and a
# win beside an unfinished game (the win counts as a game, not a pair); file
# 2 a pair of draws that starts with zelvo-a as Black (1 point) and two games
# with zelvo-a White in both, no pair. Games +4 =3 -2: s = 5.5/9 = 0.6111,
# var 0.154321: Elo 78.52 in -104.14 .. 326.82. Pairs 0 1 1 0 1: s = 0.5833,
# var 0.097222: Elo 58.45 in -209.42 .. 466.54, LLR = 3 * 0.014387 *
# 0.152280 / 0.194444 = 0.034.
check "PGN pairs, first engine's view" --sprt 0 10 pgn zelvo-a "$here/paired-games-1.pgn" "$here/paired-games-2.pgn" <<'EOF'
score      +4 =3 -2 in 9 games: 0.6111
abnormal   1 game(s) ended by a forfeit, a crash or without a closing comment (counted as played)
Elo        +78.5 (95%: -104.1 .. +326.8), trinomial (per game)
pairs      3 complete (3 unpaired games left out): 0 1 1 0 1 with 0, 0.5, 1, 1.5, 2 points, score 0.5833
Elo        +58.5 (95%: -209.4 .. +466.5), pentanomial (per opening pair)
SPRT       elo0 0, elo1 10, alpha 0.05, beta 0.05, pentanomial: LLR 0.034 in [-2.944, 2.944]: continue
EOF
# The same games from the other side: every figure mirrored.
check "PGN pairs, second engine's view" pgn zelvo-b "$here/paired-games-1.pgn" "$here/paired-games-2.pgn" <<'EOF'
score      +2 =3 -4 in 9 games: 0.3889
abnormal   1 game(s) ended by a forfeit, a crash or without a closing comment (counted as played)
Elo        -78.5 (95%: -326.8 .. +104.1), trinomial (per game)
pairs      3 complete (3 unpaired games left out): 1 0 1 1 0 with 0, 0.5, 1, 1.5, 2 points, score 0.4167
Elo        -58.5 (95%: -466.5 .. +209.4), pentanomial (per opening pair)
EOF
if ! perl "$stats" pgn zelvo-a "$here/paired-games-2.pgn" 2>&1 >/dev/null | grep -q "games 3 and 4 .* not a colour-swapped pair"; then
    echo "FAIL: the two games with the same colours are not reported"
    failures=$((failures + 1))
fi

# Refusals: a name no game has, bounds the wrong way round, an error rate out
# of range, a count that is no number, a missing count.
for args in "pgn zelvo-c $here/paired-games-1.pgn" "--sprt 10 0 wdl 1 1 1" "--sprt 0 10 0.5 0.05 wdl 1 1 1" \
            "wdl 1 x 2" "penta 1 2 3 4" "frequencies 1 2 3"; do
    if perl "$stats" $args >/dev/null 2>&1; then
        echo "FAIL: elo-stats.pl $args was accepted"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "elo-stats: all checks passed"
exit $((failures > 0))
