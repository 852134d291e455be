// The keyboard of the simulated PC: the controller's ports, the BIOS's
// int 09h with the US layout and the shift flags, the buffer in the BIOS
// data area, int 16h, and DOS console input over the buffer, the queued
// keys and the console script.
#include "pc/bda.h"
#include "pc/keys.h"
#include "sim/hardware/keyboard.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;
using sim::KeyStroke;
namespace key = sim::key;

pc::Regs int16(uint16_t ax, uint16_t cx = 0) {
    pc::Regs r = regs();
    r.ax = ax;
    r.cx = cx;
    pc::intcall(0x16, &r, &r);
    return r;
}

uint8_t dos_key(uint8_t ah = 0x08) {
    pc::Regs r = regs();
    r.ah = ah;
    r.dl = 0xFF;
    pc::intcall(0x21, &r, &r);
    return r.al;
}

class SimKeyboardTest : public BarePcTest {
protected:
    std::vector<uint16_t> buffer() { return machine().bios_keyboard_buffer(); }
    uint8_t flags() { return pc::peek8(0x40, 0x17); }

    // A handler on int 09h that chains to the BIOS first and then takes
    // out of the buffer every key whose character is `eat`, as a resident
    // hot-key handler does.
    void hook_int09(uint8_t eat) {
        old09_ = machine().vector(0x09);
        pc::Far at{0x0000, 0x0060};
        machine().set_callback(at, [this, eat](pc::Regs& r) {
            machine().call_far(old09_, r);
            ++hook_calls_;
            uint16_t tail = machine().read16_bda(0x1C);
            if (tail == machine().read16_bda(0x1A)) return;
            uint16_t last = static_cast<uint16_t>(tail == 0x1E ? 0x3C : tail - 2);
            if ((machine().read16_bda(last) & 0xFF) == eat) machine().write16_bda(0x1C, last);
        });
        machine().set_vector(0x09, at);
    }

    pc::Far old09_{};
    int hook_calls_ = 0;
};

// The word the BIOS stores for a key with modifiers, US layout.
TEST_F(SimKeyboardTest, LayoutGivesTheBiosWords) {
    struct {
        uint8_t scan, mods;
        uint16_t word;
    } cases[] = {
        {key::A, 0, 0x1E61},
        {key::A, sim::MOD_SHIFT, 0x1E41},
        {key::A, sim::MOD_CTRL, 0x1E01},
        {key::A, sim::MOD_ALT, 0x1E00},
        {key::P, sim::MOD_ALT, 0x1900},
        {key::D1, 0, 0x0231},
        {key::D1, sim::MOD_SHIFT, 0x0221},
        {key::D1, sim::MOD_ALT, 0x7800},
        {key::EQUALS, 0, 0x0D3D},
        {key::EQUALS, sim::MOD_SHIFT, 0x0D2B},
        {key::MINUS, 0, 0x0C2D},
        {key::SLASH, sim::MOD_SHIFT, 0x353F},
        {key::ENTER, 0, 0x1C0D},
        {key::ENTER, sim::MOD_CTRL, 0x1C0A},
        {key::ESC, 0, 0x011B},
        {key::BACKSPACE, 0, 0x0E08},
        {key::TAB, 0, 0x0F09},
        {key::TAB, sim::MOD_SHIFT, 0x0F00},
        {key::SPACE, 0, 0x3920},
        {key::F1, 0, 0x3B00},
        {key::F1, sim::MOD_SHIFT, 0x5400},
        {key::F1, sim::MOD_CTRL, 0x5E00},
        {key::F10, sim::MOD_ALT, 0x7100},
        {key::F12, 0, 0x8600},
        {key::UP, 0, 0x4800},
        {key::DOWN, 0, 0x5000},
        {key::LEFT, sim::MOD_CTRL, 0x7300},
        {key::HOME, 0, 0x4700},
        {key::END, 0, 0x4F00},
        {key::INS, 0, 0x5200},
        {key::DEL, 0, 0x5300},
        {key::UP, sim::MOD_SHIFT, 0x4838},  // Shift gives the keypad's digit
        {key::KP_PLUS, 0, 0x4E2B},
        {key::KP_MINUS, 0, 0x4A2D},
    };
    for (auto& c : cases) {
        machine().keyboard().clear_buffer();
        machine().type_key(c.scan, c.mods);
        EXPECT_EQ(buffer(), std::vector<uint16_t>{c.word}) << std::hex << int(c.scan) << " mods " << int(c.mods);
        EXPECT_EQ(flags() & 0x0F, 0) << "modifiers released";
    }
    // Keys that store nothing: the modifiers alone, Ctrl with a digit that
    // has no control code, Ctrl+Alt+Del.
    machine().keyboard().clear_buffer();
    machine().type_key(key::LSHIFT);
    machine().type_key(key::D5, sim::MOD_CTRL);
    machine().type_key(key::DEL, sim::MOD_CTRL | sim::MOD_ALT);
    EXPECT_TRUE(buffer().empty());
}

