// SLEEPON on the simulated PC: the loader's command line, messages, install
// and removal through the vectors with the memory chain checked, and the
// resident handlers driven by the machine's timer ticks, keys, mouse and
// Windows check, with the display power calls the Q7 BIOS records.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"
#include "sleepon/resident.h"
#include "sleepon/sleepon.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using sleepon::ResidentImage;
namespace key = sim::key;

const std::string CARD = "Invalid display card.\r\n";
const std::string PARAM = "Invalid parameter. Please type \"SLEEPON /?\" to get help.\r\n";
const std::string LOADED = "The TSR program has existed. Don't load again.\r\n";
const std::string NO_REMOVE = "Can not remove TSR.\r\n";

// The help text, code page 437.
std::string help_text() {
    auto line = [](char left, const std::string& mid, char right) {
        EXPECT_EQ(mid.size(), 60u) << mid;
        return std::string(1, left) + mid + std::string(1, right) + "\r\n";
    };
    const char V = '\xBA';
    std::string t = line('\xC9', std::string(60, '\xCD'), '\xBB');
    t += line(V, "                    Power Saver Utility                     ", V);
    t += line(V, "     Q7 Utilities & Drivers for the Q7 display adapter      ", V);
    t += line('\xCC', std::string(60, '\xCD'), '\xB9');
    for (const char* s : {
             " Display Power Saver Utility supports four states. They are ",
             " On, Stand-by, Suspend and Off.  When keyboard or mouse is  ",
             " idle, the utility automatically switches to these states.  ",
             "                                                            ",
             " Syntax:                                                    ",
             "    /Dxx yy zz --> Set delay times                          ",
             "             xx can be from 01 to 99 minutes                ",
             "             yy and zz can be from 00 to 99 minutes         ",
             "             xx: delay time from On to Stand-by state       ",
             "             yy: delay time from Stand-by to Suspend state  ",
             "             zz: delay time from Suspend to Off state       ",
             "             Example:   SLEEPON /D12 10 10                  ",
             "    /R   --> Remove this TSR program                        ",
             "    /?   --> Display this help message                      ",
         })
        t += line(V, s, V);
    t += line('\xC7', std::string(60, '\xC4'), '\xB6');
    t += line(V, "  HotKey: <Alt>+<P>                                         ", V);
    t += line('\xC8', std::string(60, '\xCD'), '\xBC');
    return t;
}

class SleeponTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        board(true);
    }

    // A fresh machine with the Q7 adapter, with or without the board's
    // identification at C000:7FF0.
    void board(bool identified) {
        new_machine();
        sim::Q7Config c;
        c.signature = identified ? sim::Q7_DEFAULT_SIGNATURE : "";
        machine().attach_q7(c);
    }

    int sleepon(const std::string& tail) { return run("SLEEPON", tail); }

    // The resident copy as a later run finds it: through the keyboard
    // vector and the signature at the entry.
    ResidentImage* copy() {
        pc::Far k = machine().vector(0x09);
        const uint8_t* entry = machine().host_pointer(k.seg, k.off, 16);
        if (std::memcmp(entry + sleepon::ENTRY_SIGNATURE, sleepon::resident_signature, sleepon::SIGNATURE_CHECKED) != 0)
            return nullptr;
        return reinterpret_cast<ResidentImage*>(machine().host_pointer(
            k.seg, static_cast<uint16_t>(k.off - offsetof(ResidentImage, keyboard_jump)), sizeof(ResidentImage)));
    }

    std::vector<uint8_t> power_calls() {
        std::vector<uint8_t> out;
        for (const sim::PowerCall& c : machine().q7()->power_calls()) out.push_back(c.asked);
        machine().q7()->clear_power_calls();
        return out;
    }

    std::string delays(const ResidentImage* r) {
        return std::to_string(r->delay_standby) + " " + std::to_string(r->delay_suspend) + " " +
               std::to_string(r->delay_off);
    }

    // The two digits of each delay in the minute-values record.
    std::string digits(const ResidentImage* r) {
        const uint8_t* d = r->minutes_record + 3;
        return std::string({(char)d[0], (char)d[1], ' ', (char)d[3], (char)d[4], ' ', (char)d[6], (char)d[7]});
    }

    // A host routine standing in for another program's handler on `vec`,
    // chaining to the vector it replaced.  It sits below DOS's memory
    // arena, where no freed block takes it away.
    pc::Far hook(uint8_t vec) {
        pc::Far old = machine().vector(vec);
        pc::Far at{static_cast<uint16_t>(0x0100 + vec * 4), 0x0050};
        machine().set_callback(at, [this, old](pc::Regs& r) {
            hook_calls++;
            machine().call_far(old, r);
        });
        machine().set_vector(vec, at);
        return at;
    }
    int hook_calls = 0;

    uint8_t screen_attr(int row, int col) { return machine().cell(row, col).attr; }
    std::string row_bytes(int row, int col, int n) { return machine().screen_bytes(row).substr(col, n); }
};

