/* Helpers of the probe: an interrupt handler that behaves like an
 * unfriendly BIOS (it trashes the high halves of every 32-bit register, FS,
 * GS and sets DF in the flags it returns), a caller of pc::intcall that
 * checks which of the compiled code's registers survive the call, and a spy
 * on DOS's "set file date and time" for a child program.
 */
    .code16

/* Interrupt handler.  Results, from the registers it was called with:
 * AX=BX BX=CX CX=DX DX=SI SI=DI DI=BP BP=AX^5555h DS=ES ES=DS, and the
 * caller's flags with CF inverted and DF set. */
    .section .text.probe_clobber_isr, "ax"
    .globl probe_clobber_isr
probe_clobber_isr:
    pushw   %bp
    movw    %sp, %bp
    xorw    $0x0001, 6(%bp)             /* IP at 2, CS at 4, FLAGS at 6 */
    orw     $0x0400, 6(%bp)
    popw    %bp
    xchgw   %ax, %bx
    xchgw   %bx, %cx
    xchgw   %cx, %dx
    xchgw   %dx, %si
    xchgw   %si, %di
    xchgw   %di, %bp
    xorw    $0x5555, %bp
    pushw   %ds
    pushw   %es
    popw    %ds
    popw    %es
    /* The high half of each 32-bit register becomes DEADh. */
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

/* uint16_t probe_preserve(uint8_t vec, pc::Regs* r)
 * Calls pc::intcall(vec, r, r) with marker values in EBX ESI EDI EBP FS GS
 * and returns a mask of what did not survive: 1 EBX, 2 ESI, 4 EDI, 8 EBP,
 * 10h ESP, 20h DS, 40h ES (each no longer SS), 80h FS, 100h GS, 200h DF
 * set, 400h IF lost. */
    .section .text.probe_preserve, "ax"
    .globl probe_preserve
probe_preserve:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %fs
    pushw   %gs
    /* vec at 24, r at 28 */
    movw    $0x4321, %ax
    movw    %ax, %fs
    movw    $0x5678, %ax
    movw    %ax, %gs
    movl    28(%esp), %eax
    movl    24(%esp), %ecx
    movl    $0x1111aaaa, %ebx
    movl    $0x2222bbbb, %esi
    movl    $0x3333cccc, %edi
    movl    $0x4444dddd, %ebp
    sti
    pushl   %eax
    pushl   %eax
    pushl   %ecx
    movl    %esp, saved_esp
    calll   _ZN2pc7intcallEhPKNS_4RegsEPS0_
    pushfl
    popl    %edx
    xorl    %eax, %eax
    cmpl    $0x1111aaaa, %ebx
    je      1f
    orw     $0x0001, %ax
1:  cmpl    $0x2222bbbb, %esi
    je      1f
    orw     $0x0002, %ax
1:  cmpl    $0x3333cccc, %edi
    je      1f
    orw     $0x0004, %ax
1:  cmpl    $0x4444dddd, %ebp
    je      1f
    orw     $0x0008, %ax
1:  cmpl    saved_esp, %esp
    je      1f
    orw     $0x0010, %ax
1:  movw    %ss, %cx                    /* DS = ES = SS in compiled code */
    movw    %ds, %bx
    cmpw    %cx, %bx
    je      1f
    orw     $0x0020, %ax
1:  movw    %es, %bx
    cmpw    %cx, %bx
    je      1f
    orw     $0x0040, %ax
1:  movw    %fs, %bx
    cmpw    $0x4321, %bx
    je      1f
    orw     $0x0080, %ax
1:  movw    %gs, %bx
    cmpw    $0x5678, %bx
    je      1f
    orw     $0x0100, %ax
1:  testw   $0x0400, %dx
    jz      1f
    orw     $0x0200, %ax
    cld
1:  testw   $0x0200, %dx
    jnz     1f
    orw     $0x0400, %ax
1:  addl    $12, %esp
    popw    %gs
    popw    %fs
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .bss.probe_preserve, "aw", @nobits
    .balign 4
saved_esp:
    .long   0

/* A spy on interrupt 21h: records the time and date of every "set file
 * date and time" call (AX = 5701h: CX time, DX date) and goes on to the
 * previous handler.  It runs in whatever program is current (a child of the
 * probe), so it loads the probe's data segment from the word crt0 left in
 * the code segment; the previous handler's address, read from there,
 * becomes the far return address of the LRET at the end. */
    .section .text.probe_spy21, "ax"
    .globl probe_spy21
probe_spy21:
    subw    $4, %sp
    pushw   %bp
    movw    %sp, %bp
    pushw   %bx
    pushw   %ds
    movw    %cs:crt0_data_seg, %ds
    movw    probe_spy_old, %bx
    movw    %bx, 2(%bp)
    movw    probe_spy_old+2, %bx
    movw    %bx, 4(%bp)
    cmpw    $0x5701, %ax
    jne     1f
    movw    probe_spy_count, %bx
    cmpw    $8, %bx
    jae     2f
    shlw    $2, %bx
    movw    %cx, probe_spy_log(%bx)
    movw    %dx, probe_spy_log+2(%bx)
2:  incw    probe_spy_count
1:  popw    %ds
    popw    %bx
    popw    %bp
    lretw                               /* to the previous handler */

    .section .bss.probe_spy, "aw", @nobits
    .balign 4
    .globl probe_spy_old, probe_spy_count, probe_spy_log
probe_spy_old:                          /* offset, segment */
    .word   0, 0
probe_spy_count:
    .word   0
    .word   0
probe_spy_log:                          /* 8 x (time, date) */
    .fill   16, 2, 0
