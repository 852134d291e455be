#!/usr/bin/env bash
# After the link of a DOS program (pc/dos/dos.cmake):
#
#   segments.sh NAME.EXE IMAGE.ELF
#
# 1. Prints the bytes each segment uses and the room left in it (link.ld
#    has already failed the link when one is over 64 KB): the code segment
#    (CS) up to 64 KB, the data segment (DS = SS) up to the top of the
#    stack, which must stay below __data_limit.
# 2. Fails when a near call or jump crosses between the code segment and
#    the resident part of a TSR: the resident part runs in the PSP's
#    segment, so a near transfer from one to the other lands at the same
#    offset of the wrong segment.  The loader reaches the resident part
#    through pc::call_resident (a far call); nothing resident may reach
#    the loader's code at all (resident-check.sh).  The ELF file keeps the
#    link's relocations (--emit-relocs) for this.
set -eu
name=$1
elf=$2

declare -A sym
while read -r value _ symbol; do
    sym[$symbol]=$((16#$value))
done < <(nm "$elf" | grep ' __\|_edata$')
v() { echo "${sym[$1]:?segments.sh: no $1 in $elf}"; }

code=$(v __code_size)
top=$(v __stack_top)
limit=$(v __data_limit)
start=$(v __data_start)
init=$(($(v _edata) - start))
bss=$(($(v __bss_end) - $(v __bss_start)))
stack=$(v __stack_size)
if [ "$(v __resident_end)" -gt 256 ]; then
    from=" from the PSP"
    before="PSP, resident part and code $start, "
else
    from=""
    before=""
fi
echo "$name: code segment $code bytes ($((65536 - code)) free)," \
     "data segment $top bytes$from ($((limit - top)) free):" \
     "${before}constants and data $init, bss $bss, stack $stack"

# Which output section defines each symbol (objdump -t: the section is the
# field before the size, the name the last field), then every PC-relative
# relocation (a near call or jump) with the section it is in and the
# symbol it leads to.
bad=$({ objdump -t "$elf" | awk 'NF >= 5 && $1 ~ /^[0-9a-f]+$/ { print "SYM", $NF, $(NF - 2) }'
        objdump -r "$elf" | awk '
            /^RELOCATION RECORDS FOR/ { s = $4; gsub(/[\[\]:]/, "", s); print "IN", s; next }
            NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^R_386_PC/ { print "REL", $3 }'
      } | awk -v name="$name" '
    $1 == "SYM" { sec[$2] = $3; next }
    $1 == "IN" { from = $2; next }
    $1 == "REL" {
        t = $2; sub(/[-+]0x[0-9a-f]+$/, "", t)
        to = (t in sec) ? sec[t] : t
        if ((from == ".text" && to == ".resident") || (from == ".resident" && to == ".text"))
            printf "%s: a near call or jump in %s to %s (%s) crosses segments\n", name, from, t, to
    }')
if [ -n "$bad" ]; then
    echo "$bad" >&2
    exit 1
fi