TEST_F(SimKeyboardTest, NamesAndText) {
    struct {
        const char* name;
        uint16_t word;
    } cases[] = {
        {"Alt+P", 0x1900}, {"alt+p", 0x1900}, {"ESC", 0x011B},  {"Enter", 0x1C0D},  {"up", 0x4800},
        {"+", 0x0D2B},     {"-", 0x0C2D},     {"=", 0x0D3D},    {"KP+", 0x4E2B},    {"a", 0x1E61},
        {"A", 0x1E61},     {"Shift+A", 0x1E41}, {"Ctrl+C", 0x2E03}, {"F1", 0x3B00}, {"F10", 0x4400},
        {"F11", 0x8500},   {"Shift+Tab", 0x0F00}, {"Alt++", 0x8300}, {"PgDn", 0x5100}, {"Space", 0x3920},
    };
    for (auto& c : cases) {
        machine().keyboard().clear_buffer();
        machine().type_key(c.name);
        EXPECT_EQ(buffer(), std::vector<uint16_t>{c.word}) << c.name;
    }
    for (const char* bad : {"", "F0", "F13", "Hyper+A", "Alt+", "ab", "\xE9"}) {
        KeyStroke k;
        EXPECT_FALSE(sim::Keyboard::parse(bad, k)) << bad;
        EXPECT_THROW(machine().type_key(std::string(bad)), sim::Fault) << bad;
    }

    machine().keyboard().clear_buffer();
    machine().type_text("Hi!\r\x1B\b\t");
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x2348, 0x1769, 0x0221, 0x1C0D, 0x011B, 0x0E08, 0x0F09}));
    EXPECT_THROW(machine().type_text("\x82"), sim::Fault);
}

// Each press and release goes through port 60h and int 09h; the status
// port shows a waiting code until 60h is read.
TEST_F(SimKeyboardTest, ControllerPortsAndReleases) {
    std::vector<uint8_t> seen;
    pc::Far old = machine().vector(0x09);
    pc::Far at{0x0000, 0x0060};
    machine().set_callback(at, [&](pc::Regs& r) {
        EXPECT_EQ(pc::inb(0x64) & 1, 1);  // output buffer full
        seen.push_back(machine().keyboard().port60());
        machine().call_far(old, r);             // the BIOS reads 60h
        EXPECT_EQ(pc::inb(0x64) & 1, 0);
    });
    machine().set_vector(0x09, at);
    machine().press(key::Q);
    machine().release(key::Q);
    machine().type_key(key::W, sim::MOD_SHIFT);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x10, 0x90, 0x2A, 0x11, 0x91, 0xAA}));
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x1071, 0x1157}));
    EXPECT_EQ(pc::inb(0x60), 0xAA);
    EXPECT_THROW(machine().press(0), sim::Fault);
    EXPECT_THROW(machine().press(0x90), sim::Fault);
}

