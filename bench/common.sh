# SPDX-License-Identifier: MIT
# What the benchmark scripts share, to be sourced: their arguments, the largest wristapp there
# can be, a pairwise timing loop and a peak memory probe.

# setup [QUILLON_REPORT [LABELS]]: sets `report` (default build/default/src/quillon-report),
# `labels` (default examples/labels.cfg), `runs` (RUNS, default 31, at least 31) and `work`, a
# scratch directory removed at the end. `here` is the sourcing script's directory.
setup() {
  report=${1:-$here/../build/default/src/quillon-report}
  labels=${2:-$here/../examples/labels.cfg}
  runs=${RUNS:-31}
  [ "$runs" -ge 31 ] || { echo "RUNS must be at least 31" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT INT TERM
}

# n bytes of a linear congruential generator (x = 69069 x + 1 mod 2^32, top eight bits) started
# at `seed` (default 20240601), exact in awk's doubles.
random_bytes() {
  LC_ALL=C awk -v n="$1" -v x="${2:-20240601}" 'BEGIN {
    for (i = 0; i < n; i++) {
      x = (x * 69069 + 1) % 4294967296
      printf "%c", int(x / 16777216)
    }
  }'
}

# Little-endian words and single bytes, written as octal escapes for a portable printf.
word() { printf "\\$(printf %03o $(($1 % 256)))\\$(printf %03o $(($1 / 256)))"; }
byte() { printf "\\$(printf %03o "$1")"; }

# maximal_wristapp DIR [CODE]: the wristapp DIR/BENCH.app with one COMMON block of 65,532 code
# bytes loaded at 0x0000, taken from the file CODE (default: random_bytes 65532). Since the
# listing stops before 65,532, its last instruction ends at 0xFFFE at the latest and the report
# runs to its end.
maximal_wristapp() {
  mkdir -p "$1"
  printf '[WristApp]\nName=Bench\nPAR=BENCH.PAR\nCODE=BENCH.COD\n' > "$1/BENCH.app"
  # Parameter block: 22 bytes of fields, state manager address, background address 0, banner.
  { head -c 22 /dev/zero; word 0; word 0; word 0; } > "$1/BENCH.PAR"
  # Code file: allocation and database size, header size 2, one record, the COMMON address, then
  # the record of size 65,535: size word, reserved byte and 65,532 code bytes.
  {
    word 65535; word 0; byte 2; word 1; word 0
    word 65535; byte 0
    if [ $# -ge 2 ]; then head -c 65532 "$2"; else random_bytes 65532; fi
  } > "$1/BENCH.COD"
}

# wristapp DIR STATES SIZE SEED: DIR/BENCH.app with COMMON and STATES state blocks of SIZE code
# bytes each from random_bytes, seeded from SEED on, or one after the other from the file SEED,
# all loaded at 0x0000. The largest wristapp there can be is `wristapp DIR 21 65532 SEED`. Needs
# perl.
wristapp() {
  mkdir -p "$1"
  printf '[WristApp]\nName=Bench\nPAR=BENCH.PAR\nCODE=BENCH.COD\n' > "$1/BENCH.app"
  { head -c 22 /dev/zero; word 0; word 0; word 0; } > "$1/BENCH.PAR"
  records=$(($2 + 1))
  if [ -f "$4" ]; then cp "$4" "$1/code.bin"; else random_bytes $((records * $3)) "$4" > "$1/code.bin"; fi
  {
    word 65535; word 0; byte 2; word "$records"
    i=0; while [ $i -lt $records ]; do word 0; i=$((i + 1)); done
  } > "$1/BENCH.COD"
  # Each record: its size word, the reserved byte and its code, cut from code.bin.
  perl -e 'local $/; binmode STDIN; binmode STDOUT; my $code = <STDIN>; my ($n, $size) = @ARGV;
    print pack("vC", $size + 3, 0), substr($code, $_ * $size, $size) for 0 .. $n - 1;' \
    "$records" "$3" < "$1/code.bin" >> "$1/BENCH.COD"
  rm "$1/code.bin"
}

# pairwise MOST RUNS COMMAND1 COMMAND2: runs the two commands (their fields joined by the unit
# separator, see fields) alternately, each writing into a pipe that is read to its end, which one
# goes first changing every pair, after three runs of each to warm up; prints the median wall
# time of each in seconds, from just before the process is started to its exit once its output
# is read. The process is started with posix_spawn, so that the timer's own size adds nothing. An
# exit status above MOST stops it (compare exits 1 when the builds differ). A command in `pin`
# (e.g. "taskset -c 0") runs the loop and both programs.
pairwise() {
  [ -f "$work/pairwise.py" ] || cat > "$work/pairwise.py" <<'PYTHON'
import os
import shutil
import sys
import time

most, runs = int(sys.argv[1]), int(sys.argv[2])
programs = [command.split("\x1f") for command in sys.argv[3:5]]
for program in programs:
    program[0] = shutil.which(program[0]) or program[0]
times = ([], [])


def once(program):
    read_end, write_end = os.pipe()
    start = time.perf_counter()
    pid = os.posix_spawn(program[0], program, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1),
                                       (os.POSIX_SPAWN_CLOSE, read_end)])
    os.close(write_end)
    while os.read(read_end, 65536):
        pass
    os.close(read_end)
    status = os.waitpid(pid, 0)[1]
    elapsed = time.perf_counter() - start
    if os.WIFSIGNALED(status) or os.WEXITSTATUS(status) > most:
        sys.exit(f"{program[0]} failed")
    return elapsed


