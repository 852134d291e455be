/* KEYFEED's hook on interrupt 21h: the user's next key, typed when the
 * program has looked for one and found none.
 *
 * Every call the program makes to DOS looks at the BIOS keyboard buffer
 * (0040:001A head, 0040:001C tail).  While it holds a key nothing happens.
 * When it is empty the first such call only arms the hook; the next one
 * with the buffer still empty stores the next key of the list through
 * int 16h AH=05h, before DOS sees the call.  So a program that throws away
 * the keys waiting and then waits for a fresh one (a "press any key" after
 * a picture) finds its drain empty and the key at its next look, whatever
 * the time it took.  Then the call goes on to DOS unchanged.
 */
    .code16
    .section .text.keyfeed_isr, "ax"
    .globl keyfeed_isr
keyfeed_isr:
    /* It comes in with the child's DS: KEYFEED's own data segment is the
     * word crt0 left in the code segment.  The old vector, read from
     * there, becomes the far return address of the LRET at the end. */
    subw    $4, %sp
    pushw   %bp
    movw    %sp, %bp
    pushw   %ax
    pushw   %bx
    pushw   %cx
    pushw   %ds
    pushw   %es
    movw    %cs:crt0_data_seg, %ds
    movw    keyfeed_old, %ax
    movw    %ax, 2(%bp)
    movw    keyfeed_old+2, %ax
    movw    %ax, 4(%bp)
    movw    $0x0040, %ax
    movw    %ax, %es
    movw    %es:0x001A, %ax
    cmpw    %es:0x001C, %ax
    jne     9f                          /* a key waits: nothing to do */
    cmpb    $0, keyfeed_armed
    jne     1f
    movb    $1, keyfeed_armed           /* first empty look: arm */
    jmp     9f
1:  movb    $0, keyfeed_armed
    movw    keyfeed_next, %bx
    cmpw    keyfeed_count, %bx
    jae     9f                          /* the list is used up */
    incw    keyfeed_next
    shlw    $1, %bx
    movw    keyfeed_keys(%bx), %cx
    movb    $0x05, %ah                  /* store keystroke CX */
    int     $0x16
9:  popw    %es
    popw    %ds
    popw    %cx
    popw    %bx
    popw    %ax
    popw    %bp
    lretw                               /* to the old vector */

    .section .bss.keyfeed, "aw", @nobits
    .balign 4
    .globl keyfeed_old, keyfeed_count, keyfeed_next, keyfeed_armed, keyfeed_keys
keyfeed_old:                            /* offset, segment */
    .word   0, 0
keyfeed_count:
    .word   0
keyfeed_next:
    .word   0
keyfeed_armed:
    .byte   0
    .balign 2
keyfeed_keys:                           /* BIOS key words: scan << 8 | character */
    .fill   256, 2, 0
