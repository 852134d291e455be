# The graphics layer on DOSBox's VGA: GFXSCENE.EXE draws its scene with
# every operation of the layer, writes the four planes as read back through
# the read map select and goes back to the start-up text mode.  The same
# scene on the simulated VGA (gfxscene of the host build) must leave the
# very same bytes: the test that the simulated VGA is a VGA.

# First differing byte of two plane files: "plane P, row Y, byte B (pixels
# X..X+7): SIM vs DOSBOX", and how many bytes differ.
planes_diff() {
    # cmp -l: the 1-based offset, then both bytes in octal.
    cmp -l "$1" "$2" 2>/dev/null | awk '
        function oct(s,   n, i) { n = 0; for (i = 1; i <= length(s); i++) n = n * 8 + substr(s, i, 1); return n }
        NR == 1 { at = $1 - 1; p = int(at / 38400); o = at % 38400
                  printf "plane %d, row %d, byte %d (pixels %d..%d): %02X in the simulation, %02X in DOSBox", \
                         p, int(o / 80), o % 80, (o % 80) * 8, (o % 80) * 8 + 7, oct($2), oct($3) }
        END { if (NR) printf "; %d bytes differ", NR }'
}

t_gfx_scene_planes_match_the_simulation() {
    case_begin gfx-scene-planes-match-the-simulation
    install_exe GFXSCENE.EXE
    local host=$Q7_BUILD/host/gfxscene sim=$CASE_DIR/sim
    # Its font text: every strike of the build's font file.
    [ -f "$Q7_DOS_BIN/HZTUNE.INI" ] || fail "HZTUNE.INI: not built in $Q7_DOS_BIN"
    cp "$Q7_DOS_BIN/HZTUNE.INI" "$C/HZTUNE.INI"
    mkdir -p "$sim" && cp "$Q7_DOS_BIN/HZTUNE.INI" "$sim/HZTUNE.INI"
    [ -x "$host" ] || fail "no host build of gfxscene in $Q7_BUILD/host (make host)"
    bat "GFXSCENE PLANES.BIN>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    expect_file OUT.TXT 'restored mode 03\r\n'
    mkdir -p "$sim"
    if [ -x "$host" ]; then
        "$host" "$sim" >"$CASE_DIR/sim.log" 2>&1 || fail "gfxscene on the simulated PC failed: $(cat "$CASE_DIR/sim.log")"
    fi
    if [ -f "$sim/PLANES.BIN" ] && [ -f "$(cpath PLANES.BIN)" ]; then
        [ "$(stat -c %s "$(cpath PLANES.BIN)")" = 153600 ] || fail "PLANES.BIN: $(stat -c %s "$(cpath PLANES.BIN)") bytes, not 153600"
        cmp -s "$sim/PLANES.BIN" "$(cpath PLANES.BIN)" ||
            fail "the planes differ: $(planes_diff "$sim/PLANES.BIN" "$(cpath PLANES.BIN)")"
        expect "the simulation also went back to mode 03" grep -q 'restored mode 03' "$sim/OUT.TXT"
    else
        fail "PLANES.BIN missing (simulation: $sim, DOSBox: $C)"
    fi
    case_end
}
