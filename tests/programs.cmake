# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# Whole-program tests: each section belongs to one subsystem; append new
# sections below rather than editing others.

# ---------------------------------------------------------------- front end
# Protocol tests drive the real engine through pipes, as a GUI does. The
# pondering/analysis ones carry the label "protocol-threads" (selected by
# ctest -L threads) for the thread-sanitizer build; the whole games against a
# real GUI carry the label "match" (the "games" test preset, a step of its
# own after the unit tests).
function(zelvo_protocol_suite target label)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ZELVO_EXE="$<TARGET_FILE:zelvo>")
  # These programs do not link the engine: whether it has endgame tables comes from the build.
  if(ZELVO_SYZYGY_ENABLED)
    target_compile_definitions(${target} PRIVATE ZELVO_TABLES_BUILT_IN=1)
  else()
    target_compile_definitions(${target} PRIVATE ZELVO_TABLES_BUILT_IN=0)
  endif()
  add_dependencies(${target} zelvo)
  zelvo_add_gtests(${target} 900 "${label}")
endfunction()

zelvo_protocol_suite(zelvo_protocol_tests "protocol"
  ${CMAKE_CURRENT_SOURCE_DIR}/frontend/protocol/protocol_tests.cpp)
zelvo_protocol_suite(zelvo_protocol_thread_tests "protocol-threads"
  ${CMAKE_CURRENT_SOURCE_DIR}/frontend/protocol/protocol_thread_tests.cpp)


# The UCI dialogue through pipes; its checks of move legality use the engine
# library. The background search makes these thread tests too.
add_executable(zelvo_uci_protocol_tests ${CMAKE_CURRENT_SOURCE_DIR}/frontend/protocol/uci_protocol_tests.cpp)
target_include_directories(zelvo_uci_protocol_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zelvo_uci_protocol_tests PRIVATE zelvo_engine GTest::gtest_main)
target_compile_definitions(zelvo_uci_protocol_tests PRIVATE ZELVO_EXE="$<TARGET_FILE:zelvo>")
add_dependencies(zelvo_uci_protocol_tests zelvo)
zelvo_add_gtests(zelvo_uci_protocol_tests 900 "protocol-threads")

