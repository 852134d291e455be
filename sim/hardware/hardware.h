// The simulated PC's hardware: one real-mode address space, an interrupt
// vector table whose entries lead to built-in services written in C++, the
// ports, the timer and the devices.  Host code runs natively and every pc::
// call lands in the current machine (sim/machine.h, this hardware with its
// BIOS and its DOS); programs loaded from their files run their x86 code on
// the CPU (sim/hardware/cpu.h) over the same memory, ports and services.
//
// Faults.  A bad memory access (past 1 MB, past the end of a DOS memory block
// that a view starts at, see memory.cpp), a vector that leads nowhere, or a
// program polling for input that never comes throw sim::Fault; so do the
// DOS's own faults (sim/dos/dos.h).  The Fault reaches the caller of
// exec()/run_native() unchanged, so a test fails with its message.
//
// No DOS here.  What the hardware needs of the operating system that keeps
// its structures in this memory (the bounds of the DOS memory block an
// access starts in, and being told of the writes that may change them) it
// declares in sim/hardware/memory_watch.h; the DOS implements that and
// attaches itself with set_memory_watch().  The machine that puts the two
// together is sim/machine.h.
//
// Devices every machine has: the keyboard (sim/hardware/keyboard.h), the timer
// (advance_ticks below), the text screen of the video BIOS (sim/bios/text_bios.h;
// the screen API below), the multiplex interrupt's Windows check.  The
// Q7 adapter and the mouse driver are attached (sim/hardware/q7.h, sim/hardware/mouse.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/bda.h"
#include "pc/types.h"
#include "sim/hardware/events.h"
#include "sim/hardware/memory_watch.h"
#include "sim/hardware/timer_clock.h"

