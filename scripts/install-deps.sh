#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Run as root it installs them; otherwise it prints the apt-get line to run.
# (libclang-rt-14-dev holds clang's sanitizer runtimes and libFuzzer.)
set -eu
pkgs="cmake g++ make python3 libgtest-dev googletest dosbox mscompress libmspack-dev mtools clang libclang-rt-14-dev libedit-dev libsdl2-dev libpng-dev zlib1g-dev fontforge-nox xfonts-75dpi xfonts-100dpi xfonts-utils console-data xvfb xdotool edid-decode libunicorn-dev pkgconf"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || true
  apt-get install -y -qq $missing >/dev/null
else
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get install -y$missing" >&2
  exit 1
fi
