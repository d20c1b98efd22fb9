#!/bin/sh
# SPDX-License-Identifier: MIT
# Times --compare against the text reports of both builds in one run (the report of each is what
# a comparison has to read), and its memory:
#   - the largest wristapp (COMMON and 21 STATE blocks of 65,532 code bytes each) and the
#     single-block one (see common.sh), each compared with itself (target: at most 2.5 times);
#   - two unrelated largest wristapps (target: under 2 s and 64 MiB);
#   - a wristapp of 32,000 tiny STATE blocks, each a call to an address outside every block,
#     compared with itself (target: at most 3 times).
#
# Usage: bench/compare_vs_text.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs perl (with Time::HiRes) and GNU time (/usr/bin/time). Each pair of commands runs
# alternately, RUNS times each (default 31, at least 31), and the medians are compared. Exits 1
# when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"

# wristapp DIR STATES SIZE CODE: DIR/BENCH.app with COMMON and STATES state blocks of SIZE code
# bytes each, one after the other from the file CODE, all loaded at 0x0000.
wristapp() {
  mkdir -p "$1"
  printf '[WristApp]\nName=Bench\nPAR=BENCH.PAR\nCODE=BENCH.COD\n' > "$1/BENCH.app"
  { head -c 22 /dev/zero; word 0; word 0; word 0; } > "$1/BENCH.PAR"
  records=$(($2 + 1))
  {
    word 65535; word 0; byte 2; word "$records"
    i=0; while [ $i -lt $records ]; do word 0; i=$((i + 1)); done
  } > "$1/BENCH.COD"
  # Each record: its size word, the reserved byte and its code, cut from code.bin.
  perl -e 'local $/; binmode STDIN; binmode STDOUT; my $code = <STDIN>; my ($n, $size) = @ARGV;
    print pack("vC", $size + 3, 0), substr($code, $_ * $size, $size) for 0 .. $n - 1;' \
    "$records" "$3" < "$4" >> "$1/BENCH.COD"
}

random_bytes $((22 * 65532)) > "$work/largest.bin"
random_bytes $((22 * 65532)) 19700101 > "$work/unrelated.bin"
# CARL 8003H: a call from 0000 to where no block is.
perl -e 'print "\xF2\x00\x80" x 32001' > "$work/tiny.bin"
wristapp "$work/largest" 21 65532 "$work/largest.bin"
wristapp "$work/unrelated" 21 65532 "$work/unrelated.bin"
wristapp "$work/tiny" 32000 3 "$work/tiny.bin"
maximal_wristapp "$work/single"
largest=$work/largest/BENCH.app
unrelated=$work/unrelated/BENCH.app
tiny=$work/tiny/BENCH.app
single=$work/single/BENCH.app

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