// --- Command line and messages ----------------------------------------------

TEST_F(SleeponTest, WithoutTheBoardEveryCommandLineGetsTheCardMessageOnly) {
    board(false);
    pc::Far k = machine().vector(0x09), t = machine().vector(0x1C);
    auto chain = simtest::chain_summary(machine());
    for (const char* tail : {"", "/?", "/R", "/D5", "/D12 10 10", "/X"}) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(sleepon(tail), 0);
        EXPECT_EQ(output(), CARD);
    }
    EXPECT_EQ(machine().vector(0x09).seg, k.seg);
    EXPECT_EQ(machine().vector(0x1C).off, t.off);
    EXPECT_EQ(simtest::chain_summary(machine()), chain);
    EXPECT_TRUE(machine().q7()->power_calls().empty());
}

TEST_F(SleeponTest, AnotherIdentificationIsNoBoardEither) {
    board(false);
    sim::Q7Config c;
    new_machine();
    c.signature = "Q7AE";
    machine().attach_q7(c);
    EXPECT_EQ(sleepon(""), 0);
    EXPECT_EQ(output(), CARD);
    EXPECT_EQ(copy(), nullptr);
}

TEST_F(SleeponTest, HelpInstallsNothing) {
    auto chain = simtest::chain_summary(machine());
    EXPECT_EQ(sleepon("/?"), 0);
    EXPECT_EQ(output(), help_text());
    EXPECT_EQ(copy(), nullptr);
    EXPECT_EQ(simtest::chain_summary(machine()), chain);
}

// Each tail installs with its delays (then the copy is removed again) or
// prints its message and leaves nothing resident.
TEST_F(SleeponTest, CommandTails) {
    struct Case {
        const char* tail;
        const char* delays;  // nullptr: nothing installed
        const std::string* message;  // nullptr: the help text of an install
    };
    const Case cases[] = {
        {"", "5 0 0", nullptr},
        {"D5", "5 0 0", nullptr},
        {"/D5 /R", "5 0 0", nullptr},
        {"/d7 8", "7 8 0", nullptr},
        {"/D 3  4 5", "3 4 5", nullptr},
        {"/D0", "0 0 0", nullptr},
        {"/D12,10", "12 0 0", nullptr},
        {"/D12 10 10", "12 10 10", nullptr},
        {"/D12 10 10 10", "12 10 10", nullptr},
        {"/D99 0 99", "99 0 99", nullptr},
        {"/D12 345", "12 0 0", nullptr},
        {"/D12 10 345", "12 10 0", nullptr},
        {"  /D9", "9 0 0", nullptr},
        {"/D", nullptr, &PARAM},
        {"/D123", nullptr, &PARAM},
        {"/Dx5", nullptr, &PARAM},
        {"/X", nullptr, &PARAM},
        {"X5", nullptr, &PARAM},
        {"/", nullptr, &PARAM},
        {"/?", nullptr, nullptr},
        {"?", nullptr, nullptr},
        {"/r", nullptr, &NO_REMOVE},
        {"R", nullptr, &NO_REMOVE},
    };
    auto chain = simtest::chain_summary(machine());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tail [") + c.tail + "]");
        EXPECT_EQ(sleepon(c.tail), 0);
        EXPECT_EQ(output(), c.message ? *c.message : help_text());
        ResidentImage* r = copy();
        if (!c.delays) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(delays(r), c.delays);
        EXPECT_EQ(r->limit_suspend, r->delay_standby + r->delay_suspend);
        EXPECT_EQ(r->limit_off, r->delay_standby + r->delay_suspend + r->delay_off);
        char want[32];
        snprintf(want, sizeof want, "%02u %02u %02u", r->delay_standby, r->delay_suspend, r->delay_off);
        EXPECT_EQ(digits(r), want);
        EXPECT_EQ(sleepon("/R"), 0);
        EXPECT_EQ(output(), "");
        EXPECT_EQ(simtest::chain_summary(machine()), chain);
    }
}

