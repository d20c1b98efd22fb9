# SPDX-License-Identifier: MIT
# The libraries for a cross-build with MinGW-w64, from what Debian installs for the build machine:
# {fmt} in its header-only mode, CLI11 and nlohmann-json (header-only) from /usr/include, and
# GoogleTest built from its sources in /usr/src/googletest. Each gets the target name its own
# package configuration would give it.

# Only these folders of /usr/include, copied into the build, so that no header of the build
# machine's C library is found in their place.
set(QUILLON_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
foreach(folder fmt CLI nlohmann)
  if(NOT IS_DIRECTORY /usr/include/${folder})
    quillon_missing("/usr/include/${folder}" "libfmt-dev libcli11-dev nlohmann-json3-dev" "")
  endif()
  file(COPY /usr/include/${folder} DESTINATION ${QUILLON_HOST_INCLUDE})
endforeach()

add_library(fmt::fmt-header-only INTERFACE IMPORTED)
target_include_directories(fmt::fmt-header-only SYSTEM INTERFACE ${QUILLON_HOST_INCLUDE})
target_compile_definitions(fmt::fmt-header-only INTERFACE FMT_HEADER_ONLY=1)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${QUILLON_HOST_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${QUILLON_HOST_INCLUDE})

if(QUILLON_BUILD_TESTS)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    quillon_missing("/usr/src/googletest" googletest QUILLON_BUILD_TESTS)
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
