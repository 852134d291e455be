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

bool TerminalKeys::prompt_byte(char& c) {
    while (edit_bytes_.empty()) {
        if (gone_) return false;
        bool eof = false;
        std::vector<TermKey> keys = raw_.read_keys(-1, eof);
        try {
            for (const TermKey& k : keys) {
                if (k.bytes == QUIT_BYTE) quit_from_terminal();
                if (k.key.scan) {
                    m_.keyboard().type(k.key);
                    bool reached = !m_.keyboard().buffer_empty();
                    m_.keyboard().clear_buffer();
                    if (reached) edit_bytes_ += k.bytes;
                } else if (!k.bytes.empty() && static_cast<unsigned char>(k.bytes[0]) == 0x1B) {
                    edit_bytes_ += k.bytes;  // a sequence the PC has no key for: the editor's
                }
            }
            // A resident program that drew over the prompt and has put
            // back what was there: the editor draws its line again.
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
