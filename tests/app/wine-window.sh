#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows window, quillon.exe, under Wine on a real X server (Xvfb), driven by keys as a user
# drives it, against the Linux window on the same files: each loads wristapp/WATCH.app through its
# open dialog and saves the report through its save dialog. The two saves must be equal byte for
# byte but for the ==[FILENAME: ...] lines, where the Windows one names the same file in the
# Windows spelling the window has (Qt's: Z: the drive of the machine's root, forward slashes).
#
#   tests/app/wine-window.sh QUILLON_EXE QUILLON EXAMPLES [SCREENSHOT]
#
# QUILLON_EXE is the Windows window, QUILLON the Linux one, EXAMPLES the folder of the bundled
# examples; SCREENSHOT, a PNG file the Windows window with the report is drawn into. Needs Xvfb,
# xdotool and wine (tools/setup.sh --all installs them).
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: tests/app/wine-window.sh QUILLON_EXE QUILLON EXAMPLES [SCREENSHOT]" >&2
  exit 2
fi
quillon_exe=$(realpath "$1")
quillon=$(realpath "$2")
examples=$(realpath "$3")
screenshot=${4:+$(realpath -m "$4")}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ ! -d "$work/wine" ] || WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "wine-window: FAILED: $*" >&2
  if [ -n "${QUILLON_FAILURE_SHOT:-}" ]; then
    python3 "$(dirname "$0")/../../tools/screenshot.py" \
      "$(xwininfo -root | sed -n 's/.*Window id: \([0-9a-fx]*\).*/\1/p')" "$QUILLON_FAILURE_SHOT" || true
  fi
  for log in "$work"/*.log; do
    echo "== $log" >&2
    tail -n 20 "$log" >&2
  done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY
# Wine names the machine's files in the locale's character set (see cmake/mingw-w64-x86_64.cmake).
export LC_ALL=C.UTF-8 WINEPREFIX="$work/wine" WINEDEBUG=-all

# Waits until a visible window whose name matches $1 is there and prints it.
window_named() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
# Waits until no visible window's name matches $1.
gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Types $2 into the dialog named $1 as it opens and presses Enter. (Under a loaded Wine a dialog
# shows before it takes keys: it is given time.)
type_into() {
  window_named "$1" >/dev/null || fail "no dialog \"$1\" opened"
  sleep 2
  xdotool type --delay 40 "$2"
  sleep 1
  xdotool key Return
  gone "$1" || fail "the dialog \"$1\" did not close"
}

# Loads $2 and saves the report as $3 (the file $4) in the window $1 by keys: Load wristapp, the
# name typed, Enter; Save datas, the name typed, Enter.
load_and_save() {
  local window=$1
  xdotool mousemove --window "$window" 55 17 click 1
  type_into 'Ouvrir un fichier existant' "$2"
  sleep 1
  xdotool mousemove --window "$window" 55 43 click 1
  type_into 'Enregistrer le fichier sous' "$3"
  for _ in $(seq 100); do
    [ -s "$4" ] && break
    sleep 0.1
  done
  [ -s "$4" ] || fail "no report was saved as $4"
}

mkdir "$work/run"
cp -R "$examples/labels.cfg" "$examples/wristapp" "$work/run/"

# The Linux window.
(cd "$work/run" && QT_QPA_PLATFORM=xcb exec "$quillon") >"$work/linux.log" 2>&1 &
pids+=($!)
linux_pid=$!
window=$(window_named '^Quillon') || fail "the Linux window did not show"
load_and_save "$window" "$work/run/wristapp/WATCH.app" "$work/linux.txt" "$work/linux.txt"
kill "$linux_pid"

# The Windows window, in a Wine prefix of its own, started where labels.cfg is; the files named as
# a Windows user names them.
wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
windows_run="Z:${work//\//\\}\\run"
(cd "$work/run" && exec wine "$quillon_exe") >"$work/windows.log" 2>&1 &
pids+=($!)
window=$(window_named '^Quillon') || fail "quillon.exe did not show its window"
load_and_save "$window" "$windows_run\\wristapp\\WATCH.app" "Z:${work//\//\\}\\windows.txt" \
  "$work/windows.txt"
if [ -n "$screenshot" ]; then
  # Drawn anew once the dialog has gone, the report at its top.
  xdotool key ctrl+Home
  sleep 3
  python3 "$(dirname "$0")/../../tools/screenshot.py" "$window" "$screenshot" ||
    fail "no screenshot of the window"
fi

# Equal byte for byte, the file names aside; those name the same files.
grep -av '^==\[FILENAME: ' "$work/linux.txt" >"$work/linux-rest.txt"
grep -av '^==\[FILENAME: ' "$work/windows.txt" >"$work/windows-rest.txt"
cmp "$work/linux-rest.txt" "$work/windows-rest.txt" ||
  fail "the two windows saved different reports: $(diff -a "$work/linux.txt" "$work/windows.txt" | head -n 20)"
grep -a '^==\[FILENAME: ' "$work/linux.txt" | while IFS= read -r line; do
  path=${line#"==[FILENAME: "}
  path=${path%%"]="*}
  windows="Z:$path"
  printf '%s\n' "${line/"$path"/"$windows"}"
done >"$work/linux-names.txt"
grep -a '^==\[FILENAME: ' "$work/windows.txt" >"$work/windows-names.txt"
[ -s "$work/linux-names.txt" ] || fail "the Linux save names no file"
cmp "$work/linux-names.txt" "$work/windows-names.txt" ||
  fail "the saves name the files differently: $(diff -a "$work/linux-names.txt" "$work/windows-names.txt" | head -n 10)"
echo "wine-window: quillon.exe loaded and saved the example as the Linux window does" \
  "($(wc -l <"$work/windows.txt") lines)"
