#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the games of a match PGN saved by xboard: prints each game's result
# and closing comment and the score of Zelvo (the player whose name holds
# "zelvo", or the player named FIRST_NAME when given); fails when a game ended
# abnormally (no result, illegal move, time forfeit, crash, disconnect) or
# fewer than GAMES games are in the file.
#
#   check-games.sh GAMES.PGN GAMES OPPONENT_LABEL [FIRST_NAME]
set -u
pgn=${1:?usage: check-games.sh GAMES.PGN GAMES OPPONENT_LABEL}
games=${2:?usage: check-games.sh GAMES.PGN GAMES OPPONENT_LABEL}
label=${3:-opponent}
firstName=${4:-}
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# One line per game: "White|Black|Result|closing comment".
perl -0777 -ne '
    for my $game (split /(?=^\[Event )/m) {
        next unless $game =~ /\[White "([^"]*)"\].*?\[Black "([^"]*)"\].*?\[Result "([^"]*)"\]/s;
        my ($white, $black, $result) = ($1, $2, $3);
        my $comment = "";
        $comment = $1 if $game =~ /\{([^{}]*)\}\s*(?:1-0|0-1|1\/2-1\/2|\*)\s*$/s;
        $comment =~ s/\s+/ /g;
        print "$white|$black|$result|$comment\n";
    }' "$pgn" >"$summary"

played=0
bad=0
wins=0
draws=0
losses=0
while IFS='|' read -r white black result comment; do
    played=$((played + 1))
    printf 'game %2d: %s - %s  %s  {%s}\n' "$played" "$white" "$black" "$result" "$comment"
    zelvoWhite=0
    if [ -n "$firstName" ]; then
        [ "$white" = "$firstName" ] && zelvoWhite=1
    else
        case "$(printf '%s' "$white" | tr 'A-Z' 'a-z')" in *zelvo*) zelvoWhite=1 ;; esac
    fi
    case "$result" in
        1-0) if [ $zelvoWhite = 1 ]; then wins=$((wins + 1)); else losses=$((losses + 1)); fi ;;
        0-1) if [ $zelvoWhite = 1 ]; then losses=$((losses + 1)); else wins=$((wins + 1)); fi ;;
        1/2-1/2) draws=$((draws + 1)) ;;
        *) echo "  ABNORMAL: the game has no result"; bad=$((bad + 1)); continue ;;
    esac
    lower=$(printf '%s' "$comment" | tr 'A-Z' 'a-z')
    case "$lower" in
        *"on time"*|*forfeit*|*illegal*|*crash*|*disconnect*|*"exit"*|*abort*|*"false"*|*"unexpected"*|"")
            echo "  ABNORMAL ending"
            bad=$((bad + 1)) ;;
    esac
done <"$summary"

echo "Zelvo vs $label: +$wins =$draws -$losses in $played games"
if [ "$played" -ne "$games" ]; then
    echo "FAIL: $played of $games games were played"
    exit 1
fi
if [ "$bad" -ne 0 ]; then
    echo "FAIL: $bad game(s) ended abnormally"
    exit 1
fi
echo "all games ended normally"
