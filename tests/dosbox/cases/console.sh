# The runtime's console calls without Ctrl-C check and its int 23h handler
# (rt/console.h) on DOSBox's DOS, through BRKPROBE.EXE
# (tests/dosbox/console/).

# Keys from a redirected key file: Ctrl-C's 03h and an extended key's 00h
# 50h come as they are, nothing is echoed into the output file, int 23h
# leads to the program's handler (an IRET) and back, BREAK is off while the
# handler is in force; the vector and BREAK (on or off before) are given
# back.  DOSBox hands the 03h after the "q" to the 08h read as it is.
t_console_keys_and_break_handler() {
    case_begin console-keys-and-break-handler
    install_exe BRKPROBE.EXE
    printf 'a\x03\x00\x50\x03bq\x03' >"$C/KEYS.BIN"
    bat "BRKPROBE STATE>S0.TXT"
    bat "BRKPROBE KEYS<KEYS.BIN>K1.TXT"
    bat_rc R1.TXT
    bat "BRKPROBE STATE>S1.TXT"
    bat "BRKPROBE BREAK ON"
    bat "BRKPROBE STATE>S2.TXT"
    bat "BRKPROBE KEYS<KEYS.BIN>K2.TXT"
    bat_rc R2.TXT
    bat "BRKPROBE STATE>S3.TXT"
    bat "BRKPROBE BREAK OFF"
    case_run
    local k='handler: ours\r\nhandler-code: CF\r\nbreak-during: off\r\nint23: returned\r\nkeys: 61 03 00 50 03 62 71\r\ngetch: 03\r\nvector-restored: yes\r\n'
    expect_file K1.TXT "break-before: off\r\n${k}break-after: off\r\n"
    expect_file K2.TXT "break-before: on\r\n${k}break-after: on\r\n"
    expect_rc R1.TXT 0
    expect_rc R2.TXT 0
    # The vector as DOS had it before, after each run.
    local v0
    v0=$(tr -d '\r' <"$(cpath S0.TXT)" 2>/dev/null | sed -n 's/^vector: //p')
    expect "S0.TXT: a vector" test -n "$v0"
    expect_file S0.TXT "break: off\r\nvector: $v0\r\n"
    expect_file S1.TXT "break: off\r\nvector: $v0\r\n"
    expect_file S2.TXT "break: on\r\nvector: $v0\r\n"
    expect_file S3.TXT "break: on\r\nvector: $v0\r\n"
    case_end
}
