#!/bin/bash
# sim_rooms.sh SIM_DIR: the include rule of the simulated PC's rooms.
#
# Each room of sim/ names in its README.md, on its "May include:" line, the
# directories whose headers its files may include (`pc/` is the header
# files directly in pc/, never pc/sim/ or pc/dos/).  The rooms are layered,
# lowest first as ROOMS lists them, and a room's line may name only pc/, the
# room itself and rooms below it: so the devices include no BIOS, DOS or
# shell, and the DOS no shell, whatever a README says.  Every #include of
# every file of a room (its README.md aside) is checked against its line; a
# directory under sim/ that is no room fails too, and so does a directory
# inside a room.  Exit status 1, with one line per fault, when anything
# breaks the rule.
set -u
sim=${1:?usage: sim_rooms.sh SIM_DIR}
sim=${sim%/}

# Lowest first: "." is sim/ itself, the machine put together.
ROOMS=(hardware bios dos . shell)

room_dir() { [ "$1" = . ] && echo "sim/" || echo "sim/$1/"; }
layers=$(for r in "${ROOMS[@]}"; do room_dir "$r"; done | tr '\n' ' ')
layers=${layers% }

faults=0
fault() {
    echo "sim rooms: $*" >&2
    faults=$((faults + 1))
}

for d in "$sim"/*/; do
    name=$(basename "$d")
    known=0
    for r in "${ROOMS[@]}"; do [ "$r" = "$name" ] && known=1; done
    [ $known = 1 ] || fault "sim/$name/ is no room: give it a README.md with its 'May include:' line and its place in ROOMS of $0"
done

checked=0
for i in "${!ROOMS[@]}"; do
    room=${ROOMS[$i]}
    here=$(room_dir "$room")
    readme="$sim/$room/README.md"
    [ "$room" = . ] && readme="$sim/README.md"
    line=$(grep -m1 '^May include:' "$readme" 2>/dev/null)
    if [ -z "$line" ]; then
        fault "${here}README.md has no 'May include:' line"
        continue
    fi
    # The directories the line names, each checked against the layering.
    allowed=()
    for entry in $(echo "$line" | grep -o '`[^`]*`' | tr -d '`'); do
        ok=0
        [ "$entry" = pc/ ] && ok=1
        for ((k = 0; k <= i; k++)); do [ "$entry" = "$(room_dir "${ROOMS[$k]}")" ] && ok=1; done
        if [ $ok = 1 ]; then
            allowed+=("$entry")
        else
            fault "${here}README.md lets $here include $entry, which is not pc/ nor a room at or below it (lowest first: $layers)"
        fi
    done
    for f in "$sim/$room"/*; do
        file="${here}$(basename "$f")"
        [ "$room" = . ] && [ -d "$f" ] && continue
        if [ -d "$f" ]; then
            fault "$file/: a room holds files only; make it a room of sim/ of its own"
            continue
        fi
        [ "$(basename "$f")" = README.md ] && continue
        while IFS=: read -r lineno text; do
            [[ $text =~ include[[:space:]]*[\"\<]([^\">]*) ]] || continue
            inc=${BASH_REMATCH[1]}
            dir=${inc%/*}/
            [ "$dir" = "$inc/" ] && dir=./
            checked=$((checked + 1))
            hit=0
            for a in "${allowed[@]}"; do [ "$dir" = "$a" ] && hit=1; done
            [ $hit = 1 ] || fault "$file:$lineno includes \"$inc\": $here may include ${allowed[*]} only (${here}README.md)"
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("|<(sim|pc)/)' "$f")
    done
done

if [ $faults -gt 0 ]; then
    echo "sim rooms: $faults fault(s); the rule is in sim/README.md and each room's README.md" >&2
    exit 1
fi
echo "sim rooms: $checked includes of ${#ROOMS[@]} rooms keep the rule"