def median(values):
    return sorted(values)[len(values) // 2]


for _ in range(3):
    for program in programs:
        once(program)
for round in range(runs):
    for which in ((0, 1) if round % 2 else (1, 0)):
        times[which].append(once(programs[which]))
print(f"{median(times[0]):.6f} {median(times[1]):.6f}")
PYTHON
  # shellcheck disable=SC2086
  ${pin:-} python3 "$work/pairwise.py" "$@"
}

# The arguments joined by the unit separator: one command for pairwise.
fields() {
  out=$1
  shift
  for field in "$@"; do out=$(printf '%s\037%s' "$out" "$field"); done
  printf '%s' "$out"
}

# The peak resident memory of a command in KiB and the page faults it took (its output dropped).
process_figures() {
  /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F: '
    /Maximum resident/ { peak = $2 + 0 }
    /(Minor|Major) .*page faults/ { faults += $2 }
    END { print peak, faults }'
}

# The peak resident memory of a command in KiB.
peak_kib() { process_figures "$@" | cut -d' ' -f1; }

# verdict NAME WHAT MEDIAN1 MEDIAN2 TARGET: prints the two medians (in seconds), their ratio and
# whether it is at most TARGET; WHAT names the two, e.g. "quillon-report %.2f ms, xxd %.2f ms".
# Sets `failed` to 1 when it is not.
verdict() {
  awk -v name="$1" -v what="$2" -v a="$3" -v b="$4" -v t="$5" -v n="$runs" 'BEGIN {
    ratio = a / b
    printf "%s, %d runs each, alternating: median " what ", ratio %.2f: %s (target at most %.1f)\n",
           name, n, a * 1000, b * 1000, ratio, ratio <= t ? "PASS" : "FAIL", t
    exit ratio <= t ? 0 : 1
  }' || failed=1
}

# against_text MOST NAME WHAT OPTION...: times quillon-report with OPTION... on `largest` against
# its text report, pairwise (an exit status above MOST stops it), and gives the verdict NAME on
# the two medians named by WHAT (target: at most 1.5 times).
against_text() {
  most=$1 name=$2 what=$3
  shift 3
  # shellcheck disable=SC2046,SC2154
  set -- $(pairwise "$most" "$runs" "$(fields "$report" --labels "$labels" "$@" "$largest")" \
    "$(fields "$report" --labels "$labels" "$largest")")
  verdict "$name" "$what" "$1" "$2" 1.5
}
