#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package as a user gets it: installs BUILD_DIR's
# zelvo_<version>_amd64.deb with apt-get, plays a headless xboard game (or
# GAMES games) against Fairy-Max with the installed engine started by its
# name (found through PATH, as xboard's engine list starts it), checks that xboard
# registered the engine from its engine-list file, plays a person's game
# against it in xboard with mouse clicks (tests/match/human-game.sh), then
# purges the package and checks that none of its files is left. Needs root or
# sudo, and the match packages (tests/match/install-deps.sh).
#
#   check-installed.sh BUILD_DIR [GAMES]
set -euo pipefail
build=$(cd "${1:?usage: check-installed.sh BUILD_DIR [GAMES]}" && pwd)
games=${2:-1}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/virtual-display.sh
. "$here/../support/virtual-display.sh"
if [ "$(id -u)" -eq 0 ]; then sudo=; else sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
# Debian puts /usr/games on users' PATH; root's PATH lacks it.
case ":$PATH:" in *:/usr/games:*) ;; *) export PATH="$PATH:/usr/games" ;; esac

shopt -s nullglob
debs=("$build"/zelvo_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one zelvo_*_amd64.deb in $build (cpack -G DEB), found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
for tool in xboard fairymax xdotool Xvfb xauth xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (tests/match/install-deps.sh)"; exit 1; }
done

out=$(mktemp -d -t zelvo-package.XXXXXX)
# A passed check leaves nothing in the temporary directory; a failed one
# keeps its logs there.
finish() {
    local status=$?
    stopVirtualDisplay
    if ((status == 0)); then rm -rf "$out"; else echo "package check: the logs stay in $out"; fi
}
trap finish EXIT
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

# Debian's package checker: no errors or warnings, with no tag suppressed.
if command -v lintian >/dev/null; then
    lintian "$deb" >"$out/lintian.txt" 2>&1 || true
    check "lintian finds no errors or warnings" '! grep -q "^[EW]:" "$out/lintian.txt"'
    grep "^[EW]:" "$out/lintian.txt" || true
fi
if dpkg -s zelvo >/dev/null 2>&1; then $sudo apt-get purge -y -qq zelvo >/dev/null; fi
echo "installing $(basename "$deb")"
$sudo apt-get install -y -qq "$deb" >"$out/apt-install.txt" 2>&1 || { cat "$out/apt-install.txt"; exit 1; }
dpkg -L zelvo >"$out/files.txt"

engine=$(command -v zelvo || true)
check "zelvo is on PATH in /usr/games ($engine)" '[ "$engine" = /usr/games/zelvo ]'
check "the manual page is installed" 'man -w zelvo >/dev/null 2>&1 && man -w zelvo-popcnt >/dev/null 2>&1'
# Both builds and the launcher give the bench signature of a short bench.
sig() { "$1" bench 4 | grep '^Nodes searched'; }
portable=$(sig zelvo-portable)
check "zelvo, zelvo-popcnt and zelvo-portable search alike ($portable)" \
    '[ -n "$portable" ] && [ "$(sig zelvo)" = "$portable" ] && { ! grep -qw popcnt /proc/cpuinfo || [ "$(sig zelvo-popcnt)" = "$portable" ]; }'

eng=/usr/share/games/plugins/xboard/zelvo.eng
# Its first line is xboard's fixed header, the same as in Debian's own
# engine files (fairymax's is there: the match below needs it).
check "the xboard engine-list file is well formed" \
    '[ "$(sed -n 1p "$eng")" = "$(sed -n 1p /usr/share/games/plugins/xboard/fairymax.eng)" ] && sed -n 3p "$eng" | tr , "\n" | grep -qx chess'
command=$(sed -n 2p "$eng")

# The match: the engine-list command line as xboard's Load engine menu uses
# it (no protocol options), a fresh settings file that xboard saves on exit.
# HOME points into the scratch folder so no user's settings are touched.
echo "match: '$command' against fairymax, $games games at 0:20+0.2"
playMatch() (
    cd "$out" && HOME="$out" exec timeout 1800 xboard -noGUI \
        -fcp "$command" -fd "$out" -scp fairymax -sd "$out" \
        -matchGames "$games" -tc 0:20 -inc 0.2 \
        -lpf "$here/../match/openings.fen" -lpi -2 \
        -sgf "$out/games.pgn" -autoCallFlag true -popupExitMessage false \
        -settingsFile "$out/xboard.settings" -saveSettingsFile "$out/xboard.settings" -saveSettingsOnExit true \
        -checkMates true -testClaims true -materialDraws true -ruleMoves 51 -repeatsToDraw 3 \
        -debugMode true -nameOfDebugFile "$out/xboard.debug"
)
withVirtualDisplay "$out" 1280x1024x24 "$out/xboard.out" playMatch || true
if [ -s "$out/games.pgn" ]; then
    bash "$here/../match/check-games.sh" "$out/games.pgn" "$games" "fairymax (installed package)" || fail=1
else
    echo "FAIL: no games were played; see $out"
    fail=1
fi
check "xboard started the engine by its name" "grep -q 'StartChildProcess.* zelvo\$' '$out/xboard.debug'"
check "xboard registered zelvo from its engine-list file" \
    "sed -n '/^-firstChessProgramNames {/,/^}/p' '$out/xboard.settings' | grep -qx zelvo"

# A person's game, clicked on the board, against the engine xboard loads
# from its engine list by the name the engine-list file gave it.
echo "a person's game in xboard against zelvo from xboard's engine list"
if HUMAN_GAME_ENGINE_LIST_NAME=zelvo bash "$here/../match/human-game.sh" "$command" "$out/human-game"; then
    echo "ok: the person's game in xboard"
else
    echo "FAIL: the person's game in xboard"
    fail=1
fi

echo "purging the package"
$sudo apt-get purge -y -qq zelvo >"$out/apt-purge.txt" 2>&1 || { cat "$out/apt-purge.txt"; fail=1; }
check "the package is gone" '! dpkg -s zelvo >/dev/null 2>&1'
left=$(while read -r f; do if [ -f "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <"$out/files.txt")
check "none of its files is left${left:+: $left}" '[ -z "$left" ]'
check "zelvo is no longer on PATH" '! command -v zelvo >/dev/null'

[ $fail -eq 0 ] && { echo "package check passed"; exit 0; }
echo "package check FAILED"
exit 1
