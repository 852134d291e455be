# SLEEPON in DOSBox.  SLEEPON.EXE expects the Q7 board's identification at
# C000:7FF0, which DOSBox's video BIOS does not hold; SLEEPDBX.EXE is the
# same program built for the bytes DOSBox has there (00h 00h 00h 00h), so
# the resident part runs on a real (emulated) CPU and DOS.  SLPROBE.EXE
# (tests/dosbox/sleepon/) looks at the resident copy from outside.

# The help text, as printf %b escapes.
sleepon_help() {
    local d="" s="" t
    for _ in $(seq 60); do d="$d\\xCD"; s="$s\\xC4"; done
    printf '%s' "\\xC9$d\\xBB\\r\\n"
    for t in \
        "                    Power Saver Utility                     " \
        "     Q7 Utilities & Drivers for the Q7 display adapter      "; do
        printf '%s' "\\xBA$t\\xBA\\r\\n"
    done
    printf '%s' "\\xCC$d\\xB9\\r\\n"
    for t in \
        " Display Power Saver Utility supports four states. They are " \
        " On, Stand-by, Suspend and Off.  When keyboard or mouse is  " \
        " idle, the utility automatically switches to these states.  " \
        "                                                            " \
        " Syntax:                                                    " \
        "    /Dxx yy zz --> Set delay times                          " \
        "             xx can be from 01 to 99 minutes                " \
        "             yy and zz can be from 00 to 99 minutes         " \
        "             xx: delay time from On to Stand-by state       " \
        "             yy: delay time from Stand-by to Suspend state  " \
        "             zz: delay time from Suspend to Off state       " \
        "             Example:   SLEEPON /D12 10 10                  " \
        "    /R   --> Remove this TSR program                        " \
        "    /?   --> Display this help message                      "; do
        printf '%s' "\\xBA$t\\xBA\\r\\n"
    done
    printf '%s' "\\xC7$s\\xB6\\r\\n"
    printf '%s' "\\xBA  HotKey: <Alt>+<P>                                         \\xBA\\r\\n"
    printf '%s' "\\xC8$d\\xBC\\r\\n"
}

SLEEPON_PARAM='Invalid parameter. Please type "SLEEPON /?" to get help.\r\n'
SLEEPON_LOADED="The TSR program has existed. Don't load again.\\r\\n"
SLEEPON_NOREMOVE='Can not remove TSR.\r\n'

# A value from a probe output file: the text after "name: ".
probe_value() { tr -d '\r' <"$(cpath "$1")" 2>/dev/null | sed -n "s/^$2: //p"; }

expect_value() {
    local got
    got=$(probe_value "$1" "$2")
    [ "$got" = "$3" ] || fail "$1: $2 want [$3] got [$got]"
}

# DOSBox's ROM has no board identification, so the default build refuses
# every command line with the card message alone, exit code 0, and leaves
# nothing resident.
t_sleepon_default_build_needs_the_board() {
    case_begin sleepon-default-build-needs-the-board
    install_exe SLEEPON.EXE
    install_exe SLPROBE.EXE
    bat "SLPROBE ROM>ROM.TXT"
    bat "SLPROBE MEM>MEM1.TXT"
    local i=0 tail
    for tail in "" "/?" "/R" "/D5" "/D12 10 10" "/X"; do
        i=$((i + 1))
        bat "SLEEPON $tail>OUT$i.TXT"
        bat_rc "RC$i.TXT"
    done
    bat "SLPROBE TSR>TSR.TXT"
    bat "SLPROBE MEM>MEM2.TXT"
    case_run
    expect_value ROM.TXT rom "00 00 00 00"
    for i in 1 2 3 4 5 6; do
        expect_file "OUT$i.TXT" 'Invalid display card.\r\n'
        expect_rc "RC$i.TXT" 0
    done
    expect_value TSR.TXT tsr no
    expect "memory unchanged" cmp -s "$(cpath MEM1.TXT)" "$(cpath MEM2.TXT)"
    case_end
}

