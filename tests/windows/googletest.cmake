# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# GoogleTest for the Windows cross-build, compiled from Debian's googletest
# sources for the target (the host's libgtest cannot be linked into a .exe).
set(ZELVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources built for the cross target (Debian package googletest)")
if(NOT EXISTS ${ZELVO_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZELVO_GOOGLETEST_SOURCE} (Debian: apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZELVO_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Under wine every process start costs time, so each test program runs once as
# a whole (not once per test case); its own summary tells which case failed.
function(zelvo_wine_test_program target label)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES TIMEOUT 900 LABELS "${label};windows"
    FIXTURES_REQUIRED wine_prefix ENVIRONMENT "WINEPREFIX=${ZELVO_WINEPREFIX}")
endfunction()
set(ZELVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
