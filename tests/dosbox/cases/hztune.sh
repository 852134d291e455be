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
