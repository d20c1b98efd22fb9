# SPDX-License-Identifier: MIT
# Configures the project with one dependency hidden at a time: configure must stop and name the
# Debian packages to install and, for a part that can be left out, the option that does so.
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -P ConfigureMessages.cmake
# Each case: the CMake package hidden | the Debian packages named | the option named, or "-" |
# an option the case configures with, or "-".
set(cases
  "fmt|libfmt-dev|-|-"
  "GTest|libgtest-dev libgmock-dev|QUILLON_BUILD_TESTS|-"
  "Qt6|qt6-base-dev|QUILLON_BUILD_GUI|-"
  "benchmark|libbenchmark-dev|QUILLON_BUILD_BENCH|-DQUILLON_BUILD_BENCH=ON")

# A folder of this run's own, so that two runs of the test at once do not share build trees.
string(RANDOM LENGTH 12 run)
set(WORK_DIR ${WORK_DIR}/${run})

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 package)
  list(GET fields 1 debian_packages)
  list(GET fields 2 option)
  list(GET fields 3 extra)
  set(arguments -S ${SOURCE_DIR} -B ${WORK_DIR}/${package} -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
  if(NOT extra STREQUAL "-")
    list(APPEND arguments ${extra})
  endif()
  file(REMOVE_RECURSE ${WORK_DIR}/${package})
  execute_process(COMMAND ${CMAKE_COMMAND} ${arguments}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  # CMake wraps a message's lines: compare with the words joined by single blanks.
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  set(expected "${package} not found. Install it with: apt-get install ${debian_packages} ")
  if(status EQUAL 0)
    string(APPEND failures "without ${package}, configure does not stop\n")
  elseif(NOT errors MATCHES "${expected}")
    string(APPEND failures "without ${package}, no \"${expected}\" in: ${errors}\n")
  elseif(NOT option STREQUAL "-" AND NOT errors MATCHES "-D${option}=OFF to build without it")
    string(APPEND failures "without ${package}, the option ${option} is not named: ${errors}\n")
  elseif(option STREQUAL "-" AND errors MATCHES "to build without it")
    string(APPEND failures "without ${package}, an option is named: ${errors}\n")
  endif()
  file(REMOVE_RECURSE ${WORK_DIR}/${package})
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
