# The DOS backend of the machine interface, through PCPROBE.EXE.

# Every check of the probe.  The run before leaves a pattern in the memory
# the bss will occupy, so bss-zero shows that crt0 clears it; "ver set"
# gives DOS function 30h a version to report other than DOSBox's default.
t_pcprobe_checks() {
    case_begin pcprobe-checks
    install_exe PCPROBE.EXE
    bat "VER SET 6 22"
    bat "PCPROBE DIRTY"
    bat "PCPROBE hello  world>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    local want='segments: ok
code-after-psp: ok
data-after-code: ok
data-seg-word: ok
esp-high: 0000
ctor: 1234
bss-zero: ok
jump-table: ok
function-pointers: ok
dos-version: 6.22
psp-int20: 20CD
tail: [ hello  world]
intcall-registers: ok
intcall-in-place: ok
intcall-halves: ok
preserve: 0000
cli-sti: ok
dac: 15 2A 3F
seq: 0302 03
fill-peek8: ok
poke-peek: ok
wrap-word: ok
copy-near-far: ok
copy-far: ok
farbytes: ok
farbytes-copy: ok
free-blocks: ok
near-to-far: ok
xfer-file: ok
mem-functions: ok'
    local out
    out=$(tr -d '\r' <"$(cpath OUT.TXT)" 2>/dev/null | grep -v '^free-kb: ')
    [ "$out" = "$want" ] || fail "probe output differs:"$'\n'"$(diff <(echo "$want") <(echo "$out"))"
    # Every line ends in CR LF.
    [ "$(tr -cd '\r' <"$(cpath OUT.TXT)" | wc -c)" = "$(wc -l <"$(cpath OUT.TXT)")" ] || fail "OUT.TXT: lines not ended by CR LF"
    # The probe's header asks DOS for its own 64 KB at most: the rest of
    # conventional memory stays free for memory blocks.
    local kb
    kb=$(tr -d '\r' <"$(cpath OUT.TXT)" | sed -n 's/^free-kb: //p')
    [ -n "$kb" ] && [ "$kb" -ge 560 ] || fail "free-kb: want >= 560 got ${kb:-none}"
    expect_file PROBE.TXT 'transfer buffer\r\n'
    case_end
}

# Exit codes through 21h/4Ch, read back with IF ERRORLEVEL.
t_pcprobe_exit_codes() {
    case_begin pcprobe-exit-codes
    install_exe PCPROBE.EXE
    local n codes="0 1 2 9 10 99 127 128 200 254 255"
    for n in $codes; do
        bat "PCPROBE EXIT $n"
        bat_rc "RC$n.TXT"
    done
    case_run
    for n in $codes; do expect_rc "RC$n.TXT" "$n"; done
    case_end
}

# pc::view_fault on DOS ends the program with a message and code 255.
t_pcprobe_view_fault() {
    case_begin pcprobe-view-fault
    install_exe PCPROBE.EXE
    bat "PCPROBE FAULT>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_file OUT.TXT 'Memory view fault\r\n'
    expect_rc RC.TXT 255
    case_end
}