// A tail of the full 126 characters: the scan ends at the last byte the
// length covers (the CR), not beyond.
TEST_F(SleeponTest, LongTails) {
    EXPECT_EQ(sleepon("/D7 8 9" + std::string(118, ' ')), 0);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(delays(copy()), "7 8 9");
    sleepon("/R");
    EXPECT_EQ(sleepon(std::string(125, ' ')), 0);
    EXPECT_EQ(output(), help_text());
}

TEST(SleeponParse, DelayField) {
    struct Case {
        const char* text;
        int left;      // bytes the scan may look at
        int value;     // -1: the field fails
        int consumed;  // bytes taken (on success)
    };
    const Case cases[] = {
        {"5", 1, 5, 1},       {"12", 2, 12, 2},     {"  12 ", 5, 12, 4},  {"07", 2, 7, 2},
        {"12\r", 3, 12, 2},   {"1,2", 3, 1, 1},     {"123", 3, -1, 0},    {"", 0, -1, 0},
        {"   ", 3, -1, 0},    {"x1", 2, -1, 0},     {"-1", 2, -1, 0},     {"\r", 1, -1, 0},
        {"12", 1, 1, 1},      {"123", 2, 12, 2},    {" 5", 1, -1, 0},     {"99", 2, 99, 2},
        {"0", 1, 0, 1},       {"5a", 2, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] left " + std::to_string(c.left));
        sleepon::TailScan s{reinterpret_cast<const uint8_t*>(c.text), static_cast<uint16_t>(c.left)};
        EXPECT_EQ(sleepon::parse_delay_field(s), c.value);
        if (c.value >= 0) {
            EXPECT_EQ(s.p - reinterpret_cast<const uint8_t*>(c.text), c.consumed);
            EXPECT_EQ(s.left, c.left - c.consumed);
        }
    }
}

// --- Install, second load, removal --------------------------------------------

TEST_F(SleeponTest, InstallKeepsTheResidentBlockAndTheEnvironment) {
    auto before = machine().dos().mcb_chain();
    pc::Far old09 = machine().vector(0x09), old1c = machine().vector(0x1C);
    EXPECT_EQ(sleepon("/D12 10 10"), 0);
    EXPECT_EQ(output(), help_text());
    ResidentImage* r = copy();
    ASSERT_NE(r, nullptr);

    // Both entries: a short jump and a filler over the signature, the field
    // behind it, the jump landing on the code slot.
    pc::Far k = machine().vector(0x09), t = machine().vector(0x1C);
    EXPECT_EQ(t.seg, k.seg);
    EXPECT_EQ(t.off, k.off + offsetof(ResidentImage, timer_jump));
    const uint8_t kj[] = {0xEB, 0x0B, 0x90}, tj[] = {0xEB, 0x0C, 0x90};
    EXPECT_EQ(std::memcmp(r->keyboard_jump, kj, 3), 0);
    EXPECT_EQ(std::memcmp(r->timer_jump, tj, 3), 0);
    EXPECT_EQ(std::memcmp(r->keyboard_signature, r->timer_signature, sleepon::SIGNATURE_LEN), 0);
    EXPECT_EQ(std::string((const char*)r->keyboard_signature, 9), "Q7SLEEPON");
    EXPECT_EQ(r->panel_command, 0);

    EXPECT_EQ(r->old_int09.seg, old09.seg);
    EXPECT_EQ(r->old_int09.off, old09.off);
    EXPECT_EQ(r->old_int1c.seg, old1c.seg);
    EXPECT_EQ(r->old_int1c.off, old1c.off);
    EXPECT_EQ(r->power_state, sleepon::STATE_ON);
    EXPECT_EQ(r->idle_minutes, 0);
    EXPECT_EQ(r->idle_ticks, 0);
    EXPECT_EQ(r->has_mouse, 0);  // no mouse driver on this machine
    EXPECT_EQ(r->panel_open, 0);
    EXPECT_EQ(r->selected_row, 10);

    // Two blocks stay, both owned by the resident PSP: the environment and
    // the PSP's own block holding the image.
    uint16_t psp = r->resident_psp;
    auto after = machine().dos().mcb_chain();
    int owned = 0;
    for (const sim::McbInfo& b : after) {
        if (b.owner != psp) continue;
        owned++;
        if (b.seg() == psp) {
            EXPECT_EQ(b.name, "SLEEPON");
            // The image lies inside the block.
            EXPECT_LE((k.seg - psp) * 16u + sizeof(ResidentImage), b.size * 16u);
        }
    }
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(machine().dos().mcb_chain_intact(), true);
    EXPECT_EQ(machine().depth(), 0);
}

