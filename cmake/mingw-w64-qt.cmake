# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with the window: Qt for Windows, static, built from Debian's own
# qt6-base source by tools/build-qt-windows.sh into a cache that later builds reuse (built there
# the first time, which takes minutes), with the MinGW-w64 toolchain (mingw-w64-x86_64.cmake)
# chain-loaded. The tests run under Wine as there.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/build-qt-windows.sh
  OUTPUT_VARIABLE QUILLON_QT_WINDOWS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tools/build-qt-windows.sh could not build Qt for Windows")
endif()
set(QT_CHAINLOAD_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
include(${QUILLON_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake)
