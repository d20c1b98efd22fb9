#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows zip afresh in build/windows and prints its path: the window quillon.exe and
# the command line quillon-report.exe (cross-built with MinGW-w64, linked statically, the window
# with the static Qt of tools/build-qt-windows.sh, so that neither needs a DLL beside it), a short
# README for Windows, the user guide, the JSON Schema, the licence, the notices of everything
# linked into the programs with what the LGPL asks for to relink Qt, and the examples.
#
# Two builds of one commit give the same bytes: the linker writes no time stamp into an .exe, the
# folder of the tree is mapped out of it (QUILLON_MAP_SOURCE_DIR, which takes any path) and the
# linker strips it (strip would write a time stamp); the window's compiled-in resources and every
# member of the zip have the time of the changelog's first entry (or SOURCE_DATE_EPOCH), a fixed
# mode and no extra fields, and the members are sorted.
#
#   tools/build-windows.sh          builds the zip
#   tools/build-windows.sh --check  builds it, then again from a copy of the tree without git's
#                                   history in a folder whose path has a space, under umask 077,
#                                   and compares the two
#
# QUILLON_QT_WINDOWS names the Qt to link the window with, as for tools/build-qt-windows.sh.
# Needs g++-mingw-w64-x86-64-posix, zip and what tools/build-qt-windows.sh needs (tools/setup.sh
# --all installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  local dir=$1
  rm -rf "$dir"
  local epoch=${SOURCE_DATE_EPOCH:-}
  cmake -S . -B "$dir" --toolchain cmake/mingw-w64-qt.cmake -DCMAKE_BUILD_TYPE=Release \
    -DQUILLON_MAP_SOURCE_DIR=ON -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DQUILLON_BUILD_TESTS=OFF >&2
  [ -n "$epoch" ] || epoch=$(sed -n 's/^QUILLON_RELEASE_EPOCH:INTERNAL=//p' "$dir/CMakeCache.txt")
  SOURCE_DATE_EPOCH=$epoch cmake --build "$dir" --target quillon-report quillon -j8 >&2
  local version qt
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  qt=$(tools/build-qt-windows.sh)
  local name=quillon-$version-windows-x86_64
  local stage=$dir/zip/$name
  mkdir -p "$stage/examples" "$stage/docs" "$stage/licences/qt"
  cp "$dir/src/quillon-report.exe" "$dir/src/app/quillon.exe" "$stage/"
  sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
  cp LICENSE "$stage/LICENSE.txt"
  cp docs/user-guide.md docs/records.schema.json "$stage/docs/"
  # The pictures the user guide shows.
  for picture in $(grep -o '](\([^)#:]*\.png\))' docs/user-guide.md | sed 's/^](//; s/)$//'); do
    cp "docs/$picture" "$stage/docs/"
  done
  cp -R examples/wristapp examples/wristapp-nop examples/task examples/wristapp-laps \
    examples/task-chime examples/labels.cfg "$stage/examples/"

  local notices=$stage/licences
  sed 's/$/\r/' packaging/windows/NOTICES.txt >"$notices/NOTICES.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$notices/mingw-w64.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$notices/gcc.txt"
  cp /usr/share/doc/libfmt-dev/copyright "$notices/fmt.txt"
  cp /usr/share/doc/libcli11-dev/copyright "$notices/CLI11.txt"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$notices/nlohmann-json.txt"
  cp /usr/share/common-licenses/GPL-3 "$notices/GPL-3.txt"
  cp /usr/share/common-licenses/LGPL-3 "$notices/LGPL-3.txt"
  cp -R "$qt/source/LICENSES" "$qt/source/notices" "$notices/qt/"
  cp "$qt"/source/*.dsc "$qt"/source/*.debian.tar.* "$qt/source/build-qt-windows.sh" \
    "$qt/source/options.txt" "$qt/source/version.txt" "$qt/source/config-summary.txt" \
    "$qt/source/bundled-parts.txt" "$notices/qt/"

  # Every file the README names is in the zip.
  local named
  for named in $(grep -o '\(docs\|examples\|licences\)\\[A-Za-z.\\-]*\|quillon[a-z-]*\.exe\|[A-Z][A-Z]*\.txt' \
    packaging/windows/README.txt | sed 's/\.$//' | sort -u); do
    [ -e "$stage/${named//\\//}" ] || {
      echo "build-windows: README.txt names $named, which the zip lacks" >&2
      exit 1
    }
  done

  find "$dir/zip" -type d -exec chmod 755 {} +
  find "$dir/zip" -type f -exec chmod 644 {} +
  find "$dir/zip" -exec touch -h -d "@$epoch" {} +
  (cd "$dir/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D -@ "../$name.zip")
  echo "$PWD/$dir/$name.zip"
}

case "${1:-}" in
  "")
    build build/windows
    ;;
  --check)
    first=$(build build/windows)
    # The same sources, as they are (committed or not), in another folder, its path with a space.
    other=$(mktemp -d)
    trap 'rm -rf "$other"' EXIT
    tree="$other/quillon tree"
    mkdir "$tree"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
      (umask 077 && tar -xf - -C "$tree")
    second=$(cd "$tree" && umask 077 && tools/build-windows.sh)
    if ! cmp "$first" "$second"; then
      echo "build-windows: two builds gave different zips" >&2
      (mkdir "$other/a" "$other/b" && cd "$other/a" && unzip -q "$first" && cd "$other/b" &&
        unzip -q "$second" && diff -r "$other/a" "$other/b") >&2 || true
      exit 1
    fi
    echo "reproducible: the zip built again in \"$tree\" under umask 077 is the same" >&2
    echo "$first"
    ;;
  *)
    echo "usage: tools/build-windows.sh [--check]" >&2
    exit 2
    ;;
esac