TEST_F(SleeponTest, SecondLoadIsRefusedAndKeepsTheDelays) {
    ASSERT_EQ(sleepon("/D12 10 10"), 0);
    auto chain = simtest::chain_summary(machine());
    for (const char* tail : {"", "/D3", "/D5 6 7", "D3 /R"}) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(sleepon(tail), 0);
        EXPECT_EQ(output(), LOADED);
        ASSERT_NE(copy(), nullptr);
        EXPECT_EQ(delays(copy()), "12 10 10");
        EXPECT_EQ(simtest::chain_summary(machine()), chain);
    }
}

// /R puts back the vectors the copy saved, even when they were other
// programs' hooks, and frees both of its blocks.
TEST_F(SleeponTest, RemoveGivesEverythingBack) {
    pc::Far timer_hook = hook(0x1C);
    auto chain = simtest::chain_summary(machine());
    pc::Far k = machine().vector(0x09);
    ASSERT_EQ(sleepon(""), 0);
    ASSERT_NE(copy(), nullptr);
    uint32_t free_installed = machine().dos().free_paragraphs_total();
    EXPECT_EQ(sleepon("/R"), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(copy(), nullptr);
    EXPECT_EQ(machine().vector(0x1C).seg, timer_hook.seg);
    EXPECT_EQ(machine().vector(0x1C).off, timer_hook.off);
    EXPECT_EQ(machine().vector(0x09).seg, k.seg);
    EXPECT_EQ(machine().vector(0x09).off, k.off);
    EXPECT_EQ(simtest::chain_summary(machine()), chain);
    EXPECT_GT(machine().dos().free_paragraphs_total(), free_installed);
    // The other hook still runs, SLEEPON no more.
    hook_calls = 0;
    machine().advance_ticks(3);
    EXPECT_EQ(hook_calls, 3);
    // And it installs again.
    EXPECT_EQ(sleepon("/D4"), 0);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(copy()->delay_standby, 4);
}

TEST_F(SleeponTest, RemoveRefusedWhenAVectorNoLongerLeadsToTheCopy) {
    EXPECT_EQ(sleepon("/R"), 0);
    EXPECT_EQ(output(), NO_REMOVE);

    for (uint8_t vec : {0x1C, 0x09}) {
        SCOPED_TRACE(vec);
        new_machine();
        machine().attach_q7(sim::Q7Config{});
        ASSERT_EQ(sleepon("/D9"), 0);
        ResidentImage* r = copy();
        hook(vec);
        auto chain = simtest::chain_summary(machine());
        pc::Far k = machine().vector(0x09), t = machine().vector(0x1C);
        EXPECT_EQ(sleepon("/R"), 0);
        EXPECT_EQ(output(), NO_REMOVE);
        EXPECT_EQ(simtest::chain_summary(machine()), chain);
        EXPECT_EQ(machine().vector(0x09).off, k.off);
        EXPECT_EQ(machine().vector(0x1C).off, t.off);
        // The copy goes on counting behind the other hook.
        uint16_t ticks = r->idle_ticks;
        machine().advance_ticks(2);
        EXPECT_EQ(r->idle_ticks, ticks + 2);
    }
}

// --- The resident handlers ------------------------------------------------------

// The defaults 5, 0, 0: at the fifth idle minute Stand-by, then On and
// Suspend, then On and Off, all in that one tick.
TEST_F(SleeponTest, DefaultsGoThroughEveryStateAtTheFifthMinute) {
    ASSERT_EQ(sleepon(""), 0);
    ResidentImage* r = copy();
    machine().advance_ticks(5 * 1092 - 1);
    EXPECT_TRUE(power_calls().empty());
    EXPECT_EQ(r->idle_minutes, 4);
    EXPECT_EQ(r->idle_ticks, 1091);
    machine().advance_ticks(1);
    EXPECT_EQ(power_calls(), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x04}));
    EXPECT_EQ(r->power_state, sleepon::STATE_OFF);
    EXPECT_EQ(machine().q7()->power_state(), 0x04);
    // Nothing more while idle.
    machine().advance_minutes(10);
    EXPECT_TRUE(power_calls().empty());
}

