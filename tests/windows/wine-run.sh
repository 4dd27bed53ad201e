#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a Windows program under wine: quiet, no display, and a throw-away
# prefix (WINEPREFIX if set, else "wineprefix" beside the program).
# usage: wine-run.sh PROGRAM.exe [ARGS...]
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX="$(cd "$(dirname "$1")" && pwd)/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko: console programs need neither, and asking for them would
# stall the first start of a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Debian's wine64 package puts its loader outside PATH.
for wine in wine64 wine /usr/lib/wine/wine64; do
    if command -v "$wine" >/dev/null 2>&1; then
        exec "$wine" "$@"
    fi
done
echo "wine-run.sh: no wine found (Debian: apt-get install wine64)" >&2
exit 127
