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
    pushw   %ax
    pushw   %bx
    pushw   %cx
    pushw   %ds
    movw    $0x0040, %ax
    movw    %ax, %ds
    movw    0x001A, %ax
    cmpw    0x001C, %ax
    jne     9f                          /* a key waits: nothing to do */
    cmpb    $0, %cs:keyfeed_armed
    jne     1f
    movb    $1, %cs:keyfeed_armed       /* first empty look: arm */
    jmp     9f
1:  movb    $0, %cs:keyfeed_armed
    movw    %cs:keyfeed_next, %bx
    cmpw    %cs:keyfeed_count, %bx
    jae     9f                          /* the list is used up */
    incw    %cs:keyfeed_next
    shlw    $1, %bx
    movw    %cs:keyfeed_keys(%bx), %cx
    movb    $0x05, %ah                  /* store keystroke CX */
    int     $0x16
9:  popw    %ds
    popw    %cx
    popw    %bx
    popw    %ax
    ljmpw   *%cs:keyfeed_old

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
