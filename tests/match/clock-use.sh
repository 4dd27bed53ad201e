#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Reads the xboard debug log of a match (run-match.sh keeps it) and reports
# how much of its remaining clock Zelvo (xboard's first engine) used per
# move: the time from the command that started its turn ("go" or the
# opponent's move) to its "move" line, against the last "time" it was sent.
#
#   clock-use.sh xboard.debug
set -eu
perl -ne '
    if (/^(\d+) >first : (.*?)\s*$/) {
        my ($t, $cmd) = ($1, $2);
        if ($cmd =~ /^time (\d+)/) { $clock = $1 * 10; next; }
        if ($cmd eq "go" || $cmd =~ /^usermove/ || $cmd =~ /^[a-h][1-8][a-h][1-8][qrbn]?$/) { $start = $t; }
        if ($cmd eq "new") { undef $start; }
    } elsif (/^(\d+) <first : move (\S+)/ && defined $start && $clock) {
        my $used = $1 - $start;
        my $share = $used / $clock;
        $n++; $sum += $used;
        if ($share > $max) { $max = $share; $worst = "$used ms of $clock ms (move $2)"; }
        undef $start;
    }
    END {
        printf "%d moves, mean %.0f ms; largest share of the remaining clock: %.1f%% (%s)\n",
               $n, $n ? $sum / $n : 0, 100 * $max, $worst // "none";
    }' "$1"
