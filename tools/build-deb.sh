#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of this source tree afresh in build/package and prints the package's
# path.
# The programs are compiled with Debian's flags from dpkg-buildflags (all hardening on) and with
# this tree's folder mapped to "." in them; cpack writes every time stamp as SOURCE_DATE_EPOCH,
# by default the time of the last commit. So two trees of the same commit, in any two folders,
# give byte-identical packages. (Afresh, because files made in an earlier build, such as the
# window's compiled-in resources, keep that build's time stamp.)
# Needs the packages that `tools/setup.sh --all` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

# dpkg-buildflags maps the current folder, this tree, to "." (-ffile-prefix-map). CMake does not
# read CPPFLAGS, so the preprocessor's flags go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF -DQUILLON_FUZZ=OFF >&2
cmake --build "$build" -j8 >&2
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/quillon_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-deb: expected one quillon_*.deb in $build" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
