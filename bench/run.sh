#!/usr/bin/env bash
# make bench: the corpus, then one run of the SZDD benchmark.
#   run.sh BUILD [EXPAND_RUNS [COMPRESS_RUNS]]
set -eu
build=$1
work=$build/bench
mkdir -p "$work"
bash "$(dirname "$0")/make-corpus.sh" "$work/corpus.bin"
echo
exec "$build/host/q7bench" "$work/corpus.bin" "$work" "${2:-5}" "${3:-3}"
