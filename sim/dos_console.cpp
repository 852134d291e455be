// The console: CON output captured (and passed to the front end's sink)
// and drawn on the text screen, input from the keyboard and a script.
//
// Input comes from the BIOS keyboard buffer first, then from keys queued
// on the keyboard (typed through int 09h one at a time as the buffer runs
// dry), see sim/keyboard.h; an extended key from the buffer reads as 00h
// and then its scan code, Ctrl+Break's 0000h as 03h.  Then from bytes
// queued with feed_input() and, when those run out,
// from the line source, one line at a time (ended by a carriage return, as
// Enter gives it).  Reading handle 0 is DOS's cooked mode: a whole line is
// taken, backspace edits it, and the program receives it with CR LF.  Input
// is not echoed to the captured output.  0Ch empties the BIOS keyboard
// buffer (keys typed before) and runs the read function it is given; it does
// not throw away the queued keys or the script: they stand for keys typed
// later.
//
// Bytes fed "later" (feed_input_later) are held back from a given number of
// status polls that find nothing, so that a program which first empties
// the keyboard and then waits for a key gets its answer after the emptying;
// a function that waits for a key takes them at once.
//
// Determinism: when the script has nothing more, a function that waits for a
// key faults at once; a program that keeps polling (06h, 0Bh, and the mouse
// through the same count) or keeps reading handle 0 at its end faults after
// POLL_LIMIT tries.
#include "sim/dos.h"
#include "sim/keyboard.h"

