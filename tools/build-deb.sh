#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of this source tree afresh in build/package and prints the package's
# path. The tree need not be a git checkout: a release tarball (`git archive` output) gives the
# same package, as the version comes from CMakeLists.txt and the date from packaging/changelog.
#
# The maintainer is the builder: DEBFULLNAME and DEBEMAIL name them, as for Debian's own tools
# (DEBEMAIL may also be "Name <address>" alone).
#
# The programs are compiled with Debian's flags from dpkg-buildflags (all hardening on) and with
# this tree's folder mapped to "." in them; cpack writes every time stamp as SOURCE_DATE_EPOCH,
# by default the time of the changelog's first entry; the umask is Debian's. So two trees of the
# same sources, in any two folders, by any two users, give byte-identical packages. (Afresh,
# because files made in an earlier build, such as the window's compiled-in resources, keep that
# build's time stamp.)
#
# quillon-report carries its own copy of the C++ run time (-DQUILLON_STATIC_LIBSTDCXX=ON): loading
# the shared one and the libraries it needs would add more than a fifth to a whole report.
# Needs the packages that `tools/setup.sh --all` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
# As dpkg-buildpackage does: the folders that the install makes, and the members of the package
# file itself, take their modes from the umask.
umask 022

maintainer=${DEBEMAIL:-}
if [ -n "$maintainer" ] && [ -n "${DEBFULLNAME:-}" ] && [[ $maintainer != *"<"* ]]; then
  maintainer="$DEBFULLNAME <$maintainer>"
fi
if [[ $maintainer != *" <"*@*">" ]]; then
  echo "build-deb: set DEBFULLNAME and DEBEMAIL to the package maintainer's name and address" >&2
  exit 2
fi

# dpkg-buildflags maps the current folder, this tree, to "." (-ffile-prefix-map). CMake does not
# read CPPFLAGS, so the preprocessor's flags go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DQUILLON_MAINTAINER="$maintainer" -DQUILLON_STATIC_LIBSTDCXX=ON \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF -DQUILLON_FUZZ=OFF >&2
# The whole build sees the time stamp cpack gives the files (the window's resources keep one).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(sed -n 's/^QUILLON_RELEASE_EPOCH:INTERNAL=//p' "$build/CMakeCache.txt")
fi
export SOURCE_DATE_EPOCH
cmake --build "$build" -j8 >&2
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/quillon_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-deb: expected one quillon_*.deb in $build" >&2
  exit 1
fi

# cpack counts a folder's Installed-Size as the size the file system gives the folder (4 KiB on
# ext4, a few bytes a name on tmpfs), so the same sources built on two file systems would differ.
# The package is made again with dpkg's own count: a file or link its size in KiB rounded up,
# anything else 1 KiB. dpkg-deb takes its time stamps from SOURCE_DATE_EPOCH.
unpacked=$build/unpacked
dpkg-deb -R "${debs[0]}" "$unpacked"
size=$(find "$unpacked" -mindepth 1 -path "$unpacked/DEBIAN" -prune -o -printf '%y %s\n' |
  awk '$1 == "f" || $1 == "l" { total += int(($2 + 1023) / 1024); next } { total += 1 }
       END { print total + 0 }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$unpacked/DEBIAN/control"
dpkg-deb --root-owner-group -Zxz --build "$unpacked" "${debs[0]}" >&2
rm -rf "$unpacked"
echo "$PWD/${debs[0]}"
