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

# The window's tests draw on Qt's offscreen platform, which on Windows takes its fonts from the one
# folder QT_QPA_FONTDIR names, and Wine hands no QT_ variable of the build machine to its
# programs: the prefix's own environment names a folder with the build machine's Liberation Mono,
# the report's fixed-pitch font there (metric-compatible with Courier New).
if(QUILLON_BUILD_GUI)
  set(QUILLON_WINE_FONTS ${CMAKE_BINARY_DIR}/wine-fonts)
  file(GLOB fonts /usr/share/fonts/truetype/liberation/LiberationMono-*.ttf)
  file(COPY ${fonts} DESTINATION ${QUILLON_WINE_FONTS})
  file(STRINGS ${QUILLON_WINE_PREFIX}/user.reg font_folder REGEX "QT_QPA_FONTDIR")
  if(NOT font_folder)
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} reg add "HKCU\\Environment"
      /v QT_QPA_FONTDIR /d "Z:${QUILLON_WINE_FONTS}" /f OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${QUILLON_WINE_PREFIX}
      ${QUILLON_WINESERVER} -w)
  endif()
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
