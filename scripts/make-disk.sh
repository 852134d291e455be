#!/usr/bin/env bash
# Builds the "Utilities & Drivers" disk tree under BUILD/disk from the DOS build.
set -eu
build=$1
disk=$build/disk
mkdir -p "$disk"
for exe in UNPAKR.EXE; do
  cp -p "$build/dos/$exe" "$disk/$exe"
done
