// The only door to the machine: interrupt calls, port I/O and real-mode memory.
//
// Two backends implement it: pc/dos/ on a real DOS PC (inline asm and a small
// interrupt stub) and pc/sim/ on the simulated PC of the host build (over
// sim::Machine).  Each adds its inline half through pc/dos/backend.h or
// pc/sim/backend.h at the end of this header.  Everything above this header
// (rt/, expand/, the programs) compiles unchanged for both.
//
// Real-mode memory is addressed as segment:offset.  On the simulated PC the
// program's own near data lives in host memory that DOS cannot see, so every
// pointer handed to DOS or the BIOS must point into real-mode memory: names and
// small buffers go through the transfer buffer, big buffers are DOS memory
// blocks.
//
// Defined in pc/dos/pc.cpp, pc/dos/resident.cpp, pc/sim/critical.cpp, pc/sim/iret.cpp, pc/sim/pc.cpp, pc/sim/resident.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/types.h"

namespace pc {

// Zero every register, DS and ES set to the program's data segment.
void initregs(Regs* r);

// Call interrupt `vec` with the registers of `in`; `out` receives the
// registers as the handler left them (`in` and `out` may be the same).
void intcall(uint8_t vec, const Regs* in, Regs* out);

// Port I/O.
uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);
uint16_t inw(uint16_t port);
void outw(uint16_t port, uint16_t value);

// Interrupt flag.
void cli();
void sti();

// Real-mode memory, byte and word access (little-endian, offsets wrap inside
// the 64 KB segment as they do on the CPU).
uint8_t peek8(uint16_t seg, uint16_t off);
uint16_t peek16(uint16_t seg, uint16_t off);
uint32_t peek32(uint16_t seg, uint16_t off);
void poke8(uint16_t seg, uint16_t off, uint8_t v);
void poke16(uint16_t seg, uint16_t off, uint16_t v);
void poke32(uint16_t seg, uint16_t off, uint32_t v);

// Block moves between near memory and real-mode memory, and inside it.
void copy_from_far(void* dst, uint16_t seg, uint16_t off, uint16_t n);
void copy_to_far(uint16_t seg, uint16_t off, const void* src, uint16_t n);
void copy_far(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff, uint16_t n);
void fill_far(uint16_t seg, uint16_t off, uint8_t v, uint16_t n);

// The program's data segment (what DS holds while program code runs).  On the
// simulated PC near data is not in real-mode memory and this is 0.
uint16_t data_seg();

// If near memory at `p` is visible to DOS (real DOS: it is DS:p), store its
// real-mode address and return true.  False on the simulated PC.
bool near_to_far(const void* p, Far* out);

// The transfer buffer: XFER_SIZE bytes (pc/types.h) of real-mode memory
// owned by the running program, for DOS and BIOS calls that take a pointer.
Far xfer();

// The program's own critical-error handler (interrupt 24h, which DOS raises
// when a drive fails at the device: not ready, write-protected, ...): from
// now until the program ends, every such error is answered with `answer`
// (0 ignore, 1 retry, 2 abort, 3 fail the call).  It is not resident: DOS
// puts the previous handler back from the PSP when the program ends.  On
// DOS the handler is "mov al, answer; iret" in the program's data, run at
// its DS:offset (real mode runs code from any segment); on the simulated
// PC a host routine in the program's PSP.
// False when it could not be installed.
bool set_critical_error_answer(uint8_t answer);

// The real-mode address of an interrupt handler of the running program that
// does nothing but return (IRET), for a vector the program answers with "go
// on": int 23h, where that return tells DOS to carry on with the function a
// Ctrl-C or Ctrl-Break came in (rt::ignore_break).  It is not resident and
// lives as long as the program: on DOS an IRET byte in the program's data
// (run at its DS:offset), on the simulated PC a host routine at PSP:0049h of
// the running program (beside the critical-error handler's byte), which the
// machine drops with the program's memory.  A vector pointed here must be
// given back before the program ends, unless DOS restores it from the PSP
// (22h, 23h, 24h).
Far interrupt_return();

