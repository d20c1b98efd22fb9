#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, testing and benchmarking Quillon need, when any
# of them is missing. Runs apt-get as root (through sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libfmt-dev libcli11-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-liberation xvfb xauth
  hyperfine xxd time
  clang libclang-rt-14-dev llvm
  desktop-file-utils man-db dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
