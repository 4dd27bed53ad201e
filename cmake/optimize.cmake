# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Whole-program and profile-guided optimisation of the engine executables.
# Neither changes what the engine computes (the build keeps -ffp-contract=off
# and no fast-math), only how fast: the bench node count stays the same,
# which the bench_signature test checks.
#
# ZELVO_LTO  link-time optimisation of the engine libraries and executables.
# ZELVO_PGO  profile-guided optimisation: an instrumented copy of each engine
#            runs `bench` during the build, and the engine libraries are
#            compiled with that profile (the copy is built first, so one
#            ordinary build does all of it).
option(ZELVO_LTO "Link-time optimisation of the engines" OFF)
option(ZELVO_PGO "Profile-guided optimisation of the engines from zelvo bench" OFF)
set(ZELVO_PGO_BENCH_DEPTH "" CACHE STRING "bench depth of the profiling run (empty: the default)")

set(zelvo_optimized_engines zelvo_engine zelvo)
if(TARGET zelvo-popcnt)
  list(APPEND zelvo_optimized_engines zelvo_engine_popcnt zelvo-popcnt)
endif()

if(ZELVO_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT zelvo_ipo_supported OUTPUT zelvo_ipo_error LANGUAGES CXX)
  if(NOT zelvo_ipo_supported)
    message(FATAL_ERROR "ZELVO_LTO: the compiler cannot do link-time optimisation: ${zelvo_ipo_error}")
  endif()
  set_property(TARGET ${zelvo_optimized_engines} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  # Fat objects: programs that link the libraries without link-time
  # optimisation (the unit tests) use the ordinary code and link fast.
  target_compile_options(zelvo_engine PRIVATE -ffat-lto-objects)
  if(TARGET zelvo_engine_popcnt)
    target_compile_options(zelvo_engine_popcnt PRIVATE -ffat-lto-objects)
  endif()
endif()

if(ZELVO_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "ZELVO_PGO needs GCC (-fprofile-generate/-fprofile-use)")
  endif()
  # GCC names each profile after its object file, relative to the build
  # folder (-fprofile-prefix-path); the instrumented library's objects live
  # in another target folder, so the profiles are renamed to the optimised
  # library's object names after the run.
  function(zelvo_profile_engine library exe)
    set(gen_library ${library}_pgo_gen)
    set(gen_exe ${exe}-pgo-gen)
    set(raw_dir ${CMAKE_BINARY_DIR}/pgo/raw-${library})
    set(use_dir ${CMAKE_BINARY_DIR}/pgo/${library})
    zelvo_engine_library(${gen_library})
    get_target_property(defs ${library} COMPILE_DEFINITIONS)
    get_target_property(opts ${library} COMPILE_OPTIONS)
    if(defs)
      target_compile_definitions(${gen_library} PUBLIC ${defs})
    endif()
    if(opts)
      target_compile_options(${gen_library} PUBLIC ${opts})
    endif()
    # Instrumentation upsets the compiler's flow analysis (false "may be
    # used uninitialized"); the real build reports the real warnings.
    target_compile_options(${gen_library} PRIVATE
      -fprofile-generate=${raw_dir} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -w)
    target_link_options(${gen_library} PUBLIC -fprofile-generate)
    set_target_properties(${gen_library} PROPERTIES EXCLUDE_FROM_ALL ON)
    add_executable(${gen_exe} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/src/frontend/main.cpp)
    target_link_libraries(${gen_exe} PRIVATE ${gen_library})

    set(stamp ${use_dir}/profile.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${raw_dir} ${use_dir}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pgo
      COMMAND $<TARGET_FILE:${gen_exe}> bench ${ZELVO_PGO_BENCH_DEPTH} > ${CMAKE_BINARY_DIR}/pgo/${library}-bench.txt
      COMMAND ${CMAKE_COMMAND} -DFROM=${raw_dir} -DTO=${use_dir}
              -DOLD=${gen_library}.dir -DNEW=${library}.dir
              -P ${CMAKE_CURRENT_LIST_DIR}/pgo-rename.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${gen_exe}
      COMMENT "Profiling ${exe} with bench")
    add_custom_target(${library}_profile DEPENDS ${stamp})
    add_dependencies(${library} ${library}_profile)
    target_compile_options(${library} PRIVATE
      -fprofile-use=${use_dir} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
    # With link-time optimisation the link reports functions that were
    # inlined everywhere in the profiling run ("missing counts"), under the
    # options the objects were compiled with: no -Werror for these.
    target_compile_options(${library} PRIVATE -Wno-error)
  endfunction()

  zelvo_profile_engine(zelvo_engine zelvo)
  if(TARGET zelvo_engine_popcnt)
    zelvo_profile_engine(zelvo_engine_popcnt zelvo-popcnt)
  endif()
endif()
