# DOSBox test harness: one case = one temporary directory mounted as C: (and
# optionally A:), a batch file RUN.BAT run from DOSBox's autoexec, and the
# results read back from files the batch wrote.
#
#   case_begin NAME           new case; $C is the directory mounted as C:
#   case_floppy               also mount $A as floppy drive A:
#   bat LINE...               append lines to RUN.BAT
#   bat_rc FILE               append lines that write the last exit code
#                             (0..255, decoded through IF ERRORLEVEL) to FILE
#   install_exe NAME.EXE [DIR]  copy a DOS executable of the build into $C (or DIR)
#   case_run                  run DOSBox on RUN.BAT (headless, with timeout)
#   expect_file F TEXT        DOS file F must hold exactly TEXT (printf %b)
#   expect_rc F N             file F (from bat_rc) must say N
#   expect WHAT COND          a shell condition that must hold
#   case_end                  prints PASS/FAIL NAME, returns 1 on failure
#
# Sourced by run-all.sh; every case script defines its cases as functions.

DOSBOX=${DOSBOX:-dosbox}
DOSBOX_TIMEOUT=${DOSBOX_TIMEOUT:-60}
: "${Q7_DOS_BIN:?Q7_DOS_BIN must name the directory of the DOS executables}"

CASE_NAME=""
CASE_DIR=""
C=""
A=""
CASE_ERRORS=""
CASE_FLOPPY=0

case_begin() {
    CASE_NAME=$1
    CASE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/q7dosbox.XXXXXX")
    C=$CASE_DIR/c
    A=$CASE_DIR/a
    mkdir -p "$C" "$A"
    CASE_ERRORS=""
    CASE_FLOPPY=0
    BAT_RC_COUNT=0
    : >"$C/RUN.BAT"
}

case_floppy() { CASE_FLOPPY=1; }

fail() { CASE_ERRORS="$CASE_ERRORS$*"$'\n'; }

install_exe() {
    local exe=$1 dir=${2:-$C}
    if [ -f "$Q7_DOS_BIN/$exe" ]; then
        cp "$Q7_DOS_BIN/$exe" "$dir/$exe"
    else
        fail "$exe: not built in $Q7_DOS_BIN"
    fi
}

# Batch lines end in CR LF, as DOS expects.
bat() {
    local l
    for l in "$@"; do printf '%s\r\n' "$l" >>"$C/RUN.BAT"; done
}

# IF ERRORLEVEL n is true for every code >= n.  The tests run from the
# highest code down and jump to a line that writes it (a redirection on an
# IF line is made even when the condition is false, so each ECHO needs a
# line of its own).  Run right after the program, before anything else sets
# the code.
BAT_RC_COUNT=0
bat_rc() {
    local f=$1 n p
    BAT_RC_COUNT=$((BAT_RC_COUNT + 1))
    p=R$BAT_RC_COUNT
    {
        for ((n = 255; n > 0; n--)); do printf 'IF ERRORLEVEL %d GOTO %s_%d\r\n' $n $p $n; done
        printf 'GOTO %s_0\r\n' $p
        for ((n = 255; n >= 0; n--)); do printf ':%s_%d\r\nECHO %d>%s\r\nGOTO %s_E\r\n' $p $n $n "$f" $p; done
        printf ':%s_E\r\n' $p
    } >>"$C/RUN.BAT"
}

case_run() {
    if [ -n "$CASE_ERRORS" ]; then return; fi
    bat "ECHO done>DONE.TXT"
    local conf=$CASE_DIR/dosbox.conf
    {
        printf '[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n'
        printf '[dosbox]\nmemsize=16\n'
        printf '[cpu]\ncore=normal\ncputype=auto\ncycles=max\n'
        printf '[mixer]\nnosound=true\n'
        printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n'
        printf '[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
        printf '[midi]\nmpu401=none\nmididevice=none\n'
        printf '[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n'
        printf '[dos]\nxms=true\nems=true\numb=true\n'
        printf '[autoexec]\n'
        printf 'mount c "%s"\n' "$C"
        [ "$CASE_FLOPPY" = 1 ] && printf 'mount a "%s" -t floppy\n' "$A"
        printf 'c:\ncall RUN.BAT\nexit\n'
    } >"$conf"
    HOME=$CASE_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 "$DOSBOX_TIMEOUT" "$DOSBOX" -conf "$conf" -noconsole \
        >"$CASE_DIR/dosbox.log" 2>&1 </dev/null
    local rc=$?
    # 124: the time ran out (137: DOSBox ignored the TERM, killed 5 s on).
    if [ $rc = 124 ] || [ $rc = 137 ]; then
        fail "DOSBox did not finish within ${DOSBOX_TIMEOUT}s"
    elif [ ! -f "$C/DONE.TXT" ]; then
        fail "RUN.BAT did not run to its end (DOSBox exit $rc, log $CASE_DIR/dosbox.log)"
    fi
}

# Host path of a DOS file under C: (DOSBox keeps the case DOS gave).
cpath() { printf '%s/%s' "$C" "$1"; }

expect_file() {
    local f=$1 want got
    want=$(printf '%b' "$2" | od -An -c)
    if [ ! -f "$(cpath "$f")" ]; then
        fail "$f: missing"
        return
    fi
    got=$(od -An -c <"$(cpath "$f")")
    [ "$got" = "$want" ] || fail "$f: want [$(printf '%b' "$2" | cat -A | tr '\n' ' ')] got [$(cat -A "$(cpath "$f")" | tr '\n' ' ')]"
}

expect_rc() {
    local got
    got=$(tr -d ' \r\n' <"$(cpath "$1")" 2>/dev/null)
    [ "$got" = "$2" ] || fail "$1: exit code want $2 got ${got:-none}"
}

expect() {
    local what=$1
    shift
    "$@" || fail "$what"
}

case_end() {
    if [ -z "$CASE_ERRORS" ]; then
        echo "PASS $CASE_NAME"
        rm -rf "$CASE_DIR"
        return 0
    fi
    echo "FAIL $CASE_NAME"
    printf '%s' "$CASE_ERRORS" | sed 's/^/    /'
    echo "    (case directory kept: $CASE_DIR)"
    return 1
}
