// The int 33h mouse driver with its scripted input (see sim/hardware/mouse.h).
#include "sim/hardware/mouse.h"

#include <algorithm>

#include "sim/hardware/hardware.h"
#include "sim/hardware/q7.h"

namespace sim {

Mouse::Mouse(Hardware& m, int buttons) : m_(m), nbuttons_(buttons) {
    reset();
    // The reset() above counted itself; zeroing the count here leaves resets() with only those the
    // program asks for.
    resets_ = 0;
}

void Mouse::script(std::initializer_list<MouseStep> steps) {
    for (const MouseStep& s : steps) steps_.push_back(s);
}

void Mouse::script(const std::vector<MouseStep>& steps) {
    for (const MouseStep& s : steps) steps_.push_back(s);
}

// The driver's range follows the screen: the graphics mode's pixels, or
// 640 x 200 virtual pixels in a text mode.
void Mouse::reset() {
    // The script, the held buttons and the drawn-while-shown record outlive a reset, so a button
    // held across it counts no new press, only its later release.
    xmin_ = ymin_ = 0;
    xmax_ = 639;
    ymax_ = 199;
    if (Q7* q7 = m_.q7()) {
        const VideoMode& md = q7->mode();
        if (md.model != MemoryModel::TEXT) {
            xmax_ = static_cast<int16_t>(md.width - 1);
            ymax_ = static_cast<int16_t>(md.height - 1);
        }
    }
    // With the text range 0..639 by 0..199 this gives 320, 100.
    x_ = static_cast<int16_t>((xmax_ + 1) / 2);
    y_ = static_cast<int16_t>((ymax_ + 1) / 2);
    cursor_ = -1;
    for (int i = 0; i < 3; ++i) {
        presses_[i] = releases_[i] = 0;
        press_x_[i] = press_y_[i] = release_x_[i] = release_y_[i] = 0;
    }
    ++resets_;
}

void Mouse::clamp() {
    // std::clamp needs the lower bound not above the upper; functions 0007h and 0008h sort their
    // bounds to keep that so.
    x_ = std::clamp(x_, xmin_, xmax_);
    y_ = std::clamp(y_, ymin_, ymax_);
}

void Mouse::set_buttons(uint8_t b) {
    uint8_t mask = static_cast<uint8_t>(nbuttons_ == 3 ? 7 : 3);
    b &= mask;
    // Changes are found against the old state_, which is therefore replaced only after the loop.
    // Each is stamped with the current position, so a caller moves the mouse before setting its
    // buttons, as step() does.
    for (int i = 0; i < 3; ++i) {
        bool was = state_ & (1 << i), now = b & (1 << i);
        if (!was && now) {
            ++presses_[i];
            press_x_[i] = x_;
            press_y_[i] = y_;
        } else if (was && !now) {
            ++releases_[i];
            release_x_[i] = x_;
            release_y_[i] = y_;
        }
    }
    state_ = b;
}

void Mouse::move(int16_t x, int16_t y) {
    x_ = x;
    y_ = y;
    clamp();
}

// One moment of the user's input: the live source's doing, then the next step
// of the script, or every button let go when it has run out and no user
// holds the mouse.
void Mouse::step() {
    bool live = false;
    // A source that itself leads to a mouse poll is not asked again from inside its own call; the
    // inner poll goes straight on to the script.
    if (source_ && !in_source_ && !m_.in_tick()) {
        in_source_ = true;
        try {
            live = source_();
        } catch (...) {
            // Left set, the flag would keep the source from being asked at any later poll.
            in_source_ = false;
            throw;
        }
        in_source_ = false;
    }
    if (steps_.empty()) {
        if (live) {
            m_.input_activity();
            return;
        }
        // A timer handler's look at the mouse changes nothing: the buttons
        // stay as the user holds them.
        if (m_.in_tick()) return;
        set_buttons(0);
        m_.idle_poll("mouse poll (int 33h)");
        return;
    }
    MouseStep& s = steps_.front();
    // Negative means "stay", so a step cannot name a negative position even where the range allows
    // one.
    if (s.x >= 0) x_ = s.x;
    if (s.y >= 0) y_ = s.y;
    clamp();
    set_buttons(s.buttons);
    // A step with polls 3 serves three calls: 3, 2, then 1, which removes it. Zero counts as one,
    // since lowering it would wrap to 65535.
    if (s.polls <= 1)
        steps_.pop_front();
    else
        --s.polls;
    m_.input_activity();
}

int Mouse::button_index(uint16_t bx) const { return bx < 3 ? static_cast<int>(bx) : -1; }

void Mouse::service(pc::Regs& r) {
    switch (r.ax) {
    case 0x0000:
    case 0x0021:
        reset();
        r.ax = 0xFFFF;
        r.bx = static_cast<uint16_t>(nbuttons_);
        break;
    case 0x0001:
        // Hides nest: two after a reset take the counter from -1 to -3, and three shows bring it
        // back to 0.
        if (cursor_ < 0) ++cursor_;
        break;
    case 0x0002:
        --cursor_;
        break;
    case 0x0003:
        step();
        r.bx = state_;
        r.cx = static_cast<uint16_t>(x_);
        r.dx = static_cast<uint16_t>(y_);
        break;
    case 0x0004:
        x_ = static_cast<int16_t>(r.cx);
        y_ = static_cast<int16_t>(r.dx);
        clamp();
        break;
    case 0x0005:
    case 0x0006: {
        // Only the press query advances the input; 0006h reports the state the last poll left.
        if (r.ax == 0x0005) step();
        int i = button_index(r.bx);
        // Taken before AX is overwritten with the button state.
        bool press = r.ax == 0x0005;
        r.ax = state_;
        if (i < 0) {
            r.bx = r.cx = r.dx = 0;
            break;
        }
        // A reference, so the zeroing below clears the stored count; the position stays for later
        // calls.
        uint16_t& count = press ? presses_[i] : releases_[i];
        r.bx = count;
        r.cx = static_cast<uint16_t>(press ? press_x_[i] : release_x_[i]);
        r.dx = static_cast<uint16_t>(press ? press_y_[i] : release_y_[i]);
        count = 0;
        break;
    }
    case 0x0007:
    case 0x0008: {
        // The bounds may come in either order and compare as signed: CX = 500, DX = 100 gives
        // 100..500, and FFFFh is -1.
        int16_t lo = static_cast<int16_t>(std::min<int16_t>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
        int16_t hi = static_cast<int16_t>(std::max<int16_t>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
        if (r.ax == 0x0007) {
            xmin_ = lo;
            xmax_ = hi;
        } else {
            ymin_ = lo;
            ymax_ = hi;
        }
        clamp();
        break;
    }
    default:
        break;
    }
}

}  // namespace sim
