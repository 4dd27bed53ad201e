#!/usr/bin/env bash
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The whole test suite. The release build comes first; then three lanes run
# side by side, each step after the one before it in its lane, so that both
# cores stay busy through the steps that leave one idle (a lone long test, a
# link, a configure, a game played at the clock's pace):
#   lane 1  release tests: unit tests (one process per test program),
#             both-build comparisons of perft, eval and the bench
#             signature, protocol tests through pipes
#           asan: the unit and protocol tests under AddressSanitizer +
#             UndefinedBehaviorSanitizer with assertions on
#           fuzz: each libFuzzer target from its seeds for a short fixed time
#             with a fixed seed (clang, AddressSanitizer + UBSan)
#   lane 2  tsan: the pondering/analysis and multi-thread tests under
#             ThreadSanitizer
#           windows: the Windows build under wine against the release build
#   lane 3  games: whole games through headless xboard, side by side: one
#             against Fairy-Max on each route a GUI takes (protocol 1,
#             protocol 2, UCI through polyglot), a person's game played with
#             the mouse, a Chess960 game and a strength level's game;
#             the virtual display's start against stand-in servers
#           package (only with ZELVO_PACKAGE_CHECK=1, as CI runs it): the
#             Debian package built, checked with lintian, installed, one
#             game with the installed engine through xboard, purged
# Each step's output goes to build/logs/STEP.log and is printed whole when
# the step ends, with its time and the time since the start, so the log
# shows where the time goes.
#
# The fuzz and Windows steps need clang 14 with libFuzzer, MinGW-w64 and
# wine (.ci/run installs them). Without them those steps are skipped with a
# note; with ZELVO_REQUIRE_ALL=1 (as CI sets it) a missing tool fails the run.
set -euo pipefail
cd "$(dirname "$0")"

suiteStart=$SECONDS
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/.*.times

# step NAME COMMAND...: runs the command with its output in NAME.log, then
# prints that output (one step's at a time) and the step's time.
step() {
    local name=$1 start=$SECONDS status=0 cpu
    shift
    # The step in a subshell of its own, whose children's processor time
    # (user + system) is the step's: on a shared machine the wall time
    # depends on the load, the processor time hardly.
    (
        status=0
        "$@" >"$logs/$name.log" 2>&1 || status=$?
        times >"$logs/.$name.times"
        exit $status
    ) || status=$?
    cpu=$(awk 'END { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }' "$logs/.$name.times" 2>/dev/null || echo "?")
    {
        flock 9
        echo "=== run-tests.sh: $name"
        cat "$logs/$name.log"
        if ((status != 0)); then
            echo "=== run-tests.sh: FAILED: $name (exit $status), after $((SECONDS - start)) s" >&2
        else
            echo "=== run-tests.sh: $name: $((SECONDS - start)) s, processor $cpu s (suite so far: $((SECONDS - suiteStart)) s)"
        fi
    } 9>"$logs/.print-lock"
    return $status
}

missingTool() {
    local step=$1 tool=$2
    if [ "${ZELVO_REQUIRE_ALL:-0}" = 1 ]; then
        echo "run-tests.sh: $step needs $tool, which is not installed" >&2
        exit 1
    fi
    echo "run-tests.sh: SKIPPED $step: $tool is not installed (.ci/run installs it)" >&2
}

fuzz=1
if ! command -v clang++-14 >/dev/null; then
    missingTool "the fuzz smoke runs" clang++-14
    fuzz=0
fi
windows=1
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    missingTool "the Windows tests" x86_64-w64-mingw32-g++-posix
    windows=0
elif ! command -v wine64 >/dev/null && ! command -v wine >/dev/null && ! [ -x /usr/lib/wine/wine64 ]; then
    # (Debian's wine64 package keeps its loader outside PATH.)
    missingTool "the Windows tests" wine64
    windows=0
fi

# configure and build with the presets of one name (the first steps of the
# workflow preset test-NAME).
build() {
    step "$1-configure" cmake --preset "$1" &&
        step "$1-build" cmake --build --preset "$1"
}

lane1() {
    step release-tests ctest --preset release &&
        build asan && step asan-tests ctest --preset asan &&
        if ((fuzz)); then build fuzz && step fuzz-smoke-runs ctest --preset fuzz; fi
}

lane2() {
    build tsan && step tsan-tests ctest --preset tsan &&
        # Windows executables cross-built with MinGW-w64, tested under wine
        # against the release build (bench output, perft, eval, unit and
        # protocol tests).
        if ((windows)); then build windows-test && step windows-tests ctest --preset windows-test; fi
}

# The games, then the Debian package (CI sets ZELVO_PACKAGE_CHECK=1; it needs
# root or sudo): a lane of their own, as games leave the processors mostly
# idle while the engines wait for each other.
lane3() {
    step games ctest --preset games &&
        if [ "${ZELVO_PACKAGE_CHECK:-0}" = 1 ]; then
            step package cpack --preset release &&
                step installed-package bash tests/package/check-installed.sh build/release
        fi
}

build release
lane3 &
lane3Pid=$!
lane1 &
lane1Pid=$!
lane2 &
lane2Pid=$!
failed=0
wait $lane1Pid || failed=1
wait $lane2Pid || failed=1
wait $lane3Pid || failed=1
if ((failed)); then
    echo "=== run-tests.sh: FAILED after $((SECONDS - suiteStart)) s (build/logs has each step's output)" >&2
    exit 1
fi
# Each step's processor time is the last line of its .times file.
cpuTotal=$(for f in "$logs"/.*.times; do tail -1 "$f"; done |
    awk '{ for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } } END { printf "%d", t }')
echo "=== run-tests.sh: all steps passed in $((SECONDS - suiteStart)) s, processor $cpuTotal s"
