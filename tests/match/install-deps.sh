#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Debian packages for the whole-game match tests: the xboard GUI, a virtual
# X display to run it headless (Xvfb, xauth for its cookie and x11-utils'
# xdpyinfo to see it answer: tests/support/virtual-display.sh), the opponent
# engines (polyglot lets xboard talk to the UCI engine glaurung, and builds
# opening books), a real Polyglot opening book (gnuchess-book) for the book
# tests, and for the game played with the mouse (human-game.sh) xdotool to
# click and type and xwd (x11-apps) to take screenshots.
# With --list, prints their names instead (.ci/run installs them with the
# rest in one apt-get call).
set -e
packages="xboard xvfb xauth x11-utils fairymax phalanx glaurung polyglot gnuchess-book xdotool x11-apps"
if [ "${1:-}" = --list ]; then
    echo $packages
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