# Install with delays, the resident copy as a later run finds it, a second
# load refused, the copy alive after other programs ran, and /R giving back
# every paragraph.
t_sleepon_install_and_remove() {
    case_begin sleepon-install-and-remove
    install_exe SLEEPDBX.EXE
    install_exe SLPROBE.EXE
    install_exe PCPROBE.EXE
    bat "SLPROBE SEGMENTS>SEGS.TXT"
    bat "SLPROBE MEM>MEM1.TXT"
    bat "SLEEPDBX /D12 10 10>INST.TXT"
    bat_rc RCINST.TXT
    bat "SLPROBE TSR>TSR1.TXT"
    bat "SLEEPDBX /D3>AGAIN.TXT"
    bat_rc RCAGAIN.TXT
    bat "SLEEPDBX D3 /R>AGAIN2.TXT"
    bat "PCPROBE EXIT 7"
    bat "DIR>NUL"
    bat "SLPROBE WAIT 3"
    bat "SLPROBE TSR>TSR2.TXT"
    bat "SLPROBE WAIT 5"
    bat "SLPROBE TSR>TSR3.TXT"
    bat "SLEEPDBX /R>REMOVE.TXT"
    bat_rc RCREMOVE.TXT
    bat "SLPROBE TSR>TSR4.TXT"
    bat "SLPROBE MEM>MEM2.TXT"
    bat "SLEEPDBX /R>REMOVE2.TXT"
    case_run
    # The layout of a program with a resident part (SLPROBE's, as
    # SLEEPDBX's): the data segment at the PSP, the code segment behind
    # the resident part.
    expect_value SEGS.TXT data-at-psp ok
    expect_value SEGS.TXT code-after-resident ok
    expect_file INST.TXT "$(sleepon_help)"
    expect_rc RCINST.TXT 0
    expect_value TSR1.TXT tsr yes
    expect_value TSR1.TXT timer-entry ok
    expect_value TSR1.TXT jumps "eb 0b 90 / eb 0c 90"
    expect_value TSR1.TXT psp-is-segment yes
    expect_value TSR1.TXT psp-owner itself
    expect_value TSR1.TXT env-owner "the copy"
    expect_value TSR1.TXT delays "12 10 10"
    expect_value TSR1.TXT limits "22 32"
    expect_value TSR1.TXT state 0
    expect_value TSR1.TXT panel 0
    # The resident size: the PSP's memory block, PSP included.
    local paras
    paras=$(probe_value TSR1.TXT psp-block)
    echo "    SLEEPDBX stays resident in $paras paragraphs"
    [ -n "$paras" ] && [ "$paras" -le 252 ] || fail "resident block: want <= 252 paragraphs got ${paras:-none}"
    expect_file AGAIN.TXT "$SLEEPON_LOADED"
    expect_rc RCAGAIN.TXT 0
    # D3 without its slash installs too; the /R behind it is not looked at.
    expect_file AGAIN2.TXT "$SLEEPON_LOADED"
    # The refused loads left the copy's delays alone.
    expect_value TSR2.TXT tsr yes
    expect_value TSR2.TXT delays "12 10 10"
    # The timer handler counts ticks between the two looks.
    local t2 t3
    t2=$(probe_value TSR2.TXT idle | cut -d' ' -f2)
    t3=$(probe_value TSR3.TXT idle | cut -d' ' -f2)
    [ -n "$t2" ] && [ -n "$t3" ] && [ $((t3 - t2)) -ge 4 ] || fail "idle ticks: $t2 then $t3, want 4 or more apart"
    expect_file REMOVE.TXT ""
    expect_rc RCREMOVE.TXT 0
    expect_value TSR4.TXT tsr no
    expect "free memory as before the install" cmp -s "$(cpath MEM1.TXT)" "$(cpath MEM2.TXT)"
    expect_file REMOVE2.TXT "$SLEEPON_NOREMOVE"
    case_end
}