// What the graphics layer draws as text, for a front end's trace:
// trace_text(x, y, colour, font height, font width, text) is called once per
// text drawn (font text at its top left, BIOS-font text at the text cursor).
// On DOS it is an empty inline function (no code); on the simulated PC it
// goes to the machine's text-trace sink (sim::Machine::set_text_trace).
// TRACES_TEXT (a constant: false on DOS) tells a caller whether work done
// only for the trace, such as asking the BIOS where its cursor is, is
// worth doing.  Declared by each backend's half.

// A fast byte view of one block of real-mode memory (seg:0 .. seg:len-1, len
// at most 64 KB), for hot loops such as the expander's decoder.  On the
// simulated PC an access outside the block is a fault that stops the run.
class FarBytes {
public:
    FarBytes() : seg_(0), len_(0), base_(nullptr) {}
    FarBytes(uint16_t seg, uint32_t len);
    uint16_t seg() const { return seg_; }
    uint32_t size() const { return len_; }
    inline uint8_t get(uint16_t off) const;
    inline void set(uint16_t off, uint8_t v);
    // Copies bytes off..off+n-1 of this view to to_off.. of `to` (the same
    // view or another) as a string move does, one byte at a time upwards,
    // so a destination just above its overlapping source repeats the bytes
    // copied first.  Each range is checked once, as a whole, against its
    // view.
    void copy_to(uint16_t off, FarBytes& to, uint16_t to_off, uint16_t n) const;

private:
    uint16_t seg_;
    uint32_t len_;
    uint8_t* base_;  // host memory of the block on the simulated PC
};

[[noreturn]] void view_fault(uint16_t seg, uint16_t off, uint32_t len);

// ===========================================================================
// Resident handlers of a terminate-and-stay-resident program
//
// A TSR leaves a resident image behind when it ends through 21h/31h:
// interrupt handler entries, their data and whatever else the handlers use.
// The image is one packed record of the program's own layout, so a later run
// (a fresh process) can find the fields again through an interrupt vector and
// the bytes at the handler entry, as on a PC.  Each handler has an entry (the
// address its vector points at, usually a short jump over a signature and a
// field) and a three-byte code slot where the jump lands; the machine fills
// the code slot so that the entry runs the handler's body.
//
// DOS: the resident part is linked first, right behind the PSP: the
// resident stack of pc/dos/resident.S, the program's object defined with
// PC_RESIDENT_IMAGE, and everything the bodies run (functions marked
// PC_RESIDENT or PC_RESIDENT_BODY, the entry stubs and the text services of
// resident.S); 21h/31h keeps the PSP and that part only.  Resident code
// reaches the image at its linked address.  The code slot gets a near jump
// to an entry stub that saves every register (32-bit halves, segment
// registers), loads DS = ES = SS = CS, moves to the resident stack (or stays
// on it when one handler interrupts the other), runs the body and restores
// everything.  The build checks the part's size and that nothing in it
// refers to code or data outside it (pc/dos/resident-check.sh).
//
// Simulated PC: program code is host code, so the loader's own block behind
// the PSP and its transfer buffer grows by the image, the image bytes are
// written there, and a host routine is registered at each entry address; it
// makes the image it belongs to the current resident copy while the body
// runs.
//
// Inside a body only the resident_* calls below may be used: on DOS the rest
// of pc:: is not resident.  Nor are constant data outside the image (string
// literals, tables), calls the compiler makes on its own (memcpy) or jump
// tables: resident code keeps its constants in the image.
// ===========================================================================

struct ResidentPlace {
    Far at;               // real-mode address of the image's first byte
    uint16_t keep_paras;  // paragraphs from the PSP on that 21h/31h keeps
};

// Puts the image where it stays resident and makes it the current resident
// copy: `image` is the program's PC_RESIDENT_IMAGE object of `size` bytes.
// On DOS that object is the resident copy; on the simulated PC a fresh copy
// of its bytes in real-mode memory is, so every run starts from the linked
// contents.  Fills *place.
void resident_image(const void* image, uint16_t size, ResidentPlace* place);

// The current resident copy of `image` (the PC_RESIDENT_IMAGE object): in a
// body, the copy the running handler belongs to; in the loader, the one
// resident_image() placed.
template <typename T>
inline T& resident_copy(T& image);

