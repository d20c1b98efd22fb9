#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source and binary packages of this source tree afresh in build/package with
# dpkg-buildpackage (the tree's debian/ folder) and prints the path of the binary package.
#
# The orig tarball is the tree's files, as `git archive` gives them (in a git checkout: the
# committed files with what is changed or added and not ignored; in a tree without git, such as
# `git archive` output: every file but the build folders), in name order, owned by root, with the
# modes git gives (755 or 644) and the time of the changelog's first entry: so every tree of the
# same sources gives the same tarball, and dpkg-buildpackage the same packages (it takes
# SOURCE_DATE_EPOCH from the changelog, debian/rules maps the tree's folder out of the programs).
#
# The maintainer is the builder: DEBFULLNAME and DEBEMAIL name them, as for Debian's own tools
# (DEBEMAIL may also be "Name <address>" alone), and go into the newest changelog entry and the
# Maintainer field of the copy that is built; the tree itself names the project.
# Needs the packages that `tools/setup.sh --all` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
# As dpkg-buildpackage would have it: the folders that the install makes, and the members of the
# packages, take their modes from the umask.
umask 022

maintainer=${DEBEMAIL:-}
if [ -n "$maintainer" ] && [ -n "${DEBFULLNAME:-}" ] && [[ $maintainer != *"<"* ]]; then
  maintainer="$DEBFULLNAME <$maintainer>"
fi
if [[ $maintainer != *" <"*@*">" ]]; then
  echo "build-deb: set DEBFULLNAME and DEBEMAIL to the package maintainer's name and address" >&2
  exit 2
fi

version=$(sed -n '1s/^quillon (\([^-]*\)-.*/\1/p' debian/changelog)
date=$(sed -n '0,/^ -- /s/^ -- .*>  \(.*\)$/\1/p' debian/changelog)
epoch=$(date -d "$date" +%s)
source=quillon-$version

rm -rf "$build"
mkdir -p "$build/$source"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
    tar -xf - -C "$build/$source"
else
  tar --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$build/$source"
fi
# The modes git keeps: executable or not.
find "$build/$source" -type d -exec chmod 755 {} +
find "$build/$source" -type f -perm /111 -exec chmod 755 {} +
find "$build/$source" -type f ! -perm /111 -exec chmod 644 {} +
(cd "$build" && tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  --format=gnu -cf - "$source" | xz -9 -T1 >"quillon_$version.orig.tar.xz")

# The builder in the copy's newest changelog entry and as the maintainer.
sed -i "0,/^ -- .*>  /s|^ -- .*>  | -- $maintainer  |" "$build/$source/debian/changelog"
sed -i "s|^Maintainer: .*|Maintainer: $maintainer|" "$build/$source/debian/control"

(cd "$build/$source" && dpkg-buildpackage -us -uc) >&2
debs=("$build"/quillon_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-deb: expected one quillon_*.deb in $build" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
