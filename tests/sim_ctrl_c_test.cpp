// Ctrl-C and Ctrl-Break on the simulated DOS: the console functions that
// check for them, DOS's own int 23h ending the program, a program's own
// handler that keeps it running, Ctrl+Break through the BIOS, and INSTALL
// ended by a Ctrl-C typed while its menu waits.  Also the echo of console
// line input.
#include <functional>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimCtrlCTest : public BarePcTest {
protected:
    // A program handler on int 23h, as a program sets one with 21h/25h: a
    // host routine at PSP:0048 (holding an IRET).  `set_carry` asks DOS to
    // end the program.
    void own_handler(bool set_carry) {
        uint16_t psp = machine().dos().current_psp();
        pc::Far at{0x0048, psp};
        machine().host_pointer(psp, 0x0048, 1)[0] = 0xCF;
        machine().set_callback(at, [this, set_carry](pc::Regs& r) {
            ++handler_calls_;
            if (set_carry) r.flags |= pc::FLAG_CF;
        });
        set_vector(0x23, at);
    }
    void ctrl_c() { machine().type_key("Ctrl+C"); }

    int handler_calls_ = 0;
};

// One console function called with Ctrl-C waiting.
struct ConsoleCall {
    const char* name;
    std::function<void()> body;
};

void ah_call(uint8_t ah, uint8_t dl = 0) {
    pc::Regs r = regs();
    r.ah = ah;
    r.dl = dl;
    call(r);
}

void read_line_call() {
    pc::Regs r = regs();
    r.ah = 0x0A;
    r.ds = pc::xfer().seg;
    r.dx = pc::xfer().off;
    pc::poke8(r.ds, r.dx, 20);
    call(r);
}

void string_call() {
    pc::Regs r = regs();
    r.ah = 0x09;
    r.ds = pc::xfer().seg;
    r.dx = put_xfer("text$");
    call(r);
}

const std::vector<ConsoleCall>& console_calls() {
    static const std::vector<ConsoleCall> calls = {
        {"0Bh status", [] { ah_call(0x0B); }},
        {"01h read with echo", [] { ah_call(0x01); }},
        {"08h read", [] { ah_call(0x08); }},
        {"0Ah line input", read_line_call},
        {"09h string output", string_call},
        {"02h character output", [] { ah_call(0x02, 'x'); }},
        {"0Ch flush and 08h read", [] {
             pc::Regs r = regs();
             r.ax = 0x0C08;
             call(r);
         }},
        {"handle 0 read", [] { dos_read(0, 10); }},
        {"handle 1 write", [] { dos_write(1, "text"); }},
    };
    return calls;
}

