// The simulated PC's event log: what a program did to the hardware, in
// order, for tests that check register sequences ("unlock before the write",
// "locks restored", "mode 101h set at 75 Hz").
//
// Kinds:
//   PORT_OUT    every port write a program makes, mapped port or not: an
//               8-bit write or a 16-bit one (pc::outw) as one entry.
//   PORT_IN     port reads, only while Hardware::set_log_port_reads(true).
//   CRTC_WRITE  a value written to a CRT controller register through 3D5h
//               (or the high byte of a 16-bit write to 3D4h), and whether
//               the register took it (a locked extended register does not).
//   MODE_SET    a video BIOS mode set (int 10h 00h or 4F02h): the mode asked
//               for, whether the BIOS set it, and the refresh rate the BIOS
//               applied from its flag registers.
//   POWER       a VBE display power call (int 10h 4F10h, BL = 01h): the
//               state asked for (00h On, 01h Stand-by, 02h Suspend, 04h
//               Off), whether the BIOS took it, and the state the monitor
//               is in afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// A refresh rate as the video BIOS applies it.  hz is 0 when the mode's
// timing does not come from the flag registers (standard VGA modes, the
// resolutions without a field) or when the field holds a value this BIOS has
// no timing for (then `known` is false).
struct RefreshRate {
    int16_t hz = 0;
    bool interlaced = false;
    bool known = false;
    int8_t field = -1;  // the field value read from CR52/CR5B, -1 when none
    // "75 Hz", "43i Hz", "undefined (field 5)", "fixed timing"
    std::string label() const;
};

enum class EventKind : uint8_t { PORT_OUT, PORT_IN, CRTC_WRITE, MODE_SET, POWER };

struct Event {
    EventKind kind = EventKind::PORT_OUT;
    uint8_t bits = 8;       // PORT_*: 8 or 16
    uint16_t port = 0;      // PORT_*
    uint16_t value = 0;     // PORT_*: the value; CRTC_WRITE: the byte written
    uint8_t index = 0;      // CRTC_WRITE: the register
    bool accepted = false;  // CRTC_WRITE: the register took the value
    uint16_t mode = 0;      // MODE_SET: the mode number asked for
    bool vbe = false;       // MODE_SET: through 4F02h
    bool ok = false;        // MODE_SET: the BIOS set the mode; POWER: took the state
    uint16_t width = 0, height = 0;
    uint8_t bpp = 0;
    RefreshRate rate;       // MODE_SET: the rate applied
    uint8_t power_asked = 0;  // POWER: BH of the call
    uint8_t power_state = 0;  // POWER: the monitor's state after it
};

// "On", "Stand-by", "Suspend", "Off" for a VBE power state code (BH of
// 4F10h), "state 08h" for others.
std::string power_state_name(uint8_t state);

// One line of text per event: "out 3D4h, 4838h (16-bit)",
// "CR52 = A0h", "CR52 = A0h ignored (locked)", "mode 101h 640x480x8 at 75 Hz",
// "power Stand-by (01h)", "power 08h refused, monitor On".
std::string describe(const Event& e);

}  // namespace sim
