// The runtime's console calls that DOS does not check for Ctrl-C
// (console_key_ready/console_read_key) and the int 23h handler that keeps
// DOS from ending a program (ignore_break/restore_break), on the simulated
// DOS: keys as they come, no echo, the vector and DOS's BREAK setting saved
// and given back on every path out.
#include <functional>
#include <string>
#include <vector>

#include "rt/console.h"
#include "rt/dos.h"
#include "sim/hardware/keyboard.h"
#include "tests/dos_hook.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using simtest::break_on;
using simtest::get_vector;
using simtest::last_end;
using simtest::set_break;
using simtest::set_vector;

bool same(pc::Far a, pc::Far b) { return a.seg == b.seg && a.off == b.off; }

void ctrl_c(sim::Machine& m) { m.type_key("Ctrl+C"); }
void ctrl_break(sim::Machine& m) { m.type_key(sim::key::SCROLLLOCK, sim::MOD_CTRL); }

class RtConsoleTest : public PcTest {};

// Every key as the keyboard or the console script gives it, with BREAK ON:
// Ctrl-C and Ctrl-Break are the key 03h, an extended key 0 and then its
// scan code; nothing is echoed and the program is not ended.
TEST_F(RtConsoleTest, KeysComeAsTheyAreWithoutEchoOrCtrlCCheck) {
    struct Row {
        const char* name;
        std::function<void(sim::Machine&)> type;
        std::vector<uint8_t> want;
    };
    const Row rows[] = {
        {"a character", [](sim::Machine& m) { m.type_text("a"); }, {'a'}},
        {"Esc", [](sim::Machine& m) { m.type_key("Esc"); }, {0x1B}},
        {"Down", [](sim::Machine& m) { m.type_key("Down"); }, {0x00, 0x50}},
        {"Ctrl+C", [](sim::Machine& m) { ctrl_c(m); }, {0x03}},
        {"Ctrl+Break", [](sim::Machine& m) { ctrl_break(m); }, {0x03}},
        {"03h from the script", [](sim::Machine& m) { m.feed_input("\x03"); }, {0x03}},
        {"Ctrl+C between keys", [](sim::Machine& m) {
             m.type_text("a");
             ctrl_c(m);
             m.type_key("Up");
         }, {'a', 0x03, 0x00, 0x48}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> got;
        int code = native([&] {
            rt::console_start();
            set_break(true);
            row.type(machine());
            while (rt::console_key_ready()) {
                got.push_back(rt::console_read_key());
                if (got.back() == 0) got.push_back(rt::console_read_key());
            }
            set_break(false);
            rt::exit(5);
        });
        EXPECT_EQ(code, 5);
        EXPECT_EQ(last_end(), 0x0005);
        EXPECT_EQ(got, row.want);
        EXPECT_EQ(output(), "");
    }
}

// A poll keeps the key it saw for the read, however often it is asked; a
// read with nothing kept waits for the next key (Ctrl-C too, unchecked);
// the scan code of an extended key waits in DOS for the read after the 0.
TEST_F(RtConsoleTest, APollKeepsTheKeyForTheRead) {
    native([&] {
        rt::console_start();
        EXPECT_FALSE(rt::console_key_ready());
        machine().type_text("ab");
        EXPECT_TRUE(rt::console_key_ready());
        EXPECT_TRUE(rt::console_key_ready());
        EXPECT_EQ(rt::console_read_key(), 'a');
        EXPECT_EQ(rt::console_read_key(), 'b');
        EXPECT_FALSE(rt::console_key_ready());
        machine().feed_input_later("c", 3);
        EXPECT_EQ(rt::console_read_key(), 'c');
        ctrl_c(machine());
        EXPECT_EQ(rt::console_read_key(), 0x03);
        machine().type_key("Right");
        EXPECT_TRUE(rt::console_key_ready());
        EXPECT_EQ(rt::console_read_key(), 0x00);
        EXPECT_TRUE(rt::console_key_ready());
        EXPECT_EQ(rt::console_read_key(), 0x4D);
        EXPECT_FALSE(rt::console_key_ready());
    });
    EXPECT_EQ(output(), "");
}

// ignore_break saves the int 23h vector and the BREAK setting, points the
// vector at the program's handler that only returns and turns BREAK off;
// a second call changes nothing; restore_break gives both back once, and a
// second restore leaves alone what the program set since.
TEST_F(RtConsoleTest, IgnoreBreakSavesAndRestoreBreakGivesBack) {
    struct Row {
        const char* name;
        bool break_was_on;
        bool own_vector;  // the program had set a vector of its own before
    };
    const Row rows[] = {
        {"BREAK ON, DOS's handler", true, false},
        {"BREAK OFF, DOS's handler", false, false},
        {"BREAK ON, a handler of the program", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        native([&] {
            rt::console_start();
            if (row.own_vector) set_vector(0x23, pc::Far{0x0010, rt::dos_psp()});
            set_break(row.break_was_on);
            pc::Far before = get_vector(0x23);
            EXPECT_FALSE(rt::break_ignored());
            EXPECT_TRUE(rt::ignore_break());
            EXPECT_TRUE(rt::break_ignored());
            EXPECT_TRUE(same(get_vector(0x23), pc::interrupt_return()));
            EXPECT_FALSE(same(get_vector(0x23), before));
            EXPECT_FALSE(break_on());
            EXPECT_TRUE(rt::ignore_break());
            EXPECT_TRUE(same(get_vector(0x23), pc::interrupt_return()));
            rt::restore_break();
            EXPECT_FALSE(rt::break_ignored());
            EXPECT_TRUE(same(get_vector(0x23), before));
            EXPECT_EQ(break_on(), row.break_was_on);
            pc::Far later{0x0020, rt::dos_psp()};
            set_vector(0x23, later);
            set_break(!row.break_was_on);
            rt::restore_break();
            EXPECT_TRUE(same(get_vector(0x23), later));
            EXPECT_EQ(break_on(), !row.break_was_on);
            set_break(false);
        });
    }
}

// A program run through rt::start that ignores breaks: a Ctrl-C or
// Ctrl-Break at a DOS call that checks does not end it (DOS echoes "^C"
// and goes on with the call; a disk file written with the user's BREAK ON
// is not checked at all, and the Ctrl-C is then read as the key 03h).
// After restore_break, DOS's handler ends it at the next check, with the
// vector and BREAK back as they were.
struct BreakCase {
    const char* name;
    std::function<void(sim::Machine&)> act;  // inside the program, breaks ignored
    const char* shown;                       // what the program wrote on the console
};
const BreakCase* break_case;
bool break_case_survived;

int break_program(int, char**) {
    sim::Machine& m = sim::Machine::current();
    rt::ignore_break();
    break_case->act(m);
    break_case_survived = true;
    rt::restore_break();
    ctrl_c(m);
    rt::kbhit();
    return 9;
}

TEST_F(RtConsoleTest, AProgramIgnoringBreaksIsEndedOnlyAfterItGivesThemBack) {
    const BreakCase cases[] = {
        {"0Bh status, Ctrl+C", [](sim::Machine& m) {
             ctrl_c(m);
             EXPECT_FALSE(rt::kbhit());
         }, "^C\r\n"},
        {"0Bh status, Ctrl+Break", [](sim::Machine& m) {
             ctrl_break(m);
             EXPECT_FALSE(rt::kbhit());
         }, "^C\r\n"},
        {"08h read", [](sim::Machine& m) {
             ctrl_c(m);
             m.type_text("x");
             EXPECT_EQ(rt::getch(), 'x');
         }, "^C\r\n"},
        {"a write to the console", [](sim::Machine& m) {
             ctrl_c(m);
             EXPECT_EQ(rt::dos_write(1, "text", 4), 4);
         }, "^C\r\ntext"},
        {"a disk file written with BREAK ON", [](sim::Machine& m) {
             int16_t h = rt::dos_create("C:\\OUT.TXT", 0);
             ctrl_c(m);
             EXPECT_EQ(rt::dos_write(h, "data", 4), 4);
             EXPECT_TRUE(rt::dos_close(h));
             EXPECT_TRUE(rt::console_key_ready());
             EXPECT_EQ(rt::console_read_key(), 0x03);
         }, ""},
    };
    register_test_program("BRKTEST", break_program);
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc::Far dos_handler = machine().vector(0x23);
        native([] { set_break(true); });
        break_case = &c;
        break_case_survived = false;
        EXPECT_EQ(run("BRKTEST", ""), 0);
        EXPECT_EQ(last_end(), 0x0100);
        EXPECT_TRUE(break_case_survived);
        EXPECT_EQ(output(), std::string(c.shown) + "^C\r\n");
        EXPECT_TRUE(same(machine().vector(0x23), dos_handler));
        native([] {
            EXPECT_TRUE(break_on());
            set_break(false);
        });
    }
    EXPECT_EQ(get("OUT.TXT"), "data");
}

// Every end through rt::exit gives back the vector and BREAK before DOS
// ends the program (DOS itself would put the vector back from the PSP, but
// not BREAK); a program that DOS ends another way leaves nothing ignored to
// the next one, which starts with none.
int returns_ignoring(int, char**) {
    rt::ignore_break();
    return 3;
}

void nested_exit() { rt::exit(4); }
int exits_ignoring(int, char**) {
    rt::ignore_break();
    nested_exit();
    return 0;
}

int never_ignores(int, char**) { return 5; }

TEST_F(RtConsoleTest, EveryPathOutGivesBackTheVectorAndBreak) {
    struct Seen {
        bool at_exit = false;
        pc::Far vector{0, 0};
        bool break_on = false;
    } seen;
    sim::Machine& m = machine();
    dostest::hook_int21(m, [&m, &seen](pc::Regs& r) {
        if (r.ah != 0x4C) return false;
        seen.at_exit = true;
        seen.vector = m.vector(0x23);
        pc::Regs q = {};
        q.ax = 0x3300;
        m.intcall(0x21, q);
        seen.break_on = q.dl != 0;
        return false;
    });
    struct Row {
        const char* name;
        int (*main)(int, char**);
        int code;
    };
    const Row rows[] = {
        {"main returns", returns_ignoring, 3},
        {"rt::exit from a nested call", exits_ignoring, 4},
        {"nothing ignored", never_ignores, 5},
    };
    pc::Far dos_handler = m.vector(0x23);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        native([] { set_break(true); });
        seen = Seen{};
        register_test_program("LEAVE", row.main);
        EXPECT_EQ(run("LEAVE", ""), row.code);
        EXPECT_TRUE(seen.at_exit);
        EXPECT_TRUE(same(seen.vector, dos_handler));
        EXPECT_TRUE(seen.break_on);
    }
    native([] { set_break(false); });
}

int ends_ignoring_through_dos(int, char**) {
    rt::ignore_break();
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x4C06;
    pc::intcall(0x21, &r, &r);
    return 0;
}

bool next_saw_ignored;
int next_program(int, char**) {
    next_saw_ignored = rt::break_ignored();
    set_break(true);
    rt::restore_break();
    return break_on() ? 7 : 8;
}

TEST_F(RtConsoleTest, TheNextProgramStartsWithNothingIgnored) {
    pc::Far dos_handler = machine().vector(0x23);
    register_test_program("FIRST", ends_ignoring_through_dos);
    EXPECT_EQ(run("FIRST", ""), 6);
    // DOS put the vector back from the PSP; BREAK stays as the program set it.
    EXPECT_TRUE(same(machine().vector(0x23), dos_handler));
    register_test_program("NEXT", next_program);
    next_saw_ignored = true;
    EXPECT_EQ(run("NEXT", ""), 7);
    EXPECT_FALSE(next_saw_ignored);
    native([] { set_break(false); });
}

}  // namespace
