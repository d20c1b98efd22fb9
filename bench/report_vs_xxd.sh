#!/bin/sh
# SPDX-License-Identifier: MIT
# Times quillon-report on the largest wristapp there can be, beside xxd on a 64 KiB file.
#
# The wristapp has one COMMON block of 65,532 pseudo-random code bytes loaded at 0x0000, and is
# reported with dump and listing on: about 4,100 dump lines and 45,000 listing lines. The bytes
# come from a fixed generator, so every run reports the same input. Since the listing stops before
# 65,532, its last instruction ends at 0xFFFE at the latest and the report runs to its end.
#
# Usage: bench/report_vs_xxd.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report; the Debian
#                   package's is built by tools/build-deb.sh in build/package/src)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs xxd, python3, taskset and GNU time (/usr/bin/time).
#
# Whole processes are timed, from their start to their exit with their output read through a
# pipe: starting and ending a process (loading its libraries, relocating, faulting its pages in)
# counts as much as the report. The two programs run alternately, RUNS times each (default 31,
# at least 31), so that a change in the machine's load falls on both alike. This is done on all
# cores, then pinned to 2 cores and to 1 (the timing loop, which reads the pipe, shares them). For
# each setting it prints the medians, their ratio and a verdict against the target: the report's
# median at most 1.3 times xxd's. Then the page faults and the peak memory of both, against a
# target under 16 MiB. Exits 1 when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"
target=1.3

maximal_wristapp "$work"
random_bytes 65536 > "$work/block.bin"

"$report" --labels "$labels" "$work/BENCH.app" > "$work/report.txt"
echo "report: $(wc -l < "$work/report.txt") lines, $(wc -c < "$work/report.txt") bytes"

report_command=$(fields "$report" --labels "$labels" "$work/BENCH.app")
xxd_command=$(fields xxd "$work/block.bin")

failed=0
for setting in all 2 1; do
  case $setting in
    all) pin="" name="all cores" ;;
    2) pin="taskset -c 0,1" name="2 cores" ;;
    1) pin="taskset -c 0" name="1 core" ;;
  esac
  # shellcheck disable=SC2046
  set -- $(pairwise 0 "$runs" "$report_command" "$xxd_command")
  verdict "$name" "quillon-report %.2f ms, xxd %.2f ms" "$1" "$2" "$target"
done

# shellcheck disable=SC2046
set -- $(process_figures "$report" --labels "$labels" "$work/BENCH.app") \
  $(process_figures xxd "$work/block.bin")
echo "page faults: quillon-report $2, xxd $4"
awk -v rp="$1" -v xp="$3" 'BEGIN {
  printf "peak memory: quillon-report %.1f MiB, xxd %.1f MiB: %s (target under 16 MiB)\n",
         rp / 1024, xp / 1024, rp < 16 * 1024 ? "PASS" : "FAIL"
  exit rp < 16 * 1024 ? 0 : 1
}' || failed=1
exit $failed
