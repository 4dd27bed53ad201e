#!/usr/bin/env bash
# The whole test suite: release engines (unit tests, both-build comparisons,
# protocol tests and short xboard matches), then the same unit and protocol
# tests under AddressSanitizer + UndefinedBehaviorSanitizer with assertions
# on, then the pondering/analysis and multi-thread tests under
# ThreadSanitizer, then each libFuzzer target for a minute (clang,
# AddressSanitizer + UBSan), then the Windows build under wine.
#
# The fuzz and Windows steps need clang 14 with libFuzzer, MinGW-w64 and
# wine (.ci/run installs them). Without them those steps are skipped with a
# note; with ZELVO_REQUIRE_ALL=1 (as CI sets it) a missing tool fails the run.
set -euo pipefail
cd "$(dirname "$0")"

missingTool() {
    local step=$1 tool=$2
    if [ "${ZELVO_REQUIRE_ALL:-0}" = 1 ]; then
        echo "run-tests.sh: $step needs $tool, which is not installed" >&2
        exit 1
    fi
    echo "run-tests.sh: SKIPPED $step: $tool is not installed (.ci/run installs it)" >&2
}

cmake --workflow --preset test-release
cmake --workflow --preset test-asan
cmake --workflow --preset test-tsan
if command -v clang++-14 >/dev/null; then
    cmake --workflow --preset test-fuzz
else
    missingTool "the fuzz smoke runs" clang++-14
fi
# Windows executables cross-built with MinGW-w64, tested under wine against a
# native build (bench signature, perft, eval, unit and protocol tests).
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    missingTool "the Windows tests" x86_64-w64-mingw32-g++-posix
elif ! command -v wine64 >/dev/null && ! command -v wine >/dev/null && ! [ -x /usr/lib/wine/wine64 ]; then
    # (Debian's wine64 package keeps its loader outside PATH.)
    missingTool "the Windows tests" wine64
else
    cmake --workflow --preset test-windows
fi
