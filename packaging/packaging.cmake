# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Installation and the Debian package.
#
# Layout (prefix /usr in the package, /usr/local for a plain cmake --install):
#   games/zelvo                     starts the fastest build the processor runs
#   games/zelvo-popcnt              the popcount build
#   games/zelvo-portable            the portable build
#   share/games/plugins/xboard/zelvo.eng   xboard's engine-list entry
#   share/man/man6/zelvo.6.gz       manual page (and the two builds' aliases)
#   share/doc/zelvo/                README.md, gui.md, copyright
# Engines go to games/ as in Debian's other chess-engine packages; both
# games/ directories are on Debian's default user PATH.
set(ZELVO_INSTALL_BINDIR games CACHE STRING "Installation folder of the engine executables")
set(ZELVO_INSTALL_DOCDIR share/doc/zelvo)
set(ZELVO_PACKAGE_MAINTAINER "Zelvo developers <zelvo@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

if(TARGET zelvo-popcnt)
  install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/zelvo-launcher.sh
          DESTINATION ${ZELVO_INSTALL_BINDIR} RENAME zelvo)
  install(TARGETS zelvo-popcnt DESTINATION ${ZELVO_INSTALL_BINDIR})
  install(PROGRAMS $<TARGET_FILE:zelvo> DESTINATION ${ZELVO_INSTALL_BINDIR} RENAME zelvo-portable)
  # A renamed file is not a target, so --strip (and CPack) pass it by.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZELVO_INSTALL_BINDIR}/zelvo-portable\")
    endif()")
  set(ZELVO_MAN_ALIASES zelvo-popcnt zelvo-portable)
else()
  install(TARGETS zelvo DESTINATION ${ZELVO_INSTALL_BINDIR})
  set(ZELVO_MAN_ALIASES)
endif()

install(FILES ${CMAKE_CURRENT_LIST_DIR}/zelvo.eng DESTINATION share/games/plugins/xboard)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/gui.md
        DESTINATION ${ZELVO_INSTALL_DOCDIR})
# The licence in Debian's machine-readable form, which points to the GPL's
# text in /usr/share/common-licenses rather than shipping COPYING again.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${ZELVO_INSTALL_DOCDIR})

# The manual page carries the version; Debian wants it compressed with no
# time stamp in the gzip header (-n), so the package builds reproducibly.
set(ZELVO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zelvo.6 ${ZELVO_MAN_DIR}/zelvo.6 @ONLY)
set(ZELVO_MAN_SOURCES zelvo.6)
foreach(alias ${ZELVO_MAN_ALIASES})
  file(WRITE ${ZELVO_MAN_DIR}/${alias}.6 ".so man6/zelvo.6\n")
  list(APPEND ZELVO_MAN_SOURCES ${alias}.6)
endforeach()
list(TRANSFORM ZELVO_MAN_SOURCES APPEND .gz OUTPUT_VARIABLE ZELVO_MAN_PAGES)
list(TRANSFORM ZELVO_MAN_PAGES PREPEND ${ZELVO_MAN_DIR}/)
add_custom_command(OUTPUT ${ZELVO_MAN_PAGES}
  COMMAND gzip -9nkf ${ZELVO_MAN_SOURCES}
  WORKING_DIRECTORY ${ZELVO_MAN_DIR}
  DEPENDS ${ZELVO_MAN_DIR}/zelvo.6
  COMMENT "Compressing the manual page")
add_custom_target(zelvo_man ALL DEPENDS ${ZELVO_MAN_PAGES} ${ZELVO_MAN_DIR}/changelog.gz)
install(FILES ${ZELVO_MAN_PAGES} DESTINATION share/man/man6)

# A Debian package without a revision is a native one; Debian wants its
# change log as changelog.gz in the documentation folder.
string(TIMESTAMP ZELVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${ZELVO_MAN_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${ZELVO_MAN_DIR}/changelog.gz
  COMMAND gzip -9nkf changelog
  WORKING_DIRECTORY ${ZELVO_MAN_DIR}
  DEPENDS ${ZELVO_MAN_DIR}/changelog
  COMMENT "Compressing the change log")
install(FILES ${ZELVO_MAN_DIR}/changelog.gz DESTINATION ${ZELVO_INSTALL_DOCDIR})

# ------------------------------------------------------------ Debian package
# cpack -G DEB (or the "package" workflow preset) in a release build folder
# makes zelvo_<version>_amd64.deb.
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VENDOR "Zelvo developers")
set(CPACK_PACKAGE_CONTACT "${ZELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and UCI interfaces")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess | scid")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Zelvo is a chess engine: it has no board of its own but plays for a chess
interface such as xboard, which starts it and talks to it in the xboard
protocol (Chess Engine Communication Protocol) or in UCI. It searches with
iterative-deepening principal-variation alpha-beta over bitboards and a
hand-tuned evaluation, and can ponder and analyse.
.
xboard lists Zelvo in its engine menu by itself. The command zelvo starts
the build that uses the processor's population-count instruction where the
processor has it, and the portable build elsewhere.")
include(CPack)
