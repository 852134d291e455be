// The simulated PC of tests/pc_fixture.h with the Q7 adapter: Q7Test has the
// 2 MB board, the suite's programs and a mouse driver (HZTUNE's, VMSEL's and
// the graphics layer's tests); BareQ7Test the same board on a bare machine,
// no mouse driver (the simulated adapter's own tests).
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"
#include "tests/pc_fixture.h"

class Q7Test : public PcTest {
protected:
    explicit Q7Test(Setup setup = Setup::SUITE) : PcTest(setup) {}

    void SetUp() override {
        PcTest::SetUp();
        attach_q7(sim::Q7Config::q7_2mb());
    }

    // A fresh machine with this adapter (new_machine(): one without).
    void attach_q7(const sim::Q7Config& c) {
        new_machine();
        machine().attach_q7(c);
        if (!bare()) machine().attach_mouse();
    }
    // The same with an adapter of this chip ID (CR30), extended ID (CR2E),
    // 1 or 2 MB, with or without the board signature.
    void attach_q7(int chip, int ext, bool one_mb, bool signature = true) {
        sim::Q7Config c;
        c.chip_id = (uint8_t)chip;
        c.ext_chip_id = (uint8_t)ext;
        c.memory_kb = one_mb ? 1024 : 2048;
        c.signature = signature ? sim::Q7_DEFAULT_SIGNATURE : "";
        attach_q7(c);
    }

    // The adapter (none after new_machine()).
    sim::Q7& q7() { return *machine().q7(); }
    uint8_t crtc(uint8_t index) { return q7().crtc(index); }
    void write_crtc(uint8_t index, uint8_t v) { q7().set_crtc(index, v); }
    // Both locks closed, as every access but the preserving one leaves them.
    bool locked() { return crtc(0x38) == 0 && crtc(0x39) == 0; }
    // The rate the BIOS would apply at the next mode set: "75", "43i", ...
    std::string bios_rate(int resolution) {
        std::string l = q7().bios_refresh_rate(resolution).label();
        size_t hz = l.find(" Hz");
        return hz == std::string::npos ? l : l.substr(0, hz);
    }
    bool text_mode_set() {
        for (auto it = machine().events().rbegin(); it != machine().events().rend(); ++it)
            if (it->kind == sim::EventKind::MODE_SET) return !it->vbe && it->mode == 3 && it->ok;
        return false;
    }
    int vbe_mode() { return q7().mode_set_by_vbe() ? q7().mode().number : -1; }
    int pixel(int x, int y) { return q7().pixel(x, y); }
    std::array<uint8_t, 3> dac(int entry) { return q7().palette(entry); }
    static std::array<uint8_t, 3> rgb(int r, int g, int b) { return {(uint8_t)r, (uint8_t)g, (uint8_t)b}; }

    void keys(const std::string& bytes) { machine().feed_input(bytes); }
    // The mouse buttons at successive polls of the driver.
    void mouse_script(std::initializer_list<int> buttons) {
        std::vector<sim::MouseStep> steps;
        for (int b : buttons) steps.push_back(sim::MouseStep{(uint8_t)b});
        machine().mouse()->script(steps);
    }
    size_t mouse_polls_left() { return machine().mouse()->steps_left(); }
    // A picture ends with a click: released, pressed, released.
    void end_with_click() { mouse_script({0, 1, 0}); }
};

class BareQ7Test : public Q7Test {
protected:
    BareQ7Test() : Q7Test(Setup::BARE) {}
};