TEST_F(SleeponTest, DelaysStepThroughTheStates) {
    struct Case {
        const char* tail;
        // minute -> calls at that minute boundary
        std::vector<std::pair<int, std::vector<uint8_t>>> steps;
    };
    const Case cases[] = {
        {"/D12 10 10", {{12, {0x01}}, {22, {0x00, 0x02}}, {32, {0x00, 0x04}}}},
        {"/D1 0 3", {{1, {0x01, 0x00, 0x02}}, {4, {0x00, 0x04}}}},
        {"/D2 3 0", {{2, {0x01}}, {5, {0x00, 0x02, 0x00, 0x04}}}},
        // xx = 0: idle_minutes is 1 at the first test, so no Stand-by.
        {"/D0 2 1", {{2, {0x00, 0x02}}, {3, {0x00, 0x04}}}},
        {"/D0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        new_machine();
        machine().attach_q7(sim::Q7Config{});
        ASSERT_EQ(sleepon(c.tail), 0);
        int minute = 0;
        for (const auto& step : c.steps) {
            machine().advance_minutes(step.first - minute - 1);
            machine().advance_ticks(1091);
            EXPECT_TRUE(power_calls().empty()) << "before minute " << step.first;
            machine().advance_ticks(1);
            EXPECT_EQ(power_calls(), step.second) << "at minute " << step.first;
            minute = step.first;
        }
        machine().advance_minutes(100);
        EXPECT_TRUE(power_calls().empty());
    }
}

// Any keyboard interrupt wakes the display: a press, or a release alone.
TEST_F(SleeponTest, KeysWakeTheDisplay) {
    ASSERT_EQ(sleepon(""), 0);
    ResidentImage* r = copy();
    machine().press(key::LSHIFT);  // held from before the display goes off
    machine().advance_minutes(5);
    EXPECT_EQ(r->power_state, sleepon::STATE_OFF);
    power_calls();
    machine().release(key::LSHIFT);
    EXPECT_EQ(power_calls(), std::vector<uint8_t>{0x00});
    EXPECT_EQ(r->power_state, sleepon::STATE_ON);
    EXPECT_EQ(r->idle_minutes, 0);
    EXPECT_EQ(r->idle_ticks, 0);

    // From Stand-by with a key press; the key stays for the foreground.
    ASSERT_EQ(sleepon("/R"), 0);
    ASSERT_EQ(sleepon("/D3 2 2"), 0);
    r = copy();
    machine().advance_minutes(3);
    EXPECT_EQ(power_calls(), std::vector<uint8_t>{0x01});
    machine().type_key(key::A);
    EXPECT_EQ(power_calls(), std::vector<uint8_t>{0x00});
    EXPECT_EQ(machine().bios_keyboard_buffer(), std::vector<uint16_t>{0x1E61});
    // Awake, a key makes no call; the count starts again from the key.
    machine().advance_minutes(2);
    machine().type_key(key::B);
    machine().advance_minutes(2);
    EXPECT_TRUE(power_calls().empty());
    machine().advance_minutes(1);
    EXPECT_EQ(power_calls(), std::vector<uint8_t>{0x01});
}

TEST_F(SleeponTest, IdleMinutesWrapAfter65536) {
    ASSERT_EQ(sleepon(""), 0);
    ResidentImage* r = copy();
    r->idle_minutes = 65535;
    r->idle_ticks = 1091;
    machine().advance_ticks(1);
    EXPECT_EQ(r->idle_minutes, 0);
    EXPECT_TRUE(power_calls().empty());
    machine().advance_minutes(5);
    EXPECT_EQ(power_calls(), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x04}));
}