TEST_F(SimKeyboardTest, ShiftFlagsAndLocks) {
    machine().press(key::LSHIFT);
    EXPECT_EQ(flags(), 0x02);
    machine().press(key::RSHIFT);
    machine().press(key::CTRL);
    machine().press(key::ALT);
    EXPECT_EQ(flags(), 0x0F);
    EXPECT_EQ(pc::peek8(0x40, 0x18) & 0x03, 0x03);
    EXPECT_EQ(int16(0x0200).al, 0x0F);
    machine().release(key::ALT);
    machine().release(key::CTRL);
    machine().release(key::LSHIFT);
    EXPECT_EQ(flags(), 0x01);
    machine().release(key::RSHIFT);
    EXPECT_EQ(flags(), 0x00);

    // Caps Lock: letters only; Shift undoes it.  A held key's repeats do
    // not toggle again.
    machine().press(key::CAPSLOCK);
    machine().press(key::CAPSLOCK);
    machine().release(key::CAPSLOCK);
    EXPECT_EQ(flags(), 0x40);
    machine().type_key(key::A);
    machine().type_key(key::A, sim::MOD_SHIFT);
    machine().type_key(key::D2);
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x1E41, 0x1E61, 0x0332}));
    machine().type_key(key::CAPSLOCK);
    EXPECT_EQ(flags(), 0x00);

    // Num Lock: the keypad gives digits, with Shift the cursor codes.
    machine().keyboard().clear_buffer();
    machine().type_key(key::NUMLOCK);
    machine().type_key(key::UP);
    machine().type_key(key::UP, sim::MOD_SHIFT);
    machine().type_key(key::KP5);
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x4838, 0x4800, 0x4C35}));
    machine().type_key(key::NUMLOCK);

    // Insert toggles its flag when it gives its code, not when it types 0.
    machine().keyboard().clear_buffer();
    machine().type_key(key::INS);
    EXPECT_EQ(flags(), 0x80);
    machine().type_key(key::INS, sim::MOD_SHIFT);
    EXPECT_EQ(flags(), 0x80);
    machine().type_key(key::INS);
    EXPECT_EQ(flags(), 0x00);
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x5200, 0x5230, 0x5200}));
}

// 16 words, head and tail in the data area, one slot always free: 15 keys
// fit, the 16th is dropped.  Reading and typing on wraps around.
TEST_F(SimKeyboardTest, BufferWrapsAndDropsWhenFull) {
    EXPECT_EQ(machine().read16_bda(0x1A), 0x1E);
    EXPECT_EQ(machine().read16_bda(0x1C), 0x1E);
    machine().type_text("abcdefghijklmnop");
    std::vector<uint16_t> b = buffer();
    ASSERT_EQ(b.size(), 15u);
    EXPECT_EQ(b.back(), 0x186F);  // 'o'; 'p' was dropped
    EXPECT_EQ(machine().keyboard().dropped(), 1u);
    EXPECT_EQ(machine().read16_bda(0x1C), 0x3C);
    for (char c : std::string("abcde")) EXPECT_EQ(int16(0x0000).al, c);
    EXPECT_EQ(machine().read16_bda(0x1A), 0x28);
    machine().type_text("qrstu");
    b = buffer();
    ASSERT_EQ(b.size(), 15u);
    EXPECT_EQ(machine().read16_bda(0x1C), 0x26);  // wrapped past 003Dh
    std::string got;
    while (!(int16(0x0100).flags & pc::FLAG_ZF)) got += static_cast<char>(int16(0x0000).al);
    EXPECT_EQ(got, "fghijklmnoqrstu");
    EXPECT_EQ(machine().keyboard().dropped(), 1u);
}

TEST_F(SimKeyboardTest, Int16Functions) {
    // 05h stores a word; full buffer: AL = 1.
    EXPECT_EQ(int16(0x0500, 0x48E0).al, 0);
    EXPECT_EQ(int16(0x0500, 0x1E61).al, 0);
    pc::Regs r = int16(0x1100);
    EXPECT_FALSE(r.flags & pc::FLAG_ZF);
    EXPECT_EQ(r.ax, 0x48E0);
    EXPECT_EQ(int16(0x0100).ax, 0x4800);  // the old functions know no E0h
    EXPECT_EQ(buffer().size(), 2u);       // looking takes nothing
    EXPECT_EQ(int16(0x1000).ax, 0x48E0);
    EXPECT_EQ(int16(0x0000).ax, 0x1E61);
    EXPECT_TRUE(int16(0x0100).flags & pc::FLAG_ZF);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(int16(0x0500, 0x2064).al, 0);
    EXPECT_EQ(int16(0x0500, 0x2064).al, 1);
    machine().keyboard().clear_buffer();

    machine().press(key::CTRL);
    machine().press(key::CAPSLOCK);
    r = int16(0x1200);
    EXPECT_EQ(r.al, 0x44);
    EXPECT_EQ(r.ah, 0x41);  // Caps Lock and left Ctrl held
    machine().release(key::CAPSLOCK);
    machine().release(key::CTRL);

    // With nothing anywhere a wait faults; polling faults only after the
    // machine's limit.
    EXPECT_THROW(int16(0x0000), sim::Fault);
    EXPECT_TRUE(int16(0x0100).flags & pc::FLAG_ZF);
}

