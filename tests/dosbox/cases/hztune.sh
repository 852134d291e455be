# HZTUNE.EXE in DOSBox: its adapter is not a Q7 board, so every command line
# ends at the card check, and without the font file at the font check.

t_hztune_not_a_q7_board() {
    case_begin hztune-not-a-q7-board
    install_exe HZTUNE.EXE
    mkdir -p "$C/UTIL"
    install_exe HZTUNE.EXE "$C/UTIL"
    printf 'font file stand-in\r\n' >"$C/UTIL/HZTUNE.INI"
    printf '[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n' >"$C/UTIL/HZTUNE.CFG"
    # Without the font file beside the program (the current directory does
    # not count).
    bat "HZTUNE>NOFONT.TXT"
    bat "HZTUNE /?>NOFONT2.TXT"
    bat_rc RNOFONT.TXT
    bat "CD UTIL"
    bat "C:\\UTIL\\HZTUNE>..\\CARD.TXT"
    bat_rc ..\\RCARD.TXT
    bat "C:\\UTIL\\HZTUNE /?>..\\CARD2.TXT"
    bat "C:\\UTIL\\HZTUNE /C>..\\CARD3.TXT"
    bat "CD \\"
    case_run
    expect_file NOFONT.TXT 'HZTUNE.INI not found.\r\n'
    expect_file NOFONT2.TXT 'HZTUNE.INI not found.\r\n'
    expect_rc RNOFONT.TXT 0
    expect_file CARD.TXT 'Invalid display card !\r\n'
    expect_file CARD2.TXT 'Invalid display card !\r\n'
    expect_file CARD3.TXT 'Invalid display card !\r\n'
    expect_rc RCARD.TXT 0
    # The card check comes before the profile is touched.
    expect "profile unchanged" grep -q 'IsInit=1' "$C/UTIL/HZTUNE.CFG"
    case_end
}

# HZTDBX.EXE: HZTUNE built for what DOSBox's SVGA BIOS reports (its ROM's
# zeros at C000:7FF0, its chip class), everything else as HZTUNE.EXE.  With
# the profile marked as run it takes the run without menus: the rates of
# the stored monitor type programmed, the text mode set, the two lines and
# the summary of that type's rates (1280x1024 left out where the type has
# none), exit code 0, the profile as it was.
t_hztdbx_run_without_menus() {
    case_begin hztdbx-run-without-menus
    local rows=(
        # directory | profile entries | summary lines
        'T5|[Monitor]\r\nType=5\r\n|        640x480    75 Hz\r\n        800x600    75 Hz\r\n        1024x768   75 Hz\r\n        1280x1024  72 Hz\r\n'
        'T1|[Monitor]\r\nType=1\r\n|        640x480    72 Hz\r\n        800x600    60 Hz\r\n        1024x768  43i Hz\r\n'
        'T6|[Monitor]\r\nType=6\r\n[Custom]\r\n640x480=1\r\n800x600=2\r\n1024x768=3\r\n|        640x480    72 Hz\r\n        800x600    72 Hz\r\n        1024x768   75 Hz\r\n        1280x1024 45i Hz\r\n'
    )
    local row dir cfg
    for row in "${rows[@]}"; do
        IFS='|' read -r dir cfg _ <<<"$row"
        mkdir -p "$C/$dir"
        install_exe HZTDBX.EXE "$C/$dir"
        printf 'font file stand-in\r\n' >"$C/$dir/HZTUNE.INI"
        printf "${cfg}[Init]\\r\\nIsInit=1\\r\\n" >"$C/$dir/HZTUNE.CFG"
        cp "$C/$dir/HZTUNE.CFG" "$CASE_DIR/$dir.CFG"
        bat "C:\\$dir\\HZTDBX>$dir.TXT"
        bat_rc "R$dir.TXT"
    done
    case_run
    local sum
    for row in "${rows[@]}"; do
        IFS='|' read -r dir cfg sum <<<"$row"
        expect_file "$dir.TXT" "Set the refresh rate completely !\r\nUse /c parameter to change the refresh rate!\r\n$sum"
        expect_rc "R$dir.TXT" 0
        expect "$dir: profile unchanged" cmp -s "$CASE_DIR/$dir.CFG" "$C/$dir/HZTUNE.CFG"
    done
    case_end
}
