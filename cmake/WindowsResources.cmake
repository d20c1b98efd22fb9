# SPDX-License-Identifier: MIT
# quillon_windows_resources(TARGET DESCRIPTION): on Windows, the program TARGET gets its icon, its
# version with DESCRIPTION and the manifest (packaging/windows: UTF-8 as the ANSI code page, long
# paths) as resources.
function(quillon_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  set(QUILLON_ICO ${PROJECT_SOURCE_DIR}/packaging/windows/quillon.ico)
  set(QUILLON_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/quillon.manifest)
  set(QUILLON_RC_NAME ${target})
  set(QUILLON_RC_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quillon.rc.in ${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  if(MSVC)
    # The manifest is in the resources already.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
