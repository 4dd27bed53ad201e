#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Soak: many real games through headless xboard against several engines from
# Debian, at three clocks, with and without pondering, from set-up positions
# (openings, endgames, promotions, en passant; phalanx, which takes no
# set-up, plays the PGN openings). Reports wins/draws/losses per opponent
# and every abnormal ending (illegal move, time forfeit, crash, disconnect,
# false claim, missing game), marked ZELVO when Zelvo lost it or it has no
# result, and exits 1 when Zelvo had any, or when a run was not played with
# the pondering asked for (checked in xboard's log: "easy" or "hard" sent to
# each engine).
#
#   bench/soak.sh ZELVO [GAMES_PER_RUN] [OUTPUT_DIR]
#
# A run whose log in OUTPUT_DIR is complete is kept, not played again, so a
# soak cut short carries on where it stopped when started again with the
# same OUTPUT_DIR (SOAK_REPLAY=1 plays every run afresh).
# One run per opponent x clock x pondering: 5 x 3 x 2 = 30 runs of
# GAMES_PER_RUN games (default 18: 540 games). SOAK_OPPONENTS and SOAK_CLOCKS
# choose subsets, e.g. SOAK_OPPONENTS="fairymax toga2" SOAK_CLOCKS="2+0.05".
# Clocks: 40/20s (40 moves in 20 s), 10+0.1 and 2+0.05 (seconds + increment).
# Run it on an otherwise idle machine: a loaded one loses games on time that
# say nothing about the engine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
match="$here/../tests/match/run-match.sh"
zelvo=${1:?usage: soak.sh ZELVO [GAMES_PER_RUN] [OUTPUT_DIR]}
games=${2:-18}
out=${3:-$(mktemp -d -t zelvo-soak.XXXXXX)}
opponents=(${SOAK_OPPONENTS:-fairymax phalanx gnuchess glaurung toga2})
clocks=(${SOAK_CLOCKS:-40/20s 10+0.1 2+0.05})
positions="$here/soak-positions.fen"
npositions=$(grep -c . "$positions")
mkdir -p "$out"

# Whether xboard's log shows the word sent to the first or second engine.
sent() { grep -q ">$2 *: $3\$" "$1" 2>/dev/null; }
echo "soak: ${#opponents[@]} opponents x ${#clocks[@]} clocks x 2 (ponder off/on) x $games games; output in $out"

for opponent in "${opponents[@]}"; do
    slot=0
    for clock in "${clocks[@]}"; do
        case "$clock" in
            40/20s) tc=0:20 inc=-1 extra="-mps 40" ;;
            10+0.1) tc=0:10 inc=0.1 extra="" ;;
            2+0.05) tc=0:02 inc=0.05 extra="" ;;
            *) echo "unknown clock $clock"; exit 2 ;;
        esac
        for ponder in off on; do
            run="$opponent-${clock//\//-}-ponder-$ponder"
            # A run plays GAMES_PER_RUN / 2 set-ups, each twice with colours
            # swapped; each run of an opponent starts further down the list,
            # so that between them its runs reach the endgames, promotions and
            # en-passant set-ups at the end of it, not only the openings.
            first=$((slot * (games / 2) % npositions))
            slot=$((slot + 1))
            if [ "${SOAK_REPLAY:-0}" != 1 ] && grep -q "^exit [0-9]" "$out/$run.log" 2>/dev/null; then
                echo "== $run (kept from an earlier start)"
                grep -E "^Zelvo vs|ABNORMAL|FAIL|SKIP|SETUP" "$out/$run.log" | sed 's/^/   /'
                continue
            fi
            # xboard ponders unless told otherwise, so both settings are
            # given; its log then shows what each engine was sent (with
            # pondering off, "hard" and then "easy" at each new game).
            if [ "$ponder" = on ]; then
                args="$extra -ponderNextMove true" said=hard
            else
                args="$extra -ponderNextMove false" said=easy
            fi
            echo "== $run"
            mkdir -p "$out/$run"
            { tail -n +$((first + 1)) "$positions"; head -n "$first" "$positions"; } >"$out/$run/positions.fen"
            MATCH_OUTPUT_DIR="$out/$run" MATCH_OPENINGS_FEN="$out/$run/positions.fen" MATCH_XBOARD_ARGS="$args" \
                bash "$match" "$zelvo" "$games" "$tc" "$inc" "$opponent" >"$out/$run.log" 2>&1
            status=$?
            for engine in first second; do
                sent "$out/$run/xboard.debug" "$engine" "$said" &&
                    { [ "$ponder" = off ] || ! sent "$out/$run/xboard.debug" "$engine" easy; } ||
                    echo "SETUP: pondering $ponder not in effect for the $engine engine, by xboard's log" >>"$out/$run.log"
            done
            echo "exit $status" >>"$out/$run.log"
            grep -E "^Zelvo vs|ABNORMAL|FAIL|SKIP|SETUP" "$out/$run.log" | sed 's/^/   /'
        done
    done
