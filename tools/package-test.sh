#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in build/package, installs it with apt-get, and checks the installed
# files: quillon-report from the package makes byte for byte the report of the build tree's on the
# bundled examples, the version is the project's everywhere, the desktop entry validates, the
# manual pages render without warnings, and the window starts.
# Needs root or sudo, and the packages that tools/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/package

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

fail() {
  echo "package-test: $*" >&2
  exit 1
}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF
cmake --build "$build" -j8
rm -f "$build"/quillon_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/quillon_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one quillon_*.deb in $build"
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

# --reinstall: a package of the same version from an earlier run must not stay in place.
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --reinstall "$deb"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ "$(dpkg-query -W -f='${Version}' quillon)" = "$version" ] || fail "package version is not $version"
[ "$(/usr/bin/quillon-report --version)" = "quillon-report $version" ] ||
  fail "quillon-report --version does not say $version"

# The same report from the installed program on the installed examples as from the build tree's
# on the source tree's; both run from their examples directory, so the file names match too.
examples=/usr/share/quillon/examples
diff -r "$root/examples/wristapp" "$examples/wristapp"
diff -r "$root/examples/task" "$examples/task"
cmp "$root/examples/labels.cfg" "$examples/labels.cfg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report() { (cd "$1" && "$2" wristapp/WATCH.app task/TICK.tsk); }
report "$root/examples" "$build/src/quillon-report" >"$work/build-tree.txt"
report "$examples" /usr/bin/quillon-report >"$work/installed.txt"
[ -s "$work/build-tree.txt" ] || fail "the build tree's report is empty"
cmp "$work/build-tree.txt" "$work/installed.txt" ||
  fail "the installed quillon-report reports the examples differently"
echo "report: $(wc -l <"$work/installed.txt") lines, identical"

for page in quillon-report quillon; do
  file=/usr/share/man/man1/$page.1
  [ -f "$file" ] || fail "$file is not installed"
  MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warnings"
  [ ! -s "$work/$page.warnings" ] || fail "$page.1 renders with warnings: $(cat "$work/$page.warnings")"
  grep -q "Quillon $version" "$work/$page.txt" || fail "$page.1 does not name version $version"
done
echo "manual pages: render"

desktop-file-validate /usr/share/applications/quillon.desktop
[ -f /usr/share/icons/hicolor/scalable/apps/quillon.svg ] || fail "the icon is not installed"
echo "desktop entry: valid"

# The window, on a virtual X display as on a desktop: started where labels.cfg lies, it must
# still be running its event loop when the timeout ends it (exit status 124).
[ -x /usr/bin/quillon ] || fail "/usr/bin/quillon is not installed"
status=0
(cd "$examples" && xvfb-run -a timeout 5 /usr/bin/quillon) || status=$?
[ "$status" -eq 124 ] || fail "the installed window exited with status $status instead of running"
echo "window: runs"

echo "package-test: all checks passed"
