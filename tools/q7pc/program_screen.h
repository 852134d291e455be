// Whether the program running shows a screen of its own: owns the count of
// mode sets at the start of the command.  The command loop marks each
// command's start; the input and the presentation ask what the program
// shows.
#pragma once

#include <cstdint>

#include "sim/machine.h"
#include "sim/bios/screen.h"
#include "sim/bios/text_bios.h"

namespace q7pc {

class ProgramScreen {
public:
    explicit ProgramScreen(sim::Machine& m) : m_(m), mode_sets_at_prompt_(m.mode_sets()) {}

    // A command starts: what it shows is its own from its first mode set on.
    void command_begins() { mode_sets_at_prompt_ = m_.mode_sets(); }

    // A program shows its own screen from its first mode set on,
    bool own() const { return m_.depth() > 0 && m_.mode_sets() != mode_sets_at_prompt_; }
    // ... on the terminal while it stays in a text mode,
    bool text() const { return own() && sim::textbios::text_mode(m_); }
    // ... in the window or in PNG files while it is in a graphics mode.
    bool graphics() const { return own() && sim::graphics_mode(m_) && sim::screen_shown(m_); }

private:
    sim::Machine& m_;
    uint32_t mode_sets_at_prompt_;
};

}  // namespace q7pc