// Ctrl+Break: the buffer emptied, the break flag, int 1Bh, then 0000h,
// which DOS reads as ^C.
TEST_F(SimKeyboardTest, CtrlBreak) {
    int breaks = 0;
    pc::Far at{0x0000, 0x0064};
    machine().set_callback(at, [&](pc::Regs&) { ++breaks; });
    machine().set_vector(0x1B, at);
    machine().type_text("xy");
    machine().type_key(key::SCROLLLOCK, sim::MOD_CTRL);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(pc::peek8(0x40, 0x71) & 0x80, 0x80);
    EXPECT_EQ(buffer(), std::vector<uint16_t>{0x0000});
    EXPECT_EQ(flags() & 0x10, 0);  // Scroll Lock not toggled
    EXPECT_EQ(dos_key(0x07), 0x03);  // raw input gives it as Ctrl-C's character
}

// DOS reads the BIOS buffer first (an extended key as 00h and its scan
// code), then the console script.
TEST_F(SimKeyboardTest, DosConsoleReadsTheBufferFirst) {
    machine().feed_input("z");
    machine().type_key("F1");
    machine().type_text("ab");
    EXPECT_EQ(dos_key(0x07), 0x00);
    EXPECT_EQ(dos_key(0x08), 0x3B);
    EXPECT_EQ(dos_key(0x06), 'a');
    pc::Regs r = regs();
    r.ah = 0x0B;
    pc::intcall(0x21, &r, &r);
    EXPECT_EQ(r.al, 0xFF);
    EXPECT_EQ(dos_key(0x01), 'b');
    EXPECT_EQ(dos_key(0x08), 'z');
    EXPECT_TRUE(buffer().empty());

    // A line through handle 0: typed keys, then the script's rest.
    machine().type_text("di");
    machine().feed_input("r\r");
    std::string line;
    EXPECT_EQ(dos_read(0, 64, &line), 5);
    EXPECT_EQ(line, "dir\r\n");

    // 0Ah: the same sources.
    machine().type_text("ok\r");
    pc::Far x = pc::xfer();
    pc::poke8(x.seg, x.off, 10);
    r = regs();
    r.ah = 0x0A;
    r.ds = x.seg;
    r.dx = x.off;
    pc::intcall(0x21, &r, &r);
    EXPECT_EQ(pc::peek8(x.seg, x.off + 1), 2);
    EXPECT_EQ(pc::peek8(x.seg, x.off + 2), 'o');

    // The script's keys reach int 16h too, with the scan codes of the
    // layout; 00h and a byte give an extended key.
    machine().feed_input(std::string("q\0H", 3));
    EXPECT_EQ(int16(0x0100).ax, 0x1071);
    EXPECT_EQ(int16(0x0000).ax, 0x1071);
    EXPECT_EQ(int16(0x1000).ax, 0x4800);

    // 0Ch throws away what was typed before and reads what comes later.
    machine().type_text("old");
    machine().keyboard().queue_text("k");
    machine().feed_input("n");
    r = regs();
    r.ax = 0x0C08;
    pc::intcall(0x21, &r, &r);
    EXPECT_EQ(r.al, 'k');
    EXPECT_EQ(dos_key(), 'n');
    EXPECT_TRUE(buffer().empty());
}

// A resident handler that takes a key out of the buffer: the foreground
// program sees the keys it leaves and not the one it took, whether the keys
// were typed before the program asked or while it waits.
TEST_F(SimKeyboardTest, ResidentHandlerTakesKeysAway) {
    hook_int09('x');
    machine().type_text("axb");
    EXPECT_EQ(hook_calls_, 6);  // a press and a release each
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x1E61, 0x3062}));
    std::string got;
    native([&] {
        got += static_cast<char>(dos_key());
        got += static_cast<char>(dos_key());
    });
    EXPECT_EQ(got, "ab");

    // Typed while the program waits: one key at a time as the buffer runs
    // dry, through the handler.
    hook_calls_ = 0;
    machine().keyboard().queue_text("xcx");
    machine().feed_input("d");
    got.clear();
    native([&] {
        got += static_cast<char>(int16(0x0000).al);
        got += static_cast<char>(dos_key());
    });
    EXPECT_EQ(got, "cd");
    EXPECT_EQ(hook_calls_, 6);
    EXPECT_EQ(machine().keyboard().queued(), 0u);

    // Polls: each one types one queued key; one the handler took leaves
    // the poll empty-handed.
    machine().keyboard().queue_text("xe");
    EXPECT_TRUE(int16(0x0100).flags & pc::FLAG_ZF);
    pc::Regs r = int16(0x0100);
    EXPECT_FALSE(r.flags & pc::FLAG_ZF);
    EXPECT_EQ(r.al, 'e');
}