namespace sim {

class Cpu;
class Q7;
struct Q7Config;
class Mouse;
class Keyboard;
struct KeyStroke;

class Fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault with a printf-style message.
[[noreturn]] void fault(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

using Callback = std::function<void(pc::Regs&)>;

struct DateTime {
    int year, month, day, hour, minute, second, hundredths;
};

// A cell of the text screen: the code page 437 character and its attribute
// (background in the high nibble, foreground in the low one).
struct TextCell {
    uint8_t ch;
    uint8_t attr;
};

struct CursorPos {
    int row, col;
};

class Hardware {
public:
    Hardware();
    ~Hardware();
    Hardware(const Hardware&) = delete;
    Hardware& operator=(const Hardware&) = delete;

    // --- Real-mode memory -------------------------------------------------
    enum : uint32_t { MEMORY_SIZE = 0x100000 };
    // The machine's own memory; with a Q7 attached, A0000h..AFFFFh of it is
    // not what programs see there (the window shows display memory).
    // Writes through it that may reach the memory the DOS keeps its
    // structures in are reported with memory_written(), to the memory
    // watch (sim/hardware/memory_watch.h).
    uint8_t* memory() { return mem_.data(); }
    const uint8_t* memory() const { return mem_.data(); }
    void memory_written(uint32_t linear, uint32_t len) {
        if (watch_) watch_->written(linear, len);
    }
    // A program wrote len bytes at `linear`: the part in display memory
    // (A0000h..BFFFFh) is told to the mouse driver (sim/hardware/mouse.h).
    void display_written(uint32_t linear, uint32_t len);
    // Checked host pointer to seg:off..seg:off+len-1 (Fault when out of
    // range), for use at once: the range counts as written, so whatever is
    // written through the pointer must be written before the machine's
    // memory is accessed again.  Inside the display window it points into
    // the adapter's memory (see sim/hardware/q7.h); a range that runs from ordinary
    // memory into the window faults.
    uint8_t* host_pointer(uint16_t seg, uint16_t off, uint32_t len);
    // The same, for a pointer that is kept and written through later (the
    // view of pc::FarBytes): the memory watch is told (MemoryWatch::kept).
    uint8_t* view(uint16_t seg, uint16_t off, uint32_t len);
    // False when the range touches the display window or the video BIOS ROM
    // of an attached adapter: then block moves go byte by byte through
    // read8/write8.
    bool plain_memory(uint16_t seg, uint16_t off, uint32_t len) const;
    // Checked byte access for pc:: (offset wraps inside the segment).  With a
    // Q7 attached, A000:0000..FFFF reaches its display memory and writes to
    // the ROM at C000:0000..7FFF are ignored.
    uint8_t read8(uint16_t seg, uint16_t off);
    void write8(uint16_t seg, uint16_t off, uint8_t v);
    uint16_t read16(uint16_t seg, uint16_t off);
    void write16(uint16_t seg, uint16_t off, uint16_t v);
    // Faults unless seg:off..+len stays in 1 MB and, when seg starts an
    // allocated DOS block (MemoryWatch::block_size), inside that block.
    void check_range(uint16_t seg, uint16_t off, uint32_t len);
    std::string read_asciz(uint16_t seg, uint16_t off, size_t max = 128);
    void write_asciz(uint16_t seg, uint16_t off, const std::string& s);
    // A word of the BIOS data area at 0040:off (pc/bda.h), unchecked.
    uint16_t read16_bda(uint16_t off) const {
        return static_cast<uint16_t>(mem_[pc::BDA_LINEAR + off] | mem_[pc::BDA_LINEAR + off + 1] << 8);
    }
    void write16_bda(uint16_t off, uint16_t v) {
        mem_[pc::BDA_LINEAR + off] = v & 0xFF;
        mem_[pc::BDA_LINEAR + off + 1] = static_cast<uint8_t>(v >> 8);
    }
    // The CPU's access to memory-mapped memory (sim/hardware/cpu.h): the
    // byte at a linear address of A0000h..BFFFFh or of the adapter's ROM as
    // read8/write8 reach it, without the DOS block check (these are no DOS
    // blocks).
    uint8_t bus_read8(uint32_t linear);
    void bus_write8(uint32_t linear, uint8_t v);
    // Host code wrote memory that may hold code: the CPU drops what it made
    // of that range before it runs again.
    void code_written(uint32_t linear, uint32_t len);
    // The operating system's side of the bounds check and of the writes
    // (sim/hardware/memory_watch.h): the DOS attaches itself at its start
    // and takes itself off at its end (nullptr).  Without one, only the
    // first megabyte bounds an access.
    void set_memory_watch(MemoryWatch* watch) { watch_ = watch; }

    // --- Interrupts ----------------------------------------------------------
    // The vector table entry of `vec` and what it is set to at power-on.
    pc::Far vector(uint8_t vec) const;
    void set_vector(uint8_t vec, pc::Far to);
    pc::Far builtin_vector(uint8_t vec) const;
    // Replace the built-in service reached through `vec`'s power-on address.
    void set_service(uint8_t vec, Callback handler);
    // A host routine at a real-mode address: what a vector (or a far call)
    // pointing there runs.  For resident handlers of programs.
    // A routine registered at an address inside a DOS memory block goes
    // when the block is freed (21h/49h, the end of its owner, the part a
    // 21h/4Ah or 21h/31h gives back): a handler whose memory is gone is
    // never run again.
    void set_callback(pc::Far at, Callback handler);
    void remove_callback(pc::Far at);
    bool has_callback(pc::Far at) const;
    // Routines at linear addresses from..to-1 go (the DOS freed the memory).
    void remove_callbacks(uint32_t from, uint32_t to);
    // Call the interrupt through the vector table, or a far address directly
    // (chaining to an old vector).  An address with no host routine holds
    // program code: the CPU runs it until its IRET (Cpu::call).
    void intcall(uint8_t vec, pc::Regs& r);
    void call_far(pc::Far at, pc::Regs& r);
    // Whether a host routine lives at a linear address (one bit a byte of
    // the first megabyte: the CPU asks this for every instruction), and
    // running it on `r`.
    bool callback_at(uint32_t linear) const { return callback_bits_[linear >> 6] >> (linear & 63) & 1; }
    void run_callback(uint32_t linear, pc::Regs& r);

    // Interrupt calls made by programs so far (pc::intcall of host code,
    // INT n of x86 code), by number.
    void count_interrupt(uint8_t vec) { ++interrupt_counts_[vec]; }
    const std::array<uint64_t, 256>& interrupt_counts() const { return interrupt_counts_; }

    // --- CPU (sim/hardware/cpu.h) --------------------------------------------------
    // The real-mode CPU that runs programs' x86 code, made at its first use
    // (after the devices are attached: it maps the adapter's ROM).
    Cpu& cpu();
    Cpu* cpu_if_made() { return cpu_.get(); }

    // The interrupt flag (pc::cli/sti).  Hardware interrupts (keys, timer
    // ticks) raised while it is clear wait and come at the next sti.
    bool interrupts_enabled() const { return if_; }
    void set_interrupts_enabled(bool on);

    // --- Ports: unmapped ports read FFh and ignore writes. -------------------
    void map_port(uint16_t port, std::function<uint8_t()> in, std::function<void(uint8_t)> out);
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t v);
    // 16-bit accesses: the low byte at `port`, the high byte at port + 1,
    // logged and counted as one access.
    uint16_t port_in16(uint16_t port);
    void port_out16(uint16_t port, uint16_t v);
    // Port accesses since power-on, reads and writes, mapped or not, the
    // one being made included: the machine's clock for what is paced by
    // the bus cycles themselves (the display's frames, sim/hardware/q7.h).
    uint64_t port_accesses() const { return port_accesses_; }
    // A count that moves whenever what the display shows may have changed:
    // a write to display memory (A0000h..BFFFFh), a port write to the
    // VGA's registers (3B0h..3DFh: the DAC, the CRTC, the sequencer, ...),
    // a video BIOS call that may set a mode or draw (display_changed()).
    // A front end draws its picture again only when it moved.
    uint64_t display_changes() const { return display_changes_; }
    void display_changed() { ++display_changes_; }

    // --- Event log (sim/hardware/events.h) ---------------------------------------
    // Kept from power-on or the last clear_events(), at most EVENT_LIMIT
    // entries; later ones are dropped.
    enum : size_t { EVENT_LIMIT = 1u << 20 };
    const std::vector<Event>& events() const { return events_; }
    void clear_events() { events_.clear(); }
    void log_event(const Event& e) {
        if (log_events_ && events_.size() < EVENT_LIMIT) events_.push_back(e);
    }
    void set_log_port_reads(bool on) { log_port_reads_ = on; }
    // Off: nothing is logged (a fuzz target that makes millions of port
    // accesses and looks at none of them).
    void set_event_logging(bool on) { log_events_ = on; }

    // --- Devices ----------------------------------------------------------------
    // The Q7 display adapter (sim/hardware/q7.h) and the mouse driver (sim/hardware/mouse.h);
    // each can be attached once.  nullptr when absent.
    Q7& attach_q7(const Q7Config& config);
    Q7* q7() { return q7_.get(); }
    Mouse& attach_mouse(int buttons = 2);
    Mouse* mouse() { return mouse_.get(); }

    // --- Keyboard (sim/hardware/keyboard.h) --------------------------------------
    // The user typing: each press and release raises int 09h through the
    // vector table.  Keys are scan codes (sim::key::ESC, ...) or names
    // ("Alt+P", "Esc", "Up", "+", "F1").
    Keyboard& keyboard() { return *keyboard_; }
    void press(uint8_t scan);
    void release(uint8_t scan);
    void type_key(uint8_t scan, uint8_t mods = 0);
    void type_key(const std::string& name);
    void type_text(const std::string& text);
    // The words waiting in the BIOS keyboard buffer (scan << 8 | character),
    // oldest first.
    std::vector<uint16_t> bios_keyboard_buffer() const;

    // --- Timer -------------------------------------------------------------------
    // Each tick raises int 08h through the vector table; the BIOS's handler
    // counts it at 0040:006C (at 1800B0h ticks, a day, the count starts
    // again and 0040:0070 is set), moves the virtual clock on by one tick
    // (a 1800B0h-th of a day, 54.9 ms) and calls int 1Ch through the vector
    // table (an
    // IRET unless a program hooks it).  A minute is TICKS_PER_MINUTE
    // ticks, the 18.2 ticks a second that DOS programs count with (the
    // hardware's rate is 18.2065).  Polls that a handler makes during a
    // tick (the mouse, say) do not count against a foreground program
    // waiting for input.
    enum : uint32_t { TICKS_PER_MINUTE = 1092, TICKS_PER_DAY = 0x1800B0 };
    void advance_ticks(uint64_t n);
    void advance_minutes(uint64_t minutes) { advance_ticks(minutes * TICKS_PER_MINUTE); }
    // Ticks since power-on, and the BIOS's count of today's ticks.
    uint64_t ticks() const { return ticks_; }
    uint32_t bios_tick_count() const;
    // The timer's crystal (sim/hardware/timer_clock.h): from now on the
    // ticks it makes due are raised at every interrupt call and at
    // run_due_ticks(), besides those of advance_ticks().  nullptr (the
    // default): the timer moves with advance_ticks() alone.
    void set_timer_clock(std::unique_ptr<TimerClock> clock);
    TimerClock* timer_clock() { return timer_clock_.get(); }
    // The ticks the clock has made due since the last look, raised now (for
    // a front end while it waits; nothing while a tick is being raised).
    void run_due_ticks();
    // Host milliseconds until the clock's next tick, -1 for never (no clock,
    // or one that host time does not move): how long a front end waiting
    // for its user may sleep.
    int ms_to_next_tick();
    // True while a tick's int 08h (and the 1Ch it calls) runs: an interrupt
    // handler sees the devices as they are, and the keyboard and the mouse
    // do not ask their input sources (a front end) for input then.
    bool in_tick() const { return in_tick_ != 0; }

    // --- Multiplex interrupt 2Fh --------------------------------------------------
    // AX = 1600h, the enhanced-mode Windows check: AL = 00h (and AH kept)
    // while none runs, else AL = major, AH = minor version.  Every other
    // 2Fh function returns with the registers as they were, as DOS leaves
    // a multiplex number that no program has taken.
    void set_windows_running(bool on, uint8_t major = 3, uint8_t minor = 10);

    // --- Text screen -----------------------------------------------------------------
    // The active page of the colour text buffer at B800 as the BIOS data
    // area describes it (80 x 25 in mode 03h), whether or not the Q7 is
    // attached.  DOS console output (handles 1 and 2, 02h, 06h, 09h) is
    // drawn there by the BIOS's teletype in text modes, as the CON device
    // does; screen_write() does the same for text that is no program's
    // output (a front end's prompt).  Lines are UTF-8 (code page 437 with
    // the character generator's pictures for 01h-1Fh), trailing blanks cut.
    // These and the teletype behind console_write() are the BIOS's own
    // code (sim/bios/text_bios.cpp), declared here beside the memory they
    // read.
    int screen_cols() const;
    int screen_rows() const;
    TextCell cell(int row, int col) const;  // Fault off the screen
    std::string screen_line(int row) const;
    std::string screen_bytes(int row) const;  // the row's characters, raw
    std::vector<std::string> screen_lines() const;
    std::string screen_text() const;  // screen_lines(), each ended by "\n"
    std::vector<uint8_t> screen_attributes(int row) const;
    CursorPos cursor() const;        // of the active page; row 25 is below the screen
    uint16_t cursor_shape() const;   // CH start line << 8 | CL end line
    void screen_write(const std::string& bytes);
    // Bells rung by teletype output (07h); the teletype counts them.
    unsigned beeps() const { return beeps_; }
    void count_beep() { ++beeps_; }
    // Video mode sets so far (int 10h 00h, VBE 4F02h), for a front end that
    // shows a program's own screen once it has set a mode; the video BIOS
    // counts them.
    void count_mode_set() { ++mode_sets_; }
    uint32_t mode_sets() const { return mode_sets_; }

    // --- Console ---------------------------------------------------------------
    // What programs wrote to the console (handles 1 and 2, functions 02h, 06h,
    // 09h), raw bytes in code page 437.
    const std::string& output() const { return output_; }
    void clear_output() { output_.clear(); }
    void set_output_sink(std::function<void(const char*, size_t)> sink) { sink_ = std::move(sink); }
    void console_write(const char* p, size_t n);
    void console_write(const std::string& s) { console_write(s.data(), s.size()); }
    // Input: the BIOS keyboard buffer and keys queued on the keyboard come
    // first (sim/hardware/keyboard.h); then bytes queued here; when they run out,
    // the line source (if any) is asked for one more line (given without
    // line end).  Bytes fed here do not pass through int 09h.  The DOS
    // reads them with Dos::console_read().
    void feed_input(const std::string& bytes);
    // Bytes the user types later: held back from the next `polls` console
    // status polls (int 21h 06h/0Bh) that find no input, then readable.  A
    // program that waits for a key (01h, 07h, 08h, 0Ah, handle 0) gets them
    // at once.  Chunks keep their order, and bytes fed with feed_input()
    // while chunks are held come after them.  A program that throws away
    // waiting keys before it asks (a "press any key" after a long drawing)
    // needs its answer fed this way.
    void feed_input_later(const std::string& bytes, uint32_t polls = 1);
    void set_line_source(std::function<bool(std::string&)> source) { line_source_ = std::move(source); }
    // Called when a program asks for console input and the script is empty,
    // before the line source: a front end may feed_input() keys there (or
    // leave it to the line source).  `wait` is true for a read that waits
    // for a key, false for a status poll.
    void set_input_wanted(std::function<void(bool wait)> hook) { input_wanted_ = std::move(hook); }
    // The console script alone (feed_input, feed_input_later, the line
    // source), without the keyboard: for the keyboard BIOS and the DOS.
    bool script_read(uint8_t& c);
    bool script_ready();
    bool script_peek(size_t i, uint8_t& c) const;

    // --- Text trace ----------------------------------------------------------------
    // Every text a program's graphics layer draws (pc::trace_text): its
    // position (top left for font text, the text cursor's pixel for BIOS-font
    // text), colour, font cell height and width, and the bytes.  Without a
    // sink the calls are dropped.
    struct TextTrace {
        int16_t x, y, colour, height, width;
        std::string text;
    };
    void set_text_trace(std::function<void(const TextTrace&)> sink) { text_trace_ = std::move(sink); }
    void trace_text(const TextTrace& t) {
        if (text_trace_) text_trace_(t);
    }

    // --- Waiting for input ---------------------------------------------------------
    // A poll of an input device (a console status call, the keyboard BIOS,
    // the mouse) that found nothing: after POLL_LIMIT of them with no input
    // in between, the run ends with a fault naming `what`.
    enum : uint32_t { POLL_LIMIT = 100000 };
    void idle_poll(const char* what);
    // Input arrived (a key read, a mouse step taken): the count starts again.
    void input_activity() { idle_polls_ = 0; }
    // The run ends: the program waits for input that the script never gives.
    [[noreturn]] void input_exhausted(const char* what) const;

    // --- Virtual clock (never the host's) -----------------------------------
    DateTime clock() const { return clock_; }
    // Also sets the BIOS tick count to the time of day.
    void set_clock(const DateTime& t);
    // The date and time alone, the BIOS tick count as it is (what DOS's
    // set date and set time do here).
    void set_clock_time(const DateTime& t) { clock_ = t; }

private:
    uint8_t read_port(uint16_t port);
    void install_timer();
    void bios_tick();
    void raise_tick();
    void screen_put(uint8_t c);

    std::vector<uint8_t> mem_;
    MemoryWatch* watch_ = nullptr;
    std::map<uint32_t, Callback> callbacks_;
    std::vector<uint64_t> callback_bits_ = std::vector<uint64_t>(MEMORY_SIZE / 64, 0);
    std::array<uint64_t, 256> interrupt_counts_{};
    std::unique_ptr<Cpu> cpu_;
    std::map<uint16_t, std::pair<std::function<uint8_t()>, std::function<void(uint8_t)>>> ports_;
    bool if_ = true;

    std::string output_;
    std::function<void(const char*, size_t)> sink_;
    std::string input_;
    std::function<bool(std::string&)> line_source_;
    std::function<void(bool)> input_wanted_;
    std::function<void(const TextTrace&)> text_trace_;
    uint32_t mode_sets_ = 0;
    bool script_waiting_ = false;
    bool input_eof_ = false;
    uint32_t idle_polls_ = 0;

    DateTime clock_;

    struct LaterInput {
        std::string bytes;
        uint32_t polls;
    };
    std::vector<LaterInput> later_input_;

    std::vector<Event> events_;
    bool log_port_reads_ = false;
    bool log_events_ = true;
    uint64_t port_accesses_ = 0;
    uint64_t display_changes_ = 0;
    std::unique_ptr<Q7> q7_;
    std::unique_ptr<Mouse> mouse_;
    std::unique_ptr<Keyboard> keyboard_;

    uint64_t ticks_ = 0;
    std::unique_ptr<TimerClock> timer_clock_;
    uint64_t clock_ticks_raised_ = 0;  // of timer_clock_'s ticks_due()
    int in_tick_ = 0;
    bool tick_pending_ = false;
    uint32_t tick_fraction_ = 0;
    unsigned beeps_ = 0;
    uint8_t windows_major_ = 0, windows_minor_ = 0;
};

}  // namespace sim
