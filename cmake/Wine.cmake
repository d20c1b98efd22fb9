# SPDX-License-Identifier: MIT
# The tests of a Windows build, run under Wine in a prefix of the build's own (see the toolchain
# file). The prefix is made here, once, since making it takes longer than the tests' discovery
# may. One wineserver, started before the tests and stopped after them, serves the whole run: a
# server per test, each starting while the last one ends, would now and then fail to be reached.
set(QUILLON_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
find_program(QUILLON_WINESERVER NAMES wineserver REQUIRED)
if(NOT EXISTS ${QUILLON_WINE_PREFIX}/system.reg)
  message(STATUS "Making the Wine prefix ${QUILLON_WINE_PREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${QUILLON_WINE_PREFIX}
    ${QUILLON_WINESERVER} -w)
endif()

foreach(action up down)
  add_test(NAME WineServer.${action}
    COMMAND ${CMAKE_COMMAND} -DWINEPREFIX=${QUILLON_WINE_PREFIX}
            -DWINESERVER=${QUILLON_WINESERVER} -DWINE=${QUILLON_WINE} -DACTION=${action}
            -P ${CMAKE_CURRENT_LIST_DIR}/WineServer.cmake)
endforeach()
set_tests_properties(WineServer.up PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(WineServer.down PROPERTIES FIXTURES_CLEANUP wine)
# What every test that runs a Windows program adds to its properties.
set(QUILLON_TEST_PROPERTIES FIXTURES_REQUIRED wine)
