// DOS's console: the console functions of int 21h (01h-0Ch) and CON read
// through a handle, over the machine's console (sim/hardware/hardware.h: output
// captured and drawn on the text screen, the input script).
//
// Input comes from the BIOS keyboard buffer first, then from keys queued
// on the keyboard (typed through int 09h one at a time as the buffer runs
// dry), see sim/hardware/keyboard.h; an extended key from the buffer reads as 00h
// and then its scan code, Ctrl+Break's 0000h as 03h.  Then from the
// machine's console script (Hardware::feed_input, the line source).  Reading
// handle 0 is DOS's cooked mode: a whole line is taken, echoed as it is
// typed, backspace edits it (on the screen too), and the program receives
// it with CR LF.  0Ah echoes likewise, 01h echoes its key, 06h, 07h and
// 08h do not.  0Ch empties the BIOS keyboard buffer (keys typed before)
// and runs the read function it is given; it does not throw away the queued
// keys or the script: they stand for keys typed later.
//
// Ctrl-C.  Every console function but 06h and 07h checks for it: the
// character 03h read (Ctrl+C, or Ctrl+Break's 0000h) by 01h, 08h, 0Ah and
// handle 0, the same waiting at the head of the BIOS buffer for 0Bh and
// the output functions (02h, 09h, writes to CON).  With BREAK ON every
// function above 0Ch looks at the head of the BIOS buffer too
// (break_check).  It is taken out, "^C" CR LF is echoed and int 23h is
// called through the vector table: DOS's own handler ends the program
// (exit code 0, termination type 1); a program's handler that returns with
// CF clear (an IRET) has the function started again (CtrlCRestart, caught
// by the int 21h dispatcher).
//
// Determinism: when the script has nothing more, a function that waits for a
// key faults at once; a program that keeps polling (06h, 0Bh) or keeps
// reading handle 0 at its end faults after Hardware::POLL_LIMIT tries.
#include <algorithm>

#include "sim/dos/dos.h"
#include "sim/hardware/keyboard.h"

namespace sim {

bool Dos::console_input_ready() {
    if (pending_scan_ >= 0 || !m_.keyboard().buffer_empty()) return true;
    // One queued key per poll; one that a resident handler takes out
    // leaves nothing this time.
    if (m_.keyboard().type_queued()) return !m_.keyboard().buffer_empty();
    return m_.script_ready();
}

bool Dos::console_read(uint8_t& c) {
    read_scan_ = false;
    if (pending_scan_ >= 0) {
        c = static_cast<uint8_t>(pending_scan_);
        pending_scan_ = -1;
        read_scan_ = true;
        return true;
    }
    uint16_t w;
    while (!m_.keyboard().buffer_take(w))
        if (!m_.keyboard().type_queued()) return m_.script_read(c);
    m_.input_activity();
    uint8_t ch = static_cast<uint8_t>(w), scan = static_cast<uint8_t>(w >> 8);
    if (w == 0) {
        c = 0x03;  // Ctrl+Break
    } else if ((ch == 0x00 || ch == 0xE0) && scan) {
        c = 0;
        pending_scan_ = scan;
    } else {
        c = ch;
    }
    return true;
}

// The one line editor of DOS's console input (0Ah and reads of handle 0):
// each character echoed as it is typed, Backspace taking the last one back
// on the screen too, a character with no room left (more than `room`)
// beeping, an extended key giving nothing; Ctrl-C acted on.  True when
// Enter ended the line.  With `fn` a key is waited for (the run ends, the
// script being dry, with a fault naming `fn`); without, the line ends
// unfinished when the input runs out, and `got` tells whether any key came.
bool Dos::edit_line(std::string& line, size_t room, const char* fn, bool* got) {
    for (;;) {
        uint8_t c;
        if (fn)
            c = wait_key(fn);
        else if (!console_read(c))
            return false;
        if (got) *got = true;
        if (is_ctrl_c(c)) ctrl_c();
        if (c == '\r' || c == '\n') return true;
        if (c == 0 && !read_scan_) {
            // An extended key: its scan code is no character of the line.
            if (fn) wait_key(fn);
            else console_read(c);
            continue;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                m_.console_write("\b \b");
            }
            continue;
        }
        if (line.size() < room) {
            line += static_cast<char>(c);
            out_char(c);
        } else {
            out_char(0x07);
        }
    }
}

uint16_t Dos::con_read(uint16_t seg, uint16_t off, uint16_t n) {
    if (con_line_.empty()) {
        std::string line;
        bool got = false;
        bool ended = edit_line(line, std::string::npos, nullptr, &got);
        if (!got) {
            m_.idle_poll("read from handle 0");
            return 0;
        }
        if (ended) m_.console_write("\r\n");
        con_line_ = ended ? line + "\r\n" : line;
    }
    uint16_t k = static_cast<uint16_t>(std::min<size_t>(n, con_line_.size()));
    uint8_t* dst = m_.host_pointer(seg, off, k);
    std::copy(con_line_.begin(), con_line_.begin() + k, dst);
    con_line_.erase(0, k);
    return k;
}

void Dos::out_char(uint8_t c) {
    char ch = static_cast<char>(c);
    m_.console_write(&ch, 1);
}

uint8_t Dos::wait_key(const char* fn) {
    uint8_t c;
    if (!console_read(c)) m_.input_exhausted(fn);
    return c;
}

bool Dos::poll() {
    if (console_input_ready()) return true;
    m_.idle_poll("console status poll");
    return false;
}

bool Dos::ctrl_c_waiting() {
    if (pending_scan_ >= 0) return false;
    std::vector<uint16_t> words = m_.keyboard().buffer();
    if (words.empty()) return false;
    return words[0] == 0x0000 || (words[0] & 0xFF) == 0x03;
}

