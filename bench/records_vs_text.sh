#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the machine-readable report against the text report: --format jsonl against the text
# report of the same wristapp, on the largest wristapp there can be (COMMON and 21 STATE blocks of
# 65,532 code bytes each) and on the single-block one (see common.sh) (target: at most 2.5 times).
# bench/compare_vs_text.sh times --compare.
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

maximal_wristapp "$work/old"
old=$work/old/BENCH.app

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

exit $failed
