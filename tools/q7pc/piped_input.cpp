// q7pc's input from standard input's lines (see tools/q7pc/piped_input.h).
#include "tools/q7pc/piped_input.h"

#include <poll.h>

#include <iostream>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"
#include "tools/q7pc/terminal.h"

namespace q7pc {

bool read_stdin_line(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool stdin_line_waiting() {
    if (std::cin.rdbuf()->in_avail() > 0) return true;
    struct pollfd p = {0, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool PipedInput::next_line(std::string& line) {
    if (ended_) return false;
    if (!read_stdin_line(line)) {
        ended_ = true;
        return false;
    }
    return true;
}

void PipedInput::type_line(const std::string& line) {
    std::vector<sim::KeyStroke> keys;
    std::string error;
    if (!text_keys(line + "\r", keys, error)) {
        term_.note("q7pc: " + error + " in the keys \"" + line + "\"");
        return;
    }
    m_.keyboard().queue(keys);
}

void PipedInput::add_items(const std::string& line) {
    std::vector<InputItem> items;
    std::string error;
    if (!decode_piped_line(line, items, error)) {
        term_.note("q7pc: " + error + " in the keys \"" + line + "\"");
        return;
    }
    items_.insert(items_.end(), items.begin(), items.end());
}

bool PipedInput::deliver(bool keyboard_waits) {
    bool given = false;
    sim::Mouse* ms = m_.mouse();
    while (!items_.empty()) {
        // What came before is used up: keys read, a click's press seen.
        if (m_.keyboard().queued() > 0 || !m_.bios_keyboard_buffer().empty()) break;
        if (mouse_.busy()) {
            if (!keyboard_waits || !ms) break;
            mouse_.finish(*ms);  // it waits for a key, not looking at the mouse
        }
        // Keys one at a time, each once the program waits for a key or has
        // looked for one twice and found none: a screen that throws away
        // the keys waiting when it opens (a test picture, the DDC page)
        // gets the key typed after it, as from a user who types on seeing
        // it.
        if (items_.front().kind == InputItem::KEY && !keyboard_waits && empty_polls_ < 2) break;
        InputItem it = items_.front();
        items_.pop_front();
        switch (it.kind) {
        case InputItem::KEY:
            m_.keyboard().queue(std::vector<sim::KeyStroke>{it.key});
            empty_polls_ = 0;
            given = true;
            break;
        case InputItem::CLICK:
        case InputItem::MOVE:
            if (!ms && !told_no_mouse_) {
                term_.note("q7pc: the PC has no mouse driver (--mouse off): {CLICK}, {RCLICK} and {MOVE} do nothing");
                told_no_mouse_ = true;
            }
            if (ms && it.kind == InputItem::MOVE) {
                mouse_.move(*ms, it.x, it.y);
            } else if (ms) {
                mouse_.move(*ms, it.x, it.y);
                mouse_.press(*ms, it.button);
                mouse_.release(*ms, it.button);
            }
            given = true;
            break;
        case InputItem::SHOT:
            graphics_.snapshot(it.name);
            break;
        }
    }
    return given;
}

}  // namespace q7pc
