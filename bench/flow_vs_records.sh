#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the control flow: --format jsonl --flow against --format jsonl on the largest wristapp
# there can be (COMMON and 21 STATE blocks of 65,532 code bytes each, see common.sh), where the
# address space model and the flow add to the records (target: at most 1.10 times). Given a second
# program, the text report of the same wristapp against that program's, such as a build from
# before the model, which the text report never builds (target: at most 1.02 times).
#
# Usage: bench/flow_vs_records.sh [QUILLON_REPORT [LABELS [EARLIER_QUILLON_REPORT]]]
#   QUILLON_REPORT          the program to time (default: build/default/src/quillon-report)
#   LABELS                  the label file it reads (default: examples/labels.cfg)
#   EARLIER_QUILLON_REPORT  the program whose text report it is timed against
# Needs python3 and perl. Each pair of commands runs alternately, RUNS times each (default 31, at
# least 31), and the medians are compared. Exits 1 when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
earlier=${3:-}
setup "${1:-}" "${2:-}"

wristapp "$work/largest" 21 65532 19700102
largest=$work/largest/BENCH.app

failed=0
# shellcheck disable=SC2046,SC2154
set -- $(pairwise 0 "$runs" "$(fields "$report" --labels "$labels" --format jsonl --flow "$largest")" \
  "$(fields "$report" --labels "$labels" --format jsonl "$largest")")
verdict "JSON Lines with --flow against without, largest wristapp" \
  "--flow %.2f ms, without %.2f ms" "$1" "$2" 1.10
if [ -n "$earlier" ]; then
  # shellcheck disable=SC2046
  set -- $(pairwise 0 "$runs" "$(fields "$report" --labels "$labels" "$largest")" \
    "$(fields "$earlier" --labels "$labels" "$largest")")
  verdict "Text report against the earlier program's, largest wristapp" \
    "this %.2f ms, earlier %.2f ms" "$1" "$2" 1.02
fi

exit $failed
