/* MZ executable with a code segment and a data segment.
 *
 * In memory, from the PSP on, paragraph by paragraph:
 *
 *   PSP           256 bytes, made by DOS
 *   resident part (TSRs only) the part that 21h/31h keeps: its own tiny
 *                 segment, the PSP's, at offsets 100h.. (pc/pc.h)
 *   code          .text: CS, offsets from 0 (crt0 first)
 *   data          .rodata, .data, .bss, then the stack: DS = ES = SS
 *
 * Compiled code addresses everything but code through DS (and SS, ES),
 * with 32-bit offsets whose high half is zero, so each segment holds at
 * most 64 KB; a near pointer is a data segment offset, a function pointer
 * a code segment offset.  In a program with a resident part the data
 * segment starts at the PSP instead, so that the loader reaches the
 * resident image and the resident part's own variables as near data at
 * the addresses the resident code uses (with CS = DS = SS = PSP once it
 * runs from a vector); there the data segment's 64 KB span the resident
 * part and the code as well.
 *
 * The file is a 32-byte MZ header followed by the image, which DOS loads
 * at PSP+10h.  The header's CS and SS are paragraphs from that load
 * segment, which DOS adds in; nothing else in the image holds a segment,
 * so there are no relocations.  crt0 takes DS and ES from SS.  The
 * header asks for exactly the bss and stack beyond the image (minimum =
 * maximum allocation), leaving the rest of conventional memory free for
 * the program's own DOS memory blocks.
 *
 * ld writes an ELF file, so that --gc-sections can drop every function and
 * table no one calls (ld does no garbage collection when it writes a flat
 * binary itself), and merges equal strings; objcopy -O binary then gives
 * the file DOS loads, from the load addresses below.  The sections of
 * different segments share addresses (the code's and the data's both
 * start at 0), so ld's own overlap check is off (--no-check-sections);
 * the load addresses follow one another by construction.  The image is
 * written, read and run as DOS leaves it, so its one ELF LOAD segment is
 * readable, writable and executable (--no-warn-rwx-segments).
 *
 * The stack size comes from the command line, --defsym=__stack_size=N
 * (pc/dos/dos.cmake passes it; a default set here with DEFINED() would be
 * evaluated before the --defsym and win).
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The top of the stack and of the data segment: ESP stays below 64 KB. */
__data_limit = 0xFFF0;

SECTIONS
{
    /* The header's address is of no use to anyone: far from both
     * segments. */
    .mzhdr 0x100000 : AT(0)
    {
        SHORT(0x5A4D)                           /* "MZ" */
        SHORT(__file_size % 512)                /* bytes in the last page */
        SHORT((__file_size + 511) / 512)        /* 512-byte pages in the file */
        SHORT(0)                                /* relocations */
        SHORT(__header_size / 16)               /* header paragraphs */
        SHORT(__extra_paras)                    /* minimum allocation */
        SHORT(__extra_paras)                    /* maximum allocation */
        SHORT((__data_para - 0x10) & 0xFFFF)    /* SS: the data segment */
        SHORT(__stack_top & 0xFFFF)             /* SP */
        SHORT(0)                                /* checksum */
        SHORT(_start)                           /* IP */
        SHORT((__code_para - 0x10) & 0xFFFF)    /* CS: the code segment */
        SHORT(0x1C)                             /* relocation table offset */
        SHORT(0)                                /* overlay number */
        . = 32;
    }
    __header_size = SIZEOF(.mzhdr);

    /* The resident part of a TSR (pc/pc.h, resident.S), in the PSP's
     * segment: what 21h/31h keeps behind the PSP.  Its stack leads, so
     * that it can run on down into the PSP's FCB and command-tail area
     * (5Ch..FFh), which DOS leaves alone once the program is resident; the
     * image record follows.  Behind __resident_end comes what the loader
     * itself runs in this segment (the far-call stub into the resident
     * part), given back with the rest.  Empty in other programs. */
    .resident 0x100 : AT(__header_size)
    {
        *(.resident.stack)
        KEEP(*(.resident.image))
        *(.resident .resident.*)
        . = ALIGN(16);
        __resident_end = .;
        *(.pspcode .pspcode.*)
        . = ALIGN(16);
    }
    __has_resident = __resident_end > 0x100;

    /* The code segment. */
    .text 0 : AT(__header_size + SIZEOF(.resident))
    {
        KEEP(*(.text.crt0))
        *(.text .text.*)
        . = ALIGN(16);
    }
    /* Paragraphs from the PSP to the code segment. */
    __code_para = (0x100 + SIZEOF(.resident)) / 16;
    __code_size = SIZEOF(.text);

    /* The data segment: right behind the code, or at the PSP in a program
     * with a resident part. */
    __data_para = __has_resident ? 0 : __code_para + __code_size / 16;
    __data_at = __header_size + SIZEOF(.resident) + __code_size;

    .rodata (__has_resident ? 0x100 + SIZEOF(.resident) + __code_size : 0) : AT(__data_at)
    {
        /* No object at offset 0, where its address would be a null
         * pointer; a null string reads as an empty one. */
        LONG(0) LONG(0) LONG(0) LONG(0)
        *(.rodata .rodata.*)
    }

    /* Loaded at the same distance from .rodata as its address is, the
     * alignment gap included. */
    .data : AT(__data_at + ADDR(.data) - ADDR(.rodata))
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

__file_size = LOADADDR(.data) + SIZEOF(.data);
/* The data segment's first byte after the image, and its last, as
 * offsets from the PSP. */
__image_end = 0x100 + __file_size - __header_size;
__program_end = __data_para * 16 + __stack_top;
__extra_paras = (__program_end - __image_end + 15) / 16;
/* Paragraphs of the whole program from the PSP on, for the resize in crt0. */
__program_paras = (__program_end + 15) / 16;
/* For the size report after the link (segments.sh). */
__data_start = ADDR(.rodata);

ASSERT(LOADADDR(.data) - ADDR(.data) == LOADADDR(.rodata) - ADDR(.rodata),
       "the data segment's sections must load where their addresses say")
ASSERT(_start == 0, "crt0 must come first in the code segment: no function at offset 0, whose address would read as a null pointer")
ASSERT(__code_size <= 0x10000,
       "code segment too large: the code exceeds 64 KB")
ASSERT(__stack_top <= __data_limit,
       "data segment too large: constants, data, bss and stack exceed 64 KB")
