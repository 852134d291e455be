# Checks of the DOS build itself (no DOSBox run).

# A program whose code, data, bss and stack exceed the 64 KB segment does
# not link.
t_build_rejects_oversize() {
    case_begin build-rejects-oversize
    local cm=$Q7_BUILD/cmake-dos log=$CASE_DIR/build.log
    if [ ! -f "$cm/CMakeCache.txt" ]; then
        fail "no DOS build tree in $cm"
    elif cmake --build "$cm" --target dos_PCBIG >"$log" 2>&1; then
        fail "PCBIG linked although it does not fit in 64 KB"
    elif ! grep -q "exceed the 64 KB segment" "$log"; then
        fail "PCBIG failed for another reason: $(tail -3 "$log")"
    fi
    case_end
}
