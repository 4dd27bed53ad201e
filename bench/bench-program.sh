# shellcheck shell=bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the bench scripts that time a piece of the engine from a
# program of their own: buildBenchProgram BUILD_DIR SOURCE OUTPUT compiles
# SOURCE against BUILD_DIR's engine library (the popcount one where it was
# built) into OUTPUT, and sets `library` to the library it used.
buildBenchProgram() {
    local build=$1 source=$2 output=$3 root flags libs=()
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [[ -f $build/libzelvo_engine_popcnt.a ]]; then
        library=$build/libzelvo_engine_popcnt.a
        flags=(-DZELVO_HW_POPCNT -mpopcnt)
    elif [[ -f $build/libzelvo_engine.a ]]; then
        library=$build/libzelvo_engine.a
        flags=()
    else
        echo "no engine library in $build (build it: cmake --workflow --preset release)" >&2
        exit 2
    fi
    # A library built with the endgame tables needs Debian's prober beside it.
    if nm "$library" 2>/dev/null | grep ' U tb_init' >/dev/null; then libs=(-lfathom); fi
    g++ -std=c++20 -O3 -DNDEBUG "${flags[@]}" -I"$root/src" "$source" "$library" "${libs[@]}" -pthread -o "$output"
}