// Each checking function takes the Ctrl-C out, echoes "^C" CR LF and
// calls DOS's int 23h, which ends the program: exit code 0, type 1.  The
// text of an output function is not written.  0Ch reads after emptying the
// buffer, so its Ctrl-C is one typed later (queued).
TEST_F(SimCtrlCTest, EveryCheckingConsoleFunctionEndsTheProgram) {
    for (const ConsoleCall& c : console_calls()) {
        SCOPED_TRACE(c.name);
        machine().clear_output();
        bool flushes = std::string(c.name).find("0Ch") == 0;
        int code = native([&] {
            if (flushes)
                machine().keyboard().queue({sim::KeyStroke{sim::key::C, sim::MOD_CTRL}});
            else
                ctrl_c();
            c.body();
            exit_with(9);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(last_end(), 0x0100);
        EXPECT_EQ(machine().output(), "^C\r\n");
        EXPECT_TRUE(machine().keyboard().buffer().empty());
    }
}

// Ctrl-C from the console script is the same byte 03h.
TEST_F(SimCtrlCTest, CtrlCFromTheScriptEndsTheProgram) {
    for (uint8_t ah : {0x08, 0x0B}) {
        SCOPED_TRACE(ah);
        machine().clear_output();
        machine().feed_input("\x03");
        EXPECT_EQ(native([&] {
                      ah_call(ah);
                      exit_with(9);
                  }),
                  0);
        EXPECT_EQ(last_end(), 0x0100);
        EXPECT_EQ(machine().output(), "^C\r\n");
    }
}

// 06h and 07h give Ctrl-C, and Ctrl+Break's 0000h, as the character 03h
// and go on, with BREAK ON too: no echo, nothing left in the buffer.
TEST_F(SimCtrlCTest, DirectInputGivesTheCharacter) {
    struct Row {
        uint8_t ah;
        bool ctrl_break;
        bool break_on;
    };
    const Row rows[] = {
        {0x06, false, false}, {0x07, false, false}, {0x06, true, false}, {0x07, true, false},
        {0x06, false, true},  {0x07, false, true},  {0x06, true, true},  {0x07, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "AH " << int(row.ah) << (row.ctrl_break ? " Ctrl+Break" : " Ctrl+C")
                                        << (row.break_on ? " BREAK ON" : ""));
        machine().clear_output();
        EXPECT_EQ(native([&] {
                      set_break(row.break_on);
                      if (row.ctrl_break)
                          machine().type_key(sim::key::SCROLLLOCK, sim::MOD_CTRL);
                      else
                          ctrl_c();
                      pc::Regs r = regs();
                      r.ah = row.ah;
                      r.dl = 0xFF;
                      call(r);
                      EXPECT_EQ(r.al, 0x03);
                      EXPECT_TRUE(machine().keyboard().buffer().empty());
                      set_break(false);
                      exit_with(4);
                  }),
                  4);
        EXPECT_EQ(last_end(), 0x0004);
        EXPECT_EQ(machine().output(), "");
    }
}

// BREAK ON: every function above the console ones looks for a Ctrl-C
// waiting in the BIOS buffer as it begins, and DOS's handler ends the
// program there; the setting itself and the PSP functions do not look.
// BREAK OFF: none of them looks, and the Ctrl-C stays for the next reader.
TEST_F(SimCtrlCTest, BreakOnChecksTheOtherFunctions) {
    int32_t h = -1;  // a file created before the Ctrl-C comes
    struct Row {
        const char* name;
        std::function<void()> body;
        bool checks;  // with BREAK ON
        bool needs_file;
    };
    const Row rows[] = {
        {"2Ah date", [] { ah_call(0x2A); }, true},
        {"30h version", [] { ah_call(0x30); }, true},
        {"3Ch create", [] { EXPECT_GE(dos_create("C:\\NEW.TXT"), 0); }, true},
        {"40h write to a file", [&] { EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "data"), 4); }, true, true},
        {"3Eh close", [&] { EXPECT_EQ(dos_close(static_cast<uint16_t>(h)), 0); }, true, true},
        {"35h get vector", [] { ah_call(0x35); }, true},
        {"33h get BREAK", [] { ah_call(0x33); }, false},
        {"51h get PSP", [] { ah_call(0x51); }, false},
        {"62h get PSP", [] { ah_call(0x62); }, false},
    };
    for (bool on : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (on ? " BREAK ON" : " BREAK OFF"));
            machine().clear_output();
            bool ends = on && row.checks;
            int code = native([&] {
                if (row.needs_file) h = dos_create("C:\\OUT.TXT");
                set_break(on);
                ctrl_c();
                row.body();
                EXPECT_EQ(machine().keyboard().buffer(), std::vector<uint16_t>{0x2E03});
                machine().keyboard().clear_buffer();
                set_break(false);
                exit_with(4);
            });
            EXPECT_EQ(code, ends ? 0 : 4);
            EXPECT_EQ(last_end(), ends ? 0x0100 : 0x0004);
            EXPECT_EQ(machine().output(), ends ? "^C\r\n" : "");
            set_break(false);
        }
    }
}

