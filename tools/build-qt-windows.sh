#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for 64-bit Windows (Core, Gui, Widgets and Test, static, with MinGW-w64) from Debian's
# own qt6-base source package, the version of the build machine's qt6-base-dev, and prints the
# folder it is installed in. The window's Windows build links against it (the mingw-window
# preset, tools/build-windows.sh).
#
# The build goes into a cache outside the source tree that later builds reuse:
# ${XDG_CACHE_HOME:-~/.cache}/quillon/qt-VERSION-HASH, HASH a digest of the options below and of
# the MinGW-w64 compiler's version; QUILLON_QT_WINDOWS names another folder instead. A folder
# without the mark of a finished build is built again.
#
# The source is fetched with apt-get through a sources list of this script's own, a deb-src entry
# for this machine's Debian mirror signed by the archive keyring; the system's sources are left
# as they are. apt checks the .dsc against the signed index; the files the .dsc lists are checked
# against its SHA-256 sums here, and dpkg-source checks them again as it unpacks and applies
# Debian's patches. The source, its Debian changes and this script go beside the build, so that
# the Windows zip can carry what the LGPL asks for to relink.
#
#   tools/build-qt-windows.sh   prints the folder, building Qt there first when it is not built
#
# Needs qt6-base-dev-tools (its host tools serve the cross build), g++-mingw-w64-x86-64-posix,
# dpkg-dev and cmake (tools/setup.sh --all installs them). Uses 8 jobs, QUILLON_JOBS others.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "build-qt-windows: qt6-base-dev is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi
upstream=${version%%+*}
upstream=${upstream%%-*}

# Only what the window needs. Debian's source lacks the tablet headers, so tablet events and
# Direct2D are off; DirectWrite 3 is off too, as the platform plugin fails to link with it;
# OpenGL stays on, as 6.4.2's Windows platform plugin fails to compile without it.
options=(
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DFEATURE_static_runtime=ON
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=ON
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
  -DFEATURE_sql_sqlite=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF
  -DFEATURE_system_libjpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=ON
  -DFEATURE_testlib_selfcover=OFF
)
hash=$( {
  printf '%s\n' "$version" "${options[@]}"
  x86_64-w64-mingw32-g++-posix --version | head -n 1
} | sha256sum | cut -c 1-12)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d : -f 6)}
prefix=${QUILLON_QT_WINDOWS:-${XDG_CACHE_HOME:-$home/.cache}/quillon/qt-$version-$hash}
if [ -f "$prefix/.built" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${QUILLON_JOBS:-8}
work=$prefix.work
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/apt/cache/archives/partial" \
  "$work/source"

# The machine's Debian mirror and suite, from its own sources (deb822 or one-line form).
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v security | head -n 1 || true)
if [ -z "$mirror" ]; then
  mirror=$(sed -n 's/^deb *\(\[[^]]*\] *\)\?\([^ ]*\) .*/\2/p' /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v security | head -n 1 || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}
. /etc/os-release
suite=${VERSION_CODENAME:-bookworm}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$work/apt/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o Debug::NoLocking=true -o APT::Sandbox::User="$(id -un)"
)
echo "build-qt-windows: fetching qt6-base $version from $mirror" >&2
apt-get "${apt_options[@]}" update >&2
(cd "$work/source" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$version") >&2
dsc=("$work"/source/qt6-base_*.dsc)
[ -f "${dsc[0]}" ] || {
  echo "build-qt-windows: apt-get fetched no .dsc" >&2
  exit 1
}
# The files the .dsc lists, against its SHA-256 sums.
(cd "$work/source" &&
  sed -n '/^Checksums-Sha256:/,/^[^ ]/{s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)/\1  \2/p}' \
    "$(basename "${dsc[0]}")" | sha256sum --strict -c -) >&2
(cd "$work/source" && dpkg-source -x "$(basename "${dsc[0]}")" qt6-base) >&2
source=$work/source/qt6-base

echo "build-qt-windows: building Qt $upstream for Windows in $prefix ($jobs jobs)" >&2
cmake -S "$source" -B "$work/build" -G "Unix Makefiles" \
  --toolchain "$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${options[@]}" >"$work/configure.log" 2>&1 || {
  tail -n 60 "$work/configure.log" >&2
  exit 1
}
cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1 || {
  grep -B 5 -A 20 -m 3 'error' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1

# What the LGPL asks for, to relink: the source as Debian ships it (its patches in the .debian
# tarball), the exact version, the options and this script; Qt's licences; and the notices of each
# bundled part that went into the build (a file of src/3rdparty/PART that a compile read, as the
# compiler's dependency files tell), beside the configure summary that names them.
mkdir -p "$prefix/source/notices"
cp "${dsc[0]}" "$work"/source/qt6-base_*.tar.* "$prefix/source/"
cp "$0" "$prefix/source/build-qt-windows.sh"
printf '%s\n' "${options[@]}" >"$prefix/source/options.txt"
echo "$version" >"$prefix/source/version.txt"
sed -n '/^-- Configure summary:/,/^-- Configuring done/p' "$work/configure.log" |
  sed '1d;$d' >"$prefix/source/config-summary.txt"
cp -R "$source/LICENSES" "$prefix/source/LICENSES"
parts=$(find "$work/build" -name '*.d' -exec cat {} + | grep -o '3rdparty/[^/ ]*/' |
  sed 's|3rdparty/||; s|/$||' | LC_ALL=C sort -u)
for part in $parts; do
  from=$source/src/3rdparty/$part
  [ -f "$from/qt_attribution.json" ] || continue
  mkdir -p "$prefix/source/notices/$part"
  cp "$from/qt_attribution.json" "$prefix/source/notices/$part/"
  for file in $(sed -n 's/.*"LicenseFile": *"\([^"]*\)".*/\1/p' "$from/qt_attribution.json"); do
    [ -f "$from/$file" ] && cp "$from/$file" "$prefix/source/notices/$part/"
  done
done
echo "$parts" >"$prefix/source/bundled-parts.txt"
rm -rf "$work"
touch "$prefix/.built"
echo "$prefix"
