#!/usr/bin/env bash
# The window's idle cost: q7pc under a virtual X display (Xvfb) with
# HZTUNE's menus open in its window, waiting for a key; the CPU time q7pc
# spends over some seconds of that wait, as a share of one core.
#   window-idle.sh BUILD [SECONDS [Q7PC]]
# Prints one line: "window idle: N.NN% of a core (T ms CPU in S s) ...".
# Skipped (a line saying why) without Xvfb.
set -eu
build=$1
seconds=${2:-5}
q7pc=${3:-$build/host/q7pc}
if ! command -v Xvfb >/dev/null; then
    echo "window idle: skipped (no Xvfb)"
    exit 0
fi
if [ ! -e "$build/disk/INSTALL.EXE" ]; then
    echo "window idle: skipped (no disk in $build/disk: make disk)"
    exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/q7-window-idle-XXXXXX")
xvfb_pid=
q7_pid=
cleanup() {
    [ -n "$q7_pid" ] && kill "$q7_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A display number of its own: the first one free.
for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
mkdir -p "$work/c"
# INSTALL puts the utilities on C:, then HZTUNE /C opens its menus; the
# input stays open (no key) while the CPU time is measured.
mkfifo "$work/in"
DISPLAY=":$n" "$q7pc" --drive "A=$build/disk" --drive "C=$work/c" <"$work/in" >"$work/out.log" 2>&1 &
q7_pid=$!
exec 3>"$work/in"
printf 'A:\\INSTALL\n{ENTER}{ENTER}{ENTER}{ENTER}{ESC}\nC:\\UTIL\\HZTUNE /C\n' >&3
# The menus are up when the window shows a 640x480 screen (its title says
# so); then a second to settle.
ticks() { awk '{print $14 + $15}' "/proc/$q7_pid/stat"; }
up=
for _ in $(seq 100); do
    if DISPLAY=":$n" xdotool search --onlyvisible --name 'screen \(640x480\)' >/dev/null 2>&1; then up=1; break; fi
    sleep 0.1
done
if [ -z "$up" ]; then
    echo "window idle: no window with HZTUNE's menus appeared (q7pc said:)"
    cat "$work/out.log"
    exit 1
fi
sleep 1
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
s1=$(date +%s.%N)
exec 3>&-
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" 'BEGIN {
    cpu = (t1 - t0) / hz; wall = s1 - s0;
    printf "window idle: %.2f%% of a core (%d ms CPU in %.1f s) while HZTUNE waits in its menus (goal: at most 1%%)\n",
           100 * cpu / wall, cpu * 1000, wall }'
