#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window on a real X server (Xvfb), driven with xdotool as a user drives it, the clipboard and
# the primary selection read back with xclip: what only a real X server shows.
#
#   tests/app/x11-input.sh [--required] QUILLON EXAMPLES
#
# QUILLON is the window program, EXAMPLES the folder of the bundled examples. Checks that the key
# and the click right after a name typed in the open dialog and Enter reach the report; that a
# double click, a triple click, Shift with a key and Ctrl+A set the primary selection; that
# after Clear buffer and a load the primary selection still holds what was selected; that a
# plain click leaves another program's primary selection alone; and that the memory map's keys go
# from block to block and to a block's listing. Exits 77
# (skipped) when Xvfb, xdotool or xclip is missing, unless --required.
set -euo pipefail

required=0
if [ "${1:-}" = "--required" ]; then
  required=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: tests/app/x11-input.sh [--required] QUILLON EXAMPLES" >&2
  exit 2
fi
quillon=$(realpath "$1")
examples=$(realpath "$2")
for tool in Xvfb xdotool xclip; do
  if ! command -v "$tool" >/dev/null; then
    echo "x11-input: $tool is missing (tools/setup.sh --all installs it)" >&2
    [ "$required" = 1 ] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on a descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "x11-input: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

mkdir "$work/run"
cp -r "$examples/labels.cfg" "$examples/wristapp" "$examples/task" "$work/run/"
cd "$work/run"
"$quillon" >"$work/quillon.log" 2>&1 &
pids+=($!)

failures=0
fail() {
  echo "x11-input: FAILED: $*" >&2
  failures=$((failures + 1))
}

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillon' | head -n 1)
# The form's layout is fixed: the buttons where Main.ui puts them, the report's first row in sight
# 74 pixels down and 5 across, rows 14 pixels high in its 12-pixel font.
click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat "${3:-1}" --delay 60 1; }
row() { echo $((74 + 14 * $1 + 7)); }
primary() { xclip -o -selection primary 2>/dev/null || true; }
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

# Loads a descriptor the way a user who knows its name does: Load, the name typed (its
# completion list shows), Enter.
load() {
  click 55 17
  if ! timeout 10 xdotool search --sync --onlyvisible --name 'Ouvrir un fichier existant' \
    >/dev/null; then
    fail "a click on Load wristapp did not open the dialog"
    xdotool key Escape
    return
  fi
  sleep 0.3
  xdotool type --delay 30 "$1"
  sleep 0.8
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name 'Ouvrir un fichier existant' >/dev/null || break
    sleep 0.1
  done
  sleep 0.3
}

# The first key after the dialog: Ctrl+A selects the report, Ctrl+C copies it.
load "$work/run/wristapp/WATCH.app"
xdotool key ctrl+a
xdotool key ctrl+c
sleep 0.3
case "$(clipboard)" in
  *"** Wristapp analysis **"*) ;;
  *) fail "the first keys after the open dialog did not reach the report: copied '$(clipboard | head -c 60)'" ;;
esac
case "$(primary)" in
  *"Name=Counter"*) ;;
  *) fail "Ctrl+A did not set the primary selection: '$(primary | head -c 60)'" ;;
esac

# The first click after the dialog: a double click on "Name" of the task's fifth line, in a
# report cleared before.
click 150 43
sleep 0.3
load "$work/run/task/TICK.tsk"
click 14 "$(row 4)" 2
sleep 0.3
[ "$(primary)" = "Name" ] || fail "a double click after the open dialog did not select: '$(primary)'"
sleep 1
click 14 "$(row 4)" 3
sleep 0.3
[ "$(primary)" = "Name=Tick" ] || fail "a triple click did not set the primary selection: '$(primary)'"
xdotool key Home shift+Right shift+Right shift+Right shift+Right
sleep 0.3
[ "$(primary)" = "Name" ] || fail "Shift+Right did not set the primary selection: '$(primary)'"
xdotool key shift+End
sleep 0.3
[ "$(primary)" = "Name=Tick" ] || fail "Shift+End did not set the primary selection: '$(primary)'"

# The same line selected by dragging, then Clear buffer and another load: a middle click pastes
# what was selected, not what came to lie where it was ("Name=Coun").
xdotool mousemove --window "$window" 5 "$(row 4)" mousedown 1 \
  mousemove --window "$window" 40 "$(row 4)" mousemove --window "$window" 68 "$(row 4)" mouseup 1
sleep 0.3
[ "$(primary)" = "Name=Tick" ] || fail "a drag did not set the primary selection: '$(primary)'"
click 150 43
sleep 0.3
load "$work/run/wristapp/WATCH.app"
[ "$(primary)" = "Name=Tick" ] || fail "after Clear buffer and a load the primary selection is '$(primary)'"

# A plain click in the report selects nothing, and leaves what another program selected as the
# primary selection: a middle click elsewhere still pastes that.
xclip -quiet -selection primary -i <<<"selected elsewhere" >/dev/null 2>&1 &
pids+=($!)
sleep 0.3
click 40 "$(row 6)"
sleep 0.3
[ "$(primary)" = "selected elsewhere" ] ||
  fail "a plain click in the report took the primary selection: '$(primary)'"

# The memory map: Ctrl+Shift+M opens it on COMMON, Tab goes on to STATE 00 and STATE 01, and Enter
# goes to STATE 01's first listing line, where Shift+End selects that line.
xdotool key ctrl+shift+m
sleep 0.5
xdotool key Tab Tab Return
sleep 0.3
xdotool key Home shift+End
sleep 0.3
[ "$(primary)" = "StateEntry:1400 32 01       CP   A, #01H" ] ||
  fail "Enter on the memory map's third block did not go to STATE 01's listing: '$(primary)'"

if [ "$failures" -gt 0 ]; then
  echo "x11-input: $failures check(s) failed; the window said:" >&2
  cat "$work/quillon.log" >&2
  exit 1
fi
echo "x11-input: all checks passed"
