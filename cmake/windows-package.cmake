# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows delivery: one zip with both executables, the licence, the
# README and the GUI guide (`cpack` in the build tree, or the package step of
# the windows-release workflow).
install(TARGETS zelvo RUNTIME DESTINATION .)
if(TARGET zelvo-popcnt)
  install(TARGETS zelvo-popcnt RUNTIME DESTINATION .)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/COPYING ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/docs/gui.md DESTINATION docs)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VENDOR "Zelvo")
set(CPACK_PACKAGE_FILE_NAME zelvo-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
