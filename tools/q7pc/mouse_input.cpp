// q7pc's input on the mouse (see tools/q7pc/mouse_input.h).
#include "tools/q7pc/mouse_input.h"

namespace q7pc {

void MouseInput::move(sim::Mouse& m, int16_t x, int16_t y) {
    m.move(x, y);
    acted_ = true;
}

void MouseInput::press(sim::Mouse& m, uint8_t button) {
    acted_ = true;
    // With the release still pending, the driver shows the button down already, so cancelling the
    // release is enough and no second press reaches it.
    if (held_back_ & button) {
        // Pressed again before its release was made: it stays down.
        held_back_ = static_cast<uint8_t>(held_back_ & ~button);
        return;
    }
    held_ |= button;
    // Until poll_ends() clears this bit, release() only queues the button in held_back_.
    unseen_ |= button;
    m.set_buttons(static_cast<uint8_t>(m.buttons() | button));
}

void MouseInput::release(sim::Mouse& m, uint8_t button) {
    acted_ = true;
    if (unseen_ & button)
        held_back_ |= button;
    else
        let_go(m, button);
}

void MouseInput::let_go(sim::Mouse& m, uint8_t buttons) {
    if (!buttons) return;
    held_ = static_cast<uint8_t>(held_ & ~buttons);
    held_back_ = static_cast<uint8_t>(held_back_ & ~buttons);
    m.set_buttons(static_cast<uint8_t>(m.buttons() & ~buttons));
    acted_ = true;
}

void MouseInput::poll_begins(sim::Mouse& m) {
    // Press, release, poll: the first poll finds the bit still in unseen_ and leaves the button
    // down; the second one lets it go here.
    uint8_t now = static_cast<uint8_t>(held_back_ & ~unseen_);
    if (!now) return;
    let_go(m, now);
    settling_ = true;
}

void MouseInput::finish(sim::Mouse& m) {
    // Buttons pressed but not yet released keep their unseen_ bit, so their release still waits
    // for a poll.
    unseen_ = static_cast<uint8_t>(unseen_ & ~held_back_);
    let_go(m, held_back_);
    settling_ = false;
}

}  // namespace q7pc
