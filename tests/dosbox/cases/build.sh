# Checks of the DOS build itself (no DOSBox run).

# A program whose data, bss and stack exceed its 64 KB data segment does
# not link, nor one whose code exceeds its 64 KB code segment.
t_build_rejects_oversize() {
    case_begin build-rejects-oversize
    local cm=$Q7_BUILD/cmake-dos log=$CASE_DIR/build.log
    if [ ! -f "$cm/CMakeCache.txt" ]; then
        fail "no DOS build tree in $cm"
    else
        if cmake --build "$cm" --target dos_PCBIG >"$log" 2>&1; then
            fail "PCBIG linked although its data segment does not fit in 64 KB"
        elif ! grep -q "data segment too large" "$log"; then
            fail "PCBIG failed for another reason: $(tail -3 "$log")"
        fi
        if cmake --build "$cm" --target dos_PCBIGCODE >"$log" 2>&1; then
            fail "PCBIGCODE linked although its code segment does not fit in 64 KB"
        elif ! grep -q "code segment too large" "$log"; then
            fail "PCBIGCODE failed for another reason: $(tail -3 "$log")"
        fi
    fi
    case_end
}
