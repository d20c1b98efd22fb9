#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with the fuzz preset (clang: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each from its seed corpus for a bounded time. Fails on any
# finding: a crash or failed check, a sanitizer report, a leak, an input that takes over a second
# or a run that needs over 2 GB. What a failing target found is kept in build/fuzz/findings/.
# The targets run side by side, up to 8 at a time (QUILLON_JOBS sets another number), each on one
# core.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   seconds per target (default 30), all targets by default
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift $(($# > 0 ? 1 : 0))
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(ls fuzz/corpus)
fi

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found. Install it with: apt-get install clang libclang-rt-14-dev llvm" \
    "(tools/setup.sh --all installs it)" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
# Runs one target; its outcome goes to $findings/TARGET.outcome, its log beside it.
fuzz_target() {
  local target=$1
  # New inputs go to a scratch directory: the seed corpus in the repository is only read.
  local scratch
  scratch="$(mktemp -d)"
  local log="$findings/$target.log"
  if "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$scratch" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "passed" >"$findings/$target.outcome"
  else
    echo "failed" >"$findings/$target.outcome"
  fi
  rm -rf "$scratch"
}

jobs=${QUILLON_JOBS:-8}
running=0
for target in "${targets[@]}"; do
  rm -f "$findings/$target.outcome"
  fuzz_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  log="$findings/$target.log"
  if [ "$(cat "$findings/$target.outcome" 2>/dev/null)" = passed ]; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    passed=$((passed + 1))
  else
    echo "$target: FINDING (log and input in $findings/)"
    tail -n 60 "$log"
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
