#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source and binary packages (tools/build-deb.sh) and checks them: lintian finds
# no error and no warning in either; a second build of the same sources in another folder without
# git's history, as from a release tarball, on a tmpfs, in a folder whose path has a space, by a
# normal user whose umask is 077, gives the same bytes; that user's `cmake --install --prefix`
# puts every file under the prefix, the same files as the package (but for the copyright file and
# the changelog, which debhelper adds).
# Then installs the package with apt-get and checks the installed files: quillon-report from the
# package makes byte for byte the report of the build tree's on the bundled examples, the version
# is the project's everywhere, the desktop entry and the metainfo validate, the manual pages
# render and pass mandoc's checks without warnings, the bash completion loads, and the window
# starts.
# The package's maintainer is the builder, named by DEBFULLNAME and DEBEMAIL (see build-deb.sh).
# Needs root or sudo, git, and the packages that `tools/setup.sh --all` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

fail() {
  echo "package-test: $*" >&2
  exit 1
}

work=$(mktemp -d)
# The second build goes on another kind of file system where there is one (/dev/shm is a tmpfs),
# so that nothing the file system decides, such as the size of a folder, reaches the package.
other=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$other"' EXIT
chmod 755 "$work" "$other"

# Both builds take their time stamps from the sources alone.
unset SOURCE_DATE_EPOCH
deb=$(umask 022 && tools/build-deb.sh)
build=$root/build/package
version=$(sed -n '1s/^quillon (\([^-]*\)-.*/\1/p' debian/changelog)
[ -n "$version" ] || fail "no version in debian/changelog"
objects=quillon-$version/obj-x86_64-linux-gnu
echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

echo "== lintian --pedantic --display-info --fail-on error,warning (source and binaries)"
status=0
lintian --pedantic --display-info --fail-on error,warning "$build"/quillon_*.changes \
  >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings"
echo "lintian: no error, no warning"

# The same sources (this tree's files as they are, committed or not, without .git) in another
# folder, unpacked, built and installed by a normal user whose umask lets no one else read: root
# builds as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(runuser -u nobody --)
fi
tree="$other/quillon tree"
mkdir -p "$tree" "$work/home"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
  (umask 077 && tar -xf - -C "$tree")
[ ! -e "$tree/.git" ] || fail "the second tree has git's history"
[ "$(id -u)" -ne 0 ] || chown -R nobody "$other" "$work/home"
user_run() {
  "${as_user[@]}" env HOME="$work/home" DEBFULLNAME="${DEBFULLNAME:-}" DEBEMAIL="${DEBEMAIL:-}" \
    bash -c 'umask 077 && exec "$@"' umask-077 "$@"
}
second=$(user_run "$tree/tools/build-deb.sh" 2>"$work/second-build.log") ||
  { tail -n 40 "$work/second-build.log"; fail "the second build failed"; }
echo "== the second build, in $tree"
for file in quillon_"$version"-1_amd64.deb quillon-dbgsym_"$version"-1_amd64.deb \
  quillon_"$version".orig.tar.xz quillon_"$version"-1.debian.tar.xz quillon_"$version"-1.dsc; do
  sha256sum "$build/$file" "$tree/build/package/$file"
  if ! cmp "$build/$file" "$tree/build/package/$file"; then
    if [[ $file == *.deb ]]; then
      mkdir -p "$work/unpacked"
      dpkg-deb -R "$build/$file" "$work/unpacked/first"
      dpkg-deb -R "$tree/build/package/$file" "$work/unpacked/second"
      diff -r "$work/unpacked/first" "$work/unpacked/second" || true
    fi
    fail "two builds of the same sources give different files $file"
  fi
done
echo "reproducible: the two builds' packages and sources are identical (umask 022 and 077, with" \
  "and without git, ext4 and tmpfs, a path with a space)"

prefix=$other/prefix
user_run mkdir "$prefix"
user_run cmake --install "$tree/build/package/$objects" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install --prefix fails as a normal user"; }
manifest=$tree/build/package/$objects/install_manifest.txt
[ -s "$manifest" ] || fail "cmake --install wrote no install_manifest.txt"
outside=$(grep -v "^$prefix/" "$manifest" || true)
[ -z "$outside" ] || fail "cmake --install --prefix put files outside the prefix: $outside"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed-files"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' |
  grep -vx 'share/doc/quillon/copyright\|share/doc/quillon/changelog.Debian.gz' | sort >"$work/package-files"
