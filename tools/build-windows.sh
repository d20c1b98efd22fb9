#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows zip of quillon-report afresh in build/windows and prints its path: the
# program (cross-built with MinGW-w64, linked statically, so it needs no DLL beside it), the
# README, the licence and the examples.
#
# Two builds of one commit give the same bytes: the linker writes no time stamp into the .exe,
# the folder of the tree is mapped out of it and the linker strips it (strip would write a time
# stamp); every member of the zip has the time of the changelog's first entry (or
# SOURCE_DATE_EPOCH), a fixed mode and no extra fields, and the members are sorted.
#
#   tools/build-windows.sh          builds the zip
#   tools/build-windows.sh --check  builds it twice, in two folders, and compares the two
#
# Needs g++-mingw-w64-x86-64-posix and zip (tools/setup.sh --all installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  local dir=$1
  rm -rf "$dir"
  cmake -S . -B "$dir" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD=." -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DQUILLON_BUILD_GUI=OFF \
    -DQUILLON_BUILD_TESTS=OFF >&2
  cmake --build "$dir" --target quillon-report -j8 >&2
  local epoch=${SOURCE_DATE_EPOCH:-$(sed -n 's/^QUILLON_RELEASE_EPOCH:INTERNAL=//p' \
    "$dir/CMakeCache.txt")}
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  local name=quillon-$version-windows-x86_64
  local stage=$dir/zip/$name
  mkdir -p "$stage/examples"
  cp "$dir/src/quillon-report.exe" "$stage/quillon-report.exe"
  cp README.md "$stage/README.md"
  cp LICENSE "$stage/LICENSE.txt"
  cp -R examples/wristapp examples/wristapp-nop examples/task examples/wristapp-laps \
    examples/task-chime examples/labels.cfg "$stage/examples/"
  find "$dir/zip" -type d -exec chmod 755 {} +
  find "$dir/zip" -type f -exec chmod 644 {} +
  find "$dir/zip" -exec touch -h -d "@$epoch" {} +
  (cd "$dir/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D -@ "../$name.zip")
  echo "$dir/$name.zip"
}

case "${1:-}" in
  "")
    build build/windows
    ;;
  --check)
    first=$(build build/windows)
    second=$(build build/windows-again)
    if ! cmp "$first" "$second"; then
      echo "build-windows: two builds gave different zips" >&2
      exit 1
    fi
    rm -rf build/windows-again
    echo "$first"
    ;;
  *)
    echo "usage: tools/build-windows.sh [--check]" >&2
    exit 2
    ;;
esac
