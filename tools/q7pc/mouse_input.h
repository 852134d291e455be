// q7pc's input on the PC's mouse: moves and button presses from q7pc's
// window or from piped input, given to the mouse driver so that a program
// that polls it sees every press held at least once.  A press and
// its release between two polls of the program (a quick click, {CLICK x
// y}) would leave only a press count; so a release that comes before the
// program has polled the mouse since the press is held back and made when
// the poll after that begins.  Such a click counts as taken once the poll
// that sees the release has ended.  Defined in tools/q7pc/mouse_input.cpp.
#pragma once

#include <cstdint>

#include "sim/hardware/mouse.h"

namespace q7pc {

class MouseInput {
public:
    void move(sim::Mouse& m, int16_t x, int16_t y);
    void press(sim::Mouse& m, uint8_t button);
    void release(sim::Mouse& m, uint8_t button);
    // Around each poll of the driver (0003h, 0005h): releases held back
    // for it are made as it begins; when it ends, the program has seen the
    // buttons held then.
    void poll_begins(sim::Mouse& m);
    void poll_ends() {
        unseen_ = 0;
        settling_ = false;
    }
    // Every release held back made now (the program waits for a key and
    // does not look at the mouse meanwhile).
    void finish(sim::Mouse& m);
    // Every button this input holds let go (the program has ended).
    void release_all(sim::Mouse& m) {
        unseen_ = 0;
        settling_ = false;
        let_go(m, held_);
        acted_ = false;
    }
    // A release is held back, or was made as this poll began: a click the
    // program has not yet seen whole.
    bool busy() const { return held_back_ != 0 || settling_; }
    // Buttons this input holds down.
    uint8_t holding() const { return held_; }
    // Whether this input did anything since the last call.
    bool take_acted() {
        bool a = acted_;
        acted_ = false;
        return a;
    }

private:
    void let_go(sim::Mouse& m, uint8_t buttons);

    uint8_t held_ = 0;       // pressed by this input and not released
    uint8_t unseen_ = 0;     // pressed since the last poll ended
    uint8_t held_back_ = 0;  // released, the release not yet made
    bool settling_ = false;  // a held-back release made as this poll began
    bool acted_ = false;
};

}  // namespace q7pc
