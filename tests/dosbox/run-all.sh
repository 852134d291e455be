#!/usr/bin/env bash
# Runs every DOSBox case against the DOS executables of BUILD/dos.
#   tests/dosbox/run-all.sh BUILD [PATTERN]
# One line per case (PASS/FAIL name, the reasons under a failure), then a
# count; the exit status is nonzero when any case failed or could not run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run-all.sh BUILD [PATTERN]}
pattern=${2:-}
export Q7_BUILD=$(cd "$build" 2>/dev/null && pwd)
export Q7_DOS_BIN=$(cd "$build/dos" 2>/dev/null && pwd) || {
    echo "FAIL dosbox: no DOS build in $build/dos (run make dos)"
    exit 1
}
command -v "${DOSBOX:-dosbox}" >/dev/null || {
    echo "FAIL dosbox: ${DOSBOX:-dosbox} not found (scripts/install-deps.sh installs it)"
    exit 1
}
# File times go through DOSBox's local time: keep host and DOS in one zone.
export TZ=UTC

. "$here/lib.sh"
for f in "$here"/cases/*.sh; do . "$f"; done

passed=0
failed=0
for t in $(declare -F | awk '$3 ~ /^t_/ { print $3 }'); do
    [ -n "$pattern" ] && [[ $t != *$pattern* ]] && continue
    if "$t"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "dosbox: $passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
