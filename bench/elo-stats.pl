#!/usr/bin/env perl
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Match statistics for the bench scripts: score, Elo difference with its 95%
# interval, and the sequential probability ratio test, from one side's view.
#
#   elo-stats.pl [--sprt ELO0 ELO1 [ALPHA BETA]] wdl W D L
#   elo-stats.pl [--sprt ELO0 ELO1 [ALPHA BETA]] penta P0 P1 P2 P3 P4
#   elo-stats.pl [--sprt ELO0 ELO1 [ALPHA BETA]] pgn NAME GAMES.PGN...
#
# wdl: wins, draws, losses. penta: opening pairs (the same opening played
# twice, colours swapped) that scored 0, 0.5, 1, 1.5 and 2 points. pgn:
# games saved by xboard, scored for the player called NAME; games 1 and 2 of
# each file form a pair, then 3 and 4, and so on (xboard's -lpi -2 order),
# checked by the set-up position and by NAME's colour. A pair with an
# unfinished game ("*") is left out of the pair counts; its finished game
# still counts as a game.
#
# The Elo difference is the logistic one, -400 log10(1/s - 1) of the mean
# score s. Its interval is s +- 1.96 standard errors (normal approximation)
# taken through the same curve; the error comes from the spread of the
# per-game scores (trinomial) or of the per-pair scores (pentanomial). The
# pentanomial one is the sound one for paired openings: the two games of a
# pair share their opening, so their results are correlated and the
# per-game error is too wide.
#
# SPRT: H0 "Elo = ELO0" against H1 "Elo = ELO1" (logistic Elo), with the
# log-likelihood ratio in its normal (GSPRT) approximation,
#   LLR = n (s1 - s0) (2 s - s0 - s1) / (2 var),
# n pairs (or games when only W/D/L are known) of mean score s and variance
# var, s0 and s1 the scores of ELO0 and ELO1. The test stops with H1 when
# LLR >= log((1 - BETA) / ALPHA), with H0 when LLR <= log(BETA / (1 - ALPHA));
# ALPHA = BETA = 0.05 unless told. While every result so far is the same
# (zero variance) the ratio is undefined and counts as 0: no decision.
use strict;
use warnings;

my $inf = 9**9**9;
my @sprt;
if (@ARGV && $ARGV[0] eq '--sprt') {
    shift;
    my @bounds;
    push @bounds, shift while @ARGV && $ARGV[0] =~ /^-?[0-9.]+$/;
    usage() unless @bounds == 2 || @bounds == 4;
    @sprt = (@bounds, @bounds == 2 ? (0.05, 0.05) : ());
    usage() if $sprt[1] <= $sprt[0] || grep { $_ <= 0 || $_ >= 0.5 } @sprt[2, 3];
}
my $mode = shift // usage();

sub usage {
    print STDERR "usage: elo-stats.pl [--sprt ELO0 ELO1 [ALPHA BETA]] wdl W D L | penta P0 P1 P2 P3 P4 | pgn NAME GAMES.PGN...\n";
    exit 2;
}

sub scoreOfElo { 1 / (1 + 10**(-$_[0] / 400)) }

sub eloOfScore {
    my $s = shift;
    return $s <= 0 ? -$inf : $s >= 1 ? $inf : -400 * log(1 / $s - 1) / log(10);
}

sub formatElo {
    my $e = shift;
    return $e == $inf ? "+inf" : $e == -$inf ? "-inf" : sprintf "%+.1f", $e;
}

# Count-weighted mean and variance of outcomes given as [value, count].
sub moments {
    my ($n, $sum, $squares) = (0, 0, 0);
    for (@_) { $n += $_->[1]; $sum += $_->[0] * $_->[1]; }
    return (0, 0, 0) unless $n;
    my $mean = $sum / $n;
    $squares += $_->[1] * ($_->[0] - $mean)**2 for @_;
    return ($n, $mean, $squares / $n);
}

sub eloLine {
    my ($what, $n, $mean, $var) = @_;
    # Every result alike (a single pair, a clean sweep): no spread to take an
    # error from, which is no certainty.
    return sprintf "Elo        %s (95%%: none yet, every result alike), %s\n", formatElo(eloOfScore($mean)), $what
        if $var <= 0;
    my $margin = 1.96 * sqrt($var / $n);
    return sprintf "Elo        %s (95%%: %s .. %s), %s\n", formatElo(eloOfScore($mean)),
        formatElo(eloOfScore($mean - $margin)), formatElo(eloOfScore($mean + $margin)), $what;
}