// A program's handler that only returns (pc::interrupt_return, an IRET):
// at each function that checks, DOS echoes "^C", the handler returns with
// carry clear and the function starts again and does its work (a read gets
// the key typed next, an output writes its text); the program runs on and
// ends with its own code.  Ctrl+Break's 0000h the same.  DOS gives its own
// handler back at the end.
TEST_F(SimCtrlCTest, HandlerThatOnlyReturnsKeepsTheProgramAtEveryCheck) {
    struct Row {
        const char* name;
        std::function<void()> body;
        const char* after;  // output after the echo
    };
    auto read = [](uint8_t ah) {
        return [ah] {
            pc::Regs r = regs();
            r.ah = ah;
            call(r);
            EXPECT_EQ(r.al, 'x');
        };
    };
    const Row rows[] = {
        {"0Bh status", [] {
             pc::Regs r = regs();
             r.ah = 0x0B;
             call(r);
             EXPECT_EQ(r.al, 0xFF);  // the x typed behind
         }, ""},
        {"01h read with echo", read(0x01), "x"},
        {"08h read", read(0x08), ""},
        {"0Ah line input", [] {
             read_line_call();
             EXPECT_EQ(pc::peek8(pc::xfer().seg, static_cast<uint16_t>(pc::xfer().off + 1)), 1);
             EXPECT_EQ(pc::peek8(pc::xfer().seg, static_cast<uint16_t>(pc::xfer().off + 2)), 'x');
         }, "x\r"},
        {"09h string output", string_call, "text"},
        {"02h character output", [] { ah_call(0x02, 'y'); }, "y"},
        {"0Ch flush and 08h read", [] {
             pc::Regs r = regs();
             r.ax = 0x0C08;
             call(r);
             EXPECT_EQ(r.al, 'x');
         }, ""},
        {"handle 0 read", [] {
             std::string got;
             EXPECT_EQ(dos_read(0, 10, &got), 3);
             EXPECT_EQ(got, "x\r\n");
         }, "x\r\n"},
        {"handle 1 write", [] { dos_write(1, "text"); }, "text"},
        {"40h file write, BREAK ON", [] {
             int32_t h = dos_create("C:\\OUT.TXT");
             set_break(true);
             EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "data"), 4);
             set_break(false);
             dos_close(static_cast<uint16_t>(h));
         }, ""},
    };
    pc::Far dos_handler = machine().vector(0x23);
    for (bool ctrl_break : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (ctrl_break ? ", Ctrl+Break" : ", Ctrl+C"));
            machine().clear_output();
            bool flushes = std::string(row.name).find("0Ch") == 0;
            int code = native([&] {
                set_vector(0x23, pc::interrupt_return());
                // 0Ch empties the buffer first: its keys are typed later.
                if (flushes) {
                    machine().keyboard().queue({ctrl_break ? sim::KeyStroke{sim::key::SCROLLLOCK, sim::MOD_CTRL}
                                                     : sim::KeyStroke{sim::key::C, sim::MOD_CTRL},
                                          sim::KeyStroke{sim::key::X, 0}});
                } else {
                    if (ctrl_break)
                        machine().type_key(sim::key::SCROLLLOCK, sim::MOD_CTRL);
                    else
                        ctrl_c();
                    machine().type_text("x\r");
                }
                row.body();
                machine().keyboard().clear_buffer();
                exit_with(7);
            });
            EXPECT_EQ(code, 7);
            EXPECT_EQ(last_end(), 0x0007);
            EXPECT_EQ(machine().output(), std::string("^C\r\n") + row.after);
            EXPECT_EQ(machine().vector(0x23).seg, dos_handler.seg);
            EXPECT_EQ(machine().vector(0x23).off, dos_handler.off);
        }
    }
    EXPECT_EQ(get("OUT.TXT"), "data");
}

// With DOS's handler put back (21h/25h with the vector saved by 35h), the
// next Ctrl-C ends the program again.
TEST_F(SimCtrlCTest, HandlerGivenBackLetsDosEndTheProgram) {
    bool survived = false;
    EXPECT_EQ(native([&] {
                  pc::Far saved = get_vector(0x23);
                  set_vector(0x23, pc::interrupt_return());
                  ctrl_c();
                  ah_call(0x0B);
                  survived = true;
                  set_vector(0x23, saved);
                  ctrl_c();
                  ah_call(0x0B);
                  exit_with(9);
              }),
              0);
    EXPECT_TRUE(survived);
    EXPECT_EQ(last_end(), 0x0100);
    EXPECT_EQ(machine().output(), "^C\r\n^C\r\n");
}

// A program's own handler that returns with CF clear: the function starts
// again and gets the next key; the program runs on.  When it ends, DOS
// gives its own handler back.
TEST_F(SimCtrlCTest, ProgramHandlerKeepsTheProgramRunning) {
    pc::Far dos_handler = machine().vector(0x23);
    int code = native([&] {
        own_handler(false);
        ctrl_c();
        machine().type_text("x");
        pc::Regs r = regs();
        r.ah = 0x08;
        call(r);
        EXPECT_EQ(r.al, 'x');
        // 0Ah starts again with an empty line.
        machine().type_text("ab");
        ctrl_c();
        machine().type_text("cd\r");
        r = regs();
        r.ah = 0x0A;
        r.ds = pc::xfer().seg;
        r.dx = pc::xfer().off;
        pc::poke8(r.ds, r.dx, 20);
        call(r);
        EXPECT_EQ(pc::peek8(r.ds, static_cast<uint16_t>(r.dx + 1)), 2);
        EXPECT_EQ(pc::peek8(r.ds, static_cast<uint16_t>(r.dx + 2)), 'c');
        // A poll with only a Ctrl-C waiting: handled, then nothing waits.
        ctrl_c();
        r = regs();
        r.ah = 0x0B;
        call(r);
        EXPECT_EQ(r.al, 0x00);
        exit_with(5);
    });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(last_end(), 0x0005);
    EXPECT_EQ(handler_calls_, 3);
    EXPECT_EQ(machine().output(), "^C\r\nab^C\r\ncd\r^C\r\n");
    pc::Far now = machine().vector(0x23);
    EXPECT_EQ(now.seg, dos_handler.seg);
    EXPECT_EQ(now.off, dos_handler.off);
}

