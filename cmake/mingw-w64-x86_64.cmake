# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, the
# variant with std::thread), and runs what was built under Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships no library built for Windows that Quillon needs: the header-only ones are taken
# from the build machine's /usr/include and GoogleTest is built from /usr/src/googletest
# (cmake/WindowsDependencies.cmake).
set(QUILLON_DEPENDENCIES_FROM_SOURCE ON)

# Every program is linked statically, so that the .exe needs no DLL of the compiler beside it
# (libstdc++, libgcc, libwinpthread); with no time stamp, so that two builds give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The tests run each program through Wine, in a Wine prefix of the build's own. On Wine's drive
# Z: the build machine's root, so the tests name the source tree's files from there. Wine spells
# the machine's file names in the locale's character set, and without a locale (no LANG, as on a
# bare machine) it can name no file that is not ASCII: its programs run in a UTF-8 locale.
find_program(QUILLON_WINE NAMES wine)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    LC_ALL=C.UTF-8 ${QUILLON_WINE})
set(QUILLON_HOST_DRIVE "Z:")