// Keys pressed with interrupts off wait for sti, in order.
TEST_F(SimKeyboardTest, InterruptFlagHoldsKeys) {
    hook_int09(0);
    pc::cli();
    machine().type_text("ab");
    EXPECT_EQ(hook_calls_, 0);
    EXPECT_TRUE(buffer().empty());
    pc::sti();
    EXPECT_EQ(hook_calls_, 4);
    EXPECT_EQ(buffer(), (std::vector<uint16_t>{0x1E61, 0x3062}));
}

// The key names that the programs share (pc/keys.h) against the keyboard's
// US layout: a named key types the character its name says, the cursor
// keys are the keypad's digits, the function keys come in their order, and
// the buffer words the programs compare with are what the BIOS stores.
TEST(KeyNamesTest, NamedKeysAreTheKeysOfTheUsLayout) {
    using sim::Keyboard;
    const struct {
        const char* name;
        uint8_t scan;
        uint8_t ch;
    } typing[] = {
        {"Esc", pc::key::ESC, pc::CHAR_ESC},
        {"Enter", pc::key::ENTER, pc::CHAR_ENTER},
        {"Backspace", pc::key::BACKSPACE, pc::CHAR_BACKSPACE},
        {"Tab", pc::key::TAB, pc::CHAR_TAB},
        {"Space", pc::key::SPACE, ' '},
        {"=", pc::key::EQUALS, '='},
        {"-", pc::key::MINUS, '-'},
        {"1", pc::key::D1, '1'},
        {"0", pc::key::D0, '0'},
        {"A", pc::key::A, 'a'},
        {"P", pc::key::P, 'p'},
        {"Q", pc::key::Q, 'q'},
        {"Z", pc::key::Z, 'z'},
        {"/", pc::key::SLASH, '/'},
    };
    for (const auto& k : typing) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Keyboard::translate(k.scan, 0), pc::key_word(k.scan, k.ch));
        sim::KeyStroke s;
        ASSERT_TRUE(Keyboard::stroke_for_char(k.ch, s));
        EXPECT_EQ(s.scan, k.scan);
    }
    EXPECT_EQ(Keyboard::translate(pc::key::D, pc::BDA_SHIFT_CTRL), pc::key_word(pc::key::D, pc::CHAR_CTRL_D));

    const struct {
        const char* name;
        uint8_t scan;
        char digit;
    } keypad[] = {
        {"Home", pc::key::HOME, '7'}, {"Up", pc::key::UP, '8'},     {"PgUp", pc::key::PGUP, '9'},
        {"Left", pc::key::LEFT, '4'}, {"KP5", pc::key::KP5, '5'},   {"Right", pc::key::RIGHT, '6'},
        {"End", pc::key::END, '1'},   {"Down", pc::key::DOWN, '2'}, {"PgDn", pc::key::PGDN, '3'},
        {"Ins", pc::key::INS, '0'},   {"Del", pc::key::DEL, '.'},
    };
    for (const auto& k : keypad) {
        SCOPED_TRACE(k.name);
        // No character: DOS console input gives 00h and then the scan code.
        EXPECT_EQ(Keyboard::translate(k.scan, 0), pc::key_word(k.scan, pc::CHAR_EXTENDED));
        EXPECT_EQ(pc::key_word_char(Keyboard::translate(k.scan, pc::BDA_SHIFT_NUM_LOCK)), k.digit);
        sim::KeyStroke s;
        ASSERT_TRUE(Keyboard::parse(k.name, s));
        EXPECT_EQ(s.scan, k.scan);
    }

    // F1..F10 store their scan codes, F11 and F12 85h and 86h; with Shift
    // 54h..5Dh, 87h and 88h.
    const uint8_t fkeys[] = {pc::key::F1, pc::key::F2, pc::key::F3, pc::key::F4, pc::key::F5, pc::key::F6,
                             pc::key::F7, pc::key::F8, pc::key::F9, pc::key::F10, pc::key::F11, pc::key::F12};
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i + 1);
        uint16_t plain = Keyboard::translate(fkeys[i], 0);
        EXPECT_EQ(plain, i < 10 ? pc::key_word(fkeys[i], 0) : pc::key_word((uint8_t)(0x85 + i - 10), 0));
        uint8_t shifted = pc::key_word_scan(Keyboard::translate(fkeys[i], pc::BDA_SHIFT_LEFT));
        EXPECT_EQ(shifted, i < 10 ? 0x54 + i : 0x87 + i - 10);
    }

    EXPECT_EQ(Keyboard::translate(pc::key::ESC, 0), pc::KEY_WORD_ESC);
    EXPECT_EQ(Keyboard::translate(pc::key::EQUALS, 0), pc::KEY_WORD_EQUALS);
    EXPECT_EQ(Keyboard::translate(pc::key::P, pc::BDA_SHIFT_ALT), pc::KEY_WORD_ALT_P);
    EXPECT_EQ(Keyboard::translate(pc::key::INS, 0), pc::KEY_WORD_INS);
}

}  // namespace

