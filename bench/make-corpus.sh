#!/usr/bin/env bash
# Makes the benchmark corpus: real files of this machine concatenated into
# one file of at least 32 MiB, in a fixed order: programs from /usr/bin,
# shared libraries from /usr/lib, C headers from /usr/include and plain
# documentation from /usr/share/doc.
#   make-corpus.sh OUT
set -eu
out=$1
tmp=$out.tmp
: > "$tmp"

# take DIR BYTES FIND-ARGS...: appends regular files from DIR, sorted by
# name, until BYTES more have been added.
take() {
  local dir=$1 want=$2; shift 2
  local start got=0 size
  start=$(stat -c %s "$tmp")
  while IFS= read -r -d '' f; do
    size=$(stat -c %s "$f")
    cat "$f" >> "$tmp"
    got=$((got + size))
    [ "$got" -ge "$want" ] && break
  done < <(find "$dir" -type f "$@" -print0 2>/dev/null | sort -z)
  echo "  $dir: $(( ($(stat -c %s "$tmp") - start) / 1048576 )) MiB"
}

MiB=1048576
echo "corpus $out:"
take /usr/bin $((12 * MiB)) -size -4M
take /usr/include $((8 * MiB)) -name '*.h'
take /usr/lib/x86_64-linux-gnu $((9 * MiB)) -name '*.so*' -size -4M
take /usr/share/doc $((5 * MiB)) ! -name '*.gz' ! -name '*.bz2' ! -name '*.xz' ! -name '*.png' ! -name '*.jpg'

size=$(stat -c %s "$tmp")
if [ "$size" -lt $((32 * MiB)) ]; then
  echo "make-corpus: only $size bytes of files found, 32 MiB wanted" >&2
  rm -f "$tmp"
  exit 1
fi
mv "$tmp" "$out"
