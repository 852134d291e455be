/* Entry stubs of resident interrupt handlers and their stack, linked into
 * the resident part behind the PSP (see link.ld), which 21h/31h keeps.
 *
 * A handler's entry in the resident image jumps to its code slot, which
 * pc::attach_resident_handler fills with a near jump to one of the stubs
 * below.  The stub saves every register the interrupted program may rely on
 * (the 32-bit halves included: compiled code uses them), loads DS = ES = SS
 * = CS as the compiled body expects, moves to the resident stack and calls
 * the body.  When the stub finds SS = CS already, the interrupted code is
 * resident code of this program (a keyboard interrupt that the video BIOS
 * lets in while a body runs, or a tick during the loader's own run before
 * it stays resident: the loader's data segment, stack included, starts at
 * the PSP too, see link.ld) and the body runs on that stack, below the
 * interrupted frames.
 *
 * The body is -m16 code: 32-bit calls (calll/retl, 4-byte argument
 * slots), ESP with a zero high half, DF clear.
 */
    .code16

    /* The resident stack.  link.ld puts it first in the resident part,
     * right behind the PSP, so that below its RESIDENT_STACK bytes the
     * PSP's FCB and command-tail area (5Ch..FFh, 164 bytes) gives room
     * too: 420 bytes.  The deepest use is a body in a panel command inside
     * the video BIOS (about 80 bytes of ours, 72 measured in DOSBox with
     * its BIOS, plus what a real BIOS pushes), and the stub and BIOS
     * handler of a keyboard interrupt that the BIOS lets in meanwhile (a
     * key release during the panel's drawing) with a body that only wakes
     * the display: about 130 bytes more. */
    .set    RESIDENT_STACK, 256

    .section .resident.data, "aw"
    .balign 4
    .globl  pc_res_first_body, pc_res_first_old
    .globl  pc_res_after_body, pc_res_after_old
pc_res_first_body:      .long 0     /* body of the CALL_OLD_FIRST handler */
pc_res_after_body:      .long 0     /* body of the JUMP_TO_OLD_AFTER handler */
pc_res_after_jump:      .long 0     /* the far jump's target, from the image */
pc_res_first_old:       .word 0     /* near address of the old-vector field */
pc_res_after_old:       .word 0

    .section .resident.stack, "aw"
    .balign 4
pc_res_stack:
    .space  RESIDENT_STACK
pc_res_stack_top:

    .section .resident.text.stubs, "ax"

/* Chain::CALL_OLD_FIRST: the old handler sees the interrupt first (pushf +
 * far call, as INT would), then the body; back with IRET. */
    .globl  pc_res_stub_first
pc_res_stub_first:
    pushw   %bx
    movw    %cs:pc_res_first_old, %bx
    pushfw
    lcallw  *%cs:(%bx)
    movw    $pc_res_first_body, %bx
    call    run_body
    popw    %bx
    iret

/* Chain::JUMP_TO_OLD_AFTER: the body, then a far jump to the old vector
 * (read from the image now) with every register as the interrupt brought
 * it. */
    .globl  pc_res_stub_after
pc_res_stub_after:
    pushw   %bx
    movw    $pc_res_after_body, %bx
    call    run_body
    pushl   %eax
    movw    %cs:pc_res_after_old, %bx
    movl    %cs:(%bx), %eax
    movl    %eax, %cs:pc_res_after_jump
    popl    %eax
    popw    %bx
    ljmpw   *%cs:pc_res_after_jump

/* Runs the body whose address is at CS:BX on the resident stack, with every
 * register of the interrupted program saved and restored (BX by the
 * caller). */
run_body:
    pushal
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %gs
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ss, %dx
    movl    %esp, %ecx
    cmpw    %ax, %dx
    je      1f
    movw    %ax, %ss                    /* no interrupt before the next move */
    movl    $pc_res_stack_top, %esp
1:  pushw   %dx
    pushl   %ecx
    cld
    calll   *(%bx)
    popl    %ecx
    popw    %dx
    movw    %dx, %ss
    movl    %ecx, %esp
    popw    %gs
    popw    %fs
    popw    %es
    popw    %ds
    popal
    ret