void Dos::check_ctrl_c() {
    if (!ctrl_c_waiting()) return;
    uint16_t w;
    m_.keyboard().buffer_take(w);
    ctrl_c();
}

// BREAK ON: DOS also looks for a Ctrl-C waiting in the BIOS buffer as it
// begins any function above 0Ch (file reads and writes, vectors, exec ...);
// the console functions 01h..0Ch check on their own terms (06h and 07h
// never).  33h (the setting itself) and the PSP functions 51h and 62h,
// which DOS answers at once without going to its own stack, are not
// checked.
void Dos::break_check(uint8_t fn) {
    if (!break_flag_ || fn <= 0x0C) return;
    if (fn == 0x33 || fn == 0x51 || fn == 0x62) return;
    check_ctrl_c();
}

void Dos::ctrl_c() {
    con_line_.clear();
    m_.console_write("^C\r\n");
    pc::Regs r = {};
    m_.intcall(0x23, r);
    // DOS's own handler ends the program itself; a program's handler that
    // sets CF asks DOS to end it.
    if (r.flags & pc::FLAG_CF) terminate(0, 1, 0);
    throw CtrlCRestart{};
}

// 01h: read a key with echo.
void Dos::dos_01h_read_echo(pc::Regs& r) {
    r.al = wait_key("int 21h/01h");
    if (is_ctrl_c(r.al)) ctrl_c();
    out_char(r.al);
}

// 02h: write DL.
void Dos::dos_02h_write_char(pc::Regs& r) {
    check_ctrl_c();
    out_char(r.dl);
    r.al = r.dl;
}

// 06h: DL=FFh reads a key if one is waiting (ZF clear) or sets ZF; otherwise
// writes DL.
void Dos::dos_06h_direct_io(pc::Regs& r) {
    if (r.dl != 0xFF) {
        out_char(r.dl);
        r.al = r.dl;
        return;
    }
    uint8_t c;
    if (poll() && console_read(c)) {
        r.al = c;
        r.flags &= ~pc::FLAG_ZF;
    } else {
        r.al = 0;
        r.flags |= pc::FLAG_ZF;
    }
}

// 07h, 08h: read a key without echo.
// 07h gives Ctrl-C as the character 03h; 08h acts on it.
void Dos::dos_07h_read_raw(pc::Regs& r) { r.al = wait_key("int 21h/07h"); }
void Dos::dos_08h_read(pc::Regs& r) {
    r.al = wait_key("int 21h/08h");
    if (is_ctrl_c(r.al)) ctrl_c();
}

// 09h: write the '$'-ended string at DS:DX.
void Dos::dos_09h_write_string(pc::Regs& r) {
    check_ctrl_c();
    std::string s;
    for (uint32_t i = 0;; ++i) {
        if (i >= 0x10000) fault("int 21h/09h: no '$' in the segment at %04X:%04X", r.ds, r.dx);
        uint8_t c = m_.read8(r.ds, static_cast<uint16_t>(r.dx + i));
        if (c == '$') break;
        s += static_cast<char>(c);
    }
    // The text goes to standard output, as DOS sends it: through handle 1,
    // so that a redirection to a file catches it too.
    Callback write = function(0x40);
    pc::Regs w = r;
    w.ah = 0x40;
    w.bx = 1;
    w.cx = static_cast<uint16_t>(s.size());
    if (write && !s.empty())
        write(w);
    else
        m_.console_write(s);
    r.al = '$';
}

// 0Ah: buffered line input into DS:DX (byte 0 room, byte 1 count read).
// Each character is echoed as it is typed; Backspace takes the last one
// back on the screen too; a character with no room left beeps; Enter
// echoes CR.  Extended keys give nothing.
void Dos::dos_0Ah_read_line(pc::Regs& r) {
    uint8_t room = m_.read8(r.ds, r.dx);
    if (room == 0) return;
    std::string line;
    edit_line(line, room - 1u, "int 21h/0Ah", nullptr);
    out_char('\r');
    m_.write8(r.ds, static_cast<uint16_t>(r.dx + 1), static_cast<uint8_t>(line.size()));
    for (size_t i = 0; i < line.size(); ++i)
        m_.write8(r.ds, static_cast<uint16_t>(r.dx + 2 + i), static_cast<uint8_t>(line[i]));
    m_.write8(r.ds, static_cast<uint16_t>(r.dx + 2 + line.size()), '\r');
}

// 0Bh: AL = FFh when a key is waiting, else 00h.
// A waiting Ctrl-C is acted on, not reported (also one at the head of
// the console script).
void Dos::dos_0Bh_status(pc::Regs& r) {
    bool ready = poll();
    check_ctrl_c();
    uint8_t c;
    if (ready && m_.keyboard().buffer_empty() && pending_scan_ < 0 && m_.script_peek(0, c) && c == 0x03) {
        m_.script_read(c);
        ctrl_c();
    }
    r.al = ready ? 0xFF : 0x00;
}

// 0Ch: empty the keyboard buffer, then run input function AL (01h, 06h, 07h,
// 08h, 0Ah; another AL only empties it).
void Dos::dos_0Ch_flush_and_read(pc::Regs& r) {
    m_.keyboard().clear_buffer();
    pending_scan_ = -1;
    uint8_t fn = r.al;
    if (fn != 0x01 && fn != 0x06 && fn != 0x07 && fn != 0x08 && fn != 0x0A) {
        r.al = 0;
        return;
    }
    r.ah = fn;
    fn_[fn](r);
}

}  // namespace sim