class SleeponMouseTest : public SleeponTest {
protected:
    // A mouse driver whose entry is code, as a loaded driver's is (the
    // machine's int 33h routine sits behind an IRET byte otherwise).
    sim::Mouse& mouse() {
        sim::Mouse& m = machine().attach_mouse();
        pc::Far v = machine().vector(0x33);
        machine().memory()[(uint32_t)v.seg * 16 + v.off] = 0xEA;
        return m;
    }
};

// A vector that leads to a bare IRET has no driver behind it: no reset.
TEST_F(SleeponMouseTest, ADriverBehindAnIretIsNone) {
    machine().attach_mouse();
    pc::Far v = machine().vector(0x33);
    machine().memory()[(uint32_t)v.seg * 16 + v.off] = 0xCF;
    ASSERT_EQ(sleepon(""), 0);
    EXPECT_EQ(copy()->has_mouse, 0);
    EXPECT_EQ(machine().mouse()->resets(), 0);
}

TEST_F(SleeponMouseTest, AMouseHeldOrMovedKeepsTheDisplayOn) {
    sim::Mouse& m = mouse();
    ASSERT_EQ(sleepon(""), 0);
    ResidentImage* r = copy();
    EXPECT_EQ(r->has_mouse, 1);
    EXPECT_EQ(m.resets(), 1);

    // A button held: activity at every tick.
    m.script({sim::hold(sim::MOUSE_LEFT, 6 * 1092)});
    machine().advance_minutes(6);
    EXPECT_TRUE(power_calls().empty());
    EXPECT_EQ(r->idle_ticks, 0);
    // Released and still: the minutes count again.
    m.script({sim::release});
    machine().advance_minutes(5);
    EXPECT_EQ(power_calls(), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x04}));

    // A move wakes it, and is remembered: standing still after it counts.
    m.script({sim::move_to(100, 50)});
    machine().advance_ticks(1);
    EXPECT_EQ(power_calls(), std::vector<uint8_t>{0x00});
    EXPECT_EQ(r->last_mouse_x, 100);
    EXPECT_EQ(r->last_mouse_y, 50);
    machine().advance_ticks(10);
    EXPECT_EQ(r->idle_ticks, 10);
}

TEST_F(SleeponTest, WhileWindowsRunsTheDisplayStaysOn) {
    ASSERT_EQ(sleepon(""), 0);
    ResidentImage* r = copy();
    machine().set_windows_running(true);
    machine().advance_minutes(30);
    EXPECT_TRUE(power_calls().empty());
    EXPECT_LT(r->idle_ticks, 364);
    EXPECT_EQ(r->idle_minutes, 0);
    machine().set_windows_running(false);
    machine().advance_minutes(6);
    EXPECT_EQ(power_calls(), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x04}));
}

// --- The options panel --------------------------------------------------------------

class SleeponPanelTest : public SleeponTest {
protected:
    void SetUp() override {
        SleeponTest::SetUp();
        // Something on the screen the panel covers, and a cursor.
        std::string text;
        for (int i = 0; i < 24; i++) text += "line " + std::to_string(i) + " of the foreground program\r\n";
        machine().screen_write(text);
    }

    std::vector<std::string> screen() { return machine().screen_lines(); }
    std::vector<std::vector<uint8_t>> attributes() {
        std::vector<std::vector<uint8_t>> a;
        for (int row = 0; row < 25; row++) a.push_back(machine().screen_attributes(row));
        return a;
    }
    std::string minutes(int row) { return row_bytes(row, 53, 2); }
    uint8_t selected_attr(int row) { return screen_attr(row, 53); }
};

