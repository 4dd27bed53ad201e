#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Ends the wine server of the Windows tests' prefix once the tests are over,
# and removes its folder from the temporary directory. Debian's wine keeps
# the server's socket in a folder that it makes in $TMPDIR (else /tmp) for
# each prefix and names in the prefix's file "wineserver"; left there, that
# folder outlives the run. The name goes as well, so that the next start
# makes a folder of its own.
# usage: end-prefix.sh   (WINEPREFIX names the prefix)
set -u
: "${WINEPREFIX:?end-prefix.sh needs WINEPREFIX}"
for server in wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
    if command -v "$server" >/dev/null 2>&1; then
        "$server" -k 2>/dev/null
        "$server" -w 2>/dev/null
        break
    fi
done
record=$WINEPREFIX/wineserver
[ -f "$record" ] || exit 0
name=$(cat "$record")
# (Only a folder of wine's own naming is removed.)
case "$name" in
    wine-*) [[ $name == */* ]] || rm -rf "${TMPDIR:-/tmp}/$name" ;;
esac
rm -f "$record"
