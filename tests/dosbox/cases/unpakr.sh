# UNPAKR.EXE on DOS: expansion of files compressed by mscompress, plain
# copies, directory creation, failures and their exit codes.

# The runtime writes "\n" to standard output as it is (no CR LF
# translation); every expected message below ends with this.
NL='\r\n'  # standard output is a text stream: LF goes out as CR LF
USAGE="[Usage]: UNPAKR [source file] [destination file]$NL"

# szdd HOSTFILE DEST: DEST (a host path) becomes HOSTFILE compressed by
# Debian's mscompress, which writes NAME_ beside NAME.
szdd() {
    local tmp
    tmp=$(mktemp -d "$CASE_DIR/szdd.XXXXXX")
    cp "$1" "$tmp/f"
    (cd "$tmp" && mscompress f >/dev/null) || fail "mscompress failed on $1"
    mv "$tmp/f_" "$2"
    rm -rf "$tmp"
}

# The DOS date and time words of a host file's modification time, as
# "DATE TIME" in hex (the way the probe's spy prints them).
dos_stamp() {
    local y mo d h mi s
    read -r y mo d h mi s < <(date -r "$1" '+%Y %m %d %H %M %S')
    printf '%04X %04X' $(((y - 1980) << 9 | 10#$mo << 5 | 10#$d)) $((10#$h << 11 | 10#$mi << 5 | 10#$s / 2))
}

same_bytes() { cmp -s "$1" "$2"; }

t_unpakr_usage() {
    case_begin unpakr-usage
    install_exe UNPAKR.EXE
    bat "UNPAKR>U0.TXT"
    bat_rc RC0.TXT
    bat "UNPAKR ONE.TXT>U1.TXT"
    bat_rc RC1.TXT
    bat "UNPAKR A.TXT B.TXT C.TXT>U3.TXT"
    bat_rc RC3.TXT
    case_run
    local n
    for n in 0 1 3; do
        expect_file "U$n.TXT" "$USAGE"
        expect_rc "RC$n.TXT" 1
    done
    expect "no file created by the usage runs" test ! -e "$(cpath B.TXT)" -a ! -e "$(cpath C.TXT)"
    case_end
}

# Files of different shapes through mscompress and back: text, random
# bytes (incompressible, longer than a 64 KB segment), long runs of one
# byte, an exact 4 KB window's worth, 16 bytes and an empty file.  (Debian's
# mscompress writes wrong data for inputs of 1 to 15 bytes, so it cannot
# serve as the reference below 16.)
t_unpakr_expand() {
    case_begin unpakr-expand
    install_exe UNPAKR.EXE
    local src=$CASE_DIR/src
    mkdir -p "$src"
    local i
    for ((i = 0; i < 600; i++)); do printf 'Line %d of the text, with some repeated words words words.\r\n' $i; done >"$src/TEXT"
    head -c 100000 /dev/urandom >"$src/RANDOM"
    head -c 70000 /dev/zero | tr '\0' 'Z' >"$src/RUNS"
    head -c 4096 /dev/urandom >"$src/WINDOW"
    head -c 16 /dev/urandom >"$src/SHORT"
    : >"$src/EMPTY"
    local f k=0
    for f in TEXT RANDOM RUNS WINDOW SHORT EMPTY; do
        szdd "$src/$f" "$C/$f.DA_"
        bat "UNPAKR $f.DA_ $f.DAT>O$f.TXT"
        bat_rc "R$f.TXT"
    done
    case_run
    for f in TEXT RANDOM RUNS WINDOW SHORT EMPTY; do
        expect_rc "R$f.TXT" 0
        expect_file "O$f.TXT" "Copying $f.DA_ to $f.DAT\\r$NL"
        expect "$f.DAT differs from the original" same_bytes "$src/$f" "$(cpath "$f.DAT")"
    done
    case_end
}

# A file that is not compressed is copied byte for byte, a 1Ah (end of a
# text file) and a length over 64 KB included; an existing longer
# destination is cut to the new length.
t_unpakr_plain_copy() {
    case_begin unpakr-plain-copy
    install_exe UNPAKR.EXE
    printf 'first line\r\nsecond\x1a after the end of text\r\n' >"$C/NOTE.TXT"
    head -c 80000 /dev/urandom >"$C/DATA.BIN"
    head -c 200000 /dev/urandom >"$C/OLD.BIN"
    bat "UNPAKR NOTE.TXT NOTE2.TXT>O1.TXT"
    bat_rc R1.TXT
    bat "UNPAKR DATA.BIN OLD.BIN>O2.TXT"
    bat_rc R2.TXT
    case_run
    expect_rc R1.TXT 0
    expect_rc R2.TXT 0
    expect_file O1.TXT "Copying NOTE.TXT to NOTE2.TXT\\r$NL"
    expect_file O2.TXT "Copying DATA.BIN to OLD.BIN\\r$NL"
    expect "NOTE2.TXT differs from NOTE.TXT" same_bytes "$(cpath NOTE.TXT)" "$(cpath NOTE2.TXT)"
    expect "OLD.BIN differs from DATA.BIN" same_bytes "$(cpath DATA.BIN)" "$(cpath OLD.BIN)"
    case_end
}

# The destination gets the source's date and time, for a plain and for a
# compressed source.  DOSBox 0.74 accepts DOS function 5701h without
# changing the file, so the probe's spy shows what UNPAKR asked DOS for.
t_unpakr_keeps_date() {
    case_begin unpakr-keeps-date
    install_exe UNPAKR.EXE
    install_exe PCPROBE.EXE
    printf 'dated text\r\n' >"$C/DATED.TXT"
    touch -d '2001-02-03 04:05:06' "$C/DATED.TXT"
    printf 'compressed and dated, dated, dated\r\n' >"$CASE_DIR/orig"
    szdd "$CASE_DIR/orig" "$C/PACKED.TX_"
    touch -d '1995-12-31 23:59:58' "$C/PACKED.TX_"
    bat "PCPROBE SPY21 UNPAKR.EXE DATED.TXT OUT1.TXT>S1.TXT"
    bat "PCPROBE SPY21 UNPAKR.EXE PACKED.TX_ OUT2.TXT>S2.TXT"
    case_run
    local n f want got
    for n in 1 2; do
        [ $n = 1 ] && f=DATED.TXT || f=PACKED.TX_
        want="exit-code: 0
set-ftime-calls: 1
set-ftime: $(dos_stamp "$(cpath $f)")"
        got=$(tr -d '\r' <"$(cpath S$n.TXT)" 2>/dev/null | grep -E '^(exit-code|set-ftime)')
        [ "$got" = "$want" ] || fail "$f: want [$want] got [$got]"
    done
    expect "OUT2.TXT is not the expanded text" same_bytes "$CASE_DIR/orig" "$(cpath OUT2.TXT)"
    case_end
}

# Asked for HZTUNE.EXE while the disk holds only HZTUNE.EX_, UNPAKR expands
# the compressed file.
t_unpakr_compressed_name() {
    case_begin unpakr-compressed-name
    install_exe UNPAKR.EXE
    head -c 30000 /dev/urandom >"$CASE_DIR/prog"
    szdd "$CASE_DIR/prog" "$C/HZTUNE.EX_"
    bat "UNPAKR HZTUNE.EXE C:\\UTIL\\HZTUNE.EXE>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    expect_file OUT.TXT "Copying HZTUNE.EXE to C:\\\\UTIL\\\\HZTUNE.EXE\\r$NL"
    expect "UTIL/HZTUNE.EXE is not the expanded file" same_bytes "$CASE_DIR/prog" "$(cpath UTIL/HZTUNE.EXE)"
    case_end
}

# From the floppy, the installer's path: A:\ to a new directory on C:.
t_unpakr_from_floppy() {
    case_begin unpakr-from-floppy
    case_floppy
    install_exe UNPAKR.EXE "$A"
    mkdir -p "$A/DRIVERS"
    head -c 50000 /dev/urandom >"$CASE_DIR/drv"
    szdd "$CASE_DIR/drv" "$A/DRIVERS/Q7.DR_"
    bat "A:\\UNPAKR A:\\DRIVERS\\Q7.DR_ C:\\Q7\\Q7.DRV>OUT.TXT"
    bat_rc RC.TXT
    case_run
    expect_rc RC.TXT 0
    expect_file OUT.TXT "Copying A:\\\\DRIVERS\\\\Q7.DR_ to C:\\\\Q7\\\\Q7.DRV\\r$NL"
    expect "Q7/Q7.DRV is not the expanded file" same_bytes "$CASE_DIR/drv" "$(cpath Q7/Q7.DRV)"
    case_end
}

# The last directory level of the destination is created when its parent
# exists (relative and absolute names); with the parent missing as well
# nothing is created or copied.
t_unpakr_directories() {
    case_begin unpakr-directories
    install_exe UNPAKR.EXE
    mkdir -p "$C/D1"
    printf 'payload\r\n' >"$C/P.TXT"
    bat "UNPAKR P.TXT D1\\NEW\\P.TXT>O1.TXT"
    bat_rc R1.TXT
    bat "UNPAKR P.TXT C:\\D1\\ABS\\P.TXT>O2.TXT"
    bat_rc R2.TXT
    bat "UNPAKR P.TXT NO\\NO\\P.TXT>O3.TXT"
    bat_rc R3.TXT
    bat "UNPAKR P.TXT C:\\D1\\NO\\NO\\P.TXT>O4.TXT"
    bat_rc R4.TXT
    case_run
    expect_rc R1.TXT 0
    expect_file O1.TXT "Copying P.TXT to D1\\\\NEW\\\\P.TXT\\r$NL"
    expect "D1/NEW/P.TXT not copied" same_bytes "$(cpath P.TXT)" "$(cpath D1/NEW/P.TXT)"
    expect_rc R2.TXT 0
    expect "D1/ABS/P.TXT not copied" same_bytes "$(cpath P.TXT)" "$(cpath D1/ABS/P.TXT)"
    expect_rc R3.TXT 1
    expect_file O3.TXT "Fail to create directory NO\\\\NO$NL"
    expect "NO created" test ! -e "$(cpath NO)"
    expect_rc R4.TXT 1
    expect_file O4.TXT "Fail to create directory C:\\\\D1\\\\NO\\\\NO$NL"
    expect "D1/NO created" test ! -e "$(cpath D1/NO)"
    case_end
}

# Failures: a missing source (no destination made), a destination that is
# a directory, a compressed file cut short (no partial file left, an old
# destination kept as it was, no temporary file).
t_unpakr_failures() {
    case_begin unpakr-failures
    install_exe UNPAKR.EXE
    mkdir -p "$C/D1/D2"
    printf 'payload\r\n' >"$C/P.TXT"
    for ((i = 0; i < 400; i++)); do printf 'Record %05d: some text that compresses.\r\n' $i; done >"$CASE_DIR/long"
    szdd "$CASE_DIR/long" "$CASE_DIR/long_"
    head -c $(($(stat -c %s "$CASE_DIR/long_") / 2)) "$CASE_DIR/long_" >"$C/CUT.TX_"
    bat "UNPAKR NONE.TXT X.TXT>O1.TXT"
    bat_rc R1.TXT
    bat "UNPAKR P.TXT D1\\D2>O2.TXT"
    bat_rc R2.TXT
    bat "UNPAKR CUT.TX_ CUT.TXT>O3.TXT"
    bat_rc R3.TXT
    printf 'the good old text\r\n' >"$C/OLD.TXT"
    bat "UNPAKR CUT.TX_ OLD.TXT>O4.TXT"
    bat_rc R4.TXT
    case_run
    expect_rc R1.TXT 1
    expect_file O1.TXT "Fail to open NONE.TXT$NL"
    expect "X.TXT created for a missing source" test ! -e "$(cpath X.TXT)"
    expect_rc R2.TXT 1
    expect_file O2.TXT "Fail to create D1\\\\D2$NL"
    expect "D1/D2 is no longer a directory" test -d "$(cpath D1/D2)"
    expect_rc R3.TXT 1
    expect_file O3.TXT "Copying CUT.TX_ to CUT.TXT\\r${NL}Fail to copy from CUT.TX_ to CUT.TXT$NL"
    expect "a partial CUT.TXT is left" test ! -e "$(cpath CUT.TXT)"
    expect_rc R4.TXT 1
    expect_file O4.TXT "Copying CUT.TX_ to OLD.TXT\\r${NL}Fail to copy from CUT.TX_ to OLD.TXT$NL"
    expect "OLD.TXT was not kept" test "$(cat "$(cpath OLD.TXT)")" = $'the good old text\r'
    expect "a temporary file is left" test -z "$(cd "$C" && ls | grep -i '^UNPAKR\.\$')"
    case_end
}

# One file as source and destination, under spellings that DOS's own
# function 60h resolves to the same name (case, "..", the compressed-name
# fall-back): refused before anything is created, the file untouched.
t_unpakr_same_file() {
    case_begin unpakr-same-file
    install_exe UNPAKR.EXE
    mkdir -p "$C/SUB"
    printf 'the only copy of A\r\n' >"$C/A.BIN"
    printf 'compressed X, compressed X, compressed X\r\n' >"$CASE_DIR/x"
    szdd "$CASE_DIR/x" "$C/X.BI_"
    cp "$C/A.BIN" "$C/X.BI_" "$CASE_DIR/"
    bat "UNPAKR A.BIN A.BIN>O1.TXT"
    bat_rc R1.TXT
    bat "UNPAKR a.bin C:\\SUB\\..\\A.BIN>O2.TXT"
    bat_rc R2.TXT
    bat "UNPAKR X.BIN .\\X.BI_>O3.TXT"
    bat_rc R3.TXT
    case_run
    local n got
    for n in 1 2 3; do
        expect_rc "R$n.TXT" 1
        got=$(tr -d '\r' <"$(cpath O$n.TXT)" 2>/dev/null)
        [ "$got" = "Source and destination are the same file" ] || fail "O$n.TXT: got [$got]"
    done
    expect "A.BIN changed" same_bytes "$CASE_DIR/A.BIN" "$(cpath A.BIN)"
    expect "X.BI_ changed" same_bytes "$CASE_DIR/X.BI_" "$(cpath X.BI_)"
    got=$(cd "$C" && ls | grep -v -E '^(O[123]|R[123]|DONE)\.TXT$' | tr '\n' ' ')
    [ "$got" = "A.BIN RUN.BAT SUB UNPAKR.EXE X.BI_ " ] || fail "files on C: [$got]"
    case_end
}

# With too little DOS memory left for the expander's buffers the copy fails
# with a message and exit code 1; with plenty it succeeds.  The probe
# leaves UNPAKR's own footprint (read from its MZ header) plus a margin.
t_unpakr_low_memory() {
    case_begin unpakr-low-memory
    install_exe UNPAKR.EXE
    install_exe PCPROBE.EXE
    head -c 100000 /dev/urandom >"$CASE_DIR/big"
    szdd "$CASE_DIR/big" "$C/BIG.DA_"
    local kb
    kb=$(exe_footprint_kb "$(cpath UNPAKR.EXE)")
    bat "PCPROBE LEAVE $((kb + 3)) SPY21 UNPAKR.EXE BIG.DA_ OUT1.DAT>S1.TXT"
    bat "PCPROBE LEAVE $((kb + 100)) SPY21 UNPAKR.EXE BIG.DA_ OUT2.DAT>S2.TXT"
    case_run
    local s1 s2
    s1=$(tr -d '\r' <"$(cpath S1.TXT)" 2>/dev/null | grep -v '^left-kb' | grep -v '^set-ftime')
    s2=$(tr -d '\r' <"$(cpath S2.TXT)" 2>/dev/null | grep -v '^left-kb' | grep -v '^set-ftime')
    [ "$s1" = "Copying BIG.DA_ to OUT1.DAT
Fail to copy from BIG.DA_ to OUT1.DAT
exec: ok
exit-code: 1" ] || fail "little memory: got [$s1]"
    [ "$s2" = "Copying BIG.DA_ to OUT2.DAT
exec: ok
exit-code: 0" ] || fail "enough memory: got [$s2]"
    expect "OUT2.DAT is not the expanded file" same_bytes "$CASE_DIR/big" "$(cpath OUT2.DAT)"
    case_end
}

# Memory an MZ program takes when loaded, in KB rounded up: PSP, load image
# and the minimum allocation of its header.
exe_footprint_kb() {
    local w
    w=($(od -An -tu2 -N12 "$1"))
    # w: signature, last page bytes, pages, relocations, header paragraphs, minalloc
    local image=$((w[2] * 512 - w[4] * 16))
    [ "${w[1]}" != 0 ] && image=$((image - 512 + w[1]))
    echo $(((256 + image + w[5] * 16 + 1023) / 1024))
}
