#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the memory map against the text report: --map of the largest wristapp there can be
# (COMMON and 21 STATE blocks of 65,532 code bytes each, see common.sh), as text and as SVG,
# against its text report (target: at most 1.5 times).
#
# Usage: bench/map_vs_text.sh [QUILLON_REPORT [LABELS]]
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs python3 and perl. Each pair of commands runs alternately, RUNS times each (default 31,
# at least 31), and the medians are compared. Exits 1 when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
setup "$@"

wristapp "$work/largest" 21 65532 19700102
largest=$work/largest/BENCH.app

failed=0
for format in text svg; do
  against_text 0 "--map --format $format against the text report, largest wristapp" \
    "map %.2f ms, text %.2f ms" --map --format "$format"
done

exit $failed
