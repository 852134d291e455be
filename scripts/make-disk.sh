#!/usr/bin/env bash
# Builds the "Utilities & Drivers" disk from disk/layout.txt: the tree
# OUT/disk and the 1.44 MB FAT12 floppy image OUT/disk.img.
#
#   scripts/make-disk.sh BUILD [OUT [LAYOUT]]
#
# BUILD holds the DOS build (BUILD/dos) and the compressor (BUILD/host/pakr);
# OUT defaults to BUILD, LAYOUT to disk/layout.txt (its paths are relative to
# its own directory).  Every file and directory gets one fixed date and the
# image a fixed serial number, so two builds of the same content give the
# same bytes.  Fails, saying by how much, when the content does not fit.
set -euo pipefail

die() { echo "make-disk: $*" >&2; exit 1; }

[ $# -ge 1 ] && [ $# -le 3 ] || die "usage: make-disk.sh BUILD [OUT [LAYOUT]]"
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" 2>/dev/null && pwd) || die "no build directory $1"
out=${2:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
layout=${3:-$here/../disk/layout.txt}
[ -f "$layout" ] || die "no layout $layout"
layout_dir=$(cd "$(dirname "$layout")" && pwd)
pakr=$build/host/pakr
[ -x "$pakr" ] || die "no compressor $pakr (run make host)"
for tool in mformat mmd mcopy mdir; do
  command -v $tool >/dev/null || die "$tool not found (scripts/install-deps.sh installs mtools)"
done

# DOS keeps local times with two-second steps: one zone for the host and the
# disk, and an even second.
export TZ=UTC LC_ALL=C
stamp='1996-06-01 12:00:00'
export SOURCE_DATE_EPOCH=$(date -d "$stamp" +%s)
serial=51C70001
label=Q7DISK

tree=$out/disk
stage=$out/disk-stage
img=$out/disk.img
rm -rf "$tree" "$stage"
rm -f "$img"
mkdir -p "$tree" "$stage"

# A stand-in's text: CR LF lines that say what it is and what it replaces.
standin_text() {  # dir name what
  local where=$2
  [ "$1" != . ] && where="$1\\$2"
  printf 'STAND-IN: %s is a stand-in for %s.\r\n' "$where" "$3"
  printf 'That file comes from the display adapter'"'"'s maker and is not part of the\r\n'
  printf 'Q7 Utilities & Drivers project; this placeholder holds no driver code.\r\n'
  printf 'It is on the disk so that every INSTALL entry copies all of its files.\r\n'
}

# A stand-in program: a .COM image (DOS loads a file without the MZ mark as
# one, whatever its extension) that prints its first text line and exits with
# code 0:
#   mov dx,010Ch / mov ah,09h / int 21h / mov ax,4C00h / int 21h / text "$"
standin_program() {  # dir name what
  printf '\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21'
  standin_text "$@" | sed -n 1p  # reads all: no SIGPIPE under pipefail
  printf '$\x1A'
  standin_text "$@"
}

standin_batch() {  # dir name what
  printf '@ECHO OFF\r\n'
  standin_text "$@" | sed 's/^/REM /'
  printf 'ECHO STAND-IN: %s does nothing: the real one comes from the adapter'"'"'s maker.\r\n' "$2"
}

# The content of one entry on standard output.
content() {  # dir installed kind arg
  local dir=$1 name=$2 kind=$3 arg=$4
  case $kind in
    dos)
      [ -f "$build/dos/$arg" ] || die "no DOS build of $arg in $build/dos (run make dos)"
      cat "$build/dos/$arg" ;;
    text)
      [ -f "$layout_dir/$arg" ] || die "no file $layout_dir/$arg"
      if grep -q $'\r' "$layout_dir/$arg"; then die "$arg: keep LF line ends, the builder writes CR LF"; fi
      sed 's/$/\r/' "$layout_dir/$arg" ;;
    standin)
      [ -n "$arg" ] || die "stand-in $name: say what it stands in for"
      case ${name##*.} in
        EXE|COM) standin_program "$dir" "$name" "$arg" ;;
        BAT) standin_batch "$dir" "$name" "$arg" ;;
        *) standin_text "$dir" "$name" "$arg" ;;
      esac ;;
    *) die "unknown kind $kind for $dir/$name" ;;
  esac
}