TEST_F(SleeponPanelTest, AltPDrawsThePanelAndEscPutsTheScreenBack) {
    ASSERT_EQ(sleepon("/D12 0 7"), 0);
    auto before = screen();
    std::string row18 = machine().screen_bytes(18);
    auto before_attrs = attributes();
    sim::CursorPos cur = machine().cursor();

    machine().type_key(key::P, sim::MOD_ALT);
    ResidentImage* r = copy();
    EXPECT_EQ(r->panel_open, 1);
    EXPECT_TRUE(machine().bios_keyboard_buffer().empty());  // Alt+P taken out

    const std::string D = "\xCD", S = "\xC4";
    auto rep = [](const std::string& s, int n) {
        std::string o;
        for (int i = 0; i < n; i++) o += s;
        return o;
    };
    const std::vector<std::string> frame = {
        "\xC9" + rep(D, 40) + "\xBB",
        "\xBA          Power Saver Options           \xBA",
        "\xCC" + D + "\xD1" + rep(D, 26) + "\xD1" + rep(D, 11) + "\xB9",
        "\xBA \xB3       Function           \xB3  Minutes  \xBA",
        "\xC7" + S + "\xC5" + rep(S, 26) + "\xC5" + rep(S, 11) + "\xB6",
        "\xBA" "1\xB3 From On to Stand-by      \xB3     12    \xBA",
        "\xBA" "2\xB3 From Stand-by to Suspend \xB3     00    \xBA",
        "\xBA" "3\xB3 From Suspend to Off      \xB3     07    \xBA",
        "\xCC" + D + "\xCF" + rep(D, 26) + "\xCF" + rep(D, 11) + "\xB9",
        "\xBA Press <\x19> or <\x18> to select function    \xBA",
        "\xBA Press <+> or <-> to adjust time        \xBA",
        "\xBA Press <ESC> to exit                    \xBA",
        "\xC8" + rep(D, 40) + "\xBC",
    };
    for (int i = 0; i < 13; i++) {
        SCOPED_TRACE(5 + i);
        EXPECT_EQ(row_bytes(5 + i, 18, 42), frame[i]);
    }
    // Frame in bright white on green, the title and the help lines in
    // yellow, the selected value in red; the columns right of the frame
    // and rows 18 and 19 are saved but not drawn on.
    EXPECT_EQ(screen_attr(5, 18), 0x2F);
    EXPECT_EQ(screen_attr(16, 59), 0x2F);
    EXPECT_EQ(screen_attr(6, 29), 0x2E);
    EXPECT_EQ(screen_attr(6, 28), 0x2F);
    EXPECT_EQ(screen_attr(14, 20), 0x2E);
    EXPECT_EQ(selected_attr(10), 0x24);
    EXPECT_EQ(screen_attr(10, 54), 0x24);
    EXPECT_EQ(selected_attr(11), 0x2E);
    EXPECT_EQ(selected_attr(12), 0x2E);
    EXPECT_EQ(machine().screen_bytes(18), row18);
    EXPECT_EQ(screen_attr(18, 40), before_attrs[18][40]);
    // The cursor parked below the screen.
    EXPECT_EQ(machine().cursor().row, 25);
    EXPECT_EQ(machine().cursor().col, 0);

    machine().type_key(key::ESC);
    EXPECT_EQ(r->panel_open, 0);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(attributes(), before_attrs);
    EXPECT_EQ(machine().cursor().row, cur.row);
    EXPECT_EQ(machine().cursor().col, cur.col);
    EXPECT_TRUE(machine().bios_keyboard_buffer().empty());
    EXPECT_TRUE(machine().q7()->power_calls().empty());
}