sub sprtLine {
    my ($what, $n, $mean, $var) = @_;
    my ($elo0, $elo1, $alpha, $beta) = @sprt;
    my ($s0, $s1) = (scoreOfElo($elo0), scoreOfElo($elo1));
    my $llr = $var > 0 ? $n * ($s1 - $s0) * (2 * $mean - $s0 - $s1) / (2 * $var) : 0;
    my ($lower, $upper) = (log($beta / (1 - $alpha)), log((1 - $beta) / $alpha));
    my $verdict = $llr >= $upper ? "H1 accepted (Elo >= $elo1 more likely)"
                : $llr <= $lower ? "H0 accepted (Elo <= $elo0 more likely)"
                : "continue";
    return sprintf "SPRT       elo0 %g, elo1 %g, alpha %g, beta %g, %s: LLR %.3f in [%.3f, %.3f]: %s\n",
        $elo0, $elo1, $alpha, $beta, $what, $llr, $lower, $upper, $verdict;
}

# Prints the report: the games' score and Elo when W/D/L are known, the
# pairs' when the five pair counts are; the SPRT uses the pairs when there
# are any.
sub report {
    my %r = @_;
    my (@games, @pairs);
    if ($r{wdl}) {
        my ($w, $d, $l) = @{ $r{wdl} };
        @games = moments([1, $w], [0.5, $d], [0, $l]);
        printf "score      +%d =%d -%d in %d games: %.4f\n", $w, $d, $l, $games[0], $games[1];
        print $r{note} // "";
        print eloLine("trinomial (per game)", @games) if $games[0];
    }
    if ($r{pairs}) {
        @pairs = moments(map { [$_ / 4, $r{pairs}[$_]] } 0 .. 4);
        printf "pairs      %d complete%s: %s with 0, 0.5, 1, 1.5, 2 points%s\n", $pairs[0],
            defined $r{unpaired} ? " ($r{unpaired} unpaired games left out)" : "",
            join(" ", @{ $r{pairs} }), $pairs[0] ? sprintf(", score %.4f", $pairs[1]) : "";
        print eloLine("pentanomial (per opening pair)", @pairs) if $pairs[0];
    }
    return print "no finished games\n" unless $games[0] || $pairs[0];
    print $pairs[0] ? sprtLine("pentanomial", @pairs) : sprtLine("trinomial", @games) if @sprt;
}

sub counts {
    my $count = shift;
    usage() unless @ARGV == $count && !grep { !/^[0-9]+$/ } @ARGV;
    return @ARGV;
}

if ($mode eq 'wdl') {
    report(wdl => [counts(3)]);
} elsif ($mode eq 'penta') {
    report(pairs => [counts(5)]);
} elsif ($mode eq 'pgn') {
    my $name = shift // usage();
    usage() unless @ARGV;
    my ($w, $d, $l, $unpaired, $abnormal) = (0, 0, 0, 0, 0);
    my @pairs = (0) x 5;
    for my $file (@ARGV) {
        open my $fh, '<', $file or die "elo-stats.pl: cannot read $file: $!\n";
        local $/;
        my @games;
        for my $text (split /(?=^\[Event )/m, <$fh>) {
            next unless $text =~ /^\[Event /;
            my %tag = $text =~ /^\[(\w+) "([^"]*)"\]/mg;
            my ($white, $black) = ($tag{White} // "", $tag{Black} // "");
            die "elo-stats.pl: game " . (@games + 1) . " of $file has no player named $name ($white - $black)\n"
                unless $white eq $name xor $black eq $name;
            my $result = $tag{Result} // "*";
            my $points = $result eq '1-0' ? 1 : $result eq '0-1' ? 0 : $result eq '1/2-1/2' ? 0.5 : undef;
            $points = 1 - $points if defined $points && $black eq $name;
            if (defined $points) {
                ++($points == 1 ? $w : $points == 0 ? $l : $d);
                # Endings that are no chess result (forfeits on time, illegal
                # moves, crashes) still score; they are counted for the report.
                my ($comment) = $text =~ /\{([^{}]*)\}\s*(?:1-0|0-1|1\/2-1\/2)\s*$/s;
                $abnormal++ if !defined $comment
                    || $comment =~ /on time|forfeit|illegal|crash|disconnect|exit|abort|false|unexpected/i;
            }
            push @games, { points => $points, white => $white eq $name, fen => $tag{FEN} // "" };
        }
        for (my $i = 0; $i < @games; $i += 2) {
            my ($a, $b) = @games[$i, $i + 1];
            my $finished = grep { defined $_ && defined $_->{points} } $a, $b;
            if ($finished == 2 && $a->{white} != $b->{white} && $a->{fen} eq $b->{fen}) {
                $pairs[2 * ($a->{points} + $b->{points})]++;
            } else {
                warn "elo-stats.pl: games " . ($i + 1) . " and " . ($i + 2) . " of $file are not a colour-swapped pair\n"
                    if $finished == 2;
                $unpaired += $finished;
            }
        }
    }
    report(wdl => [$w, $d, $l], pairs => \@pairs, unpaired => $unpaired,
        note => $abnormal ? "abnormal   $abnormal game(s) ended by a forfeit, a crash or without a closing comment (counted as played)\n" : undef);
} else {
    usage();
}
