#!/usr/bin/env bash
# make bench: the graphics layer's traffic per primitive, HZTUNE's EDID
# read against each kind of monitor (port accesses, within read_edid's
# budget), the window's CPU time while HZTUNE waits in its menus
# (window-idle.sh, under Xvfb), then the corpus, UNPAKR.EXE and HZTUNE.EXE on
# x86 code (x86.sh), and one run of the SZDD benchmark.
#   run.sh BUILD [EXPAND_RUNS [COMPRESS_RUNS]]
set -eu
build=$1
work=$build/bench
mkdir -p "$work"
"$build/host/q7gfxbench"
echo
"$build/host/q7ddcbench"
echo
bash "$(dirname "$0")/window-idle.sh" "$build"
echo
bash "$(dirname "$0")/make-corpus.sh" "$work/corpus.bin"
echo
bash "$(dirname "$0")/x86.sh" "$build" "$work/corpus.bin"
echo
exec "$build/host/q7bench" "$work/corpus.bin" "$work" "${2:-5}" "${3:-3}"
