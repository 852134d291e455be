/* Program entry of a tiny-model DOS executable.
 *
 * DOS enters with CS:IP and SS:SP from the MZ header (both segments are the
 * PSP, see link.ld) and DS = ES = PSP.  The compiled code is 32-bit code
 * running in a 16-bit segment: it addresses memory with 32-bit offsets
 * through DS, uses ES = DS for string instructions, and addresses the stack
 * through all of ESP, so the high half of ESP must be zero.
 */
    .code16
    .section .text.crt0, "ax"
    .globl _start
_start:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cli
    movw    %ax, %ss
    movl    $__stack_top, %esp          /* also clears the high half */
    sti
    cld

    /* Give back whatever DOS allocated beyond the program's own segment,
     * so that the program's memory block requests can use it. */
    movw    $__program_paras, %bx
    movb    $0x4a, %ah
    int     $0x21

    /* Zero the bss (the memory beyond the loaded image is not cleared by
     * DOS; it holds whatever the previous program left there). */
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb

    xorl    %eax, %eax
    xorl    %ebx, %ebx
    xorl    %ecx, %ecx
    xorl    %edx, %edx
    xorl    %esi, %esi
    xorl    %edi, %edi
    xorl    %ebp, %ebp

    /* Constructors of static objects. */
    movl    $__init_array_start, %esi
1:  cmpl    $__init_array_end, %esi
    jae     2f
    calll   *(%esi)
    addl    $4, %esi
    jmp     1b
2:
    calll   dos_main

    /* dos_main does not return; should it, end the program with code 0. */
    movw    $0x4c00, %ax
    int     $0x21
