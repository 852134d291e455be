/*
 * Turns logged hardware events into one line of text each, from nothing but the event passed in.
 * The formatter picks a layout by event kind and calls the other two functions for refresh rates
 * and power state names. Text is built in fixed local buffers, where snprintf cuts what would not
 * fit, and returned as a string copy.
 */
#include "sim/hardware/events.h"

#include <cstdio>

namespace sim {

std::string RefreshRate::label() const {
    char buf[48];
    // Tested before `known`, which is false by default too: a rate without a field would otherwise
    // read "undefined (field -1)".
    if (field < 0)
        std::snprintf(buf, sizeof buf, "fixed timing");
    else if (!known)
        std::snprintf(buf, sizeof buf, "undefined (field %d)", field);
    else
        std::snprintf(buf, sizeof buf, "%d%s Hz", hz, interlaced ? "i" : "");
    return buf;
}

std::string power_state_name(uint8_t state) {
    switch (state) {
    case 0x00: return "On";
    case 0x01: return "Stand-by";
    case 0x02: return "Suspend";
    case 0x04: return "Off";
    }
    // Codes match whole, not bit by bit, so 03h gives "state 03h".
    char buf[16];
    std::snprintf(buf, sizeof buf, "state %02Xh", state);
    return buf;
}

std::string describe(const Event& e) {
    char buf[96];
    switch (e.kind) {
    case EventKind::PORT_OUT:
        if (e.bits == 16)
            std::snprintf(buf, sizeof buf, "out %03Xh, %04Xh (16-bit)", e.port, e.value);
        else
            std::snprintf(buf, sizeof buf, "out %03Xh, %02Xh", e.port, e.value);
        break;
    case EventKind::PORT_IN:
        if (e.bits == 16)
            std::snprintf(buf, sizeof buf, "in %03Xh = %04Xh (16-bit)", e.port, e.value);
        else
            std::snprintf(buf, sizeof buf, "in %03Xh = %02Xh", e.port, e.value);
        break;
    case EventKind::CRTC_WRITE:
        std::snprintf(buf, sizeof buf, "CR%02X = %02Xh%s", e.index, e.value, e.accepted ? "" : " ignored");
        break;
    case EventKind::MODE_SET: {
        char mode[16];
        // With 101h through VBE, 640x480x8 and 75 Hz, the line reads "mode 101h (VBE) 640x480x8
        // set, 75 Hz".
        std::snprintf(mode, sizeof mode, e.vbe ? "%03Xh (VBE)" : "%02Xh", e.mode);
        if (!e.ok)
            std::snprintf(buf, sizeof buf, "mode %s refused", mode);
        else
            std::snprintf(buf, sizeof buf, "mode %s %ux%ux%u set, %s", mode, e.width, e.height, e.bpp,
                          e.rate.label().c_str());
        break;
    }
    case EventKind::POWER:
        if (e.ok)
            std::snprintf(buf, sizeof buf, "power %s (%02Xh)", power_state_name(e.power_asked).c_str(), e.power_asked);
        else
            std::snprintf(buf, sizeof buf, "power %02Xh refused, monitor %s", e.power_asked,
                          power_state_name(e.power_state).c_str());
        break;
    }
    return buf;
}

}  // namespace sim
