# SPDX-License-Identifier: MIT
# cmake -DWINEPREFIX=DIR -DWINESERVER=PROGRAM -DWINE=PROGRAM -DACTION=up|down -P WineServer.cmake
# up: ends the prefix's server, if one is left (from the tests' discovery or an earlier run), and
# starts one that stays until it is told to end; down: ends it and waits until it has.
set(ENV{WINEPREFIX} ${WINEPREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{LC_ALL} C.UTF-8)  # as the tests' programs run (see the toolchain file)
execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${WINESERVER} -w)
if(ACTION STREQUAL "up")
  # Its standard files are none of the test's: the server outlives the test, and the test's output
  # would not end while the server held it open.
  execute_process(COMMAND ${WINESERVER} -p RESULT_VARIABLE result
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineserver -p failed (${result})")
  endif()
  # The first program of a server's session starts Wine's own services, which stay as long as the
  # server: started here, they hold none of a test's output open either.
  execute_process(COMMAND ${WINE} cmd /c exit RESULT_VARIABLE result
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
endif()