// --- The input source: a front end's user typing while a program reads ------------

// Each reader asks the input source with whether it waits; what it queues is
// typed through int 09h (a resident handler sees the make and break codes
// and may take the key) and then read.  A poll is answered at once, keys
// or none.
TEST_F(SimKeyboardTest, TheInputSourceIsAskedByEveryReaderWithWhetherItWaits) {
    struct {
        const char* reader;
        bool waits;
        std::function<int()> read;  // the character read, -1 for "none"
    } cases[] = {
        {"21h/08h", true, [] { return static_cast<int>(dos_key(0x08)); }},
        {"21h/07h", true, [] { return static_cast<int>(dos_key(0x07)); }},
        {"21h/01h", true, [] { return static_cast<int>(dos_key(0x01)); }},
        {"int 16h/00h", true, [] { return static_cast<int>(int16(0x0000).al); }},
        {"int 16h/10h", true, [] { return static_cast<int>(int16(0x1000).al); }},
        {"21h/06h FFh", false,
         [] {
             pc::Regs r = regs();
             r.ah = 0x06;
             r.dl = 0xFF;
             pc::intcall(0x21, &r, &r);
             return (r.flags & pc::FLAG_ZF) ? -1 : static_cast<int>(r.al);
         }},
        {"21h/0Bh", false, [] { return dos_key(0x0B) == 0xFF ? 'k' : -1; }},
        {"int 16h/01h", false,
         [] {
             pc::Regs r = int16(0x0100);
             return (r.flags & pc::FLAG_ZF) ? -1 : static_cast<int>(r.al);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reader);
        hook_calls_ = 0;
        hook_int09(0);
        std::vector<bool> asked;
        // The user types "k": before the first ask of a reader that waits,
        // after the first of a poll (which finds nothing then).
        machine().keyboard().set_input_source([&](bool wait) {
            asked.push_back(wait);
            if (c.waits || asked.size() == 2) machine().keyboard().queue_text("k");
        });
        int got = -2, first = -2;
        native([&] {
            got = c.read();
            if (!c.waits) {
                first = got;
                got = c.read();
            }
        });
        machine().keyboard().set_input_source(nullptr);
        EXPECT_EQ(got, 'k');
        if (c.waits) {
            EXPECT_EQ(asked, std::vector<bool>{true});
        } else {
            EXPECT_EQ(first, -1);  // none at once, never a blocking read
            EXPECT_EQ(asked, (std::vector<bool>{false, false}));
        }
        EXPECT_EQ(hook_calls_, 2);  // the key's make and break codes through int 09h
        machine().keyboard().clear_buffer();
        machine().set_vector(0x09, old09_);
    }
}

// A resident handler that takes the key: the program never sees it and
// waits on for the next one the user types.
TEST_F(SimKeyboardTest, AKeyTheResidentHandlerTakesIsNotRead) {
    hook_int09('x');
    int asks = 0;
    machine().keyboard().set_input_source([&](bool) {
        ++asks;
        machine().keyboard().queue_text(asks == 1 ? "x" : "y");
    });
    uint8_t got = 0;
    native([&] { got = dos_key(0x08); });
    machine().keyboard().set_input_source(nullptr);
    EXPECT_EQ(got, 'y');
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(hook_calls_, 4);
}

// An input source that has nothing more for a reader that waits: the run
// ends with the machine's fault, as when a script runs dry.
TEST_F(SimKeyboardTest, AnInputSourceWithNoMoreKeysEndsAWaitingRead) {
    int asks = 0;
    machine().keyboard().set_input_source([&](bool) { ++asks; });
    EXPECT_THROW(native([&] { dos_key(0x08); }), sim::Fault);
    machine().keyboard().set_input_source(nullptr);
    EXPECT_EQ(asks, 1);
}
