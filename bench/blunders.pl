#!/usr/bin/env perl
# How each player lost its games: the share lost by a single move that drops
# a piece or more, as a strong engine judges it. A person of club strength
# loses that way now and then; an engine that plays well and blunders at
# random loses that way most of the time.
#
#   bench/blunders.pl [--depth D] [--drop CP] [--lost CP] GAMES.PGN...
#
# The games are xboard's PGN (set-up positions included), read through
# Debian's pgn-extract (apt-get install pgn-extract), which gives the moves
# in coordinate notation. Debian's Stockfish at full strength (one thread)
# evaluates the position after every move to depth D (default 10). A move is
# a blunder when it drops the mover's evaluation by CP centipawns or more
# (default 300, a minor piece) from a position the mover had not yet lost
# (no worse than -LOST, default 150, from its view). A lost game counts as
# lost by a blunder when the loser played one; evaluations are taken within
# +-1500 (a mate counts as 1500), so a drop from winning big to winning is
# none.
#
# For each player (by its PGN name): games, losses, losses with a blunder and
# their share of the losses and of the games, and blunders a game.
use strict;
use warnings;
use IPC::Open2;

my ($depth, $drop, $lost) = (10, 300, 150);
while (@ARGV && $ARGV[0] =~ /^--/) {
    my $option = shift;
    my $value = shift // usage();
    usage() unless $value =~ /^[0-9]+$/;
    if ($option eq '--depth') { $depth = $value }
    elsif ($option eq '--drop') { $drop = $value }
    elsif ($option eq '--lost') { $lost = $value }
    else { usage() }
}
usage() unless @ARGV;
sub usage { print STDERR "usage: blunders.pl [--depth D] [--drop CP] [--lost CP] GAMES.PGN...\n"; exit 2 }

$ENV{PATH} .= ':/usr/games';
for my $tool (qw(pgn-extract stockfish)) {
    system("command -v $tool >/dev/null 2>&1") == 0 or die "blunders.pl: $tool is not installed (apt-get install $tool)\n";
}

# The games: tags and moves.
my @games;
{
    open my $fh, '-|', 'pgn-extract', '-Wuci', '-s', '-C', '-N', '-V', '--nocomments', @ARGV
        or die "pgn-extract: $!\n";
    my ($tags, $moves) = ({}, '');
    my $finish = sub {
        return unless %$tags;
        my @list = grep { /^[a-h][1-8][a-h][1-8][qrbnQRBN]?$/ } split ' ', $moves;
        push @games, { %$tags, moves => [map { lc } @list] };
        ($tags, $moves) = ({}, '');
    };
    while (my $line = <$fh>) {
        if ($line =~ /^\[(\w+) "(.*)"\]/) {
            $finish->() if $1 eq 'Event';
            $tags->{$1} = $2;
        } else {
            $moves .= " $line";
        }
    }
    $finish->();
    close $fh;
}

my ($toEngine, $fromEngine);
my $pid = open2($fromEngine, $toEngine, 'stockfish');
sub command { print $toEngine "$_[0]\n"; $toEngine->flush }
sub readUntil {
    my $pattern = shift;
    my @lines;
    while (my $line = <$fromEngine>) {
        push @lines, $line;
        return @lines if $line =~ $pattern;
    }
    die "stockfish stopped\n";
}
command('uci');
readUntil(qr/^uciok/);
command('setoption name Threads value 1');
command('setoption name Hash value 16');
command('isready');
readUntil(qr/^readyok/);

sub clampScore { my $s = shift; $s > 1500 ? 1500 : $s < -1500 ? -1500 : $s }

# The evaluation of a position from White's view.
sub evaluate {
    my ($start, $white, @moves) = @_;
    command("position $start" . (@moves ? " moves @moves" : ''));
    command("go depth $depth");
    my $score = 0;
    for (readUntil(qr/^bestmove/)) {
        if (/ score cp (-?\d+)/) { $score = $1 }
        elsif (/ score mate (-?\d+)/) { $score = $1 > 0 ? 100000 : -100000 }
    }
    # Mated or stalemated: no search, the score of the end.
    $score = clampScore($score);
    my $whiteToMove = (@moves % 2 == 0) == $white;
    return $whiteToMove ? $score : -$score;
}

my %players;
for my $game (@games) {
    my ($white, $black, $result) = @$game{qw(White Black Result)};
    next unless defined $white && defined $black && defined $result;
    my $start = $game->{FEN} ? "fen $game->{FEN}" : 'startpos';
    my $whiteStarts = !$game->{FEN} || (split ' ', $game->{FEN})[1] eq 'w';
    my @moves = @{ $game->{moves} };
    $players{$_}{games}++ for $white, $black;
    my $loser = $result eq '1-0' ? $black : $result eq '0-1' ? $white : undef;
    next unless defined $loser;
    $players{$loser}{lost}++;
    command('ucinewgame');
    my @scores = map { evaluate($start, $whiteStarts, @moves[0 .. $_ - 1]) } 0 .. scalar @moves;
    my $blunders = 0;
    for my $ply (1 .. @moves) {
        my $moverIsWhite = (($ply - 1) % 2 == 0) == $whiteStarts;
        my $mover = $moverIsWhite ? $white : $black;
        next unless $mover eq $loser;
        my $sign = $moverIsWhite ? 1 : -1;
        my ($before, $after) = ($sign * $scores[$ply - 1], $sign * $scores[$ply]);
        $blunders++ if $before >= -$lost && $before - $after >= $drop;
    }
    $players{$loser}{blunders} += $blunders;
    $players{$loser}{byBlunder}++ if $blunders;
}
command('quit');
waitpid $pid, 0;

printf "blunders: a move that drops %d cp or more from no worse than -%d, Stockfish depth %d\n", $drop, $lost, $depth;
printf "%-20s %6s %6s %10s %9s %9s %14s\n", 'player', 'games', 'lost', 'by blunder', 'of lost', 'of games', 'blunders/loss';
for my $name (sort keys %players) {
    my $p = $players{$name};
    my ($games, $lostGames, $by, $count) = map { $_ // 0 } @$p{qw(games lost byBlunder blunders)};
    printf "%-20s %6d %6d %10d %8s%% %8s%% %14s\n", $name, $games, $lostGames, $by,
        $lostGames ? sprintf('%.0f', 100 * $by / $lostGames) : '-', $games ? sprintf('%.0f', 100 * $by / $games) : '-',
        $lostGames ? sprintf('%.2f', $count / $lostGames) : '-';
}
