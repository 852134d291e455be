# HZTUNE's menus in DOSBox: HZTDBX.EXE (HZTUNE built for what DOSBox's SVGA
# BIOS reports) run with /C by KEYFEED.EXE, which types the keys one at a
# time as the program looks for them (the test pictures throw away keys
# that wait, so a redirected key file, read at once, cannot drive them).
# DOSBox's chip is not of class D0h, so the bar has four items.

# The walk: the Monitor list picks 64K, the Custom screen 72 Hz for 640x480
# (its test picture shown and left with a key), the Test list runs
# 1152x864 (left with a key), Esc leaves.  Every key is used, the profile
# holds the custom type and choices, the summary names the rates, and the
# screen is back in the text mode DOSBox started in.
t_hztdbx_menu_walk() {
    case_begin hztdbx-menu-walk
    install_exe KEYFEED.EXE
    mkdir -p "$C/UTIL"
    install_exe HZTDBX.EXE "$C/UTIL"
    if [ -f "$Q7_DOS_BIN/HZTUNE.INI" ]; then
        cp "$Q7_DOS_BIN/HZTUNE.INI" "$C/UTIL/HZTUNE.INI"
    else
        fail "HZTUNE.INI: not built in $Q7_DOS_BIN"
    fi
    local head='[Title]\r\nText=Q7 Refresh Rates\r\n[Copyright]\r\nText=DOSBox walk\r\nShow=1\r\n[Version]\r\nNumber=1.00\r\n'
    printf "${head}[Monitor]\\r\\nType=0\\r\\n[Custom]\\r\\n640x480=0\\r\\n800x600=0\\r\\n1024x768=0\\r\\n1280x1024=0\\r\\n[Init]\\r\\nIsInit=1\\r\\n" \
        >"$C/UTIL/HZTUNE.CFG"
    # BIOS key words: Enter 1C0D, Esc 011B, Up 4800, Down 5000, Right 4D00,
    # x 2D78.
    {
        echo '1C0D'                          # Monitor
        echo '5000 5000 5000 5000 1C0D'      # 64K
        echo '4D00 1C0D'                     # Custom
        echo '4800 1C0D'                     # 640x480: 72 Hz, its picture
        echo '2D78'                          # a key ends the picture
        echo '011B'                          # leave the Custom screen
        echo '4D00 1C0D'                     # Test
        echo '1C0D'                          # 1152x864
        echo '2D78'                          # a key ends the picture
        echo '011B'                          # leave the menus
    } >"$C/WALK.KEY"
    bat "KEYFEED WALK.KEY FEED.TXT C:\\UTIL\\HZTDBX.EXE /C>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    expect_file FEED.TXT 'keys: 17 of 17\r\nexit: 0\r\nvideo-mode: 03\r\n'
    expect_file OUT.TXT 'Set the refresh rate completely !\r\n        640x480    72 Hz\r\n        800x600    75 Hz\r\n        1024x768   75 Hz\r\n        1280x1024  60 Hz\r\n'
    expect_file UTIL/HZTUNE.CFG "${head}[Monitor]\\r\\nType=6\\r\\n[Custom]\\r\\n640x480=1\\r\\n800x600=3\\r\\n1024x768=3\\r\\n1280x1024=1\\r\\n[Init]\\r\\nIsInit=1\\r\\n"
    case_end
}