# The command tail: each line installs (and the copy is removed again
# before the next) or prints its message and leaves nothing resident.
t_sleepon_command_tails() {
    case_begin sleepon-command-tails
    install_exe SLEEPDBX.EXE
    install_exe SLPROBE.EXE
    # tail | output (help, param, noremove) | delays of the copy, or "none"
    local cases=(
        "|help|5 0 0"
        "D5|help|5 0 0"
        "/D5 /R|help|5 0 0"
        "/d7 8|help|7 8 0"
        "/D 3  4 5|help|3 4 5"
        "/D0|help|0 0 0"
        "/D12,10|help|12 0 0"
        "/D12 10 10|help|12 10 10"
        "/D12 345|help|12 0 0"
        "/D|param|none"
        "/D123|param|none"
        "/Dx|param|none"
        "/X|param|none"
        "X5|param|none"
        "/?|help|none"
        "/r|noremove|none"
    )
    local i=0 c tail
    for c in "${cases[@]}"; do
        i=$((i + 1))
        tail=${c%%|*}
        bat "SLEEPDBX $tail>OUT$i.TXT"
        bat_rc "RC$i.TXT"
        bat "SLPROBE TSR>TSR$i.TXT"
        bat "SLEEPDBX /R>NUL"
    done
    case_run
    local want rest delays help
    help=$(sleepon_help)
    i=0
    for c in "${cases[@]}"; do
        i=$((i + 1))
        rest=${c#*|}
        want=${rest%%|*}
        delays=${rest#*|}
        case $want in
        help) expect_file "OUT$i.TXT" "$help" ;;
        param) expect_file "OUT$i.TXT" "$SLEEPON_PARAM" ;;
        noremove) expect_file "OUT$i.TXT" "$SLEEPON_NOREMOVE" ;;
        esac
        expect_rc "RC$i.TXT" 0
        if [ "$delays" = none ]; then
            expect_value "TSR$i.TXT" tsr no
        else
            expect_value "TSR$i.TXT" tsr yes
            expect_value "TSR$i.TXT" delays "$delays"
        fi
    done
    # The limits are the sums of the delays.
    expect_value TSR8.TXT limits "22 32"
    expect_value TSR6.TXT limits "0 0"
    case_end
}

# /R refuses while nothing is resident, and while another program's hook
# sits on 1Ch in front of the copy; then the copy stays as it was.
t_sleepon_remove_refused() {
    case_begin sleepon-remove-refused
    install_exe SLEEPDBX.EXE
    install_exe SLPROBE.EXE
    bat "SLEEPDBX /R>NONE.TXT"
    bat_rc RCNONE.TXT
    bat "SLEEPDBX /D9>NUL"
    bat "SLPROBE HOOK1C"
    bat "SLPROBE MEM>MEM1.TXT"
    bat "SLEEPDBX /R>HOOKED.TXT"
    bat_rc RCHOOKED.TXT
    bat "SLPROBE TSR>TSR.TXT"
    bat "SLPROBE MEM>MEM2.TXT"
    bat "SLEEPDBX>AGAIN.TXT"
    case_run
    expect_file NONE.TXT "$SLEEPON_NOREMOVE"
    expect_rc RCNONE.TXT 0
    expect_file HOOKED.TXT "$SLEEPON_NOREMOVE"
    expect_rc RCHOOKED.TXT 0
    expect_value TSR.TXT tsr yes
    expect_value TSR.TXT timer-entry elsewhere
    expect_value TSR.TXT delays "9 0 0"
    expect "memory unchanged by the refused removal" cmp -s "$(cpath MEM1.TXT)" "$(cpath MEM2.TXT)"
    # The load test looks at 1Ch only: behind the other hook the copy is
    # not seen, and a second copy installs.
    expect_file AGAIN.TXT "$(sleepon_help)"
    case_end
}

