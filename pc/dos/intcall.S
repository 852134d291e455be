/* pc::intcall(uint8_t vec, const Regs* in, Regs* out)
 *
 * Loads AX..BP, DS, ES and the arithmetic flags from *in, executes INT vec
 * and stores the registers as the handler left them into *out.  Regs is ten
 * 16-bit words: ax bx cx dx si di bp ds es flags.
 *
 * BIOSes and resident programs may change the high halves of the 32-bit
 * registers and FS/GS, so everything the compiled code relies on is saved
 * and restored here: EBX ESI EDI EBP (callee-saved), the high half of ESP,
 * DS, ES, FS, GS and EFLAGS (IF and DF included).  All of it comes back
 * from the stack, so a call that returns with every register but CS:IP and
 * SS:SP changed (EXEC, 21h/4Bh) is fine too.
 *
 * The INT instruction is one of a table of 256 stubs in the code, "int
 * vec; retf" each, reached by a far return, instead of patching one INT in
 * the code: an interrupt handler that calls intcall while another intcall
 * is in progress (a resident program's keyboard and timer handlers) then
 * cannot change the vector under it.  Nor is the stub built on the stack:
 * code run from the stack's page makes a CPU that translates code (the
 * simulated PC's) take every later write to that page, the stack's pushes
 * and the data beside them, through its slow path for code that may have
 * changed.  The stub comes back through the far return address pushed
 * with CS; *in and *out are read and written through the caller's DS.
 *
 * Stack on entry (cdecl, 32-bit slots):  0 return, 4 vec, 8 in, 12 out.
 */
    .code16
    .section .text.intcall, "ax"
    .globl _ZN2pc7intcallEhPKNS_4RegsEPS0_
_ZN2pc7intcallEhPKNS_4RegsEPS0_:
    pushfl
    pushal
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %gs
    /* 44 bytes saved: gs 0, fs 2, es 4, ds 6, pushal 8..39, eflags 40. */

    /* The stub of vec: CS:pc_int_stubs + 3 * vec.  The 4 bytes pushed
     * keep the frame's layout (offsets below). */
    movzbl  48(%esp), %eax
    leal    pc_int_stubs(%eax,%eax,2), %ebx
    pushl   %eax

    /* Far return address for the stub's lret, then the far address of the
     * stub itself for the lret below. */
    pushw   %cs
    pushw   $1f
    pushw   %cs
    pushw   %bx

    /* Copy *in to the stack (in is at 8 + 4 + 44 + 8 = 64). */
    movl    64(%esp), %esi
    subw    $20, %sp
    movl    0(%esi), %eax
    movl    %eax, 0(%esp)
    movl    4(%esi), %eax
    movl    %eax, 4(%esp)
    movl    8(%esi), %eax
    movl    %eax, 8(%esp)
    movl    12(%esi), %eax
    movl    %eax, 12(%esp)
    movl    16(%esi), %eax
    movl    %eax, 16(%esp)

    /* Flags: the caller's arithmetic flags, the current IF, TF and DF
     * clear. */
    pushfw
    popw    %ax
    andw    $0x0200, %ax
    movw    18(%esp), %cx
    andw    $0x08d5, %cx
    orw     %cx, %ax
    movw    %ax, 18(%esp)

    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    popfw
    lretw                               /* to the stub */

1:  pushfw
    pushw   %es
    pushw   %ds
    pushw   %bp
    pushw   %di
    pushw   %si
    pushw   %dx
    pushw   %cx
    pushw   %bx
    pushw   %ax
    cld
    movzwl  %sp, %esp

    /* 20 bytes of results, 4 of the stub's slot, then the saved state: the caller's
     * DS at 24 + 6, out at 24 + 44 + 12 = 80. */
    movw    30(%esp), %ds
    movl    80(%esp), %edi
    movl    0(%esp), %eax
    movl    %eax, 0(%edi)
    movl    4(%esp), %eax
    movl    %eax, 4(%edi)
    movl    8(%esp), %eax
    movl    %eax, 8(%edi)
    movl    12(%esp), %eax
    movl    %eax, 12(%edi)
    movl    16(%esp), %eax
    movl    %eax, 16(%edi)

    addw    $24, %sp
    popw    %gs
    popw    %fs
    popw    %es
    popw    %ds
    popal
    popfl
    retl

/* int vec; lret, for vec = 0..255: 3 bytes each (CD vec CB, never the
 * one-byte INT3 an assembler would make of "int $3"). */
    .globl  pc_int_stubs
pc_int_stubs:
    .set    vec, 0
    .rept   256
    .byte   0xcd, vec, 0xcb
    .set    vec, vec + 1
    .endr
