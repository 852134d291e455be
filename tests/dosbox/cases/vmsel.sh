# VMSEL.EXE in DOSBox, whose SVGA BIOS has the VESA modes.

VMSEL_BANNER='\r\n[Zorrand mode selection. V3.0] Sets a video mode by its number.\r\nQ7 Utilities & Drivers, for the Q7 display adapter.'

t_vmsel_modes() {
    case_begin vmsel-modes
    install_exe VMSEL.EXE
    bat "VMSEL 101>V101.TXT"
    bat_rc R101.TXT
    bat "VMSEL 13>V13.TXT"
    bat_rc R13.TXT
    bat "VMSEL 9F>V9F.TXT"
    bat_rc R9F.TXT
    bat "VMSEL 14>V14.TXT"
    bat "VMSEL 1ff>V1FF.TXT"
    bat_rc R1FF.TXT
    bat "VMSEL>VNONE.TXT"
    bat_rc RNONE.TXT
    bat "VMSEL 3>V3.TXT"
    case_run
    expect_file V101.TXT "$VMSEL_BANNER\r\nMode set to 101 (hex)\r\nRead mode result = 101 (hex) in AX"
    expect_rc R101.TXT 0
    expect_file V13.TXT "$VMSEL_BANNER\r\nMode set to 13 (hex)\r\nRead mode result = 13 (hex) in AL"
    expect_rc R13.TXT 0
    expect_file V9F.TXT ""
    expect_rc R9F.TXT 1
    expect_file V14.TXT ""
    expect_file V1FF.TXT "$VMSEL_BANNER\r\nRequest to set mode 1ff (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX"
    expect_rc R1FF.TXT 1
    expect_file VNONE.TXT '\r\nUsage: VMSEL mode, the mode number in hexadecimal (VMSEL 101, VMSEL 13)'
    expect_rc RNONE.TXT 1
    case_end
}