# The endgame tables through the real executable, checked against the same
# tables probed in the test's own process.
add_executable(zelvo_tablebase_protocol_tests ${CMAKE_CURRENT_SOURCE_DIR}/frontend/protocol/tablebase_protocol_tests.cpp)
target_include_directories(zelvo_tablebase_protocol_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zelvo_tablebase_protocol_tests PRIVATE zelvo_engine GTest::gtest_main)
target_compile_definitions(zelvo_tablebase_protocol_tests PRIVATE ZELVO_EXE="$<TARGET_FILE:zelvo>"
                           ZELVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
add_dependencies(zelvo_tablebase_protocol_tests zelvo)
zelvo_add_gtests(zelvo_tablebase_protocol_tests 900 "protocol")

# The command line at a terminal: --help, --version, and the usage on
# standard error with exit code 2 for an unknown argument or a tool's bad
# arguments.
add_test(NAME command_line
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/frontend/command_line.sh $<TARGET_FILE:zelvo> ${PROJECT_VERSION})
set_tests_properties(command_line PROPERTIES LABELS "cli" TIMEOUT 300)

# One whole game against Fairy-Max on each route a GUI takes to Zelvo:
# protocol 1 with the setboard feature, xboard's defaults (protocol 2, no
# extra flags) and UCI through Debian's polyglot (the installed package plays
# the fourth, tests/package/check-installed.sh). Zelvo has White on the first
# route and Black on the others, so both the turn that starts with "go" and
# the one that starts with the opponent's move come through a GUI. The pipe
# tests above hold the dialogue's details; these hold that a real GUI gets
# through a game. The default 20 s + 0.2 s: at 10 s Fairy-Max itself may lose
# on time on a busy machine.
add_test(NAME xboard_match
  COMMAND ${CMAKE_COMMAND} -E env MATCH_ZELVO_ROUTE=protocol1
          bash ${CMAKE_CURRENT_SOURCE_DIR}/match/run-match.sh $<TARGET_FILE:zelvo> 1)
add_test(NAME xboard_match_protocol2
  COMMAND ${CMAKE_COMMAND} -E env MATCH_ZELVO_ROUTE=protocol2 "MATCH_XBOARD_ARGS=-firstPlaysBlack true"
          bash ${CMAKE_CURRENT_SOURCE_DIR}/match/run-match.sh $<TARGET_FILE:zelvo> 1)
add_test(NAME xboard_match_uci
  COMMAND ${CMAKE_COMMAND} -E env MATCH_ZELVO_ROUTE=uci "MATCH_XBOARD_ARGS=-firstPlaysBlack true"
          bash ${CMAKE_CURRENT_SOURCE_DIR}/match/run-match.sh $<TARGET_FILE:zelvo> 1)
set_tests_properties(xboard_match xboard_match_protocol2 xboard_match_uci PROPERTIES
  LABELS "match" TIMEOUT 900 SKIP_RETURN_CODE 77)
# One Chess960 game (xboard -variant fischerandom, the first start position of
# chess960-starts.fen) against Glaurung through polyglot: Fairy-Max does not
# play the variant. A few seconds a side keep it near half a minute; the longer
# matches of both protocols against Glaurung and Stockfish are
# match/chess960-games.sh.
add_test(NAME xboard_match_chess960
  COMMAND ${CMAKE_COMMAND} -E env MATCH_ZELVO_ROUTE=protocol2 MATCH_VARIANT=fischerandom
          bash ${CMAKE_CURRENT_SOURCE_DIR}/match/run-match.sh $<TARGET_FILE:zelvo> 1 0:06 0.1 glaurung)
set_tests_properties(xboard_match_chess960 PROPERTIES LABELS "match" TIMEOUT 300 SKIP_RETURN_CODE 77)

# One game of a weak strength level against Fairy-Max through xboard, the
# options set from xboard's engine settings: the level's drawn moves must
# all be legal and its clock kept. A level this weak thinks for moments, so
# the game is short.
add_test(NAME xboard_level_game
  COMMAND ${CMAKE_COMMAND} -E env MATCH_ZELVO_ROUTE=protocol2 "MATCH_FIRST_OPTIONS=UCI_LimitStrength=1,UCI_Elo=1200"
          bash ${CMAKE_CURRENT_SOURCE_DIR}/match/run-match.sh $<TARGET_FILE:zelvo> 1 0:15 0.1)
set_tests_properties(xboard_level_game PROPERTIES LABELS "match" TIMEOUT 300 SKIP_RETURN_CODE 77)

# The opening book against Debian's polyglot: a book polyglot builds from
# the match openings, and gnuchess-book's, looked up by both in the positions
# of Zelvo's walks through them. A few seconds; skipped without polyglot
# (gnuchess-book's part without that package) unless ZELVO_REQUIRE_ALL=1.
add_test(NAME book_against_polyglot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/frontend/book_polyglot.sh $<TARGET_FILE:zelvo>
          ${CMAKE_CURRENT_SOURCE_DIR}/match/openings.pgn)
set_tests_properties(book_against_polyglot PROPERTIES LABELS "book" TIMEOUT 300 SKIP_RETURN_CODE 77)

# ---------------------------------------------------------------- movegen
# Perft through the executables: every count of the table, and (where both
# builds exist) identical output from the portable and popcount engines.
if(TARGET zelvo-popcnt)
  add_test(NAME perft_both_builds
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/movegen/perft_programs.sh
            $<TARGET_FILE:zelvo> $<TARGET_FILE:zelvo-popcnt> ${CMAKE_CURRENT_SOURCE_DIR}/data/perft_table.txt)
  set_tests_properties(perft_both_builds PROPERTIES LABELS "perft" TIMEOUT 900 COST 40)
else()
  # Unoptimised and sanitizer builds: the smaller counts only, the deepest
  # of each position up to two million leaves (the movegen unit tests count
  # every entry up to 1.5 million in-process in the same build).
  add_test(NAME perft_table
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/movegen/perft_programs.sh
            $<TARGET_FILE:zelvo> - ${CMAKE_CURRENT_SOURCE_DIR}/data/perft_table.txt 2000000 deepest)
  set_tests_properties(perft_table PROPERTIES LABELS "perft" TIMEOUT 900 COST 40)
endif()
# The published Chess960 counts, read by the perft command with no option.
if(TARGET zelvo-popcnt)
  set(ZELVO_CHESS960_PERFT_LIMIT 1000000000)
else()
  set(ZELVO_CHESS960_PERFT_LIMIT 2000000)
endif()
add_test(NAME perft_chess960
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/movegen/perft_programs.sh
          $<TARGET_FILE:zelvo> - ${CMAKE_CURRENT_SOURCE_DIR}/data/chess960_perft_table.txt
          ${ZELVO_CHESS960_PERFT_LIMIT})
set_tests_properties(perft_chess960 PROPERTIES LABELS "perft" TIMEOUT 900)

# ------------------------------------------------------------------ search
# The bench node count is the search's signature: the same in two runs in a
# row, in both builds, and equal to the number pinned in
# search/bench_signature.txt. Optimised builds run the default bench; the
# others a shallower one (depth 6, also pinned) so the unoptimised and
# sanitizer runs stay short.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(ZELVO_BENCH_TEST_DEPTH "")
else()
  set(ZELVO_BENCH_TEST_DEPTH 6)
endif()
if(TARGET zelvo-popcnt)
  add_test(NAME bench_signature
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_signature.sh
            $<TARGET_FILE:zelvo> $<TARGET_FILE:zelvo-popcnt> ${ZELVO_BENCH_TEST_DEPTH})
else()
  add_test(NAME bench_signature
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_signature.sh
            $<TARGET_FILE:zelvo> - ${ZELVO_BENCH_TEST_DEPTH})
endif()
# The longest tests of a build start first (COST), so that no long one is left
# alone at the end of a parallel run.
set_tests_properties(bench_signature PROPERTIES LABELS "bench" TIMEOUT 900 COST 50)
# The optimised builds check the shallow pinned count too, so every build
# is held to one number.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME bench_signature_shallow
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_signature.sh $<TARGET_FILE:zelvo> - 6)
  set_tests_properties(bench_signature_shallow PROPERTIES LABELS "bench" TIMEOUT 900)
