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
#   QUILLON_REPORT  the program to time (default: build/default/src/quillon-report)
#   LABELS          the label file it reads (default: examples/labels.cfg)
# Needs hyperfine (1.15 or later), xxd and GNU time (/usr/bin/time); RUNS sets the number of timed
# runs (default 30). Prints the medians, their ratio and the peak memory of both, and exits 1
# when the report takes more than twice xxd's median time or 16 MiB or more of memory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
report=${1:-$here/../build/default/src/quillon-report}
labels=${2:-$here/../examples/labels.cfg}
runs=${RUNS:-30}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# n bytes of a linear congruential generator (x = 69069 x + 1 mod 2^32, top eight bits), exact
# in awk's doubles.
random_bytes() {
  LC_ALL=C awk -v n="$1" 'BEGIN {
    x = 20240601
    for (i = 0; i < n; i++) {
      x = (x * 69069 + 1) % 4294967296
      printf "%c", int(x / 16777216)
    }
  }'
}

# Little-endian words and single bytes, written as octal escapes for a portable printf.
word() { printf "\\$(printf %03o $(($1 % 256)))\\$(printf %03o $(($1 / 256)))"; }
byte() { printf "\\$(printf %03o "$1")"; }

cat > "$work/BENCH.app" <<'EOF'
[WristApp]
Name=Bench
PAR=BENCH.PAR
CODE=BENCH.COD
EOF
# Parameter block: 22 bytes of fields, state manager address, background address 0, banner.
{ head -c 22 /dev/zero; word 0; word 0; word 0; } > "$work/BENCH.PAR"
# Code file: allocation and database size, header size 2, one record, the COMMON address, then
# the record of size 65,535: size word, reserved byte and 65,532 code bytes.
{
  word 65535; word 0; byte 2; word 1; word 0
  word 65535; byte 0; random_bytes 65532
} > "$work/BENCH.COD"
random_bytes 65536 > "$work/block.bin"

"$report" --labels "$labels" "$work/BENCH.app" > "$work/report.txt"
echo "report: $(wc -l < "$work/report.txt") lines, $(wc -c < "$work/report.txt") bytes"

# Without a shell between, each program writing into a pipe.
hyperfine --shell=none --output=pipe --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  --command-name quillon-report "'$report' --labels '$labels' '$work/BENCH.app'" \
  --command-name xxd "xxd '$work/block.bin'"

# The medians, in the order of the commands above.
medians=$(awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); print $2 }' "$work/times.json")
report_median=$(echo "$medians" | sed -n 1p)
xxd_median=$(echo "$medians" | sed -n 2p)

peak_kib() { /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F: '/Maximum resident/ { print $2 + 0 }'; }
report_peak=$(peak_kib "$report" --labels "$labels" "$work/BENCH.app")
xxd_peak=$(peak_kib xxd "$work/block.bin")

awk -v r="$report_median" -v x="$xxd_median" -v rp="$report_peak" -v xp="$xxd_peak" 'BEGIN {
  printf "median wall time: quillon-report %.1f ms, xxd %.1f ms, ratio %.2f (target at most 2)\n",
         r * 1000, x * 1000, r / x
  printf "peak memory: quillon-report %.1f MiB, xxd %.1f MiB (target under 16 MiB)\n",
         rp / 1024, xp / 1024
  exit (r <= 2 * x && rp < 16 * 1024) ? 0 : 1
}'
