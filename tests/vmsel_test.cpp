// VMSEL on the simulated PC: the VBE and BIOS paths, refused modes, modes
// the hardware does not support, numbers it ignores, and its command line.
#include "sim/hardware/events.h"
#include "tests/q7_fixture.h"

namespace {

const std::string BANNER =
    "\r\n[Zorrand mode selection. V3.0] Sets a video mode by its number."
    "\r\nQ7 Utilities & Drivers, for the Q7 display adapter.";
const std::string USAGE = "\r\nUsage: VMSEL mode, the mode number in hexadecimal (VMSEL 101, VMSEL 13)";

class VmselTest : public Q7Test {
protected:
    // The mode sets the run asked the BIOS for, as the event log says.
    std::vector<std::string> mode_sets() {
        std::vector<std::string> out;
        for (const sim::Event& e : machine().events())
            if (e.kind == sim::EventKind::MODE_SET) out.push_back(sim::describe(e));
        return out;
    }
    int vmsel(const std::string& tail) {
        machine().clear_events();
        return run("VMSEL", tail);
    }
};

TEST_F(VmselTest, SetsAndReportsModes) {
    struct {
        const char* arg;
        std::string out;
        int code;
        int mode;  // the adapter's mode afterwards
        bool vbe;
    } cases[] = {
        {"101", BANNER + "\r\nMode set to 101 (hex)\r\nRead mode result = 101 (hex) in AX", 0, 0x101, true},
        {"105", BANNER + "\r\nMode set to 105 (hex)\r\nRead mode result = 105 (hex) in AX", 0, 0x105, true},
        {"13", BANNER + "\r\nMode set to 13 (hex)\r\nRead mode result = 13 (hex) in AL", 0, 0x13, false},
        {"12", BANNER + "\r\nMode set to 12 (hex)\r\nRead mode result = 12 (hex) in AL", 0, 0x12, false},
        {"3", BANNER + "\r\nMode set to 3 (hex)\r\nRead mode result = 3 (hex) in AL", 0, 0x03, false},
        // A number the BIOS table lacks is ignored by the BIOS; 0Fh then
        // tells the mode that stayed.
        {"8", BANNER + "\r\nMode set to 8 (hex)\r\nRead mode result = 3 (hex) in AL", 0, 0x03, false},
        // Upper and lower case, a 0x in front; the report is lower case.
        {"1Ff", BANNER + "\r\nRequest to set mode 1ff (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX",
         1, 0x03, false},
        {"0x103", BANNER + "\r\nMode set to 103 (hex)\r\nRead mode result = 103 (hex) in AX", 0, 0x103, true},
        {"A0", BANNER + "\r\nRequest to set mode a0 (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX",
         1, 0x03, false},
        {"a0", BANNER + "\r\nRequest to set mode a0 (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX",
         1, 0x03, false},
        // Bit 14 asks for a linear frame buffer, which this adapter lacks.
        {"4101",
         BANNER + "\r\nRequest to set mode 4101 (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX", 1,
         0x03, false},
        // 14h..9Fh: nothing is set, nothing printed.
        {"9F", "", 1, 0x03, false},
        {"9f", "", 1, 0x03, false},
        {"14", "", 1, 0x03, false},
        {"50", "", 1, 0x03, false},
        // No number: the usage line.
        {"", USAGE, 1, 0x03, false},
        {"zz", USAGE, 1, 0x03, false},
        // Further arguments are ignored; digits past 16 bits are cut.
        {"101 13", BANNER + "\r\nMode set to 101 (hex)\r\nRead mode result = 101 (hex) in AX", 0, 0x101, true},
        {"10013", BANNER + "\r\nMode set to 13 (hex)\r\nRead mode result = 13 (hex) in AL", 0, 0x13, false},
    };
    for (auto& c : cases) {
        attach_q7(0xD1, 0x00, false);
        EXPECT_EQ(vmsel(c.arg), c.code) << c.arg;
        EXPECT_EQ(output(), c.out) << c.arg;
        EXPECT_EQ(q7().mode().number, c.mode) << c.arg;
        EXPECT_EQ(q7().mode_set_by_vbe(), c.vbe) << c.arg;
    }
}

// The BIOS is asked exactly once per run, and not at all for the ignored
// numbers.
TEST_F(VmselTest, OneModeSetPerRun) {
    vmsel("101");
    EXPECT_EQ(mode_sets(), std::vector<std::string>{"mode 101h (VBE) 640x480x8 set, 60 Hz"});
    vmsel("1ff");
    EXPECT_EQ(mode_sets(), std::vector<std::string>{"mode 1FFh (VBE) refused"});
    vmsel("13");
    EXPECT_EQ(mode_sets(), std::vector<std::string>{"mode 13h 320x200x8 set, fixed timing"});
    vmsel("9F");
    EXPECT_TRUE(mode_sets().empty());
}

// A mode the BIOS sets but marks as not supported by the hardware: the
// report says so and the mode stays set.
TEST_F(VmselTest, ModeNotSupportedByHardware) {
    new_machine();
    sim::Q7Config c;
    c.unsupported_modes = {0x105};
    machine().attach_q7(c);
    EXPECT_EQ(vmsel("105"), 1);
    EXPECT_EQ(output(), BANNER + "\r\nMode is not supported by hardware");
    EXPECT_EQ(q7().mode().number, 0x105);
    EXPECT_TRUE(q7().mode_set_by_vbe());
    // Other modes are unaffected.
    EXPECT_EQ(vmsel("101"), 0);
    EXPECT_EQ(output(), BANNER + "\r\nMode set to 101 (hex)\r\nRead mode result = 101 (hex) in AX");

    // The 1 MB board cannot hold 1280x1024 in 256 colours: the BIOS
    // refuses it.
    attach_q7(0xD1, 0x00, true);
    EXPECT_EQ(vmsel("107"), 1);
    EXPECT_EQ(output(), BANNER + "\r\nRequest to set mode 107 (hex)\r\nMode is not supported\r\nSet mode output = 14f (hex) in AX");
}

// Without the Q7 there is no VBE: AX comes back as it went, and the BIOS
// path still works.
TEST_F(VmselTest, WithoutVbe) {
    new_machine();
    EXPECT_EQ(vmsel("101"), 1);
    EXPECT_EQ(output(), BANNER + "\r\nRequest to set mode 101 (hex)\r\nMode is not supported\r\nSet mode output = 4f02 (hex) in AX");
    EXPECT_EQ(vmsel("13"), 0);
    EXPECT_EQ(output(), BANNER + "\r\nMode set to 13 (hex)\r\nRead mode result = 13 (hex) in AL");
}

}  // namespace
