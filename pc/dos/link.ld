/* Tiny-model MZ executable: code, data, bss and stack share one 64 KB
 * segment with the PSP at its start, so CS = DS = ES = SS = PSP and the
 * image runs from offset 100h as a .COM program would.
 *
 * ld writes an ELF file, so that --gc-sections can drop every function and
 * table no one calls (ld does no garbage collection when it writes a flat
 * binary itself), and merges equal strings; objcopy -O binary then gives
 * the file DOS loads, from the load addresses below.
 *
 * The file is a 32-byte MZ header followed by the image.  DOS loads the
 * image at PSP+10h:0000, which is PSP:0100; the header's CS and SS of FFF0h
 * are relative to that load segment and so name the PSP itself.  The
 * header asks for exactly the bss and stack beyond the image (minimum =
 * maximum allocation), leaving the rest of conventional memory free for
 * the program's own DOS memory blocks.
 *
 * The stack size comes from the command line, --defsym=__stack_size=N
 * (pc/dos/dos.cmake passes it; a default set here with DEFINED() would be
 * evaluated before the --defsym and win).
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    .mzhdr 0 : AT(0)
    {
        SHORT(0x5A4D)                           /* "MZ" */
        SHORT(__file_size % 512)                /* bytes in the last page */
        SHORT((__file_size + 511) / 512)        /* 512-byte pages in the file */
        SHORT(0)                                /* relocations */
        SHORT(__header_size / 16)               /* header paragraphs */
        SHORT(__extra_paras)                    /* minimum allocation */
        SHORT(__extra_paras)                    /* maximum allocation */
        SHORT(0xFFF0)                           /* SS: the PSP */
        SHORT(__stack_top & 0xFFFF)             /* SP */
        SHORT(0)                                /* checksum */
        SHORT(_start)                           /* IP */
        SHORT(0xFFF0)                           /* CS: the PSP */
        SHORT(0x1C)                             /* relocation table offset */
        SHORT(0)                                /* overlay number */
        . = 32;
    }
    __header_size = SIZEOF(.mzhdr);

    .text 0x100 : AT(__header_size)
    {
        /* The resident part of a TSR (pc/pc.h, resident.S): what 21h/31h
         * keeps behind the PSP, so it comes first.  Its stack leads, so
         * that it can run on down into the PSP's FCB and command-tail area
         * (5Ch..FFh), which DOS leaves alone once the program is resident;
         * the image record follows.  Empty in other programs. */
        *(.resident.stack)
        KEEP(*(.resident.image))
        *(.resident .resident.*)
        . = ALIGN(16);
        __resident_end = .;
        KEEP(*(.text.crt0))
        *(.text .text.*)
    }

    .rodata : { *(.rodata .rodata.*) }

    .data :
    {
        /* Constructors of static objects, run by crt0 in this order. */
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
        *(.data .data.*)
    }
    _edata = .;

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }

    __stack_bottom = .;
    __stack_top = __stack_bottom + __stack_size;

    /DISCARD/ :
    {
        *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
        *(.interp) *(.dynamic) *(.dynsym) *(.dynstr) *(.hash) *(.gnu*)
        *(.rel.*) *(.got) *(.got.plt) *(.iplt) *(.igot.plt)
    }
}

__file_size = __header_size + (_edata - 0x100);
__extra_paras = (__stack_top - _edata + 15) / 16;
/* Paragraphs of the whole program from the PSP on, for the resize in crt0. */
__program_paras = (__stack_top + 15) / 16;

ASSERT(_start == __resident_end, "crt0 must come first in the image, behind the resident part")
ASSERT(__stack_top <= 0xFFF0,
       "program too large: code, data, bss and stack exceed the 64 KB segment")
