// q7pc's input: the PC's keyboard and mouse driver answered from the
// terminal, standard input and the window (see tools/q7pc/input.h).
#include "tools/q7pc/input.h"

#include <poll.h>

#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"

namespace q7pc {

using Clock = std::chrono::steady_clock;

Input::Input(sim::Machine& m, InputPolicy policy, const ProgramScreen& screen, TerminalView& term,
             GraphicsView& graphics)
    : m_(m),
      policy_(policy),
      screen_(screen),
      term_(term),
      graphics_(graphics),
      terminal_(m, term),
      piped_(m, mouse_, term, graphics) {}

void Input::end_command() {
    piped_.clear();
    if (sim::Mouse* ms = m_.mouse()) mouse_.release_all(*ms);
    terminal_.leave();
}

// --- The keyboard and the mouse driver ---------------------------------------------------

void Input::keyboard_wants(bool wait) {
    if (!wait) piped_.keyboard_polled();
    graphics_.show(wait);
    for (;;) {
        bool given = window_input(0);
        if (!given) given = deliver(wait);
        if (!given) {
            switch (policy_) {
            case InputPolicy::RawTerminal:
                keys_from_terminal(wait);
                break;
            case InputPolicy::TypedLines:
                keys_from_lines(wait);
                break;
            case InputPolicy::PipedKeys:
                keys_from_pipe(wait);
                given = deliver(wait);
                break;
            }
        }
        bool keys = m_.keyboard().queued() > 0 || !m_.bios_keyboard_buffer().empty();
        if (given || keys) gave_input_ = true;
        if (!given && !keys) waiting();
        if (!graphics_.live()) break;
        // A user at the window: a program that polls is no script run dry.
        m_.input_activity();
        if (keys) break;
        if (!wait) {
            // One that polls in a tight loop idles the host.
            if (!given)
                if (int t = poll_timeout()) window_input(t);
            break;
        }
        // A read that waits, with the window shown: until a key comes,
        // typed in the window or from the input.
        if (!given) window_input(10);
        graphics_.show(false);
    }
    // A click while the program waits for a key is made whole at once: it
    // does not look at the mouse meanwhile.
    if (wait)
        if (sim::Mouse* ms = m_.mouse()) mouse_.finish(*ms);
    last_poll_ = Clock::now();
}

bool Input::mouse_polled() {
    sim::Mouse& ms = *m_.mouse();
    mouse_.poll_begins(ms);
    graphics_.show(false);
    bool given = window_input(0);
    // The next line only once everything before is used up (the keys read):
    // a program that polls the mouse before it reads its last key leaves
    // the next command line alone.
    if (policy_ == InputPolicy::PipedKeys && !input_left() && m_.bios_keyboard_buffer().empty()) keys_from_pipe(false);
    given = deliver(false) || given;
    bool acted = mouse_.take_acted();
    if (!given && !acted) {
        waiting();
        if (graphics_.live())
            if (int t = poll_timeout()) window_input(t);
    }
    last_poll_ = Clock::now();
    mouse_.poll_ends();
    return graphics_.live() || acted || mouse_.holding() != 0;
}

bool Input::deliver(bool keyboard_waits) {
    bool given = piped_.deliver(keyboard_waits);
    if (given) gave_input_ = true;
    return given;
}

bool Input::input_left() { return piped_.has_items() || mouse_.busy() || m_.keyboard().queued() > 0; }

void Input::waiting() {
    if (!gave_input_ || input_left()) return;
    gave_input_ = false;
    graphics_.waiting();
}

// A program that polls again at once, many times over, waits for a key:
// the host idles a little at each poll then.
int Input::poll_timeout() {
    if (Clock::now() - last_poll_ < std::chrono::milliseconds(2)) {
        if (quick_polls_ < 1000) ++quick_polls_;
    } else {
        quick_polls_ = 0;
    }
    return quick_polls_ > 20 ? 10 : 0;
}

// --- The window's events ---------------------------------------------------------------

bool Input::window_input(int timeout_ms) {
    if (!graphics_.live()) return false;
    bool given = false;
    sim::Mouse* ms = m_.mouse();
    for (const Window::Event& e : graphics_.events(timeout_ms)) {
        switch (e.kind) {
        case Window::Event::QUIT:
            quit_from_terminal("closing the window");
        case Window::Event::KEY_DOWN:
            if (e.ctrl && e.scan == sim::key::BACKSLASH) quit_from_terminal();
            if (e.scan) {
                m_.press(e.scan);
                given = true;
            }
            break;
        case Window::Event::KEY_UP:
            if (e.scan) m_.release(e.scan);
            break;
        case Window::Event::MOUSE_MOVE:
            if (ms) mouse_.move(*ms, static_cast<int16_t>(e.x), static_cast<int16_t>(e.y));
            break;
        case Window::Event::BUTTON_DOWN:
        case Window::Event::BUTTON_UP:
            if (!ms) break;
            mouse_.move(*ms, static_cast<int16_t>(e.x), static_cast<int16_t>(e.y));
            if (e.kind == Window::Event::BUTTON_DOWN) {
                mouse_.press(*ms, e.button);
                given = true;
            } else {
                mouse_.release(*ms, e.button);
            }
            break;
        }
    }
    if (given) gave_input_ = true;
    return given;
}

// --- The terminal's keys ---------------------------------------------------------------

// The terminal in raw mode, the program's screen drawn when it shows one,
// then the keys typed by now (for a read that waits: until one is).
void Input::keys_from_terminal(bool wait) {
    if (terminal_.gone() && !graphics_.live()) return;
    terminal_.enter_raw();
    // With the window shown its keys and clicks count too: the terminal is
    // looked at a little at a time.
    int timeout = wait ? (graphics_.live() ? 10 : -1) : poll_timeout();
    if (wait && !graphics_.live() && !terminal_.gone()) {
        // About to wait for a key: a graphics screen is written first.
        if (terminal_.none_typed()) waiting();
    }
    std::vector<sim::KeyStroke> keys;
    bool from_window = false;
    do {
        if (screen_.text()) term_.show_screen(wait);
        graphics_.show(false);
        term_.ring_bells();
        if (window_input(0)) {
            from_window = true;
            break;
        }
        if (terminal_.gone()) {
            from_window = window_input(10);
            continue;
        }
        terminal_.read(timeout, keys);
    } while (wait && keys.empty() && !from_window && (!terminal_.gone() || graphics_.live()));
    if (!keys.empty()) quick_polls_ = 0;
    m_.keyboard().queue(keys);
    // The user is there; a program that polls is no script run dry.
    m_.input_activity();
}

// --- Standard input's lines ------------------------------------------------------------

bool Input::stdin_ready(bool wait) {
    for (;;) {
        if (stdin_line_waiting()) return true;
        if (!wait) return false;
        if (window_input(0)) return false;
        struct pollfd p = {0, POLLIN, 0};
        ::poll(&p, 1, 10);
        graphics_.show(false);
    }
}

// Each line typed and its Enter, for a program that reads; a poll takes a
// line only when one is there.
void Input::keys_from_lines(bool wait) {
    std::string line;
    while (!piped_.at_end()) {
        if (graphics_.live() ? !stdin_ready(wait) : !wait && !stdin_line_waiting()) return;
        if (!graphics_.live() && !stdin_line_waiting()) waiting();
        if (!piped_.next_line(line)) return;
        piped_.type_line(line);
        if (m_.keyboard().queued() > 0) return;
    }
}

// The next line of piped input that gives keys (or mouse and snapshot
// items, for a program that shows its own screen).  With the window shown
// a line is read only when one is there.
void Input::keys_from_pipe(bool wait) {
    std::string line;
    while (!piped_.at_end() && !piped_.has_items()) {
        if (graphics_.live() && !stdin_ready(wait)) return;
        if (!graphics_.live() && !stdin_line_waiting()) waiting();
        if (!piped_.next_line(line)) return;
        if (screen_.own()) {
            piped_.add_items(line);
            continue;
        }
        piped_.type_line(line);
        if (m_.keyboard().queued() > 0) return;
    }
}

}  // namespace q7pc
