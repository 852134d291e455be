// The keyboard of the simulated PC: the keyboard controller (port 60h the
// last scan code, port 64h the status with bit 0 "output buffer full" until
// 60h is read), a US keyboard typed by the script, and the BIOS's keyboard
// interrupt 09h and keyboard service 16h.
//
// Typing.  press(scan) puts the key's make code (scan code set 1, the codes
// below) into port 60h and raises interrupt 09h through the vector table, so
// a program's resident handler on 09h runs and reaches the BIOS by chaining;
// release(scan) does the same with the break code (scan | 80h).  While the
// interrupt flag is clear (pc::cli) the codes wait and are raised, in order,
// at the next pc::sti.  type_key() holds the modifiers down around one
// press and release; type_text() types characters through the US layout.
//
// The BIOS's int 09h reads port 60h, keeps the shift flags at 0040:0017
// (bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock, 5 Num
// Lock, 6 Caps Lock, 7 Insert) and 0040:0018 (keys held: 0 Ctrl, 1 Alt,
// 4..7 Scroll, Num, Caps, Insert) and, for a press that gives a key,
// stores the word scan << 8 | character in the keyboard buffer: 16 words
// at 0040:001E..003D, head at 0040:001A (next to read), tail at 0040:001C
// (next free), wrapping; a key that finds the buffer full (15 waiting) is
// dropped and counted (a real BIOS beeps).  Releases store nothing; Alt+P
// stores 1900h, Alt with a letter or digit its scan code and 00h, a
// function or cursor key 00h as its character.  The cursor and editing keys
// are those of the numeric keypad (Num Lock off at power-on): Num Lock or
// Shift turns them into digits.  Ctrl+Break empties the buffer, sets bit 7
// of 0040:0071, calls int 1Bh and stores 0000h.  Ctrl+Alt+Del and keys the
// table lacks store nothing.
//
// Int 16h: 00h/10h wait for a key and take it (AX = the word; 00h gives
// character 00h where 10h would give E0h), 01h/11h look at the next one
// (ZF clear, AX = the word; ZF set when there is none), 02h AL = the shift
// flags, 12h also AH = the held keys, 05h stores CX (AL = 00h, or 01h when
// the buffer is full).
//
// Where keys come from, in this order: the BIOS buffer; then keys queued
// with queue() (the user typing while a program waits), each typed through
// int 09h when a reader finds the buffer empty - one per status poll, as
// many as it takes for a reader that waits, so a key a resident handler
// takes out is never seen by the foreground program; when the queue is
// empty too, the input source (set_input_source(): a front end with a user
// at its keyboard) is asked for the keys typed meanwhile and queues them;
// then the console script of Hardware::feed_input() and the line source,
// which do not pass through int 09h (the character's scan code comes from the US layout, a
// 00h byte and the next byte give an extended key).  DOS console input
// (21h 01h, 06h, 07h, 08h, 0Ah, 0Bh, handle 0) reads the same three
// sources in the same order; an extended key from the buffer reaches it
// as 00h and then the scan code.  21h/0Ch empties the buffer first (keys
// typed before), not the queue or the script (keys typed later).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "pc/types.h"

namespace sim {

class Hardware;

// Scan codes (set 1 make codes) of the keys this keyboard has: the
// programs' own names (pc/keys.h).
namespace key = pc::key;

// Modifiers held around a key by type_key().
enum : uint8_t { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4 };

struct KeyStroke {
    uint8_t scan = 0;
    uint8_t mods = 0;
};

class Keyboard {
public:
    explicit Keyboard(Hardware& m);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // --- The user's keys ---------------------------------------------------
    void press(uint8_t scan);
    void release(uint8_t scan);
    // Modifiers down (Ctrl, Alt, Shift), the key down and up, modifiers up.
    void type(const KeyStroke& k);
    void type_key(uint8_t scan, uint8_t mods = 0) { type(KeyStroke{scan, mods}); }
    // A key by name (see parse()); Fault for a name this keyboard lacks.
    void type_key(const std::string& name);
    // Each byte through the US layout ("\r" Enter, "\x1B" Esc, "\b"
    // Backspace, "\t" Tab, capitals with Shift); Fault for a byte no key
    // gives.
    void type_text(const std::string& text);