# The power states through the resident timer handler, with the spy on
# interrupt 10h logging the DPMS calls (and handing back trashed 32-bit
# register halves).  The counters are moved to just before a minute
# boundary; the first tick after an install sees the mouse "move" from
# 0,0, so the tests wait two ticks first.
t_sleepon_power_states() {
    case_begin sleepon-power-states
    install_exe SLEEPDBX.EXE
    install_exe SLPROBE.EXE
    bat "SLPROBE SPY"
    bat "SLEEPDBX>NUL"
    bat "SLPROBE WAIT 2"
    # The defaults 5, 0, 0: Stand-by, Suspend and Off in one tick.
    bat "SLPROBE SET idle_minutes 4"
    bat "SLPROBE SET idle_ticks 1091"
    bat "SLPROBE WAIT 2"
    bat "SLPROBE LOG>LOG1.TXT"
    bat "SLPROBE TSR>TSR1.TXT"
    # A key press wakes the display: On, counters cleared.
    bat "SLPROBE KEY 1E61"
    bat "SLPROBE LOG>LOG2.TXT"
    bat "SLPROBE TSR>TSR2.TXT"
    bat "SLPROBE FLUSH"
    # A key already awake: no call.
    bat "SLPROBE KEYUP"
    bat "SLPROBE LOG>LOG3.TXT"
    bat "SLEEPDBX /R"
    # 12, 10, 10: Stand-by at 12, Suspend at 22, Off at 32.
    bat "SLEEPDBX /D12 10 10>NUL"
    bat "SLPROBE WAIT 2"
    local m n=3
    for m in 11 21 31; do
        n=$((n + 1))
        bat "SLPROBE SET idle_minutes $m"
        bat "SLPROBE SET idle_ticks 1091"
        bat "SLPROBE WAIT 2"
        bat "SLPROBE LOG>LOG$n.TXT"
        bat "SLPROBE TSR>TSR$n.TXT"
    done
    # A key release alone wakes it.
    bat "SLPROBE KEYUP"
    bat "SLPROBE LOG>LOG7.TXT"
    bat "SLPROBE TSR>TSR7.TXT"
    bat "SLEEPDBX /R"
    # xx = 0: no Stand-by ever; Suspend at yy.
    bat "SLEEPDBX /D0 2 1>NUL"
    bat "SLPROBE WAIT 2"
    bat "SLPROBE SET idle_minutes 1"
    bat "SLPROBE SET idle_ticks 1091"
    bat "SLPROBE WAIT 2"
    bat "SLPROBE LOG>LOG8.TXT"
    bat "SLPROBE SET idle_ticks 1091"
    bat "SLPROBE WAIT 2"
    bat "SLPROBE LOG>LOG9.TXT"
    bat "SLPROBE TSR>TSR9.TXT"
    case_run
    expect_value LOG1.TXT dpms "01 00 02 00 04"
    expect_value TSR1.TXT state 3
    expect_value LOG2.TXT dpms "00"
    expect_value TSR2.TXT state 0
    expect_value LOG3.TXT dpms ""
    expect_value LOG4.TXT dpms "01"
    expect_value TSR4.TXT state 1
    expect_value LOG5.TXT dpms "00 02"
    expect_value TSR5.TXT state 2
    expect_value LOG6.TXT dpms "00 04"
    expect_value TSR6.TXT state 3
    expect_value LOG7.TXT dpms "00"
    expect_value TSR7.TXT state 0
    expect_value LOG8.TXT dpms "00 02"
    expect_value LOG9.TXT dpms "00 04"
    expect_value TSR9.TXT state 3
    case_end
}