namespace sim {

void Machine::console_write(const char* p, size_t n) {
    output_.append(p, n);
    if (sink_) sink_(p, n);
    for (size_t i = 0; i < n; ++i) screen_put(static_cast<uint8_t>(p[i]));
}

void Machine::feed_input(const std::string& bytes) {
    if (!later_input_.empty())
        later_input_.push_back(LaterInput{bytes, 0});
    else
        input_ += bytes;
    input_eof_ = false;
}

void Machine::feed_input_later(const std::string& bytes, uint32_t polls) {
    later_input_.push_back(LaterInput{bytes, polls});
    input_eof_ = false;
}

void Machine::idle_poll(const char* what) {
    if (++idle_polls_ > POLL_LIMIT) Dos::input_exhausted(*this, what);
}

bool Machine::console_input_ready() {
    if (pending_scan_ >= 0 || !keyboard_->buffer_empty()) return true;
    // One queued key per poll; one that a resident handler takes out
    // leaves nothing this time.
    if (keyboard_->type_queued()) return !keyboard_->buffer_empty();
    return script_ready();
}

bool Machine::console_read(uint8_t& c) {
    if (pending_scan_ >= 0) {
        c = static_cast<uint8_t>(pending_scan_);
        pending_scan_ = -1;
        return true;
    }
    uint16_t w;
    while (!keyboard_->buffer_take(w))
        if (!keyboard_->type_queued()) return script_read(c);
    idle_polls_ = 0;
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

bool Machine::script_peek(size_t i, uint8_t& c) const {
    if (i >= input_.size()) return false;
    c = static_cast<uint8_t>(input_[i]);
    return true;
}

bool Machine::script_ready() {
    if (input_.empty() && !later_input_.empty()) {
        LaterInput& next = later_input_.front();
        if (next.polls > 0) {
            --next.polls;
            return false;
        }
        input_ += next.bytes;
        later_input_.erase(later_input_.begin());
    }
    if (input_.empty() && later_input_.empty() && input_wanted_ && !input_eof_) input_wanted_(script_waiting_);
    if (input_.empty() && later_input_.empty() && line_source_ && !input_eof_) {
        std::string line;
        if (line_source_(line))
            input_ += line + "\r";
        else
            input_eof_ = true;
    }
    return !input_.empty();
}

bool Machine::script_read(uint8_t& c) {
    // Waiting for a key: held-back bytes arrive now.
    while (input_.empty() && !later_input_.empty()) {
        input_ += later_input_.front().bytes;
        later_input_.erase(later_input_.begin());
    }
    script_waiting_ = true;
    bool ready = script_ready();
    script_waiting_ = false;
    if (!ready) return false;
    c = static_cast<uint8_t>(input_[0]);
    input_.erase(0, 1);
    idle_polls_ = 0;
    return true;
}

void Dos::input_exhausted(Machine& m, const char* what) {
    (void)m;
    fault("%s: the program waits for console input (or a mouse click) that the script never gives", what);
}

uint16_t Dos::con_read(Machine& m, uint16_t seg, uint16_t off, uint16_t n) {
    if (m.con_line_.empty()) {
        std::string line;
        uint8_t c;
        bool got = false, ended = false;
        while (m.console_read(c)) {
            got = true;
            if (c == '\r' || c == '\n') {
                ended = true;
                break;
            }
            if (c == 8) {
                if (!line.empty()) line.pop_back();
                continue;
            }
            line += static_cast<char>(c);
        }
        if (!got) {
            m.idle_poll("read from handle 0");
            return 0;
        }
        m.con_line_ = ended ? line + "\r\n" : line;
    }
    uint16_t k = static_cast<uint16_t>(std::min<size_t>(n, m.con_line_.size()));
    uint8_t* dst = m.host_pointer(seg, off, k);
    std::copy(m.con_line_.begin(), m.con_line_.begin() + k, dst);
    m.con_line_.erase(0, k);
    return k;
}

void Dos::install_console(Machine& m) {
    auto out_char = [&m](uint8_t c) {
        char ch = static_cast<char>(c);
        m.console_write(&ch, 1);
    };
    auto wait_key = [&m](const char* fn) {
        uint8_t c;
        if (!m.console_read(c)) input_exhausted(m, fn);
        return c;
    };
    auto poll = [&m]() {
        if (m.console_input_ready()) return true;
        m.idle_poll("console status poll");
        return false;
    };

    // 01h: read a key with echo.
    m.set_dos_function(0x01, [wait_key, out_char](pc::Regs& r) {
        r.al = wait_key("int 21h/01h");
        out_char(r.al);
    });
    // 02h: write DL.
    m.set_dos_function(0x02, [out_char](pc::Regs& r) {
        out_char(r.dl);
        r.al = r.dl;
    });
    // 06h: DL=FFh reads a key if one is waiting (ZF clear) or sets ZF;
    // otherwise writes DL.
    m.set_dos_function(0x06, [&m, out_char, poll](pc::Regs& r) {
        if (r.dl != 0xFF) {
            out_char(r.dl);
            r.al = r.dl;
            return;
        }
        uint8_t c;
        if (poll() && m.console_read(c)) {
            r.al = c;
            r.flags &= ~pc::FLAG_ZF;
        } else {
            r.al = 0;
            r.flags |= pc::FLAG_ZF;
        }
    });
    // 07h, 08h: read a key without echo.
    m.set_dos_function(0x07, [wait_key](pc::Regs& r) { r.al = wait_key("int 21h/07h"); });
    m.set_dos_function(0x08, [wait_key](pc::Regs& r) { r.al = wait_key("int 21h/08h"); });
    // 09h: write the '$'-ended string at DS:DX.
    m.set_dos_function(0x09, [&m](pc::Regs& r) {
        std::string s;
        for (uint32_t i = 0;; ++i) {
            if (i >= 0x10000) fault("int 21h/09h: no '$' in the segment at %04X:%04X", r.ds, r.dx);
            uint8_t c = m.read8(r.ds, static_cast<uint16_t>(r.dx + i));
            if (c == '$') break;
            s += static_cast<char>(c);
        }
        // The text goes to standard output, as DOS sends it: through handle
        // 1, so that a redirection to a file catches it too.
        auto write = m.dos_function(0x40);
        pc::Regs w = r;
        w.ah = 0x40;
        w.bx = 1;
        w.cx = static_cast<uint16_t>(s.size());
        if (write && !s.empty())
            write(w);
        else
            m.console_write(s);
        r.al = '$';
    });
    // 0Ah: buffered line input into DS:DX (byte 0 room, byte 1 count read).
    m.set_dos_function(0x0A, [&m, wait_key](pc::Regs& r) {
        uint8_t room = m.read8(r.ds, r.dx);
        if (room == 0) return;
        std::string line;
        for (;;) {
            uint8_t c = wait_key("int 21h/0Ah");
            if (c == '\r' || c == '\n') break;
            if (c == 8) {
                if (!line.empty()) line.pop_back();
                continue;
            }
            if (line.size() + 1 < room) line += static_cast<char>(c);
        }
        m.console_write(line + "\r");
        m.write8(r.ds, static_cast<uint16_t>(r.dx + 1), static_cast<uint8_t>(line.size()));
        for (size_t i = 0; i < line.size(); ++i)
            m.write8(r.ds, static_cast<uint16_t>(r.dx + 2 + i), static_cast<uint8_t>(line[i]));
        m.write8(r.ds, static_cast<uint16_t>(r.dx + 2 + line.size()), '\r');
    });
    // 0Bh: AL = FFh when a key is waiting, else 00h.
    m.set_dos_function(0x0B, [poll](pc::Regs& r) { r.al = poll() ? 0xFF : 0x00; });
    // 0Ch: empty the keyboard buffer, then run input function AL (01h,
    // 06h, 07h, 08h, 0Ah; another AL only empties it).
    m.set_dos_function(0x0C, [&m](pc::Regs& r) {
        m.keyboard_->clear_buffer();
        m.pending_scan_ = -1;
        uint8_t fn = r.al;
        if (fn != 0x01 && fn != 0x06 && fn != 0x07 && fn != 0x08 && fn != 0x0A) {
            r.al = 0;
            return;
        }
        r.ah = fn;
        m.dos_fn_[fn](r);
    });
}

}  // namespace sim