diff -u "$work/package-files" "$work/installed-files" ||
  fail "cmake --install --prefix installs other files than the package"
echo "cmake --install --prefix: $(wc -l <"$work/installed-files") files, all under the prefix, as in the package"

# --reinstall: a package of the same version from an earlier run must not stay in place.
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --reinstall "$deb"

[ "$(dpkg-query -W -f='${Version}' quillon)" = "$version-1" ] ||
  fail "package version is not $version-1"
[ "$(/usr/bin/quillon-report --version)" = "quillon-report $version" ] ||
  fail "quillon-report --version does not say $version"

# The same report from the installed program on the installed examples as from the build tree's
# on the source tree's; both run from their examples directory, so the file names match too.
examples=/usr/share/quillon/examples
# Every folder of examples in the tree is installed as it is, but the broken builds, which only
# the tests of --check read.
for folder in "$root"/examples/*/; do
  [ "$(basename "$folder")" = broken ] && continue
  diff -r "$folder" "$examples/$(basename "$folder")"
done
[ ! -e "$examples/broken" ]
cmp "$root/examples/labels.cfg" "$examples/labels.cfg"
report() { (cd "$1" && "$2" wristapp/WATCH.app task/TICK.tsk); }
report "$root/examples" "$build/$objects/src/quillon-report" >"$work/build-tree.txt"
report "$examples" /usr/bin/quillon-report >"$work/installed.txt"
[ -s "$work/build-tree.txt" ] || fail "the build tree's report is empty"
cmp "$work/build-tree.txt" "$work/installed.txt" ||
  fail "the installed quillon-report reports the examples differently"
echo "report: $(wc -l <"$work/installed.txt") lines, identical"

for page in quillon-report quillon; do
  file=/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "$file is not installed"
  MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warnings"
  [ ! -s "$work/$page.warnings" ] || fail "$page.1 renders with warnings: $(cat "$work/$page.warnings")"
  grep -q "Quillon $version" "$work/$page.txt" || fail "$page.1 does not name version $version"
  mandoc -T lint -W warning "$file" || fail "mandoc finds faults in $page.1"
done
echo "manual pages: render, and mandoc -T lint finds no warning"

# The installed README's and user guide's links to other files lead to installed files (the
# licence is the copyright file there).
docs=/usr/share/doc/quillon
for page in "$docs/README.md" "$docs/docs/user-guide.md"; do
  for link in $(grep -o '](\([^)#]*\)' "$page" | sed 's/^](//'); do
    [[ $link == *://* || $link == LICENSE ]] || [ -e "$(dirname "$page")/$link" ] ||
      fail "$page links to $link, which is not installed"
  done
done
[ -f "$docs/copyright" ] || fail "$docs/copyright is not installed"
echo "documents: their links hold"

desktop-file-validate /usr/share/applications/io.github.quillon.Quillon.desktop
echo "desktop entry: valid"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net /usr/share/metainfo/io.github.quillon.Quillon.metainfo.xml
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x$size/apps/quillon.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size pixel PNG"
done
[ -f /usr/share/icons/hicolor/scalable/apps/quillon.svg ] || fail "the SVG icon is not installed"
echo "icons: SVG and PNGs of 16 to 256 pixels"

completion=/usr/share/bash-completion/completions/quillon-report
offers=$(bash -c "source $completion; COMP_WORDS=(quillon-report --db-structure ''); COMP_CWORD=2;
  _quillon_report; echo \"\${COMPREPLY[*]}\"")
[[ $offers == *fixed* ]] || fail "the installed bash completion does not offer the structures"
echo "bash completion: loads"

# The window, on a virtual X display as on a desktop: started where labels.cfg lies, it must
# still be running its event loop when the timeout ends it (exit status 124).
[ -x /usr/bin/quillon ] || fail "/usr/bin/quillon is not installed"
status=0
(cd "$examples" && xvfb-run -a timeout 5 /usr/bin/quillon) || status=$?
[ "$status" -eq 124 ] || fail "the installed window exited with status $status instead of running"
echo "window: runs"

echo "package-test: all checks passed"
