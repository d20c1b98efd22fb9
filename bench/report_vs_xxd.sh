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
# Needs xxd, perl (with Time::HiRes, part of perl itself), taskset and GNU time (/usr/bin/time).
#
# The two programs run alternately, each writing into a pipe that the timing loop reads, RUNS
# times each (default 31, at least 31), so that a change in the machine's load falls on both
# alike. This is done on all cores, then pinned to 2 cores and to 1 (the timing loop, which reads
# the pipe, shares them). For each setting it prints the medians, their ratio and a verdict against
# the target: the report's median at most 1.5 times xxd's. Then the peak memory of both, against a
# target under 16 MiB. Exits 1 when any verdict fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
report=${1:-$here/../build/default/src/quillon-report}
labels=${2:-$here/../examples/labels.cfg}
runs=${RUNS:-31}
[ "$runs" -ge 31 ] || { echo "RUNS must be at least 31" >&2; exit 2; }
target=1.5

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

# Runs the two commands (their fields joined by the unit separator) alternately, which one goes
# first changing every pair, after three runs of each to warm up; prints the median wall time of
# each in seconds.
cat > "$work/pairwise.pl" <<'EOF'
use strict;
use warnings;
use Time::HiRes qw(time);

my ($runs, @commands) = @ARGV;
my @programs = map { [split /\x1f/] } @commands;
my @times = ([], []);

sub once {
  my ($program) = @_;
  my $start = time;
  open(my $out, "-|", @$program) or die "cannot run $program->[0]: $!\n";
  my $buffer;
  while (sysread($out, $buffer, 65536)) {}
  close($out);
  die "$program->[0] failed\n" if $? != 0;
  return time - $start;
}

sub median {
  my @sorted = sort { $a <=> $b } @_;
  return $sorted[$#sorted / 2];
}

for my $round (1 .. 3) { once($_) for @programs; }
for my $round (1 .. $runs) {
  my @order = $round % 2 ? (0, 1) : (1, 0);
  push @{$times[$_]}, once($programs[$_]) for @order;
}
printf "%.6f %.6f\n", median(@{$times[0]}), median(@{$times[1]});
EOF

# Fields of a command, one after another with the unit separator between.
report_command=$(printf '%s\037%s\037%s\037%s' "$report" --labels "$labels" "$work/BENCH.app")
xxd_command=$(printf '%s\037%s' xxd "$work/block.bin")

failed=0
for setting in all 2 1; do
  case $setting in
    all) pin="" name="all cores" ;;
    2) pin="taskset -c 0,1" name="2 cores" ;;
    1) pin="taskset -c 0" name="1 core" ;;
  esac
  # shellcheck disable=SC2086
  set -- $($pin perl "$work/pairwise.pl" "$runs" "$report_command" "$xxd_command")
  awk -v r="$1" -v x="$2" -v t="$target" -v name="$name" -v n="$runs" 'BEGIN {
    ratio = r / x
    printf "%s, %d runs each, alternating: median quillon-report %.2f ms, xxd %.2f ms, ratio %.2f: %s (target at most %.1f)\n",
           name, n, r * 1000, x * 1000, ratio, ratio <= t ? "PASS" : "FAIL", t
    exit ratio <= t ? 0 : 1
  }' || failed=1
done

peak_kib() { /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F: '/Maximum resident/ { print $2 + 0 }'; }
report_peak=$(peak_kib "$report" --labels "$labels" "$work/BENCH.app")
xxd_peak=$(peak_kib xxd "$work/block.bin")
awk -v rp="$report_peak" -v xp="$xxd_peak" 'BEGIN {
  printf "peak memory: quillon-report %.1f MiB, xxd %.1f MiB: %s (target under 16 MiB)\n",
         rp / 1024, xp / 1024, rp < 16 * 1024 ? "PASS" : "FAIL"
  exit rp < 16 * 1024 ? 0 : 1
}' || failed=1
exit $failed
