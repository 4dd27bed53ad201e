#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows zip: both executables, the licence, the README and the GUI
# guide, and stripped executables (no debug sections) that import only DLLs
# every Windows has (no libstdc++, libgcc or winpthread DLLs: they are
# linked in statically).
# usage: check_package.sh BUILD_DIR OBJDUMP
set -u
build=$1
objdump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
}
zip=$(ls "$work"/*.zip)
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
status=0
top="$work/$(basename "$zip" .zip)"
for file in zelvo.exe zelvo-popcnt.exe COPYING README.md docs/gui.md; do
    [[ -s $top/$file ]] || { echo "FAIL: $file missing from $(basename "$zip")"; status=1; }
done
for exe in "$top"/*.exe; do
    debug=$("$objdump" -h "$exe" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
    [[ -z $debug ]] || { echo "FAIL: $(basename "$exe") is not stripped: $debug"; status=1; }
    dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
    echo "$(basename "$exe") imports: $(echo $dlls)"
    for dll in $dlls; do
        case $dll in
            KERNEL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | WINMM.DLL | USER32.DLL) ;;
            API-MS-WIN-CRT-*.DLL | UCRTBASE.DLL) ;;
            *) echo "FAIL: $(basename "$exe") needs $dll"; status=1 ;;
        esac
    done
done
((status == 0)) && echo "package $(basename "$zip") complete"
exit $status
