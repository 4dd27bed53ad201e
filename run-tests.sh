#!/usr/bin/env bash
# The whole test suite: release engines (unit tests, both-build comparisons,
# protocol tests and a short xboard match), then the same unit and protocol
# tests under AddressSanitizer + UndefinedBehaviorSanitizer with assertions
# on, then the pondering/analysis tests under ThreadSanitizer, then each
# libFuzzer target for a minute (clang, AddressSanitizer + UBSan), then the
# Windows build under wine.
set -euo pipefail
cd "$(dirname "$0")"
cmake --workflow --preset test-release
cmake --workflow --preset test-asan
cmake --workflow --preset test-tsan
cmake --workflow --preset test-fuzz
# Windows executables cross-built with MinGW-w64, tested under wine against a
# native build (bench signature, perft, eval, unit and protocol tests).
cmake --workflow --preset test-windows