# A DOS short name in capitals, as the installer's tables spell them.
name_char='[A-Z0-9_~!#%&@^{}$-]'
name_83="^$name_char{1,8}(\\.$name_char{1,3})?\$"
is_83() { [[ $1 =~ $name_83 ]]; }

# Pass 1: the tree.
dirs=()
files=()
declare -A seen=()
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  line=${line%%$'\r'}
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  read -r dir disk_name installed kind arg <<<"$line" || true
  [ -n "${kind:-}" ] || die "$layout:$lineno: want DIR NAME INSTALLED KIND ARGUMENT"
  is_83 "$disk_name" || die "$layout:$lineno: $disk_name is no DOS 8.3 name in capitals"
  [ "$installed" = - ] || is_83 "$installed" || die "$layout:$lineno: $installed is no DOS 8.3 name in capitals"
  [ "$dir" = . ] || is_83 "$dir" || die "$layout:$lineno: $dir is no DOS directory name in capitals"
  [ -z "${seen[$dir/$disk_name]:-}" ] || die "$layout:$lineno: $dir/$disk_name twice"
  seen[$dir/$disk_name]=1
  if [ "$dir" != . ] && [ -z "${seen[dir:$dir]:-}" ]; then
    seen[dir:$dir]=1
    dirs+=("$dir")
    mkdir -p "$tree/$dir" "$stage/$dir"
  fi
  if [ "$installed" = - ]; then
    content "$dir" "$disk_name" "$kind" "$arg" >"$tree/$dir/$disk_name"
  else
    [ -z "${seen[stage:$dir/$installed]:-}" ] || die "$layout:$lineno: $dir/$installed twice"
    seen[stage:$dir/$installed]=1
    content "$dir" "$installed" "$kind" "$arg" >"$stage/$dir/$installed"
    touch -d "$stamp" "$stage/$dir/$installed"
    # pakr takes the stored character from its source's name and gives the
    # compressed file the source's date.
    "$pakr" "$stage/$dir/$installed" "$tree/$dir/$disk_name" || die "pakr failed on $dir/$installed"
  fi
  touch -d "$stamp" "$tree/$dir/$disk_name"
  files+=("$dir/$disk_name")
done <"$layout"
[ ${#files[@]} -gt 0 ] || die "$layout lists no file"
for d in "${dirs[@]}"; do touch -d "$stamp" "$tree/$d"; done
touch -d "$stamp" "$tree"

# Room: every file takes whole 512-byte clusters, a subdirectory one cluster
# per 16 entries ("." and ".." included); the root has 224 entries.
need=0
for f in "${files[@]}"; do
  size=$(stat -c %s "$tree/$f")
  need=$((need + (size + 511) / 512 * 512))
done
root_entries=$((1 + ${#dirs[@]}))  # the volume label and the directories
for d in "${dirs[@]}"; do
  n=0
  for f in "${files[@]}"; do [ "${f%%/*}" = "$d" ] && n=$((n + 1)); done
  need=$((need + (n + 2 + 15) / 16 * 512))
done
for f in "${files[@]}"; do [ "${f%%/*}" = . ] && root_entries=$((root_entries + 1)); done
[ $root_entries -le 224 ] || die "the root needs $root_entries entries, a 1.44 MB disk has 224"

# Pass 2: the image, in the layout's order.
free_bytes() { mdir -i "$img" ::/ 2>/dev/null | awk '/bytes free/ { gsub(/[^0-9]/, ""); print }'; }
mformat -C -f 1440 -v "$label" -N "$serial" -i "$img" :: || die "mformat failed"
room=$(free_bytes)
if [ "$need" -gt "$room" ]; then
  rm -f "$img"
  die "the content needs $need bytes, a 1.44 MB disk holds $room: $((need - room)) bytes too many"
fi
declare -A made=()
for f in "${files[@]}"; do
  dir=${f%%/*}
  name=${f#*/}
  target=::/$name
  if [ "$dir" != . ]; then
    target=::/$dir/$name
    if [ -z "${made[$dir]:-}" ]; then
      mmd -i "$img" "::/$dir" || { rm -f "$img"; die "mmd $dir failed"; }
      made[$dir]=1
    fi
  fi
  mcopy -m -i "$img" "$tree/$f" "$target" || { rm -f "$img"; die "mcopy of $f failed"; }
done
left=$(free_bytes)
echo "make-disk: $tree and $img (${#files[@]} files, $left bytes free)"