TEST_F(SleeponPanelTest, SelectionAndMinutesStopAtTheirBounds) {
    ASSERT_EQ(sleepon("/D1 0 98"), 0);
    ResidentImage* r = copy();
    machine().type_key(key::P, sim::MOD_ALT);

    // Up on the first line: nothing happens.
    machine().type_key(key::UP);
    EXPECT_EQ(r->selected_row, 10);
    EXPECT_EQ(selected_attr(10), 0x24);
    // xx: "-" at 1 stays; "+" (keypad), "+" (shifted "=") and "=" add.
    machine().type_key(key::MINUS);
    EXPECT_EQ(r->delay_standby, 1);
    EXPECT_EQ(machine().cursor().row, 25);
    machine().type_key(key::KP_PLUS);
    machine().type_key(key::EQUALS, sim::MOD_SHIFT);
    machine().type_key(key::EQUALS);
    EXPECT_EQ(r->delay_standby, 4);
    EXPECT_EQ(minutes(10), "04");
    EXPECT_EQ(selected_attr(10), 0x24);
    EXPECT_EQ(r->limit_suspend, 4);
    EXPECT_EQ(r->limit_off, 102);

    // Down to yy: "-" at 0 stays, the highlight moves.
    machine().type_key(key::DOWN);
    EXPECT_EQ(r->selected_row, 11);
    EXPECT_EQ(selected_attr(10), 0x2E);
    EXPECT_EQ(selected_attr(11), 0x24);
    machine().type_key(key::KP_MINUS);
    EXPECT_EQ(r->delay_suspend, 0);
    machine().type_key(key::KP_PLUS);
    EXPECT_EQ(minutes(11), "01");

    // Down twice: stops at zz; "+" to 99 and no further.
    machine().type_key(key::DOWN);
    machine().type_key(key::DOWN);
    EXPECT_EQ(r->selected_row, 12);
    EXPECT_EQ(selected_attr(12), 0x24);
    machine().type_key(key::KP_PLUS);
    machine().type_key(key::KP_PLUS);
    EXPECT_EQ(r->delay_off, 99);
    EXPECT_EQ(minutes(12), "99");
    EXPECT_EQ(machine().cursor().row, 25);
    EXPECT_EQ(r->limit_off, 104);
    machine().type_key(key::MINUS);
    EXPECT_EQ(minutes(12), "98");
    EXPECT_EQ(delays(r), "4 1 98");

    // Closed on yy; it opens there again.
    machine().type_key(key::UP);
    machine().type_key(key::ESC);
    machine().type_key(key::P, sim::MOD_ALT);
    EXPECT_EQ(r->selected_row, 11);
    EXPECT_EQ(selected_attr(11), 0x24);
    EXPECT_EQ(selected_attr(10), 0x2E);
    EXPECT_EQ(minutes(10), "04");
    machine().type_key(key::ESC);
    EXPECT_TRUE(machine().bios_keyboard_buffer().empty());
}

// xx = 0 from the command line: "-" leaves it, "+" makes it 1.
TEST_F(SleeponPanelTest, ZeroStandbyDelayFromTheCommandLine) {
    ASSERT_EQ(sleepon("/D0"), 0);
    ResidentImage* r = copy();
    machine().type_key(key::P, sim::MOD_ALT);
    EXPECT_EQ(minutes(10), "00");
    machine().type_key(key::MINUS);
    EXPECT_EQ(r->delay_standby, 0);
    machine().type_key(key::KP_PLUS);
    EXPECT_EQ(r->delay_standby, 1);
    EXPECT_EQ(minutes(10), "01");
    machine().type_key(key::MINUS);
    EXPECT_EQ(r->delay_standby, 1);
}

TEST_F(SleeponPanelTest, KeysWhileOpenAreTakenAndAltPStays) {
    ASSERT_EQ(sleepon(""), 0);
    machine().type_key(key::X);  // closed: the key is the foreground's
    EXPECT_EQ(machine().bios_keyboard_buffer(), std::vector<uint16_t>{0x2D78});
    machine().keyboard().clear_buffer();

    machine().type_key(key::P, sim::MOD_ALT);
    for (uint8_t k : {key::A, key::ENTER, key::F1, key::SPACE}) machine().type_key(k);
    EXPECT_TRUE(machine().bios_keyboard_buffer().empty());
    machine().type_key(key::P, sim::MOD_ALT);
    EXPECT_EQ(machine().bios_keyboard_buffer(), std::vector<uint16_t>{0x1900});
    EXPECT_EQ(copy()->panel_open, 1);
    machine().keyboard().clear_buffer();
    machine().type_key(key::ESC);
    EXPECT_EQ(copy()->panel_open, 0);
    EXPECT_TRUE(machine().bios_keyboard_buffer().empty());
}

// Changes in the panel take effect at once for the timer handler.
TEST_F(SleeponPanelTest, PanelChangesTakeEffectAtOnce) {
    ASSERT_EQ(sleepon("/D9"), 0);
    machine().type_key(key::P, sim::MOD_ALT);
    for (int i = 0; i < 7; i++) machine().type_key(key::MINUS);
    machine().type_key(key::ESC);
    EXPECT_EQ(copy()->delay_standby, 2);
    machine().advance_minutes(2);
    EXPECT_EQ(power_calls(), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x04}));
}

}  // namespace
