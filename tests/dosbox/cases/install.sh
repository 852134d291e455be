# INSTALL.EXE in DOSBox, driven by keys redirected from a file (DOS function
# 08h reads them; an extended key is 00h and its scan code).  The screen
# itself is checked on the simulated PC; here the program must start, walk
# its menu, dialogs and shell on a real DOS and end where it started.

t_install_menu_and_exit() {
    case_begin install-menu-and-exit
    case_floppy
    install_exe INSTALL.EXE
    install_exe UNPAKR.EXE "$A"
    mkdir -p "$C/WORK/SUB"
    # Down, Up, F1 and a key for its prompt, a letter that does nothing,
    # then Enter on Utilities: source A:\ (found), destination C:\UTIL, a
    # key for the completion prompt.  Back at the menu, a DOS shell moves
    # to the root of C: and makes A: current (DOS keeps one current
    # directory per drive for every process); Esc then ends INSTALL, which
    # must give back the drive and directory it started in.
    {
        printf '\0P\0H\0;xq\r\r\r '
        printf '\004CD C:\\\rA:\rECHO back>C:\\MARK.TXT\rEXIT\r'
        printf '\033'
    } >"$C/KEYS.BIN"
    bat "CD WORK\\SUB"
    bat "C:\\INSTALL.EXE <C:\\KEYS.BIN"
    bat_rc C:\\RC.TXT
    bat "CD >C:\\CWD.TXT"
    bat "C:"
    bat "CD \\"
    case_run
    expect_rc RC.TXT 0
    expect_file MARK.TXT 'back\r\n'
    expect_file CWD.TXT 'C:\\WORK\\SUB\r\n'
    case_end
}

t_install_source_disk_missing() {
    case_begin install-source-disk-missing
    case_floppy
    install_exe INSTALL.EXE
    # No UNPAKR.EXE on A:: the check fails and the dialog stays; a path
    # typed over the old one (overwrite mode) is checked again; Esc leaves
    # the dialog, Esc the menu.
    mkdir -p "$C/DISK"
    install_exe UNPAKR.EXE "$C/DISK"
    printf '\rc:\\disk\r\033\033' >"$C/KEYS.BIN"
    bat "INSTALL <KEYS.BIN"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    case_end
}

t_install_dos_shell() {
    case_begin install-dos-shell
    install_exe INSTALL.EXE
    # Ctrl-D starts COMMAND.COM (found along PATH on drive Z:), which reads
    # its commands from the same redirected input; EXIT returns to the menu.
    printf '\004ECHO in the shell>C:\\SHELL.TXT\rEXIT\r\033' >"$C/KEYS.BIN"
    bat "INSTALL <KEYS.BIN"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    expect_file SHELL.TXT 'in the shell\r\n'
    case_end
}

# The whole installation on DOS: INSTALL from the built disk on A:
# installs the utilities into C:\UTIL (every file the DOS build or data
# file byte for byte) and the AutoCAD R12 driver into C:\ACADR12 (its launch
# batch file exactly).
t_install_from_the_disk() {
    case_begin install-from-the-disk
    case_floppy
    local disk=$Q7_BUILD/disk stage=$Q7_BUILD/disk-stage
    if [ ! -f "$disk/UNPAKR.EXE" ] || [ ! -d "$stage/UTILITY" ]; then
        fail "no built disk in $disk (make disk)"
    else
        cp -r "$disk"/. "$A"/
    fi
    mkdir -p "$C/ACADR12"
    printf 'stand-in\r\n' >"$C/ACADR12/ACAD.EXE"
    {
        # Utilities: Enter on the entry, source A:\, destination C:\UTIL,
        # a key for the completion prompt.
        printf '\r\r\r '
        # AutoCAD R12, nine lines down: the same three Enters, a key for the
        # batch-file box and one for the completion prompt; then Esc.
        for i in 1 2 3 4 5 6 7 8 9; do printf '\0P'; done
        printf '\r\r\r  '
        printf '\033'
    } >"$C/KEYS.BIN"
    bat "A:\\INSTALL.EXE <KEYS.BIN"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    local f
    for f in VMSEL.EXE SLEEPON.EXE HZTUNE.EXE; do
        expect "UTIL\\$f is the DOS build" cmp -s "$Q7_DOS_BIN/$f" "$C/UTIL/$f"
    done
    for f in HZTUNE.CFG HZTUNE.INI; do
        expect "UTIL\\$f is the disk's data file" cmp -s "$stage/UTILITY/$f" "$C/UTIL/$f"
    done
    expect_file ACADR12/ACADQ7.BAT 'SET DSPADI=C:\\MORVIK\\RCP_Q7.EXP\r\nSET RCPADI=%DSPADI%\r\nSET RDPADI=%DSPADI%\r\nSET ACAD=C:\\ACADR12;C:\\ACADR12\\SUPPORT;C:\\ACADR12\\FONTS;C:\\ACADR12\\ADS\r\nSET ACADCFG=C:\\ACADR12\r\nSET ACADDRV=C:\\MORVIK;C:\\ACADR12\\DRV\r\nC:\r\nCD C:\\ACADR12\r\nACAD\r\n'
    case_end
}
