#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the machine-readable report and the comparison of two builds against the text report:
#   - --format jsonl against the text report of the same wristapp, on the largest wristapp there
#     can be (COMMON and 21 STATE blocks of 65,532 code bytes each) and on the single-block one
#     (see common.sh) (target: at most 2.5 times);
#   - --compare of the wristapp and a copy with one byte inserted into its code (the last byte
#     falls off the end) against the text report of both in one run (target: at most 3 times);
#   - --compare of two unrelated wristapps of the same size (target: under 2 s and 64 MiB).
#
# Usage: bench/records_vs_text.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs python3, perl and GNU time (/usr/bin/time). Each pair of commands runs
# alternately, RUNS times each (default 31, at least 31), and the medians are compared. Exits 1
# when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"


random_bytes 65532 > "$work/code.bin"
{ head -c 1000 "$work/code.bin"; byte 0xFF; tail -c +1001 "$work/code.bin"; } > "$work/inserted.bin"
random_bytes 65532 19700101 > "$work/unrelated.bin"
maximal_wristapp "$work/old" "$work/code.bin"
maximal_wristapp "$work/inserted" "$work/inserted.bin"
maximal_wristapp "$work/unrelated" "$work/unrelated.bin"
old=$work/old/BENCH.app
inserted=$work/inserted/BENCH.app
unrelated=$work/unrelated/BENCH.app

"$report" --labels "$labels" --compare "$old" "$inserted" > "$work/inserted.txt" || true
"$report" --labels "$labels" --compare "$old" "$unrelated" > "$work/unrelated.txt" || true
echo "one byte inserted: $(wc -l < "$work/inserted.txt") lines of differences;" \
     "unrelated: $(wc -l < "$work/unrelated.txt") lines"

wristapp "$work/largest" 21 65532 19700102
largest=$work/largest/BENCH.app

failed=0
for build in largest old; do
  eval "app=\$$build"
  # shellcheck disable=SC2046,SC2154
  set -- $(pairwise 0 "$runs" "$(fields "$report" --labels "$labels" --format jsonl "$app")" \
    "$(fields "$report" --labels "$labels" "$app")")
  verdict "JSON Lines against text, $build wristapp" "JSON Lines %.2f ms, text %.2f ms" "$1" "$2" 2.5
done

# shellcheck disable=SC2046
set -- $(pairwise 1 "$runs" "$(fields "$report" --labels "$labels" --compare "$old" "$inserted")" \
  "$(fields "$report" --labels "$labels" "$old" "$inserted")")
verdict "compare, one byte inserted, against the text of both" \
  "compare %.2f ms, text of both %.2f ms" "$1" "$2" 3

# shellcheck disable=SC2046
set -- $(pairwise 1 "$runs" "$(fields "$report" --labels "$labels" --compare "$old" "$unrelated")" \
  "$(fields "$report" --labels "$labels" "$old" "$unrelated")")
peak=$(peak_kib "$report" --labels "$labels" --compare "$old" "$unrelated")
awk -v t="$1" -v text="$2" -v peak="$peak" -v n="$runs" 'BEGIN {
  ok = t < 2 && peak < 64 * 1024
  printf "compare, unrelated, %d runs: median %.1f ms (text of both %.1f ms), peak memory %.1f MiB: %s (target under 2 s and 64 MiB)\n",
         n, t * 1000, text * 1000, peak / 1024, ok ? "PASS" : "FAIL"
  exit ok ? 0 : 1
}' || failed=1
exit $failed
