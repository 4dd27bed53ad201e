#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The manual page against the engine it describes: groff formats it without a
# warning, and it keeps up with the program: its version is the one
# --version prints, its synopsis holds every command line of --help's usage,
# and it lists every feature the engine announces to xboard and every UCI
# option with the type, default and range the engine announces.
# Skipped (exit code 77) where groff is not installed.
# Usage: manual_page.sh ZELVO MANUAL_PAGE (the page as configured, version
# filled in)
set -u
zelvo=$1
page=$2
command -v groff >/dev/null || { echo "SKIPPED: groff is not installed (Debian: groff-base)"; exit 77; }
passed=0
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check() {
    local name=$1 ok=$2
    if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
holds() { grep -qF -- "$1" "$tmp/page.txt" && echo 1 || echo 0; }

# Debian's checker runs groff with every warning; so does this.
groff -man -ww -z "$page" 2>"$tmp/warnings"
check "groff formats the page without warnings: $(head -n 3 "$tmp/warnings")" "$([[ ! -s $tmp/warnings ]] && echo 1 || echo 0)"
# Plain text, one paragraph a line, so that phrases are not broken.
groff -man -Tascii -P-c -P-b -P-o -P-u -rLL=4000n "$page" 2>/dev/null >"$tmp/page.txt"

version=$(timeout 20 "$zelvo" --version </dev/null)
check "the page is the one of '$version'" "$(grep -q "^$version  .*ZELVO(6)\$" "$tmp/page.txt" && echo 1 || echo 0)"

# The usage lines of --help: the command before the two spaces of the
# summary column.
timeout 20 "$zelvo" --help </dev/null | sed -n '/^usage: /,/^$/p' | sed -e 's/^usage: //' -e 's/^ *//' -e 's/  .*//' |
    grep . >"$tmp/usage"
check "--help has usage lines" "$([[ $(wc -l <"$tmp/usage") -ge 4 ]] && echo 1 || echo 0)"
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$tmp/page.txt")
while IFS= read -r line; do
    check "the synopsis has '$line'" "$(grep -qxF -- "       $line" <<<"$synopsis" && echo 1 || echo 0)"
done <"$tmp/usage"

# What the engine announces in each protocol.
features=$(printf 'xboard\nprotover 2\nquit\n' | timeout 20 "$zelvo" | sed -n 's/^feature //p' | grep -o '[a-z]*=\("[^"]*"\|[0-9]*\)')
check "the engine announces xboard features" "$([[ -n $features ]] && echo 1 || echo 0)"
while IFS= read -r feature; do
    check "the page lists the xboard feature $feature" "$(holds "$feature")"
done < <(sort -u <<<"$features")
printf 'uci\nquit\n' | timeout 20 "$zelvo" | sed -n 's/^option name //p' >"$tmp/options"
check "the engine announces UCI options" "$([[ -s $tmp/options ]] && echo 1 || echo 0)"
while IFS= read -r option; do
    # "Move Overhead type spin default 0 min 0 max 5000"
    label=${option% type *}
    read -r _ type rest <<<"${option#"$label"}"
    case $type in
    spin) read -r _ default _ min _ max <<<"$rest"; expected="($type, default $default, $min to $max)" ;;
    check) expected="($type, default ${rest#default })" ;;
    *) expected="($type)" ;;
    esac
    # A tag of the options' list, its description beginning with the type.
    ok=0
    grep -qE -- "^ {7}$label( +\\(| *\$)" "$tmp/page.txt" && [[ $(holds "$expected") == 1 ]] && ok=1
    check "the page describes the UCI option '$label' as $expected" "$ok"
done <"$tmp/options"

echo "manual page: $passed passed, $failed failed"
((failed == 0 && passed > 0))