// A handler that sets CF has DOS end the program.
TEST_F(SimCtrlCTest, ProgramHandlerWithCarryEndsTheProgram) {
    EXPECT_EQ(native([&] {
                  own_handler(true);
                  ctrl_c();
                  ah_call(0x08);
                  exit_with(9);
              }),
              0);
    EXPECT_EQ(last_end(), 0x0100);
    EXPECT_EQ(handler_calls_, 1);
}

// Ctrl-C ends the program that runs, not its parent.
TEST_F(SimCtrlCTest, OnlyTheRunningProgramEnds) {
    machine().register_program("CHILD", [] {
        ah_call(0x08);
        exit_with(9);
    });
    EXPECT_EQ(native([&] {
                  ctrl_c();
                  machine().exec("CHILD", "");
                  EXPECT_EQ(last_end(), 0x0100);
                  exit_with(6);
              }),
              6);
}

// Ctrl+Break: the BIOS sets the break flag, empties the buffer and raises
// int 1Bh; DOS's next check ends the program.
TEST_F(SimCtrlCTest, CtrlBreakEndsTheProgramAtTheNextCheck) {
    int breaks = 0;
    pc::Far at{0x0000, 0x0064};
    machine().set_callback(at, [&](pc::Regs&) { ++breaks; });
    machine().set_vector(0x1B, at);
    bool checked = false;
    EXPECT_EQ(native([&] {
                  machine().type_text("ab");
                  machine().type_key(sim::key::SCROLLLOCK, sim::MOD_CTRL);
                  EXPECT_EQ(breaks, 1);
                  EXPECT_EQ(pc::peek8(0x40, 0x71) & 0x80, 0x80);
                  EXPECT_EQ(machine().keyboard().buffer(), std::vector<uint16_t>{0x0000});
                  checked = true;
                  ah_call(0x0B);
                  exit_with(9);
              }),
              0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(last_end(), 0x0100);
    EXPECT_EQ(machine().output(), "^C\r\n");
}

// 0Ah echoes each character as it is typed; Backspace takes one back on the
// screen; a character with no room beeps; Enter echoes CR.
TEST_F(SimCtrlCTest, LineInputEchoesAsTyped) {
    native([&] {
        machine().type_text("ab\bcdef\r");
        pc::Regs r = regs();
        r.ah = 0x0A;
        r.ds = pc::xfer().seg;
        r.dx = pc::xfer().off;
        pc::poke8(r.ds, r.dx, 4);  // room for 3 characters and the CR
        call(r);
        EXPECT_EQ(pc::peek8(r.ds, static_cast<uint16_t>(r.dx + 1)), 3);
        std::string got;
        for (int i = 0; i < 4; ++i) got += static_cast<char>(pc::peek8(r.ds, static_cast<uint16_t>(r.dx + 2 + i)));
        EXPECT_EQ(got, "acd\r");
    });
    EXPECT_EQ(machine().output(), "ab\b \bcd\a\a\r");
}

// INSTALL sets a critical-error handler but none for Ctrl-C: a Ctrl-C typed
// while its menu waits ends it through DOS, and DOS gives back its memory,
// its files and the vectors it set.
class InstallCtrlCTest : public PcTest {};

TEST_F(InstallCtrlCTest, CtrlCEndsInstallAtItsMenu) {
    mkdir_host("FLOPPY");
    machine().mount('A', host("FLOPPY"));
    std::vector<std::string> chain = simtest::chain_summary(machine());
    pc::Far v23 = machine().vector(0x23), v24 = machine().vector(0x24);
    machine().keyboard().queue({sim::KeyStroke{sim::key::DOWN, 0}, sim::KeyStroke{sim::key::C, sim::MOD_CTRL}});
    EXPECT_EQ(run("INSTALL", ""), 0);
    EXPECT_EQ(last_end(), 0x0100);
    EXPECT_NE(machine().output().find("^C\r\n"), std::string::npos);
    EXPECT_EQ(machine().keyboard().queued(), 0u);
    EXPECT_EQ(simtest::chain_summary(machine()), chain);
    EXPECT_EQ(machine().dos().open_file_count(), 0u);
    EXPECT_EQ(machine().vector(0x23).off, v23.off);
    EXPECT_EQ(machine().vector(0x23).seg, v23.seg);
    EXPECT_EQ(machine().vector(0x24).off, v24.off);
    EXPECT_EQ(machine().vector(0x24).seg, v24.seg);
}

}  // namespace
