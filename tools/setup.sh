#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that Quillon needs, when any of them is missing, with apt-get as
# root (through sudo when not root).
#
#   tools/setup.sh         what building the programs and running the tests need
#   tools/setup.sh --all   also what the benchmarks, the fuzzers, the Debian package and its
#                          checks, and .ci/run need
set -euo pipefail

# Building and testing: compiler, CMake, the libraries (ACLs and extended attributes that a save
# keeps, with the tools the tests set them with), the window's Qt and its icons drawn from SVG,
# the font its report view uses, and the JSON Schema validator that checks the JSON Lines records.
packages=(
  build-essential cmake pkg-config
  libfmt-dev libcli11-dev nlohmann-json3-dev libacl1-dev libattr1-dev acl attr
  googletest libgtest-dev libgmock-dev
  qt6-base-dev librsvg2-bin fonts-liberation
  python3 python3-jsonschema
)
# Benchmarks (the bench preset), fuzzing (the fuzz preset, tools/fuzz.sh), the packages
# (tools/build-deb.sh with debhelper, tools/package-test.sh, the autopkgtest), the Windows build and
# its tests under Wine (the mingw and mingw-window presets, tools/build-windows.sh; Qt for Windows
# is built from Debian's qt6-base source with the host tools of qt6-base-dev-tools by
# tools/build-qt-windows.sh) and the rest of .ci/run.
all_packages=(
  libbenchmark-dev hyperfine xxd time python3
  clang libclang-rt-14-dev llvm
  git dpkg-dev debhelper autopkgtest file lintian appstream desktop-file-utils man-db mandoc xvfb xauth xdotool xclip
  g++-mingw-w64-x86-64-posix wine wine64 zip qt6-base-dev-tools
)

case "${1:-}" in
  "") ;;
  --all) packages+=("${all_packages[@]}") ;;
  *)
    echo "usage: tools/setup.sh [--all]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "tools/setup.sh: run it as root, or install sudo" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