// How a handler reaches the vector it replaced, saved in the image:
enum class Chain : uint8_t {
    // push the flags and far-call the old vector, then run the body and
    // return with IRET (a hardware interrupt whose BIOS handler must read
    // the device first: the keyboard)
    CALL_OLD_FIRST,
    // run the body, then far-jump to the old vector (a hook on a chain of
    // handlers: the timer tick)
    JUMP_TO_OLD_AFTER,
};

using ResidentBody = void (*)();

struct ResidentHandler {
    uint16_t entry;       // offset in the image of the entry a vector points at
    uint16_t code;        // offset of the entry's three-byte code slot
    uint16_t old_vector;  // offset of the far pointer (offset, segment) chained to
    Chain chain;
    ResidentBody body;
};

// Makes an entry of the placed image run `h.body` and returns the entry's
// real-mode address, for the program to put into the vector (21h/25h).  The
// old vector is read from the image each time the handler runs.  DOS has one
// entry stub per Chain kind: a second handler of the same kind fails with
// {0, 0}.
Far attach_resident_handler(const ResidentHandler& h);

// Runs `fn`, a function of the resident part that takes no arguments
// (PC_RESIDENT), from the program's own code: the loader, before it stays
// resident.  On DOS the resident part lies in the PSP's segment, not in
// the code segment, so this is a far call into it through a stub of that
// segment (a near call from the code segment would land at the same
// offset of the wrong segment; the build refuses one); the simulated PC
// calls it.  Declared by each backend's half.
//   template <typename F> void call_resident(F fn);

// Calls usable inside a body.  resident_int<VEC>(ax, bx, cx, dx) is INT VEC
// with those four registers (SI, DI and BP keep whatever they hold, DS and
// ES are the resident segment) and gives back the four as the handler left
// them; every other register, the 32-bit halves included, is kept.
// resident_peek16/poke16 are peek16/poke16 for bodies (offsets up to
// FFFEh).  Each backend's half defines these three (the end of this header).
//
// PC_RESIDENT marks the functions of the resident part (DOS: linked into
// it, arguments in registers), PC_RESIDENT_BODY the bodies (linked into it,
// called as a ResidentBody); PC_RESIDENT_IMAGE marks the image record.
struct ResidentRegs {
    uint16_t ax, bx, cx, dx;
};

// The text screen of display page 0 through the video BIOS, for bodies.  A
// position is row * 256 + column, a cell is the character in the low byte
// and the attribute in the high byte, and a block is `rows_cols` = rows *
// 256 + columns cells from `pos` on, row by row, left to right.  Each cell
// of a block is reached by setting the cursor (10h/02h) first.
//   resident_set_cursor     10h/02h
//   resident_cursor         10h/03h: the cursor position
//   resident_write_cell     10h/09h at the cursor, CX = 1
//   resident_save_cells     02h and 08h for each cell of the block, into buf
//   resident_restore_cells  02h and 09h for each cell, from buf
//   resident_recolour_cells 02h, 08h, then 09h with `attr` for each cell
#if defined(PC_DOS)
#define PC_RESIDENT_TEXT __attribute__((regparm(3)))
#else
#define PC_RESIDENT_TEXT
#endif
PC_RESIDENT_TEXT void resident_set_cursor(uint16_t pos);
PC_RESIDENT_TEXT uint16_t resident_cursor();
PC_RESIDENT_TEXT void resident_write_cell(uint8_t ch, uint8_t attr);
PC_RESIDENT_TEXT void resident_save_cells(uint16_t pos, uint16_t rows_cols, uint16_t* buf);
PC_RESIDENT_TEXT void resident_restore_cells(uint16_t pos, uint16_t rows_cols, const uint16_t* buf);
PC_RESIDENT_TEXT void resident_recolour_cells(uint16_t pos, uint16_t rows_cols, uint8_t attr);

}  // namespace pc

// The backend's half: the inline members of FarBytes, the PC_RESIDENT
// markers, resident_copy, resident_int and resident_peek16/poke16, and what
// they need.
#if defined(PC_DOS)
#include "pc/dos/backend.h"
#else
#include "pc/sim/backend.h"
#endif
