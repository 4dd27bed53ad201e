# Syzygy endgame tables, probed through Fathom, the prober that Debian
# packages as a library (libfathom-dev; the command-line prober is the
# package fathom). It is linked as a system library, never copied in.
#
# ZELVO_SYZYGY  AUTO (default): with tables where the library is found,
#               without them elsewhere; ON: the library is required; OFF:
#               built without it, and the engine has no tables at all.
#               With ZELVO_REQUIRE_ALL=1 in the environment (as CI sets it)
#               AUTO requires the library too, so that a missing package
#               fails the run instead of leaving the table tests with
#               nothing to probe.
#
# The Windows cross-build cannot link the host's library: it compiles
# Fathom's C source from Debian's source package for the target (see
# fetch-fathom-source.sh, which brings it into the build folder at
# configure time, or ZELVO_FATHOM_SOURCE for a folder that already has it).
#
# Defines the target zelvo_fathom and ZELVO_SYZYGY_ENABLED.
set(ZELVO_SYZYGY AUTO CACHE STRING
    "Syzygy tablebases through libfathom: AUTO (where the library is found), ON or OFF")
set_property(CACHE ZELVO_SYZYGY PROPERTY STRINGS AUTO ON OFF)

set(ZELVO_SYZYGY_ENABLED OFF)
set(zelvo_syzygy_missing "")
if(ZELVO_SYZYGY STREQUAL "OFF")
  # Nothing to look for.
elseif(CMAKE_CROSSCOMPILING AND WIN32)
  set(ZELVO_FATHOM_SOURCE "" CACHE PATH
      "Fathom's source tree (Debian's source package fathom) compiled for the Windows target; empty: fetched into the build folder")
  set(zelvo_fathom_source ${ZELVO_FATHOM_SOURCE})
  if(NOT zelvo_fathom_source)
    set(zelvo_fathom_source ${CMAKE_BINARY_DIR}/fathom-source)
    if(NOT EXISTS ${zelvo_fathom_source}/src/tbprobe.c)
      message(STATUS "Fetching Debian's fathom source package into ${zelvo_fathom_source}")
      execute_process(
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fetch-fathom-source.sh ${zelvo_fathom_source}
        RESULT_VARIABLE zelvo_fetch_status
        OUTPUT_VARIABLE zelvo_fetch_output
        ERROR_VARIABLE zelvo_fetch_output)
      if(NOT zelvo_fetch_status EQUAL 0)
        string(STRIP "${zelvo_fetch_output}" zelvo_fetch_output)
        set(zelvo_syzygy_missing "Debian's fathom source package could not be fetched: ${zelvo_fetch_output}")
      endif()
    endif()
  endif()
  if(NOT zelvo_syzygy_missing AND NOT EXISTS ${zelvo_fathom_source}/src/tbprobe.c)
    set(zelvo_syzygy_missing "no src/tbprobe.c in ${zelvo_fathom_source}")
  endif()
  if(NOT zelvo_syzygy_missing)
    enable_language(C)
    add_library(zelvo_fathom STATIC ${zelvo_fathom_source}/src/tbprobe.c)
    # Debian's own build flags for the library (debian/rules), so that both
    # platforms probe the same way: no locking inside (see search/tablebase.h)
    # and the portable bit count.
    set_target_properties(zelvo_fathom PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
    target_compile_definitions(zelvo_fathom PRIVATE TB_NO_THREADS TB_NO_HW_POP_COUNT)
    # Someone else's code: its warnings are not ours to fix (CI's -Werror).
    target_compile_options(zelvo_fathom PRIVATE -w)
    target_include_directories(zelvo_fathom SYSTEM PUBLIC ${zelvo_fathom_source}/src)
    set(ZELVO_SYZYGY_ENABLED ON)
  endif()
else()
  find_path(ZELVO_FATHOM_INCLUDE_DIR tbprobe.h DOC "Folder of Fathom's tbprobe.h (Debian: libfathom-dev)")
  find_library(ZELVO_FATHOM_LIBRARY fathom DOC "Fathom's library (Debian: libfathom-dev)")
  if(ZELVO_FATHOM_INCLUDE_DIR AND ZELVO_FATHOM_LIBRARY)
    add_library(zelvo_fathom INTERFACE)
    target_include_directories(zelvo_fathom SYSTEM INTERFACE ${ZELVO_FATHOM_INCLUDE_DIR})
    target_link_libraries(zelvo_fathom INTERFACE ${ZELVO_FATHOM_LIBRARY})
    set(ZELVO_SYZYGY_ENABLED ON)
  else()
    set(zelvo_syzygy_missing "libfathom is not installed (Debian: apt-get install libfathom-dev)")
  endif()
endif()

if(zelvo_syzygy_missing)
  if(ZELVO_SYZYGY STREQUAL "ON" OR "$ENV{ZELVO_REQUIRE_ALL}" STREQUAL "1")
    message(FATAL_ERROR "ZELVO_SYZYGY=${ZELVO_SYZYGY}: ${zelvo_syzygy_missing}")
  endif()
  message(STATUS "Building without Syzygy tablebases: ${zelvo_syzygy_missing}")
elseif(ZELVO_SYZYGY_ENABLED)
  message(STATUS "Syzygy tablebases: probed through Fathom")
else()
  message(STATUS "Building without Syzygy tablebases (ZELVO_SYZYGY=OFF)")
endif()
