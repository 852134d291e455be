/* The resident part of SLPROBE.EXE (link.ld puts .resident* sections right
 * behind the PSP; "SLPROBE SPY" and "SLPROBE HOOK1C" end through 21h/31h
 * keeping it).
 *
 * A spy on interrupt 10h, standing in for an unfriendly video BIOS: it logs
 * the BH of every VBE power call (AX = 4F10h, BL = 01h), calls the real
 * BIOS, and for the functions SLEEPON's resident part uses (02h, 03h, 08h,
 * 09h, 4F10h) gives back the high halves of every 32-bit register, ESP
 * included, trashed to DEADh/BEEFh, and FS and GS changed.  A caller that
 * relies on them breaks.
 *
 * A pass-through hook on interrupt 1Ch, so that the 1Ch vector no longer
 * leads to SLEEPON's handler.
 */
    .code16
    .section .resident.slprobe, "ax"

    .globl  slprobe_spy10, slprobe_hook1c, slprobe_old10, slprobe_old1c
    .globl  slprobe_log, slprobe_log_count

/* The entries carry a marker at +3 that the probe finds them by. */
slprobe_spy10:
    jmp     1f
    nop
    .ascii  "SPY10"
1:  cmpw    $0x4F10, %ax
    jne     2f
    cmpb    $0x01, %bl
    jne     2f
    pushw   %bx
    pushw   %si
    movw    %cs:slprobe_log_count, %si
    andw    $31, %si
    movb    %bh, %cs:slprobe_log(%si)
    incw    %cs:slprobe_log_count
    popw    %si
    popw    %bx
    jmp     3f
2:  cmpb    $0x02, %ah
    je      3f
    cmpb    $0x03, %ah
    je      3f
    cmpb    $0x08, %ah
    je      3f
    cmpb    $0x09, %ah
    je      3f
    ljmpw   *%cs:slprobe_old10
3:  pushfw
    lcallw  *%cs:slprobe_old10
    .irp reg, ax, bx, cx, dx, si, di, bp
    rorl    $16, %e\reg
    movw    $0xdead, %\reg
    rorl    $16, %e\reg
    .endr
    pushw   %ax
    movw    $0x1357, %ax
    movw    %ax, %fs
    movw    %ax, %gs
    popw    %ax
    orl     $0xbeef0000, %esp
    iret

slprobe_hook1c:
    jmp     1f
    nop
    .ascii  "HOOK1C"
1:  ljmpw   *%cs:slprobe_old1c

    .balign 2
slprobe_old10:      .long 0
slprobe_old1c:      .long 0
slprobe_log_count:  .word 0
slprobe_log:        .space 32
