// HZTUNE on the simulated Q7 adapter: the card check, the command line, the
// profile load, the encoding of rates into CR52/CR5B, and the test pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "hztune/hw/card.h"
#include "hztune/hw/mouse.h"
#include "hztune/hw/pictures.h"
#include "hztune/hw/rates.h"
#include "hztune/hw/regs.h"
#include "pc/vga_io.h"
#include "rt/dos.h"
#include "tests/dos_hook.h"
#include "tests/q7_fixture.h"

namespace {

// The help text's first 21 bytes: the top left corner, the left column's
// double line and the column join.
const std::string HELP = "\xC9" + std::string(19, '\xCD') + "\xD1";

class HztuneTest : public Q7Test {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        mkdir_host("UTIL");
        put("UTIL/HZTUNE.INI", "fonts");
    }
    void profile(const std::string& text) { put("UTIL/HZTUNE.CFG", text); }
    int hztune(const std::string& tail = "") { return run("C:\\UTIL\\HZTUNE.EXE", tail); }
};

const std::string DONE = "Set the refresh rate completely !\r\n";
const std::string USE_C = "Use /c parameter to change the refresh rate!\r\n";

TEST_F(HztuneTest, RunWithoutMenusProgramsTheStoredTypeAndPrintsTheSummary) {
    profile("[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
    EXPECT_EQ(hztune(), 0);
    EXPECT_EQ(crtc(0x52), 0xA0);
    EXPECT_EQ(crtc(0x5B), 0xB1);
    EXPECT_TRUE(locked());
    EXPECT_EQ(output(), DONE + USE_C +
                            "        640x480    75 Hz\r\n"
                            "        800x600    75 Hz\r\n"
                            "        1024x768   75 Hz\r\n"
                            "        1280x1024  72 Hz\r\n");
    EXPECT_EQ(text_mode_set(), true);
}

TEST_F(HztuneTest, EveryMonitorTypeReachesTheBios) {
    // What the video BIOS applies at the next mode set, per monitor type,
    // as the adapter decodes CR52/CR5B.
    const char* want[7][4] = {
        {"60", "56", "43i", "-"},  {"72", "60", "43i", "-"}, {"75", "72", "60", "45i"},
        {"75", "75", "70", "45i"}, {"75", "75", "75", "60"}, {"75", "75", "75", "72"},
        {"60", "56", "43i", "45i"},  // Custom with every choice 0
    };
    for (int type = 0; type < 7; type++) {
        SCOPED_TRACE(type);
        profile("[Monitor]\r\nType=" + std::to_string(type) + "\r\n[Init]\r\nIsInit=1\r\n");
        EXPECT_EQ(hztune(), 0);
        for (int r = 0; r < 4; r++) {
            if (std::string(want[type][r]) == "-") continue;  // not supported: the BIOS default
            EXPECT_EQ(bios_rate(r), want[type][r]) << "resolution " << r;
        }
        EXPECT_TRUE(locked());
    }
}

TEST_F(HztuneTest, CustomChoicesAndTheirClamps) {
    struct {
        const char* custom;
        bool one_mb;
        const char* want[4];
        const char* summary_1280;
    } cases[] = {
        {"640x480=2\r\n800x600=3\r\n1024x768=3\r\n1280x1024=3\r\n", false, {"75", "75", "75", "75"}, " 75 Hz"},
        {"640x480=1\r\n800x600=1\r\n1024x768=2\r\n1280x1024=1\r\n", false, {"72", "60", "70", "60"}, " 60 Hz"},
        // Out of range (or negative through hex) becomes 0.
        {"640x480=3\r\n800x600=4\r\n1024x768=0xFFFF\r\n1280x1024=9\r\n", false, {"60", "56", "43i", "45i"}, "45i Hz"},
        // Each resolution's first value past its choices.
        {"640x480=3\r\n800x600=4\r\n1024x768=4\r\n1280x1024=4\r\n", false, {"60", "56", "43i", "45i"}, "45i Hz"},
        // 1 MB of display memory: the 1280x1024 choice is not read.
        {"640x480=0\r\n800x600=0\r\n1024x768=0\r\n1280x1024=3\r\n", true, {"60", "56", "43i", "45i"}, "45i Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.custom);
        attach_q7(0xD1, 0x00, c.one_mb);
        profile(std::string("[Monitor]\r\nType=6\r\n[Custom]\r\n") + c.custom + "[Init]\r\nIsInit=1\r\n");
        EXPECT_EQ(hztune(), 0);
        for (int r = 0; r < 4; r++) EXPECT_EQ(bios_rate(r), c.want[r]) << "resolution " << r;
        EXPECT_NE(output().find(std::string("        1280x1024 ") + c.summary_1280 + "\r\n"), std::string::npos)
            << output();
        // The summary names the rate that was programmed: the BIOS's rate.
        const char* columns[4] = {"640x480   ", "800x600   ", "1024x768  ", "1280x1024 "};
        for (int r = 0; r < 4; r++) {
            std::string rate = c.want[r];
            std::string line = std::string("        ") + columns[r] + (rate.size() < 3 ? " " : "") + rate + " Hz\r\n";
            EXPECT_NE(output().find(line), std::string::npos) << line << output();
        }
    }
}

TEST_F(HztuneTest, SummaryLeavesOutUnsupportedRates) {
    profile("[Monitor]\r\nType=9\r\n[Init]\r\nIsInit=1\r\n");  // out of range: VGA
    EXPECT_EQ(hztune(), 0);
    EXPECT_EQ(output(), DONE + USE_C +
                            "        640x480    60 Hz\r\n"
                            "        800x600    56 Hz\r\n"
                            "        1024x768  43i Hz\r\n");
}

TEST_F(HztuneTest, CardAndFontChecksComeFirst) {
    profile("[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
    struct {
        const char* what;
        int chip, ext;
        bool signature;
        bool accepted;
    } cases[] = {
        {"class D0h, any low nibble", 0xD5, 0x00, true, true},
        {"class E0h with 11h", 0xE0, 0x11, true, false},
        {"class 90h", 0x91, 0x00, true, false},
        {"class C0h", 0xC0, 0x00, true, false},
        {"no board signature", 0xD1, 0x00, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach_q7(c.chip, c.ext, false, c.signature);
        for (const char* tail : {"", "/?", "/C"}) {
            if (c.accepted && std::string(tail) == "/C") keys("\x1b");  // Esc leaves the menus
            EXPECT_EQ(hztune(tail), 0);
            if (c.accepted) {
                EXPECT_EQ(output().find("Invalid display card !"), std::string::npos);
            } else {
                EXPECT_EQ(output(), "Invalid display card !\r\n") << tail;
            }
        }
    }
    // Without the font file beside the program every command line stops
    // there, on any card; the current directory does not count.
    profile("[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
    std::remove(host("UTIL/HZTUNE.INI").c_str());
    put("HZTUNE.INI", "fonts in the wrong place");
    attach_q7(0x91, 0x00, false, false);
    for (const char* tail : {"", "/?", "/C", "junk"}) {
        EXPECT_EQ(hztune(tail), 0);
        EXPECT_EQ(output(), "HZTUNE.INI not found.\r\n");
    }
    EXPECT_EQ(get("UTIL/HZTUNE.CFG"), "[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
}

TEST_F(HztuneTest, CommandLine) {
    const std::string profile_text = "[Monitor]\r\nType=2\r\n[Init]\r\nIsInit=1\r\n";
    struct {
        const char* tail;
        bool help;
        bool menus;
    } cases[] = {
        {"", false, false},     {"/C", false, true},   {"/c", false, true},     {"/c extra", false, true},
        {"/?", true, false},    {"/? /C", true, false}, {"/CX", true, false},   {"-C", true, false},
        {"hello", true, false}, {"/", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        profile(profile_text);
        if (c.menus) keys("\x1b");  // Esc in the main menu
        EXPECT_EQ(hztune(c.tail), 0);
        std::string out = output();
        if (c.help) {
            EXPECT_EQ(out.substr(0, 21), HELP);
            EXPECT_EQ(out.size(), 10u * 77 + 9 * 2);  // CR LF between lines
            EXPECT_NE(out.back(), '\n');
        } else if (c.menus) {
            // Esc leaves the menus: saved, programmed, summary without
            // the hint to use /C.
            EXPECT_EQ(out.rfind(DONE, 0), 0u) << out;
            EXPECT_EQ(out.find(USE_C), std::string::npos);
        } else {
            EXPECT_EQ(out.rfind(DONE + USE_C, 0), 0u) << out;
        }
    }
}

TEST_F(HztuneTest, HelpTextBytes) {
    profile("[Init]\r\nIsInit=1\r\n");
    EXPECT_EQ(hztune("/?"), 0);
    std::string out = output();
    ASSERT_EQ(out.size(), 788u);
    // Line 4, with the column borders at 0, 20 and 76; lines end in CR LF.
    EXPECT_EQ(out.substr(77, 2), "\r\n");
    std::string line4 = out.substr(3 * 79, 77);
    EXPECT_EQ(line4, "\xBA  HZTUNE /?        \xB3 Display this help message.                            \xBA");
    EXPECT_EQ(out.substr(9 * 79, 1), "\xC8");
    EXPECT_EQ(out.substr(9 * 79 + 76, 1), "\xBC");
}

TEST_F(HztuneTest, FirstRunMarksTheProfileAndSavesTheChoices) {
    struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"[Monitor]\r\nType=4\r\n",
         "[Monitor]\r\nType=4\r\n[Init]\r\nIsInit=1\r\n[Custom]\r\n640x480=0\r\n800x600=0\r\n1024x768=0\r\n1280x1024=0\r\n"},
        {"[Title]\r\nText=Q7\r\n[Init]\r\nIsInit=0\r\n[Monitor]\r\nType=12\r\n[Custom]\r\n1280x1024=2\r\n",
         "[Title]\r\nText=Q7\r\n[Init]\r\nIsInit=1\r\n[Monitor]\r\nType=0\r\n[Custom]\r\n1280x1024=2\r\n640x480=0\r\n"
         "800x600=0\r\n1024x768=0\r\n"},
    };
    for (const auto& c : cases) {
        profile(c.before);
        keys("\x1b");
        EXPECT_EQ(hztune(), 0);
        EXPECT_EQ(get("UTIL/HZTUNE.CFG"), c.after);
        EXPECT_EQ(output().find(USE_C), std::string::npos);  // the menu path
    }
    // With 1 MB the 1280x1024 choice is written as 0.
    attach_q7(0xD1, 0x00, true);
    profile("[Custom]\r\n1280x1024=3\r\n");
    keys("\x1b");
    EXPECT_EQ(hztune("/C"), 0);
    EXPECT_NE(get("UTIL/HZTUNE.CFG").find("1280x1024=0\r\n"), std::string::npos);
}

// Without the profile the run without menus says so in text; the menu run
// says so on the graphics screen from its title panel, waits for a key and
// goes back to the text mode.  Neither programs a rate or makes a profile.
TEST_F(HztuneTest, WithoutAProfileNothingIsProgrammed) {
    const std::string message = "Can't find HZTUNE.CFG file, exit to DOS.";
    std::vector<std::string> drawn;
    machine().set_text_trace([&](const sim::Machine::TextTrace& t) { drawn.push_back(t.text); });
    write_crtc(0x52, 0x20);
    EXPECT_EQ(hztune(), 0);
    EXPECT_EQ(output(), message + "\r\n");
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(crtc(0x52), 0x20);
    EXPECT_FALSE(exists("UTIL/HZTUNE.CFG"));

    keys("x");
    EXPECT_EQ(hztune("/C"), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(drawn, std::vector<std::string>{message});
    EXPECT_FALSE(machine().dos().console_input_ready());  // the key was read
    EXPECT_TRUE(text_mode_set());
    EXPECT_EQ(crtc(0x52), 0x20);
    EXPECT_FALSE(exists("UTIL/HZTUNE.CFG"));
}

// Console output with DOS's CR LF line ends as LF, so that the texts compare
// the same whichever line ends the console gets.
std::string lf(std::string s) {
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
    return s;
}

// The profile writer when the disk lets it down: what stays on disk, what
// the user is told, the exit code.  HZTUNE /C takes the menu path, Esc
// leaves it at once and the settings are saved on the way out.
TEST_F(HztuneTest, ProfileWriteFaults) {
    // [Init] first and a long tail, so that the first 512 bytes read hold
    // every setting and a read error can come part-way.
    std::string old = "[Init]\r\nIsInit=1\r\n[Monitor]\r\nType=4\r\n[Title]\r\nText=Q7 refresh rates\r\n";
    for (int i = 0; i < 14; i++) old += "; line " + std::to_string(i) + " of a comment longer than one read\r\n";
    ASSERT_GT(old.size(), 600u);
    const std::string saved =
        old + "[Custom]\r\n640x480=0\r\n800x600=0\r\n1024x768=0\r\n1280x1024=0\r\n";
    const std::string summary = "Set the refresh rate completely !\n"
                                "        640x480    75 Hz\n"
                                "        800x600    75 Hz\n"
                                "        1024x768   75 Hz\n"
                                "        1280x1024  60 Hz\n";
    const std::string not_saved = "Can't write HZTUNE.CFG file, settings not saved.\n";
    const std::string unreadable = "Can't find HZTUNE.CFG file, exit to DOS.\n";
    // DOS's own critical-error handler: its question, and the call failed.
    const std::string dos_asks = "\nNot ready reading drive C\nAbort, Retry, Fail?F\n";
    // The disk goes out of the drive at the first call of DOS function `ah`
    // on HZTUNE.CFG or HZTUNE.$$0, the writer's first temporary name (the
    // readers never make 43h or 3Ch calls: only the writer does).
    auto drive_gone_at = [this](uint8_t ah) {
        dostest::hook_int21(machine(), [this, ah](pc::Regs& r) {
            if (r.ah == ah) {
                std::string n = dostest::name_of_call(machine(), r);
                if (dostest::names(n, "HZTUNE.CFG") || dostest::names(n, "HZTUNE.$$0"))
                    machine().dos().set_drive_ready('C', false);
            }
            return false;
        });
    };
    struct {
        const char* what;
        std::function<void()> fault;
        const std::string& on_disk;  // HZTUNE.CFG afterwards, byte for byte
        const std::string& tells;    // the whole output, LF line ends
        bool dos_asked;              // DOS's own "Abort, Retry, Fail?" came first
        bool programmed;             // the stored rates reached the controller
    } rows[] = {
        {"nothing in the way", [] {}, saved, summary, false, true},
        {"disk full", [&] { disk_full_after(100); }, old, summary + not_saved, false, true},
        {"write error", [&] { machine().dos().fail_writes_to("C:\\UTIL\\HZTUNE.$$0"); }, old, summary + not_saved, false,
         true},
        {"read error at the start", [&] { read_error_on("UTIL\\HZTUNE.CFG", 0); }, old, unreadable, false, false},
        {"read error part-way", [&] { read_error_on("UTIL\\HZTUNE.CFG", 600); }, old, unreadable, false, false},
        {"write-protected disk", [&] { machine().dos().set_write_protected('C', true); }, old, summary + not_saved, false,
         true},
        {"read-only profile",
         [&] { std::filesystem::permissions(host("UTIL/HZTUNE.CFG"), std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::group_read); },
         old, summary + not_saved, false, true},
        {"too little memory for the pieces", [&] { set_free_paragraphs(12); }, old, summary + not_saved, false, true},
        {"drive not ready as the writer looks at the profile", [&] { drive_gone_at(0x43); }, old,
         summary + not_saved, true, true},
        {"drive not ready as the new profile is created", [&] { drive_gone_at(0x3C); }, old, summary + not_saved,
         true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        attach_q7(0xD1, 0x00, false);
        profile(old);
        write_crtc(0x52, 0x00);
        write_crtc(0x5B, 0x00);
        row.fault();
        // Esc leaves the menus; DOS's question, when it comes, waits for
        // the user's key: F fails the call.
        keys(row.dos_asked ? "\x1b" "F" : "\x1b");
        EXPECT_EQ(hztune("/C"), 0);
        std::string out = lf(output());
        if (row.dos_asked) {
            EXPECT_EQ(out.find(dos_asks), 0u) << out;  // the only prompt: the writer stops at once
            EXPECT_EQ(machine().dos().critical_errors(), 1u);
            out.erase(0, dos_asks.size());
        }
        EXPECT_EQ(out, row.tells);
        machine().dos().set_drive_ready('C', true);
        EXPECT_EQ(get("UTIL/HZTUNE.CFG"), row.on_disk);
        EXPECT_FALSE(exists("UTIL/HZTUNE.$$0"));
        if (row.programmed) {
            EXPECT_EQ(bios_rate(3), "60");  // Type=4: 64K
            EXPECT_EQ(bios_rate(0), "75");
        } else {
            EXPECT_EQ(crtc(0x52), 0x00);
            EXPECT_EQ(crtc(0x5B), 0x00);
        }
        std::filesystem::permissions(host("UTIL/HZTUNE.CFG"), std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::owner_write);
    }
    // At the first run the marker cannot be written either: the menus, the
    // summary and the same words, the profile as it was.
    const std::string first = "[Monitor]\r\nType=4\r\n";
    attach_q7(0xD1, 0x00, false);
    profile(first);
    disk_full_after(10);
    keys("\x1b");
    EXPECT_EQ(hztune(), 0);
    EXPECT_EQ(lf(output()), summary + not_saved);
    EXPECT_EQ(get("UTIL/HZTUNE.CFG"), first);
}

// A profile that ends in "[Init" (no "]", no line end) gets the first-run
// marker in a section of its own, which the next run finds.
TEST_F(HztuneTest, AProfileEndingInAnOpenHeaderIsMarkedOnce) {
    profile("[Monitor]\r\nType=2\r\n[Init");
    keys("\x1b");
    EXPECT_EQ(hztune(), 0);
    EXPECT_EQ(output().find(USE_C), std::string::npos);  // the menu path
    EXPECT_NE(get("UTIL/HZTUNE.CFG").find("[Init]\r\nIsInit=1\r\n"), std::string::npos);
    EXPECT_EQ(hztune(), 0);
    EXPECT_NE(output().find(USE_C), std::string::npos) << output();  // marked: no menus
}

// --- The hardware side, called directly ------------------------------------

class Q7HwTest : public Q7Test {};

TEST_F(Q7HwTest, RegisterAccessLeavesTheLocksAsFoundOrLocked) {
    native([&] {
        hztune::reset_rate_state();
        // Preserving access: unlocked before, unlocked after; the index kept.
        pc::unlock_ext_regs();
        pc::outb(0x3D4, 0x13);
        EXPECT_EQ(hztune::read_ext_reg(0x30) & 0xF0, 0xD0);
        EXPECT_EQ(pc::inb(0x3D4), 0x13);
        EXPECT_FALSE(locked());
        pc::lock_ext_regs();
        EXPECT_EQ(hztune::read_ext_reg(0x30) & 0xF0, 0xD0);
        EXPECT_TRUE(locked());
        // The unlock-and-lock accesses end locked.
        pc::unlock_ext_regs();
        hztune::program_rate(0, 0);
        EXPECT_TRUE(locked());
        pc::unlock_ext_regs();
        EXPECT_EQ(hztune::memory_class(), hztune::MEMORY_MORE);
        EXPECT_TRUE(locked());
        pc::unlock_ext_regs();
        hztune::select_bank(5);
        EXPECT_TRUE(locked());
    });
}

TEST_F(Q7HwTest, ProgramRateAtStartWritesOnlyItsField) {
    for (int type : {0, 1, 2}) {
        native([&] {
            hztune::reset_rate_state();
            hztune::program_rate(0, (int16_t)type);
        });
        const int cr52[] = {0x00, 0x10, 0x20};
        EXPECT_EQ(crtc(0x52), cr52[type]);
        EXPECT_EQ(crtc(0x5B), 0x00);
    }
}

TEST_F(Q7HwTest, MemoryClassFromCr36) {
    attach_q7(0xD1, 0x00, true);
    int16_t mc = 0;
    native([&] { mc = hztune::memory_class(); });
    EXPECT_EQ(mc, hztune::MEMORY_1MB);
}

TEST_F(Q7HwTest, PalettePattern256AcrossBanks) {
    end_with_click();
    native([&] {
        hztune::mouse_present = 1;
        hztune::test_mode_1600x1200();
    });
    EXPECT_EQ(vbe_mode(), 0x120);
    // Palette entries from the table.
    EXPECT_EQ(dac(0), rgb(0, 0, 0));
    EXPECT_EQ(dac(7), rgb(56, 56, 56));
    EXPECT_EQ(dac(9), rgb(8, 0, 0));
    EXPECT_EQ(dac(31), rgb(0, 0, 56));
    EXPECT_EQ(dac(32), rgb(62, 0, 62));
    EXPECT_EQ(dac(95), rgb(0, 62, 62));
    EXPECT_EQ(dac(96), rgb(0, 62, 62));
    EXPECT_EQ(dac(128), rgb(62, 62, 1));
    EXPECT_EQ(dac(159), rgb(0, 0, 32));
    EXPECT_EQ(dac(255), rgb(62, 62, 0));
    // Row y has shade s(y): falling for (y & 255) <= 128, else rising; the
    // pixel is (s + x) & 255.  Sample points on both sides of bank borders.
    auto shade = [](int y) {
        int s = 0;
        for (int i = 0; i <= y; i++) s = (i & 255) <= 128 ? s - 1 : s + 1;
        return s;
    };
    for (auto [x, y] : {std::pair{0, 0}, {1599, 0}, {0, 40}, {1535, 40}, {1536, 40}, {100, 129}, {100, 300},
                        {799, 1199}, {1599, 1199}}) {
        EXPECT_EQ(pixel(x, y), (shade(y) + x) & 255) << x << "," << y;
    }
}

TEST_F(Q7HwTest, PlanarPatternOnOneMegabyte) {
    attach_q7(0xD1, 0x00, true);
    end_with_click();
    native([&] {
        hztune::mouse_present = 1;
        hztune::test_resolution(3, hztune::MEMORY_1MB);
    });
    EXPECT_EQ(vbe_mode(), 0x106);
    // Each byte k of row y covers 8 pixels of colour ((s(y) / 8) + k) & 15.
    auto shade = [](int y) {
        int s = 0;
        for (int i = 0; i <= y; i++) s = (i & 255) <= 128 ? s - 1 : s + 1;
        return s;
    };
    for (auto [x, y] : {std::pair{0, 0}, {7, 0}, {8, 0}, {1279, 0}, {0, 408}, {640, 409}, {1279, 1023}}) {
        int first = shade(y) / 8;  // truncated toward zero
        EXPECT_EQ(pixel(x, y), (first + x / 8) & 15) << x << "," << y;
    }
}

TEST_F(Q7HwTest, TestModesPerResolution) {
    struct {
        int r;
        bool one_mb;
        int mode;
    } cases[] = {{0, false, 0x101}, {1, false, 0x103}, {2, false, 0x105}, {3, false, 0x107}, {3, true, 0x106}};
    for (const auto& c : cases) {
        attach_q7(0xD1, 0x00, c.one_mb);
        end_with_click();
        native([&] {
            hztune::mouse_present = 1;
            hztune::test_resolution((int16_t)c.r, c.one_mb ? hztune::MEMORY_1MB : hztune::MEMORY_MORE);
        });
        EXPECT_EQ(vbe_mode(), c.mode);
    }
    end_with_click();
    native([&] {
        hztune::mouse_present = 1;
        hztune::test_mode_1152x864();
    });
    EXPECT_EQ(vbe_mode(), 0x207);
}

// Every test picture, from the resolution table and the two extra tests:
// the BIOS mode it sets, and every pixel of that mode's screen drawn by its
// pattern for its width and height (a wrong size shifts or cuts the bands, a
// wrong pattern gives other colours).  1280x1024 has two tests, chosen by
// the memory class.
TEST_F(Q7HwTest, EveryTestPictureFillsItsModeWithItsPattern) {
    struct {
        const char* what;
        std::function<void()> test;
        bool one_mb;
        int mode;
        int width, height;
        bool planar;
    } rows[] = {
        {"640x480", [] { hztune::test_resolution(0, hztune::MEMORY_MORE); }, false, 0x101, 640, 480, false},
        {"800x600", [] { hztune::test_resolution(1, hztune::MEMORY_MORE); }, false, 0x103, 800, 600, false},
        {"1024x768", [] { hztune::test_resolution(2, hztune::MEMORY_MORE); }, false, 0x105, 1024, 768, false},
        {"1280x1024", [] { hztune::test_resolution(3, hztune::MEMORY_MORE); }, false, 0x107, 1280, 1024, false},
        {"640x480, 1 MB", [] { hztune::test_resolution(0, hztune::MEMORY_1MB); }, true, 0x101, 640, 480, false},
        {"800x600, 1 MB", [] { hztune::test_resolution(1, hztune::MEMORY_1MB); }, true, 0x103, 800, 600, false},
        {"1024x768, 1 MB", [] { hztune::test_resolution(2, hztune::MEMORY_1MB); }, true, 0x105, 1024, 768, false},
        {"1280x1024, 1 MB", [] { hztune::test_resolution(3, hztune::MEMORY_1MB); }, true, 0x106, 1280, 1024, true},
        {"1152x864", [] { hztune::test_mode_1152x864(); }, false, 0x207, 1152, 864, false},
        {"1600x1200", [] { hztune::test_mode_1600x1200(); }, false, 0x120, 1600, 1200, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        attach_q7(0xD1, 0x00, row.one_mb);
        end_with_click();
        native([&] {
            hztune::mouse_present = 1;
            row.test();
        });
        ASSERT_EQ(vbe_mode(), row.mode);
        ASSERT_EQ(q7().mode().width, row.width);
        ASSERT_EQ(q7().mode().height, row.height);
        std::vector<uint8_t> got = q7().picture();
        int wrong = 0, shade = 0;
        for (int y = 0; y < row.height; y++) {
            shade += (y & 255) <= 128 ? -1 : 1;
            for (int x = 0; x < row.width; x++) {
                int want = row.planar ? (shade / 8 + x / 8) & 15 : (shade + x) & 255;
                if (got[(size_t)y * row.width + x] != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Q7HwTest, WaitKeyOrClickThrowsAwayWaitingKeysAndWaitsForAFreshClick) {
    // Keys waiting before the picture is drawn are thrown away; a button
    // held when it starts does not end it: the next press and its release do.
    keys("ab");
    mouse_script({1, 1, 0, 0, 1, 1, 0});
    int16_t got = -1;
    native([&] {
        hztune::mouse_present = 1;
        got = hztune::wait_key_or_click();
    });
    EXPECT_EQ(got, 0);
    EXPECT_EQ(mouse_polls_left(), 0);
    // Without the mouse-present flag the driver is not asked at all.
    mouse_script({1, 0});
    keys("");
    native([&] {
        hztune::mouse_present = 0;
        EXPECT_EQ(hztune::button_state(), 0);
    });
    EXPECT_EQ(mouse_polls_left(), 2);
}

// The test picture runs inside the menus: a Ctrl-C (or Ctrl-Break's 03h)
// typed while it shows is a key that ends it, even with BREAK ON; DOS does
// not see it, echoes no "^C" onto the picture and does not end HZTUNE.
TEST_F(Q7HwTest, WaitKeyOrClickTakesCtrlCAsAKey) {
    for (bool break_on : {false, true}) {
        SCOPED_TRACE(break_on ? "BREAK ON" : "BREAK OFF");
        machine().feed_input_later("\x03", 2);
        int16_t got = -1;
        int code = native([&] {
            pc::Regs r;
            pc::initregs(&r);
            r.ax = 0x3301;
            r.dl = break_on ? 1 : 0;
            pc::intcall(0x21, &r, &r);
            hztune::mouse_present = 0;
            got = hztune::wait_key_or_click();
            rt::exit(6);
        });
        EXPECT_EQ(code, 6);
        EXPECT_EQ(got, 3);
        EXPECT_EQ(output(), "");
    }
}

}  // namespace

namespace {

// The DOS blocks the running program still holds when it asks DOS to end
// it (21h/4Ch), other than its own image and its environment.
void blocks_held_at_exit(sim::Machine& m, int& held) {
    dostest::hook_int21(m, [&m, &held](pc::Regs& r) {
        if (r.ah != 0x4C) return false;
        uint16_t psp = m.dos().current_psp();
        uint16_t env = m.read16(psp, 0x2C);
        held = 0;
        for (const sim::McbInfo& b : m.dos().mcb_chain())
            if (b.owner == psp && b.seg() != psp && b.seg() != env) held++;
        return false;
    });
}

std::string built_font_file() {
    std::ifstream f(std::string(Q7_OUT_DIR) + "/HZTUNE.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// HZTUNE registers its fonts into DOS blocks at the start of every run; the
// paths that never reach the graphics screen give them back before the end
// too, not only DOS's clean-up after it.
TEST_F(HztuneTest, EveryPathGivesTheFontBlocksBack) {
    std::string fonts = built_font_file();
    ASSERT_FALSE(fonts.empty());
    put("UTIL/HZTUNE.INI", fonts);
    int held = -1;
    blocks_held_at_exit(machine(), held);
    struct Row {
        const char* what;
        const char* profile;  // nullptr: none
        const char* tail;
    };
    const Row rows[] = {
        {"run without menus", "[Monitor]\r\nType=2\r\n[Init]\r\nIsInit=1\r\n", ""},
        {"help", "[Init]\r\nIsInit=1\r\n", "/?"},
        {"no profile", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.profile)
            profile(row.profile);
        else
            std::filesystem::remove(host("UTIL/HZTUNE.CFG"));
        held = -1;
        EXPECT_EQ(hztune(row.tail), 0);
        EXPECT_EQ(held, 0);
        EXPECT_TRUE(all_memory_freed_after_last_run());
    }
}
