#!/bin/sh
# SPDX-License-Identifier: MIT
# Times a report saved with --output against the same run written to standard output and then
# flushed to the disk with sync (as the save flushes its file), and compares their peak memory:
# the text report and --format jsonl of about a million lines, the largest wristapp there can be
# (COMMON and 21 STATE blocks of 65,532 code bytes each) and the single-block one (see common.sh)
# in one run. Targets: at most 1.2 times the time, at most 2 MiB more memory.
#
# Usage: bench/output_vs_stdout.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs python3, perl, GNU time (/usr/bin/time) and a sync that takes a file. Each pair of
# commands runs alternately, RUNS times each (default 31, at least 31), and the medians are
# compared. Exits 1 when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"

wristapp "$work/largest" 21 65532 19700102
maximal_wristapp "$work/one"
apps="$work/largest/BENCH.app $work/one/BENCH.app"

# The run to standard output, into a file that is then flushed: sh runs it.
cat > "$work/to-stdout.sh" <<'SH'
#!/bin/sh
out=$1
shift
"$@" > "$out" && sync "$out"
SH
chmod +x "$work/to-stdout.sh"

failed=0
for format in text jsonl; do
  set -- --labels "$labels"
  [ "$format" = text ] || set -- "$@" --format jsonl
  # shellcheck disable=SC2086
  set -- "$@" $apps
  lines=$("$report" "$@" | wc -l)
  # shellcheck disable=SC2046
  medians=$(pairwise 0 "$runs" "$(fields "$report" --output "$work/saved.$format" "$@")" \
    "$(fields "$work/to-stdout.sh" "$work/written.$format" "$report" "$@")")
  # shellcheck disable=SC2086
  verdict "--output against standard output and sync, $format, $lines lines" \
    "--output %.2f ms, standard output %.2f ms" $medians 1.2
  saved=$(peak_kib "$report" --output "$work/saved.$format" "$@")
  written=$(peak_kib "$report" "$@")
  awk -v name="$format" -v a="$saved" -v b="$written" 'BEGIN {
    grown = a - b
    printf "Peak memory, %s: --output %d KiB, standard output %d KiB, %d KiB more: %s (target at most 2048)\n",
           name, a, b, grown, grown <= 2048 ? "PASS" : "FAIL"
    exit grown <= 2048 ? 0 : 1
  }' || failed=1
done

exit $failed
