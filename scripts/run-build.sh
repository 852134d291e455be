#!/usr/bin/env bash
# make run's build: `make all` stage by stage (host, dos, disk, screens),
# its whole output in LOG; while something is built, one line on standard
# error shows the stage and CMake's percentage (or the stage alone), and
# is cleared at the end; nothing at all when everything is built already.
# Exits with the build's status.
#   run-build.sh LOG
set -u
log=$1
: >"$log"
stages=(host dos disk screens)
n=0
for stage in "${stages[@]}"; do
    n=$((n + 1))
    make --no-print-directory "$stage" 2>&1 | tee -a "$log" | {
        while IFS= read -r line; do
            case $line in
            *"Building "* | *"Linking "*)
                pct=$(printf '%s\n' "$line" | sed -n 's/^\[ *\([0-9]*\)%\].*/\1/p')
                printf '\r\033[Kmake run: building, stage %d of %d (%s)%s' "$n" "${#stages[@]}" "$stage" \
                    "${pct:+: $pct%}" >&2
                ;;
            esac
        done
    }
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
        printf '\r\033[K' >&2
        exit "$status"
    fi
done
grep -qE "Building |Linking " "$log" && printf '\r\033[K' >&2
exit 0
