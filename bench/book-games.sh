#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Games with Zelvo's opening book on, through headless xboard: every game
# starts from the initial position, Zelvo plays from a Polyglot book (its
# weighted draws differ from game to game) and the opponent answers. The
# games must all end normally (tests/match/check-games.sh: no illegal move,
# no time forfeit, no crash); the script then reports how many of Zelvo's
# moves came from the book and how many different openings the games
# played, and fails when all games opened alike.
#
#   bench/book-games.sh [ZELVO [GAMES [BOOK [OPPONENT]]]]
#
# ZELVO defaults to build/release/zelvo, GAMES to 8, BOOK to Debian's
# gnuchess-book (/usr/share/games/gnuchess/book.bin), OPPONENT to fairymax
# (any opponent tests/match/run-match.sh takes; a path names another Zelvo,
# which with BOOK_BOTH=1 plays from the same book). BOOK_ROUTE=uci takes Zelvo
# through polyglot as a UCI engine (the book options then come as
# setoption); the default is xboard's protocol 2, with the book options as
# engine options. BOOK_CLOCK (default 0:20) and BOOK_INCREMENT (0.2) set the
# clock; BOOK_OUTPUT_DIR keeps the PGN and xboard's debug log. The opening
# is counted over the first BOOK_PLIES plies (default 8).
set -u
here=$(cd "$(dirname "$0")" && pwd)
zelvo=${1:-$here/../build/release/zelvo}
games=${2:-8}
book=${3:-/usr/share/games/gnuchess/book.bin}
opponent=${4:-fairymax}
plies=${BOOK_PLIES:-8}
[ -r "$book" ] || { echo "SKIP: no book at $book (Debian: apt-get install gnuchess-book)"; exit 77; }
book=$(cd "$(dirname "$book")" && pwd)/$(basename "$book")
out=${BOOK_OUTPUT_DIR:-$(mktemp -d -t zelvo-book-games.XXXXXX)}
mkdir -p "$out"
initial='rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
# One line per game: xboard's match ends at the end of the position file.
for ((i = 0; i < games; i++)); do printf '%s\n' "$initial"; done >"$out/initial.fen"

route=${BOOK_ROUTE:-protocol2}
# A Zelvo opponent (a path) plays from the same book with BOOK_BOTH=1.
[ "${BOOK_BOTH:-0}" = 1 ] && export MATCH_SECOND_OPTIONS="OwnBook=1,Book File=$book"
# Over UCI, Zelvo's own lines (its book moves) are in polyglot's log.
[ "$route" = uci ] && export MATCH_POLYGLOT_LOG=1
start=$SECONDS
MATCH_ZELVO_ROUTE=$route MATCH_OUTPUT_DIR=$out MATCH_OPENINGS_FEN=$out/initial.fen \
    MATCH_FIRST_OPTIONS="OwnBook=1,Book File=$book" \
    bash "$here/../tests/match/run-match.sh" "$zelvo" "$games" "${BOOK_CLOCK:-0:20}" "${BOOK_INCREMENT:-0.2}" "$opponent"
status=$?
((status == 77)) && exit 77
echo "games: $((SECONDS - start)) s"

# Book moves: Zelvo announces each one ("# book move" over xboard, "info
# string book move" over UCI); xboard's debug log holds every line.
if [ "$route" = uci ]; then
    bookMoves=$(grep -c 'info string book move' "$out/first-polyglot.log")
else
    bookMoves=$(grep -cE '^[0-9]+ <first *: *# book move' "$out/xboard.debug")
fi
zelvoMoves=$(grep -cE '^[0-9]+ <first *: *move ' "$out/xboard.debug")
secondBookMoves=$(grep -cE '^[0-9]+ <second *: *# book move' "$out/xboard.debug")
# The opening of each game: its first plies as xboard saved them.
perl -0777 -ne '
    for my $game (split /(?=^\[Event )/m) {
        next unless $game =~ /\n\n(.*)$/s;
        my $moves = $1;
        $moves =~ s/\{[^}]*\}//g;
        $moves =~ s/\d+\.(\.\.)?//g;
        my @san = grep { length && !/^(1-0|0-1|1\/2-1\/2|\*)$/ } split /\s+/, $moves;
        print join(" ", @san[0 .. ('"$plies"' - 1)]), "\n" if @san;
    }' "$out/games.pgn" >"$out/openings.txt"
distinct=$(sort -u "$out/openings.txt" | wc -l)
echo "Zelvo's book moves: $bookMoves of $zelvoMoves moves ($route route, book $book)"
[ "${BOOK_BOTH:-0}" = 1 ] && echo "the opponent's book moves: $secondBookMoves"
echo "different openings over the first $plies plies: $distinct of $(wc -l <"$out/openings.txt") games"
sort "$out/openings.txt" | uniq -c | sort -rn | sed 's/^/  /'
echo "output: $out"
((status == 0)) || exit 1
((bookMoves > 0)) || { echo "FAIL: no book move was played"; exit 1; }
((distinct > 1)) || { echo "FAIL: every game opened alike"; exit 1; }
