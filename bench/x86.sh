#!/usr/bin/env bash
# make bench, x86 code: UNPAKR.EXE of the DOS build expanding the bench
# corpus on the simulated PC's CPU (q7pc --code x86) beside the host build
# of UNPAKR (--code host): instructions per output byte and instructions a
# second (from --stats and the wall time of the run), and the throughput of
# both; then the instructions HZTUNE.EXE runs for its DDC page with the
# default monitor (the run into the page less the same run without it:
# read_edid and the drawing of the page).
#   x86.sh BUILD CORPUS
set -eu
build=$1
corpus=$2
q7pc=$build/host/q7pc
work=$(mktemp -d "${TMPDIR:-/tmp}/q7bench-x86.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/c"
"$build/host/pakr" "$corpus" "$work/c/CORPUS.BI_" >/dev/null
bytes=$(stat -c %s "$corpus")

now() { date +%s%N; }
# run CODE: expands CORPUS.BI_ on C: and prints the wall time in ns.
run() {
  rm -f "$work/c/CORPUS.BIN"
  local t0 t1
  t0=$(now)
  printf 'A:\\UNPAKR C:\\CORPUS.BI_ C:\\CORPUS.BIN\nEXIT\n' |
    "$q7pc" --code "$1" --drive A="$build/disk" --drive C="$work/c" --stats "$work/$1.stats" >/dev/null
  t1=$(now)
  cmp -s "$corpus" "$work/c/CORPUS.BIN" || { echo "x86 bench: UNPAKR ($1) did not give the corpus back" >&2; exit 1; }
  echo $((t1 - t0))
}
host_ns=$(run host)
x86_ns=$(run x86)
instructions=$(sed -n 's/^UNPAKR .*instructions=\([0-9]*\).*/\1/p' "$work/x86.stats")
awk -v b="$bytes" -v i="$instructions" -v h="$host_ns" -v x="$x86_ns" 'BEGIN {
  printf "UNPAKR.EXE on x86 code, %d bytes out:\n", b
  printf "  %.2f instructions per output byte, %.1f million instructions a second\n", i / b, i / (x / 1e9) / 1e6
  printf "  x86 code %.2f MB/s, host code %.2f MB/s (x86 code at 1/%.0f of host code)\n", b / (x / 1e9) / 1e6, b / (h / 1e9) / 1e6, x / h
}'

# HZTUNE's DDC page: the utilities from the disk, then HZTUNE /C into the
# DDC page and out, and HZTUNE /C out at once.
mkdir "$work/h"
printf 'MD C:\\UTIL\nA:\\UNPAKR A:\\UTILITY\\HZTUNE.EX_ C:\\UTIL\\HZTUNE.EXE\nA:\\UNPAKR A:\\UTILITY\\HZTUNE.CF_ C:\\UTIL\\HZTUNE.CFG\nA:\\UNPAKR A:\\UTILITY\\HZTUNE.IN_ C:\\UTIL\\HZTUNE.INI\nEXIT\n' |
  "$q7pc" --code host --drive A="$build/disk" --drive C="$work/h" >/dev/null
hz() {
  printf 'C:\\UTIL\\HZTUNE /C\n%s\nEXIT\n' "$1" |
    "$q7pc" --window off --shots "$work" --drive C="$work/h" --stats "$work/hz.stats" >/dev/null 2>&1
  sed -n 's/^HZTUNE .*instructions=\([0-9]*\).*/\1/p' "$work/hz.stats"
}
with=$(hz '{RIGHT}{RIGHT}{RIGHT}{ENTER}{CLICK 320 240}{ESC}{ESC}')
without=$(hz '{RIGHT}{RIGHT}{RIGHT}{ESC}')
echo "HZTUNE.EXE's DDC page with the default monitor (read_edid and the page): $((with - without)) instructions"
