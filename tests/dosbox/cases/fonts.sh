# The graphics layer's fonts in the DOS build, through FONTPRB.EXE: the font
# file the build makes (FNT 3.0) and the same strikes written as FNT 2.0
# register, HZTUNE's option strings select their strikes, the sample text of
# every strike drawn on DOSBox's VGA reads back from its planes as
# tests/dosbox/fonts/render.py works it out from the file, and every block
# is given back.  A missing file and one that is no font file are refused.
# HZTUNE.EXE with the built file beside it gets past the font check.

fonts_src=$(cd "$here/../.." && pwd)

t_fonts_register_and_draw() {
    case_begin fonts-register-and-draw
    install_exe FONTPRB.EXE
    if [ -f "$Q7_DOS_BIN/HZTUNE.INI" ]; then
        cp "$Q7_DOS_BIN/HZTUNE.INI" "$C/HZTUNE.INI"
    else
        fail "HZTUNE.INI: not built in $Q7_DOS_BIN"
    fi
    python3 -B "$fonts_src/tools/fonts/mkfon.py" hztune "$C/FNT2.INI" --fnt-version 2 >/dev/null ||
        fail "mkfon.py could not write the FNT 2.0 file"
    printf 'fonts\r\n' >"$C/TEXT.INI"
    # HZTUNE.EXE registers the real file and goes on to the card check.
    mkdir -p "$C/UTIL"
    install_exe HZTUNE.EXE "$C/UTIL"
    [ -f "$C/HZTUNE.INI" ] && cp "$C/HZTUNE.INI" "$C/UTIL/HZTUNE.INI"
    printf '[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n' >"$C/UTIL/HZTUNE.CFG"
    bat "C:\\UTIL\\HZTUNE>HZTUNE.TXT"
    bat "FONTPRB HZTUNE.INI PLANES3.BIN>OUT3.TXT"
    bat "FONTPRB FNT2.INI PLANES2.BIN>OUT2.TXT"
    bat "FONTPRB MISSING.INI X.BIN>MISSING.TXT"
    bat "FONTPRB TEXT.INI X.BIN>TEXT.TXT"
    case_run
    local v file want got
    for v in 3 2; do
        file=$([ $v = 3 ] && echo HZTUNE.INI || echo FNT2.INI)
        want=$(python3 -B "$fonts_src/tests/dosbox/fonts/render.py" "$C/$file" info) || fail "render.py failed on $file"
        want=$(printf '%s\n' "$want" | sed '/^planes:/i select t'"'"'tms rmn'"'"'h15w8b: 15\nselect t'"'"'tms rmn'"'"'h26w16b: 26\nselect t'"'"'tms rmn'"'"'h12w6b: 12')
        got=$(tr -d '\r' <"$(cpath OUT$v.TXT)" 2>/dev/null)
        [ "$got" = "$want" ] || fail "OUT$v.TXT differs:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
        grep -q "^font 0: Tms Rmn .* 0${v}00$" <<<"$got" || fail "$file: not FNT $v.0 fonts"
        python3 -B "$fonts_src/tests/dosbox/fonts/render.py" "$C/$file" "$CASE_DIR/want$v.bin" ||
            fail "render.py could not draw $file"
        cmp -s "$CASE_DIR/want$v.bin" "$(cpath PLANES$v.BIN)" ||
            fail "PLANES$v.BIN: the planes differ from the text drawn from $file ($(cmp "$CASE_DIR/want$v.bin" "$(cpath PLANES$v.BIN)" 2>&1))"
    done
    expect_file MISSING.TXT 'registered: -3\r\nmemory: ok\r\n'
    expect_file TEXT.TXT 'registered: -4\r\nmemory: ok\r\n'
    expect_file HZTUNE.TXT 'Invalid display card !\r\n'
    case_end
}

# The disk's HZTUNE.IN_, expanded by UNPAKR.EXE on DOS, is the font file
# FONTPRB registers (needs the built disk, as the install case does).
t_fonts_from_the_disk() {
    case_begin fonts-from-the-disk
    case_floppy
    local disk=$Q7_BUILD/disk
    if [ ! -f "$disk/UTILITY/HZTUNE.IN_" ]; then
        fail "no built disk in $disk (make disk)"
    else
        cp -r "$disk"/. "$A"/
    fi
    install_exe FONTPRB.EXE
    bat "A:\\UNPAKR.EXE A:\\UTILITY\\HZTUNE.IN_ C:\\HZTUNE.INI>UNPAKR.TXT"
    bat "FONTPRB C:\\HZTUNE.INI PLANES.BIN>OUT.TXT"
    case_run
    expect "the expanded file is the build's" cmp -s "$Q7_DOS_BIN/HZTUNE.INI" "$(cpath HZTUNE.INI)"
    local got
    got=$(tr -d '\r' <"$(cpath OUT.TXT)" 2>/dev/null)
    grep -qx 'registered: 6' <<<"$got" || fail "OUT.TXT: $(head -1 <<<"$got")"
    grep -qx 'memory: ok' <<<"$got" || fail "OUT.TXT: memory not given back"
    python3 -B "$fonts_src/tests/dosbox/fonts/render.py" "$Q7_DOS_BIN/HZTUNE.INI" "$CASE_DIR/want.bin" &&
        cmp -s "$CASE_DIR/want.bin" "$(cpath PLANES.BIN)" || fail "PLANES.BIN differs from the text drawn from the file"
    case_end
}
