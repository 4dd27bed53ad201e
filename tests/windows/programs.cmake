# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Whole-program tests of the Windows executables under wine, against a native
# build of the same sources: the bench signature, perft, eval and the protocol
# tests through pipes must all agree with the Linux engine.

# The wine starter of every test.
set(ZELVO_WINE_RUN ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-run.sh)

# A fresh prefix takes several seconds to create; make it once, before the
# other tests start wine in parallel.
add_test(NAME wine_prefix
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/make-prefix.sh ${ZELVO_WINE_RUN} $<TARGET_FILE:zelvo>)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows TIMEOUT 300
  ENVIRONMENT "WINEPREFIX=${ZELVO_WINEPREFIX}")
# Once every test that needs the prefix is over, its wine server ends and the
# server's folder leaves the temporary directory.
add_test(NAME wine_prefix_end
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/end-prefix.sh)
set_tests_properties(wine_prefix_end PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS windows TIMEOUT 60
  ENVIRONMENT "WINEPREFIX=${ZELVO_WINEPREFIX}")

# Shell wrappers that start each .exe under wine, for the scripts and the
# protocol driver that start an engine by path.
set(ZELVO_WINE_PROGRAMS zelvo)
if(TARGET zelvo-popcnt)
  list(APPEND ZELVO_WINE_PROGRAMS zelvo-popcnt)
endif()
foreach(program IN LISTS ZELVO_WINE_PROGRAMS)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/wine/${program}
    CONTENT "#!/bin/sh\n# ${program}.exe under wine.\nWINEPREFIX=\"\${WINEPREFIX:-${ZELVO_WINEPREFIX}}\" exec \"${ZELVO_WINE_RUN}\" \"$<TARGET_FILE:${program}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(ZELVO_WINE_ZELVO ${CMAKE_BINARY_DIR}/wine/zelvo)
if(TARGET zelvo-popcnt)
  set(ZELVO_WINE_POPCNT ${CMAKE_BINARY_DIR}/wine/zelvo-popcnt)
else()
  set(ZELVO_WINE_POPCNT -)
endif()

# The native reference: the Linux engine and the Linux protocol-test drivers
# of the release preset's build (build/release), which the test suite has
# built already (and may be testing at the same time: it is only brought up
# to date here, not configured anew); where there is none yet, this build
# configures it with the release preset and builds the targets it needs
# there, rather than a native copy of its own.
include(ExternalProject)
set(ZELVO_NATIVE_DIR ${CMAKE_SOURCE_DIR}/build/release)
ExternalProject_Add(zelvo_native
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZELVO_NATIVE_DIR}
  CONFIGURE_COMMAND ""
  BUILD_COMMAND sh -c "[ -f '${ZELVO_NATIVE_DIR}/CMakeCache.txt' ] || '${CMAKE_COMMAND}' -S '${CMAKE_SOURCE_DIR}' --preset release"
        COMMAND ${CMAKE_COMMAND} --build ${ZELVO_NATIVE_DIR} -j 2
                --target zelvo zelvo_protocol_tests zelvo_protocol_thread_tests zelvo_uci_protocol_tests
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(ZELVO_WINE_TEST_ENV "WINEPREFIX=${ZELVO_WINEPREFIX}")

# Bench: every line but the speed identical to the native engine's, in both
# .exe builds.
add_test(NAME windows_bench
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_bench.sh
          ${ZELVO_NATIVE_DIR}/zelvo ${ZELVO_WINE_ZELVO} ${ZELVO_WINE_POPCNT})
set_tests_properties(windows_bench PROPERTIES LABELS "bench;windows" TIMEOUT 900
  FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZELVO_WINE_TEST_ENV}")

# Perft: for each position of the table its deepest count up to two million
# leaves, output identical to the native engine's. (The movegen unit tests
# above already run the whole table in one process.)
add_test(NAME windows_perft
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_perft.sh
          ${ZELVO_NATIVE_DIR}/zelvo ${CMAKE_CURRENT_SOURCE_DIR}/data/perft_table.txt 2000000
          ${ZELVO_WINE_ZELVO} ${ZELVO_WINE_POPCNT})
set_tests_properties(windows_perft PROPERTIES LABELS "perft;windows" TIMEOUT 900
  FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZELVO_WINE_TEST_ENV}")

# Eval: each .exe prints exactly what the native engine prints, and answers
# a malformed FEN as it does.
add_test(NAME windows_eval
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_programs.sh
          ${ZELVO_WINE_ZELVO} ${ZELVO_NATIVE_DIR}/zelvo ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_positions.txt)
set_tests_properties(windows_eval PROPERTIES LABELS "eval;windows" TIMEOUT 600
  FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZELVO_WINE_TEST_ENV}")
if(TARGET zelvo-popcnt)
  add_test(NAME windows_eval_popcnt
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_programs.sh
            ${ZELVO_WINE_POPCNT} ${ZELVO_NATIVE_DIR}/zelvo ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_positions.txt)
  set_tests_properties(windows_eval_popcnt PROPERTIES LABELS "eval;windows" TIMEOUT 600
    FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZELVO_WINE_TEST_ENV}")
endif()

# The command line: --help, --version and refused arguments answer on the
# same streams with the same exit codes as on Linux.
add_test(NAME windows_command_line
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/frontend/command_line.sh ${ZELVO_WINE_ZELVO} ${PROJECT_VERSION})
set_tests_properties(windows_command_line PROPERTIES LABELS "cli;windows" TIMEOUT 600
  FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZELVO_WINE_TEST_ENV}")

# The protocol tests through pipes: the native drivers start zelvo.exe under
# wine as their engine, as a GUI starts it on Windows.
foreach(suite zelvo_protocol_tests zelvo_protocol_thread_tests zelvo_uci_protocol_tests)
  add_test(NAME windows_${suite} COMMAND ${ZELVO_NATIVE_DIR}/tests/${suite} --gtest_brief=1)
  set_tests_properties(windows_${suite} PROPERTIES LABELS "protocol;windows" TIMEOUT 900
    FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${ZELVO_WINE_TEST_ENV};ZELVO_ENGINE_UNDER_TEST=${ZELVO_WINE_ZELVO}")
endforeach()

# The delivery zip, as `cpack` makes it from this build.
find_program(ZELVO_MINGW_OBJDUMP NAMES ${ZELVO_MINGW_TRIPLET}-objdump objdump)
add_test(NAME windows_package
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_package.sh ${CMAKE_BINARY_DIR} ${ZELVO_MINGW_OBJDUMP})
set_tests_properties(windows_package PROPERTIES LABELS windows TIMEOUT 300)
