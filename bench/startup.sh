#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up of the window, process start to first painted window, against the bare form from the
# same layout, pairwise: the programs take turns within each round, so that a busy machine slows
# them alike. Three window starts are timed: with the bundled examples' labels.cfg, with an empty
# one and with one of 65,536 entries.
#
# Usage: bench/startup.sh FORM WINDOW LABELS
#   FORM    the bare form's start-up program (quillon-startup-form)
#   WINDOW  the window's start-up program (quillon-startup-window)
#   LABELS  the examples' label file
# ROUNDS sets the number of rounds (default 25); QT_QPA_PLATFORM is offscreen unless set. Prints
# the medians in milliseconds and the two figures: the window's time over the form's, and what
# the 65,536 labels add. Exits 1 when the ratio is above 1.2 or the labels add more than 5 ms.
set -eu

form=$(realpath "$1")
window=$(realpath "$2")
labels=$(realpath "$3")
rounds=${ROUNDS:-25}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/form" "$work/examples" "$work/empty" "$work/large"
cp "$labels" "$work/examples/labels.cfg"
: > "$work/empty/labels.cfg"
: > "$work/form/labels.cfg"
for ((i = 0; i < 65536; i++)); do printf 'Label%05d=%04X\n' "$i" "$i"; done > "$work/large/labels.cfg"

# Milliseconds from just before the start to the program's first paint.
start_ms() {
  local dir=$1 program=$2 before painted
  before=$(date +%s%N)
  painted=$(cd "$dir" && "$program")
  [ -n "$painted" ] || { echo "$program painted nothing" >&2; exit 1; }
  echo "scale=3; ($painted - $before) / 1000000" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/times"
for ((round = 0; round < rounds; round++)); do
  echo "form $(start_ms "$work/form" "$form")" >> "$work/times"
  echo "examples $(start_ms "$work/examples" "$window")" >> "$work/times"
  echo "empty $(start_ms "$work/empty" "$window")" >> "$work/times"
  echo "large $(start_ms "$work/large" "$window")" >> "$work/times"
done

for kind in form examples empty large; do
  declare "m_$kind=$(awk -v k="$kind" '$1 == k { print $2 }' "$work/times" | median)"
done
ratio=$(echo "scale=3; $m_examples / $m_form" | bc)
added=$(echo "scale=3; $m_large - $m_empty" | bc)
echo "rounds: $rounds"
echo "bare form:                    $m_form ms"
echo "window, examples' labels.cfg: $m_examples ms"
echo "window, empty labels.cfg:     $m_empty ms"
echo "window, 65,536 labels:        $m_large ms"
echo "window / form:                $ratio (at most 1.2)"
echo "65,536 labels add:            $added ms (at most 5)"
awk -v r="$ratio" -v a="$added" 'BEGIN { exit !(r <= 1.2 && a <= 5) }'
