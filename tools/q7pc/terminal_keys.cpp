// q7pc's input from the terminal (see tools/q7pc/terminal_keys.h).
#include "tools/q7pc/terminal_keys.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "tools/q7pc/prompt.h"

namespace q7pc {

namespace {

// Ctrl-\ (FS): q7pc's own way out.
const std::string QUIT_BYTE = "\x1c";

}  // namespace

void quit_from_terminal(const char* why) {
    std::fprintf(stderr, "\r\nq7pc: ended by %s\r\n", why);
    std::fflush(stdout);
    std::exit(130);
}

void TerminalKeys::enter_raw() {
    if (raw_.active()) return;
    term_.finish();
    raw_.enter();
}

bool TerminalKeys::none_typed() const {
    struct pollfd p = {0, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void TerminalKeys::read(int timeout_ms, std::vector<sim::KeyStroke>& keys) {
    bool eof = false;
    for (const TermKey& k : raw_.read_keys(timeout_ms, eof)) {
        if (k.bytes == QUIT_BYTE) quit_from_terminal();
        if (k.key.scan) keys.push_back(k.key);
    }
    if (eof) gone_ = true;
}

void TerminalKeys::keep_typed_ahead() {
    // The PC's keys first: they were typed before anything the editor holds.
    // Each queued key is typed through interrupt 09h, as it would have been
    // had the program read on, and taken out of the BIOS buffer as the
    // editor's byte (the characters and Enter and Backspace; a key with no
    // character of its own is dropped).
    sim::Keyboard& kb = m_.keyboard();
    std::string ahead;
    auto take = [&] {
        for (uint16_t word : m_.bios_keyboard_buffer()) {
            char c = static_cast<char>(word & 0xFF);
            if ((c >= 0x20 && c < 0x7F) || c == '\r') ahead += c;
            if (c == '\b') ahead += '\x7f';
        }
        kb.clear_buffer();
    };
    take();
    while (kb.queued() > 0) {
        kb.type_queued(false);
        take();
    }
    edit_bytes_.insert(0, ahead);
}

bool TerminalKeys::prompt_byte(char& c) {
    while (edit_bytes_.empty()) {
        if (gone_) return false;
        bool eof = false;
        // The host sleeps until a key comes or the timer's next tick is
        // due; the ticks that came meanwhile are the PC's (a resident
        // timer handler may put the monitor to sleep).
        std::vector<TermKey> keys = raw_.read_keys(m_.ms_to_next_tick(), eof);
        try {
            m_.run_due_ticks();
            if (term_.show_monitor()) edit_bytes_ += LineEditor::REDRAW;
            for (const TermKey& k : keys) {
                if (k.bytes == QUIT_BYTE) quit_from_terminal();
                if (k.key.scan) {
                    m_.keyboard().type(k.key);
                    bool reached = !m_.keyboard().buffer_empty();
                    m_.keyboard().clear_buffer();
                    // Esc alone is DOS's Esc for the editor, not the
                    // prefix of the next key.
                    bool lone_esc = k.key.scan == sim::key::ESC && k.key.mods == 0 && k.bytes == "\x1b";
                    if (reached) edit_bytes_ += lone_esc ? std::string(LineEditor::ESCAPE) : k.bytes;
                } else if (!k.bytes.empty() && static_cast<unsigned char>(k.bytes[0]) == 0x1B) {
                    edit_bytes_ += k.bytes;  // a sequence the PC has no key for: the editor's
                }
            }
            // A key that woke the monitor: the PC's screen again.  A
            // resident program that drew over the prompt and has put back
            // what was there: the editor draws its line again.
            if (term_.show_monitor()) edit_bytes_ += LineEditor::REDRAW;
            if (term_.after_prompt_keys()) edit_bytes_ += LineEditor::REDRAW;
        } catch (const sim::Fault& f) {
            std::fprintf(stderr, "\r\nq7pc: %s\r\n", f.what());
            edit_bytes_ += LineEditor::REDRAW;
        }
        if (eof) gone_ = true;
    }
    c = edit_bytes_[0];
    edit_bytes_.erase(0, 1);
    return true;
}

}  // namespace q7pc