endif()

# -------------------------------------------------------------- evaluation
# `zelvo eval` over a table of positions: well-formed output everywhere,
# identical output from both builds where both exist, and the malformed-FEN
# answer.
if(TARGET zelvo-popcnt)
  set(ZELVO_EVAL_TEST eval_both_builds)
  set(ZELVO_EVAL_SECOND $<TARGET_FILE:zelvo-popcnt>)
else()
  set(ZELVO_EVAL_TEST eval_table)
  set(ZELVO_EVAL_SECOND -)
endif()
add_test(NAME ${ZELVO_EVAL_TEST}
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_programs.sh
          $<TARGET_FILE:zelvo> ${ZELVO_EVAL_SECOND} ${CMAKE_CURRENT_SOURCE_DIR}/eval/eval_positions.txt)
set_tests_properties(${ZELVO_EVAL_TEST} PROPERTIES LABELS "eval" TIMEOUT 600)

# --------------------------------------------------------------- packaging
# The manual page as installed (version filled in) against the engine: no
# groff warnings, and the command lines of --help, the xboard features and
# the UCI options the engine announces all described. Skipped without groff.
add_test(NAME manual_page
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/manual_page.sh $<TARGET_FILE:zelvo> ${CMAKE_BINARY_DIR}/man/zelvo.6)
set_tests_properties(manual_page PROPERTIES LABELS "cli" TIMEOUT 300 SKIP_RETURN_CODE 77)

# ------------------------------------------------------ a person in the GUI
# A person's game in xboard with its defaults, clicked on the board with the
# mouse: Zelvo answers as Black, a retracted move pair is taken back
# ("remove"), and Backward in Analysis Mode ("undo") moves the analysis one
# move back. About 40 seconds, most of it Zelvo's thinking at xboard's default
# clock. The log and screenshots stay in the build folder's human-game.
add_test(NAME xboard_human_game
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/match/human-game.sh $<TARGET_FILE:zelvo>
          ${CMAKE_CURRENT_BINARY_DIR}/human-game)
set_tests_properties(xboard_human_game PROPERTIES LABELS "match" TIMEOUT 600 SKIP_RETURN_CODE 77)

# ------------------------------------------------------------- bench tools
# The match statistics the Elo scripts of bench/ print (score, Elo interval,
# pentanomial pairs from xboard's PGN, SPRT) against worked-out figures.
add_test(NAME elo_statistics
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/bench/elo-stats.sh ${PROJECT_SOURCE_DIR}/bench/elo-stats.pl)
set_tests_properties(elo_statistics PROPERTIES LABELS "bench-tools" TIMEOUT 60)

# ---------------------------------------------------------- virtual display
# The virtual display of every xboard test (tests/support/virtual-display.sh)
# against stand-in servers that name their display before they answer, or
# end at the first start, and a client refused the display once.
add_test(NAME virtual_display
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/virtual_display_test.sh)
set_tests_properties(virtual_display PROPERTIES LABELS "match" TIMEOUT 300 SKIP_RETURN_CODE 77)

# ------------------------------------------------------- search: tablebases
# The table of tablebase positions that the search tests compare the
# engine's probes with, against Debian's fathom prober run now on the same
# tables (whose checksums it checks first). Skipped without fathom, except
# where ZELVO_REQUIRE_ALL=1 makes that a failure.
add_test(NAME tablebase_fathom
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/search/tablebase_fathom.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/search/tablebase_positions.txt ${CMAKE_CURRENT_SOURCE_DIR}/data/syzygy)
set_tests_properties(tablebase_fathom PROPERTIES LABELS "tablebase" TIMEOUT 300 SKIP_RETURN_CODE 77)

# ------------------------------------------------------------------ layers
# The source folders include only their own layer and those below it
# (platform < position < movegen < rules < eval < search < frontend).
add_test(NAME layers COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers.sh ${PROJECT_SOURCE_DIR}/src)
set_tests_properties(layers PROPERTIES LABELS "layers" TIMEOUT 60)

# Whether a UCI engine's option reached it through polyglot, from fixture
# logs: the setoption sent, or no setoption for the engine's own default.
add_test(NAME polyglot_option
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/bench/polyglot-option.sh ${PROJECT_SOURCE_DIR}/bench/polyglot-option.pl)
set_tests_properties(polyglot_option PROPERTIES LABELS "bench-tools" TIMEOUT 60)
