# SPDX-License-Identifier: MIT
# The rooms of src/ include only downwards, and nothing below the window includes Qt:
#   cmake -DSOURCE_DIR=<tree> -P IncludesPointDown.cmake
# Each room with the rooms its files may include, itself first.
set(rooms
  "io"
  "cpu|io"
  "report|cpu|io"
  "analysis|report|cpu|io"
  "compare|analysis|report|cpu|io"
  "app|compare|analysis|report|cpu|io"
  "cli|compare|analysis|report|cpu|io")

set(failures "")
foreach(room IN LISTS rooms)
  string(REPLACE "|" ";" allowed "${room}")
  list(GET allowed 0 name)
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${name}/*.h ${SOURCE_DIR}/src/${name}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include [\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^#include \"([a-z]+)/")
        list(FIND allowed ${CMAKE_MATCH_1} at)
        if(at EQUAL -1)
          string(APPEND failures "\n  ${file}: ${line}")
        endif()
      elseif(line MATCHES "^#include <Q" AND NOT name STREQUAL "app")
        string(APPEND failures "\n  ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes that point up or reach Qt below the window:${failures}")
endif()