/* pc::call_resident (backend.h): the loader's far call into the resident
 * part, with the near address of the function in EAX.  This stub is not
 * resident itself: link.ld puts it behind __resident_end, still in the
 * PSP's segment, and DOS gets it back with the loader. */
    .section .pspcode.far_call, "ax"
    .globl  pc_psp_far_call
pc_psp_far_call:
    calll   *%eax
    lretw

/* The text screen of page 0 through the video BIOS (pc.h), called with
 * regparm(3): arguments in EAX, EDX, ECX; EBX, ESI, EDI and EBP kept.  One
 * section each, so that a program links only what it calls. */

/* INT 10h on page 0 with AX, CX and DX as loaded and BL = DL; every
 * register but AX, CX and DX kept, the 32-bit halves and the high half of
 * ESP included. */
    .section .resident.text.video, "ax"
bios10:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushl   %ebp
    movb    %dl, %bl
    movb    $0, %bh
    int     $0x10
    movzwl  %sp, %esp
    popl    %ebp
    popl    %edi
    popl    %esi
    popl    %ebx
    ret

    .section .resident.text.video.set_cursor, "ax"
    .globl  _ZN2pc19resident_set_cursorEt
_ZN2pc19resident_set_cursorEt:
    movw    %ax, %dx
    movb    $0x02, %ah
    call    bios10
    retl

    .section .resident.text.video.cursor, "ax"
    .globl  _ZN2pc15resident_cursorEv
_ZN2pc15resident_cursorEv:
    movb    $0x03, %ah
    call    bios10
    movzwl  %dx, %eax
    retl

    .section .resident.text.video.write_cell, "ax"
    .globl  _ZN2pc19resident_write_cellEhh
_ZN2pc19resident_write_cellEhh:
    movb    $0x09, %ah                  /* AL character, DL attribute */
    movw    $1, %cx
    call    bios10
    retl

/* Blocks: AX position, DX rows * 256 + columns, CX the buffer (or the
 * attribute in CL); the operation in DI: 0 save, 1 restore, 2 recolour. */
    .section .resident.text.video.cells, "ax"
    .globl  _ZN2pc19resident_save_cellsEttPt
_ZN2pc19resident_save_cellsEttPt:
    pushl   %edi
    xorw    %di, %di
    jmp     cells
    .globl  _ZN2pc22resident_restore_cellsEttPKt
_ZN2pc22resident_restore_cellsEttPKt:
    pushl   %edi
    movw    $1, %di
    jmp     cells
    .globl  _ZN2pc23resident_recolour_cellsEtth
_ZN2pc23resident_recolour_cellsEtth:
    pushl   %edi
    movw    $2, %di
cells:
    pushl   %ebx
    pushl   %esi
    pushl   %ebp
    movw    %ax, %bx                    /* BX: the cell's position */
    movw    %cx, %si                    /* SI: the buffer, or the attribute */
    movw    %dx, %bp                    /* BP: rows left, columns */
1:  pushw   %bx
    pushw   %bp
    andw    $0xFF, %bp                  /* columns left in the row */
2:  movw    %bx, %dx
    movb    $0x02, %ah
    call    bios10
    cmpw    $1, %di
    je      4f
    movb    $0x08, %ah
    call    bios10
    testw   %di, %di
    jnz     3f
    movw    %ax, (%si)                  /* save */
    incw    %si
    incw    %si
    jmp     5f
3:  movw    %si, %dx                    /* recolour: DL = the attribute */
    jmp     6f
4:  lodsw                               /* restore */
    movb    %ah, %dl
6:  movb    $0x09, %ah
    movw    $1, %cx
    call    bios10
5:  incw    %bx
    decw    %bp
    jnz     2b
    popw    %bp
    popw    %bx
    incb    %bh
    subw    $0x100, %bp
    cmpw    $0x100, %bp
    jae     1b
    popl    %ebp
    popl    %esi
    popl    %ebx
    popl    %edi
    retl
