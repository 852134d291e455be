#!/usr/bin/env bash
# Runs every DOSBox case against the DOS executables of BUILD/dos.
#   tests/dosbox/run-all.sh BUILD [PATTERN]
# The cases run side by side, each in its own scratch directory and its own
# DOSBox, DOSBOX_JOBS at once (default: one a core).  One block per case
# in the order of the case files (PASS/FAIL name, the reasons under a
# failure, whatever else the case printed), then a count; the exit status
# is nonzero when any case failed or could not run.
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

jobs=${DOSBOX_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1

cases=()
for t in $(declare -F | awk '$3 ~ /^t_/ { print $3 }'); do
    [ -n "$pattern" ] && [[ $t != *$pattern* ]] && continue
    cases+=("$t")
done

# Each case's output and exit status go to files of its own; they are
# shown in the cases' order as soon as every case before has ended.
out=$(mktemp -d "${TMPDIR:-/tmp}/q7dosbox-run.XXXXXX")
trap 'rm -rf "$out"' EXIT
passed=0
failed=0
shown=0
show_ended() {
    while [ "$shown" -lt "${#cases[@]}" ] && [ -f "$out/$shown.rc" ]; do
        cat "$out/$shown.log"
        if [ "$(cat "$out/$shown.rc")" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
        shown=$((shown + 1))
    done
}

running=0
for i in "${!cases[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
        show_ended
    fi
    # The case functions use variables of their own freely (i, for one):
    # the files are named before one runs.
    (
        readonly RUN_LOG=$out/$i.log RUN_RC=$out/$i.rc
        "${cases[$i]}" >"$RUN_LOG" 2>&1
        echo $? >"$RUN_RC.new"
        mv "$RUN_RC.new" "$RUN_RC"
    ) </dev/null &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n
    running=$((running - 1))
    show_ended
done
wait
show_ended
echo "dosbox: $passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ] && [ "$shown" = "${#cases[@]}" ]
