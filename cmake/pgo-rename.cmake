# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Copies the profiles of an instrumented library (folder FROM) to folder TO
# under the object names of the optimised library: OLD -> NEW in file names.
file(GLOB profiles RELATIVE ${FROM} ${FROM}/*.gcda)
if(NOT profiles)
  message(FATAL_ERROR "no profiles in ${FROM}: did the profiling run fail?")
endif()
file(MAKE_DIRECTORY ${TO})
foreach(name ${profiles})
  string(REPLACE "${OLD}" "${NEW}" renamed "${name}")
  file(COPY_FILE ${FROM}/${name} ${TO}/${renamed})
endforeach()
