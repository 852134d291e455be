/* Program entry of a DOS executable with a code and a data segment.
 *
 * DOS enters with CS:IP and SS:SP from the MZ header (the code segment and
 * the data segment, see link.ld) and DS = ES = PSP.  The compiled code is
 * 32-bit code running in 16-bit segments: it addresses memory with 32-bit
 * offsets through DS, uses ES = DS for string instructions and takes the
 * address of stack variables as DS offsets (SS = DS), and addresses the
 * stack through all of ESP, so the high half of ESP must be zero.
 */
    .code16
    .section .text.crt0, "ax"
    .globl _start
_start:
    movl    $__stack_top, %esp          /* SP as the header has it; clears the high half */
    cld

    /* Give back whatever DOS allocated beyond the program's own memory,
     * so that the program's memory block requests can use it.  ES is still
     * the PSP, the start of that block. */
    movw    $__program_paras, %bx
    movb    $0x4a, %ah
    int     $0x21

    movw    %ss, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %cs:crt0_data_seg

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

/* The program's data segment, as a word of the code segment: an interrupt
 * handler of the program's own code comes in with any DS and reaches its
 * data by loading DS from %cs:crt0_data_seg. */
    .balign 2
    .globl crt0_data_seg
crt0_data_seg:
    .word   0