done

# Per opponent: W/D/L summed over its runs; every abnormal ending listed with
# its game line.
perl -e '
    my (%w, %d, %l, %n, @bad, $zelvoBad, $setupBad);
    for my $log (sort @ARGV) {
        open my $fh, "<", $log or next;
        (my $run = $log) =~ s{.*/}{}; $run =~ s/\.log$//;
        (my $opponent = $run) =~ s/-.*//;
        my $last = "";
        while (<$fh>) {
            chomp;
            if (/^SETUP: (.*)/) {
                $setupBad++;
                push @bad, sprintf "%-36s %s %s", $run, "setup   ", $1;
            } elsif (/^Zelvo vs .*: \+(\d+) =(\d+) -(\d+) in (\d+) games/) {
                $w{$opponent} += $1; $d{$opponent} += $2; $l{$opponent} += $3; $n{$opponent} += $4;
            } elsif (/^game\s+\d+: (.*?) - (.*?)  (\S+)  \{(.*)\}$/) {
                $last = $_;
            } elsif (/ABNORMAL/ || /^FAIL: (\d+ of \d+|no) games/ || /^SKIP/) {
                my $line = /ABNORMAL/ ? $last : $_;
                my $mine = 1;
                if ($line =~ /^game\s+\d+: (.*?) - (.*?)  (\S+)  /) {
                    my ($white, $black, $result) = ($1, $2, $3);
                    my $zelvoWhite = lc($white) =~ /zelvo/;
                    $mine = !($result eq "1-0" && $zelvoWhite || $result eq "0-1" && !$zelvoWhite);
                } elsif ($line =~ /^FAIL: (\d+ of \d+|no) games/) {
                    # Games missing, or none played: xboard names the engine
                    # that broke the match (Zelvo is its first program, the
                    # opponent the second).
                    (my $dir = $log) =~ s/\.log$//;
                    if (open my $xb, "<", "$dir/xboard.out") {
                        while (my $said = <$xb>) {
                            next unless $said =~ /^xboard: (.*(first|second) chess program.*)$/;
                            $mine = $2 eq "first";
                            chomp(my $why = $1);
                            $line .= " (xboard: $why)";
                            last;
                        }
                    }
                }
                $zelvoBad += $mine;
                push @bad, sprintf "%-36s %s %s", $run, $mine ? "ZELVO   " : "opponent", $line;
            }
        }
    }
    print "\nopponent        games   wins  draws losses\n";
    for my $o (sort keys %n) { printf "%-14s %6d %6d %6d %6d\n", $o, $n{$o}, $w{$o}, $d{$o}, $l{$o}; }
    print "\nabnormal endings: ", scalar(@bad), " (Zelvo: ", $zelvoBad // 0, ")\n";
    print "  $_\n" for @bad;
    print "runs not played as asked: $setupBad\n" if $setupBad;
    exit(($zelvoBad // 0) || ($setupBad // 0) ? 1 : 0);
' "$out"/*.log
