#!/usr/bin/env bash
# Checks the resident part of a linked TSR after the link:
#
#   resident-check.sh MAP MAX_PARAGRAPHS OBJECT...
#
# 1. Its size: the PSP and everything up to __resident_end (from the link
#    map) must fit in MAX_PARAGRAPHS paragraphs; the size is printed.
# 2. Self-containment: every relocation in a .resident* section of the
#    objects must lead to a .resident* section, because 21h/31h gives the
#    rest of the program back.  Calls the compiler makes on its own (memcpy,
#    memset) or constant data it puts into .rodata would otherwise run, or
#    be read, from freed memory.  OBJECT lists every object that can define
#    a symbol the resident code uses.
set -eu
map=$1
max=$2
shift 2

end=$(awk '$2 == "__resident_end" && $1 ~ /^0x/ { print $1; exit }' "$map")
[ -n "$end" ] || { echo "resident-check: no __resident_end in $map" >&2; exit 1; }
bytes=$((end))
paras=$(((bytes + 15) / 16))
name=$(basename "$map" .map)
echo "$name: resident part $((bytes - 256)) bytes behind the PSP, $paras paragraphs with it (limit $max)"
if [ "$paras" -gt "$max" ]; then
    echo "resident-check: $name keeps $paras paragraphs, more than $max" >&2
    exit 1
fi

# Where each symbol is defined: "name section" lines.
defs=$(for o in "$@"; do objdump -t "$o"; done | awk -F'\t' '
    NF >= 2 {
        n = split($1, a, " "); sec = a[n]
        split($2, b, " "); sym = b[2]
        if (sec != "*UND*" && sym != "") print sym, sec
    }')

bad=$(for o in "$@"; do
    objdump -r "$o" | awk -v obj="$o" -v defs="$defs" '
        BEGIN {
            n = split(defs, lines, "\n")
            for (i = 1; i <= n; i++) {
                split(lines[i], f, " ")
                if (f[2] ~ /^\.resident/) resident[f[1]] = 1
                else if (!(f[1] in resident)) elsewhere[f[1]] = f[2]
            }
        }
        /^RELOCATION RECORDS FOR/ {
            sec = $4; gsub(/[\[\]:]/, "", sec)
            next
        }
        sec ~ /^\.resident/ && NF == 3 && $1 ~ /^[0-9a-f]+$/ {
            target = $3
            sub(/[-+]0x[0-9a-f]+$/, "", target)
            if (target ~ /^\.resident/ || (target in resident)) next
            where = (target in elsewhere) ? elsewhere[target] : "no object given"
            printf "%s: %s refers to %s (%s), which is not resident\n", obj, sec, target, where
        }'
done)
if [ -n "$bad" ]; then
    echo "$bad" >&2
    exit 1
fi
