#!/bin/sh
# SPDX-License-Identifier: MIT
# Times --compare against the text reports of both builds in one run (the report of each is what
# a comparison has to read), and its memory:
#   - the largest wristapp (COMMON and 21 STATE blocks of 65,532 code bytes each) and the
#     single-block one (see common.sh), each compared with itself (target: at most 2.5 times);
#   - the single-block wristapp against a copy with one byte inserted into its code (the last
#     byte falls off the end) (target: at most 2.5 times);
#   - two unrelated largest wristapps (target: under 2 s and 64 MiB);
#   - a wristapp of 32,000 tiny STATE blocks, each a call to an address outside every block,
#     compared with itself (target: at most 3 times).
#
# Usage: bench/compare_vs_text.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs python3, perl and GNU time (/usr/bin/time). Each pair of commands runs
# alternately, RUNS times each (default 31, at least 31), and the medians are compared. Exits 1
# when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"

# CARL 8002H: a call from 0000 to where no block is.
perl -e 'print "\xF2\x00\x80" x 32001' > "$work/tiny.bin"
wristapp "$work/largest" 21 65532 20240601
wristapp "$work/unrelated" 21 65532 19700101
wristapp "$work/tiny" 32000 3 "$work/tiny.bin"
random_bytes 65532 > "$work/code.bin"
{ head -c 1000 "$work/code.bin"; byte 0xFF; tail -c +1001 "$work/code.bin"; } > "$work/inserted.bin"
maximal_wristapp "$work/single" "$work/code.bin"
maximal_wristapp "$work/inserted" "$work/inserted.bin"
largest=$work/largest/BENCH.app
unrelated=$work/unrelated/BENCH.app
tiny=$work/tiny/BENCH.app
single=$work/single/BENCH.app
inserted=$work/inserted/BENCH.app

failed=0
same() {
  name=$1 target=$3
  # shellcheck disable=SC2046
  set -- $(pairwise 1 "$runs" "$(fields "$report" --labels "$labels" --compare "$2" "$2")" \
    "$(fields "$report" --labels "$labels" "$2" "$2")")
  verdict "compare $name with itself against the text of both" \
    "compare %.2f ms, text of both %.2f ms" "$1" "$2" "$target"
}
same "the largest wristapp" "$largest" 2.5
same "the single-block wristapp" "$single" 2.5
same "32,000 tiny state blocks" "$tiny" 3

# shellcheck disable=SC2046
set -- $(pairwise 1 "$runs" "$(fields "$report" --labels "$labels" --compare "$single" "$inserted")" \
  "$(fields "$report" --labels "$labels" "$single" "$inserted")")
verdict "compare, one byte inserted into the single block, against the text of both" \
  "compare %.2f ms, text of both %.2f ms" "$1" "$2" 2.5

# shellcheck disable=SC2046
set -- $(pairwise 1 "$runs" "$(fields "$report" --labels "$labels" --compare "$largest" "$unrelated")" \
  "$(fields "$report" --labels "$labels" "$largest" "$unrelated")")
peak=$(peak_kib "$report" --labels "$labels" --compare "$largest" "$unrelated")
awk -v t="$1" -v text="$2" -v peak="$peak" -v n="$runs" 'BEGIN {
  ok = t < 2 && peak < 64 * 1024
  printf "compare, two unrelated largest wristapps, %d runs: median %.1f ms (text of both %.1f ms), peak memory %.1f MiB: %s (target under 2 s and 64 MiB)\n",
         n, t * 1000, text * 1000, peak / 1024, ok ? "PASS" : "FAIL"
  exit ok ? 0 : 1
}' || failed=1
exit $failed
