#!/usr/bin/env bash
# HZTUNE's menus as PNG pictures, for the README's walk through them: the
# disk's Utilities installed by INSTALL onto a scratch C: of the simulated
# PC (as a user does after `make run`), then HZTUNE /C walked through its
# screens by piped keys, the screen taken at each stop.
#
#   scripts/hztune-screens.sh BUILD [OUT]
#
# BUILD holds the host build (BUILD/host/q7pc) and the disk tree
# (BUILD/disk); the pictures go to OUT (default BUILD/screens):
#   hztune-main.png     the title panel, the main menu and the status panel
#   hztune-monitor.png  the Monitor list, 64K highlighted
#   hztune-custom.png   the Custom screen after 64K was picked
#   hztune-test.png     the Test list
#   hztune-ddc.png      the DDC page of q7pc's default monitor
# Fails when a picture is not made or the run does not end as walked.
set -euo pipefail

die() { echo "hztune-screens: $*" >&2; exit 1; }

[ $# -ge 1 ] && [ $# -le 2 ] || die "usage: hztune-screens.sh BUILD [OUT]"
build=$(cd "$1" 2>/dev/null && pwd) || die "no build directory $1"
out=${2:-$build/screens}
q7pc=$build/host/q7pc
[ -x "$q7pc" ] || die "no $q7pc (run make host)"
[ -f "$build/disk/INSTALL.EXE" ] || die "no disk tree in $build/disk (run make disk)"
mkdir -p "$out"
out=$(cd "$out" && pwd)
c=$(mktemp -d "${TMPDIR:-/tmp}/hztune-screens.XXXXXX")
trap 'rm -rf "$c"' EXIT

# INSTALL: Enter on "Utilities", the source and destination dialogs taken as
# they stand (A:\ and C:\UTIL), a key for the completion box, Esc.
printf 'A:\\INSTALL\n{ENTER}{ENTER}{ENTER}{ENTER}{ESC}\nEXIT\n' |
    "$q7pc" --window off --drive A="$build/disk" --drive C="$c" >"$c.install.log" 2>&1 ||
    die "INSTALL did not run (see $c.install.log)"
[ -f "$c/UTIL/HZTUNE.CFG" ] || die "INSTALL did not put the utilities into C:\\UTIL"

walk='{SHOT hztune-main}'
walk+='{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{SHOT hztune-monitor}{ENTER}'  # 64K
walk+='{RIGHT}{ENTER}{SHOT hztune-custom}{ESC}'                     # Custom
walk+='{RIGHT}{ENTER}{SHOT hztune-test}{ESC}'                       # Test
# The DDC page throws away the keys waiting when it is drawn and waits for
# a button held to be let go: the click after the picture is taken so, and
# the Esc behind it (given once the click is used up) closes the page.
walk+='{RIGHT}{ENTER}{SHOT hztune-ddc}{CLICK 320 240}{ESC}'         # DDC
walk+='{ESC}'
log=$(printf 'C:\\UTIL\\HZTUNE /C\n%s\nEXIT\n' "$walk" |
    "$q7pc" --window off --drive C="$c" --shots "$out" 2>&1) || die "q7pc failed: $log"
case $log in
*"Set the refresh rate completely !"*) ;;
*) die "HZTUNE did not leave its menus as walked: $log" ;;
esac
for s in main monitor custom test ddc; do
    [ -s "$out/hztune-$s.png" ] || die "no picture hztune-$s.png"
done
rm -f "$c.install.log"
echo "hztune-screens: pictures of HZTUNE's menus in $out"
