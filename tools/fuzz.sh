#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with the fuzz preset (clang: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each from its seed corpus for a bounded time. Fails on any
# finding: a crash or failed check, a sanitizer report, a leak, an input that takes over a second
# or a run that needs over 2 GB. What a failing target found is kept in build/fuzz/findings/.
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
passed=0
failed=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch directory: the seed corpus in the repository is only read.
  scratch="$(mktemp -d)"
  log="$findings/$target.log"
  if "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$scratch" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    passed=$((passed + 1))
  else
    echo "$target: FINDING (log and input in $findings/)"
    tail -n 60 "$log"
    failed=$((failed + 1))
  fi
  rm -rf "$scratch"
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