# The options panel through the resident keyboard handler: drawn over the
# screen, the selection moved and the minutes changed within their bounds,
# Alt+P left alone while it is open, other keys swallowed, and Esc putting
# back every cell and the cursor.  The spy on 10h trashes the high halves of
# the registers on every text call; the resident stack's use is reported.
t_sleepon_panel() {
    case_begin sleepon-panel
    install_exe SLEEPDBX.EXE
    install_exe SLPROBE.EXE
    # Nothing of the batch file on the screen.
    bat "@ECHO OFF"
    bat "SLPROBE SPY"
    bat "SLEEPDBX /D5 0 99>NUL"
    bat "SLPROBE WAIT 2"
    bat "SLPROBE FILLSTACK"
    bat "SLPROBE MARK"
    bat "SLPROBE GOTO 3 7"
    bat "SLPROBE SUM>SUM0.TXT"
    bat "SLPROBE KEY 1900"
    bat "SLPROBE SCREEN>OPEN.TXT"
    bat "SLPROBE COLOURS>COL1.TXT"
    bat "SLPROBE CURSOR>CUR1.TXT"
    bat "SLPROBE BUFFER>BUF1.TXT"
    # Alt+P again: stays in the buffer for the foreground program.
    bat "SLPROBE KEY 1900"
    bat "SLPROBE BUFFER>BUF2.TXT"
    bat "SLPROBE FLUSH"
    # Up on the first line does nothing; Down three times stops at zz.
    bat "SLPROBE KEY 4800"
    bat "SLPROBE COLOURS>COL2.TXT"
    bat "SLPROBE KEY 5000"
    bat "SLPROBE KEY 5000"
    bat "SLPROBE KEY 5000"
    bat "SLPROBE COLOURS>COL3.TXT"
    # zz = 99: "+" and "=" change nothing.
    bat "SLPROBE KEY 4E2B"
    bat "SLPROBE KEY 0D3D"
    bat "SLPROBE SCREEN>ZZ.TXT"
    bat "SLPROBE TSR>TSR1.TXT"
    # yy: "-" at 0 stays, "=" makes it 1.
    bat "SLPROBE KEY 4800"
    bat "SLPROBE KEY 0C2D"
    bat "SLPROBE KEY 0D3D"
    # xx: "-" down to 1 and no further.
    bat "SLPROBE KEY 4800"
    local k
    for k in 1 2 3 4 5; do bat "SLPROBE KEY 0C2D"; done
    bat "SLPROBE KEY 1E61"
    bat "SLPROBE BUFFER>BUF3.TXT"
    bat "SLPROBE SCREEN>VALUES.TXT"
    bat "SLPROBE TSR>TSR2.TXT"
    bat "SLPROBE CURSOR>CUR2.TXT"
    bat "SLPROBE KEY 5000"
    bat "SLPROBE KEY 011B"
    bat "SLPROBE SUM>SUM1.TXT"
    bat "SLPROBE CURSOR>CUR3.TXT"
    bat "SLPROBE TSR>TSR3.TXT"
    # Opened again on the line selected at the close.
    bat "SLPROBE KEY 1900"
    bat "SLPROBE COLOURS>COL4.TXT"
    bat "SLPROBE KEY 011B"
    bat "SLPROBE STACK>STACK.TXT"
    bat "SLPROBE LOG>LOG.TXT"
    case_run
    local frame='row05: ##########################################st
row06: #          Power Saver Options           #uv
row07: ##########################################wx
row08: # #       Function           #  Minutes  #yz
row09: ##########################################ab
row10: #1# From On to Stand-by      #     05    #cd
row11: #2# From Stand-by to Suspend #     00    #ef
row12: #3# From Suspend to Off      #     99    #gh
row13: ##########################################ij
row14: # Press <#> or <#> to select function    #kl
row15: # Press <+> or <-> to adjust time        #mn
row16: # Press <ESC> to exit                    #op
row17: ##########################################qr
row18: cdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst
row19: efghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv'
    local got
    got=$(tr -d '\r' <"$(cpath OPEN.TXT)" 2>/dev/null | grep '^row')
    [ "$got" = "$frame" ] || fail "panel as drawn:"$'\n'"$(diff <(echo "$frame") <(echo "$got"))"
    expect_value OPEN.TXT corners "c9 bb c8 bc"
    expect_value OPEN.TXT frame-attr 2f
    expect_value COL1.TXT minutes10 "24 24"
    expect_value COL1.TXT minutes11 "2e 2e"
    expect_value CUR1.TXT cursor "25 0"
    expect_value BUF1.TXT buffer ""
    expect_value BUF2.TXT buffer "1900"
    expect_value COL2.TXT minutes10 "24 24"
    expect_value COL3.TXT minutes10 "2e 2e"
    expect_value COL3.TXT minutes12 "24 24"
    expect_value ZZ.TXT row12 "#3# From Suspend to Off      #     99    #gh"
    expect_value TSR1.TXT delays "5 0 99"
    expect_value BUF3.TXT buffer ""
    expect_value VALUES.TXT row10 "#1# From On to Stand-by      #     01    #cd"
    expect_value VALUES.TXT row11 "#2# From Stand-by to Suspend #     01    #ef"
    expect_value TSR2.TXT delays "1 1 99"
    expect_value TSR2.TXT limits "2 101"
    expect_value TSR2.TXT panel 1
    expect_value CUR2.TXT cursor "25 0"
    expect "screen put back" cmp -s "$(cpath SUM0.TXT)" "$(cpath SUM1.TXT)"
    expect_value CUR3.TXT cursor "3 7"
    expect_value TSR3.TXT panel 0
    expect_value COL4.TXT minutes11 "24 24"
    expect_value COL4.TXT minutes10 "2e 2e"
    # No power call while the display was on.
    expect_value LOG.TXT dpms ""
    local used
    used=$(probe_value STACK.TXT stack-used)
    echo "    resident stack: $used bytes used"
    [ -n "$used" ] || fail "no stack measure"
    case_end
}