    // Keys typed while a program waits (see the top of this file).
    void queue(const std::vector<KeyStroke>& keys);
    // The input source: asked, when a reader finds the BIOS buffer and the
    // queue empty, to queue() what the user typed since.  `wait` is true for a
    // reader that waits for a key (it may block until the user types one;
    // queuing nothing then means no key will ever come), false for a status
    // poll (it comes back at once, or after idling the host briefly, with
    // or without keys).  A reader waits when it took from the buffer
    // (buffer_take) and found nothing right before asking type_queued();
    // after buffer_empty() it polls.  Not asked again from inside itself,
    // nor while a timer tick is raised (Hardware::in_tick()).
    // Instead of queuing keys the source may press and release them itself
    // (press(), release(): a window's key events, modifiers held as the
    // user holds them); the reader then finds what reached the buffer.
    void set_input_source(std::function<void(bool wait)> source) { source_ = std::move(source); }
    void queue_text(const std::string& text);
    size_t queued() const { return queue_.size(); }
    void clear_queue() { queue_.clear(); }

    // --- What the BIOS holds -------------------------------------------------
    // The words waiting in the BIOS buffer, oldest first.
    std::vector<uint16_t> buffer() const;
    void clear_buffer();
    // Port 60h as the controller holds it, and keys lost to a full buffer.
    uint8_t port60() const { return port60_; }
    unsigned dropped() const { return dropped_; }

    // --- Names and the layout ------------------------------------------------
    // "Alt+P", "Esc", "Enter", "Up", "+", "a", "F1", "Shift+Tab", "Ctrl+C",
    // "KP+" (case does not matter; a letter names its key, so "A" types
    // "a" and "Shift+A" types "A").  False for a name this keyboard lacks.
    static bool parse(const std::string& name, KeyStroke& out);
    // The key that types `c` on the US layout (with Shift where needed).
    static bool stroke_for_char(uint8_t c, KeyStroke& out);
    // The word the BIOS stores for `scan` with these shift flags (0040:0017);
    // 0 when it stores nothing.
    static uint16_t translate(uint8_t scan, uint8_t flags);
    // "1900h Alt+P"-style description of a buffer word for reports.
    static std::string describe(uint16_t word);

    // --- The BIOS side (installed by Hardware) ---------------------------------
    void int09(pc::Regs& r);
    void int16(pc::Regs& r);
    // Raise the interrupts waiting for the interrupt flag.
    void deliver_pending();
    // Readers: the next key word for a reader that waits (false when no
    // source has one), a look at it, and DOS's view as bytes.
    bool take_key(uint16_t& word);
    bool peek_key(uint16_t& word);
    bool buffer_take(uint16_t& word);
    bool buffer_empty() const;
    // One queued key typed (false when none is queued and the input
    // source, if any, queued none either); the reader waits or polls as told
    // by its last look at the buffer (see set_input_source), or as `wait`
    // says.
    bool type_queued();
    bool type_queued(bool wait);

private:
    void raise(uint8_t code);
    bool store(uint16_t word);
    uint8_t bda(uint16_t off) const;
    void set_bda(uint16_t off, uint8_t v);

    Hardware& m_;
    uint8_t port60_ = 0;
    bool full_ = false;  // controller output buffer full
    std::deque<uint8_t> pending_;
    std::deque<KeyStroke> queue_;
    unsigned dropped_ = 0;
    std::function<void(bool)> source_;
    bool in_source_ = false;
    mutable bool reader_waits_ = false;  // the last look at the buffer was a take that found nothing
};

}  // namespace sim
