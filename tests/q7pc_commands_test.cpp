// q7pc's machine commands (tools/q7pc/commands.h) on the simulated PC's
// command interpreter: Q7REGS, and where each kind of command answers.
#include <cctype>
#include <string>

#include "sim/hardware/q7.h"
#include "sim/shell/shell.h"
#include "tests/pc_fixture.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/commands.h"

namespace {

using namespace simtest;

class Q7pcCommandsTest : public BareQ7Test {};

TEST_F(Q7pcCommandsTest, Q7regsShowsTheFlagRegistersAndRates) {
    {
        // A shell goes before the machine it works on.
        sim::Shell shell(machine());
        shell.set_machine_commands(q7pc::machine_command);
        q7().set_crtc(0x52, 0xA0);
        q7().set_crtc(0x5B, 0xB1);
        machine().clear_output();
        shell.run_line("q7regs");
        EXPECT_EQ(machine().output(),
                  "CR52 = A0h  CR5B = B1h\r\n"
                  "  640x480    75 Hz\r\n"
                  "  800x600    75 Hz\r\n"
                  "  1024x768   75 Hz\r\n"
                  "  1280x1024  72 Hz\r\n");
    }
    new_machine();
    sim::Shell bare(machine());
    bare.set_machine_commands(q7pc::machine_command);
    machine().clear_output();
    bare.run_line("Q7REGS");
    EXPECT_EQ(machine().output(), "No Q7 display adapter in this PC\r\n");
}

// Q7REGS answers on the standard output of the interpreter that runs it:
// in a batch file, and in a child COMMAND.COM, whose output may go to a
// file.
TEST_F(Q7pcCommandsTest, Q7regsInBatchFilesAndChildShells) {
    sim::Shell shell(machine());
    shell.set_machine_commands(q7pc::machine_command);
    sim::register_command_com(machine(), q7pc::machine_command);
    std::string error;
    ASSERT_TRUE(sim::install_command_com_file(machine(), 'C', &error)) << error;
    q7().set_crtc(0x52, 0xA0);
    const std::string regs = "CR52 = A0h  CR5B = 00h\r\n";
    put("R.BAT", "@ECHO OFF\r\nQ7REGS\r\nECHO done\r\n");
    machine().clear_output();
    shell.run_line("R");
    EXPECT_EQ(machine().output().rfind(regs, 0), 0u) << machine().output();
    EXPECT_NE(machine().output().find("done\r\n"), std::string::npos) << machine().output();
    machine().clear_output();
    shell.run_line("COMMAND /C Q7REGS > REGS.TXT");
    EXPECT_EQ(machine().output(), "");
    EXPECT_EQ(get("REGS.TXT").rfind(regs, 0), 0u) << get("REGS.TXT");
}

// Every row is found by its name in any case, with the rest of the line
// trimmed; nothing else is a machine command.
TEST(Q7pcCommandTable, EachRowByItsName) {
    for (const q7pc::MachineCommand& c : q7pc::MACHINE_COMMANDS) {
        std::string lower = c.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string arg = "?";
        EXPECT_EQ(q7pc::find_machine_command(lower, &arg), &c) << c.name;
        EXPECT_EQ(arg, "");
        EXPECT_EQ(q7pc::find_machine_command("  " + std::string(c.name) + "  a b \t", &arg), &c) << c.name;
        EXPECT_EQ(arg, "a b");
        EXPECT_EQ(q7pc::find_machine_command(std::string(c.name) + "X"), nullptr) << c.name;
        EXPECT_NE(c.run, nullptr) << c.name;
    }
    EXPECT_EQ(q7pc::find_machine_command(""), nullptr);
    EXPECT_EQ(q7pc::find_machine_command("DIR"), nullptr);
}

// At q7pc's prompt the screen shows the line and the answer of a command
// that answers through the interpreter (Q7REGS), as of DOS's commands, and
// neither of one that answers on q7pc's output (WAIT).
class Q7pcPromptTest : public BarePcTest {};

TEST_F(Q7pcPromptTest, TheScreenShowsWhatAnswersThroughTheInterpreter) {
    Q7pcRun r = run_q7pc("--drive C=" + dir(), "WAIT 1\nQ7REGS\nSCREEN\n");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t screen = r.out.find("\n----");
    ASSERT_NE(screen, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Waited 1:00"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("CR52 = 00h  CR5B = 00h"), screen) << r.out;
    std::string shown = r.out.substr(screen);
    EXPECT_NE(shown.find("\nC:\\>Q7REGS\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nCR52 = 00h  CR5B = 00h"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("WAIT"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Waited"), std::string::npos) << shown;
}

// Piped runs keep a clock that moves only with WAIT, from 03-15-1996 10:00
// or from --clock's start: a file and a directory made there show that
// time, and two runs give the same output.
TEST_F(Q7pcPromptTest, PipedRunsStartTheClockAtAFixedTime) {
    struct Case {
        const char* option;
        const char* clock;  // as WAIT shows it
        const char* stamp;  // as DIR shows it
    } cases[] = {
        {"", "the clock shows 10:00:00.", "03-15-96  10:00a"},
        {" --clock 2024-01-31T21:30", "the clock shows 21:30:00.", "01-31-24   9:30p"},
        {" --clock 2000-02-29t00:05", "the clock shows 00:05:00.", "02-29-00  12:05a"},
    };
    for (const Case& c : cases) {
        std::string outs[2];
        for (std::string& out : outs) {
            std::filesystem::remove_all(host("SUB"));
            Q7pcRun r = run_q7pc("--drive C=" + dir() + c.option, "ECHO x > A.TXT\nMD SUB\nDIR\nWAIT 1T\n");
            EXPECT_EQ(r.status, 0) << r.out;
            out = r.out;
        }
        EXPECT_EQ(outs[0], outs[1]) << c.option;
        EXPECT_NE(outs[0].find(c.clock), std::string::npos) << c.option << outs[0];
        EXPECT_NE(outs[0].find(std::string("A        TXT          4 ") + c.stamp), std::string::npos)
            << c.option << outs[0];
        EXPECT_NE(outs[0].find(std::string("SUB          <DIR>      ") + c.stamp), std::string::npos)
            << c.option << outs[0];
    }
}

// Values --clock and --clock-rate refuse, each named in the message.
TEST_F(Q7pcPromptTest, BadClockValuesAreRefused) {
    const char* bad[] = {"--clock 2024-02-30T09:30", "--clock 2023-02-29T09:30", "--clock 1979-12-31T23:59",
                         "--clock 2100-01-01T00:00", "--clock 2024-01-31T24:00", "--clock 2024-01-31T09:60",
                         "--clock 2024-1-31T09:30",  "--clock 2024-01-31_09:30", "--clock-rate 0",
                         "--clock-rate x",           "--clock-rate 10000"};
    for (const char* option : bad) {
        Q7pcRun r = run_q7pc("--drive C=" + dir() + " " + option, "EXIT\n");
        EXPECT_EQ(r.status, 2) << option << r.out;
        std::string name = std::string(option).substr(0, std::string(option).find(' '));
        EXPECT_NE(r.out.find("q7pc: " + name + " wants"), std::string::npos) << option << r.out;
    }
}

}  // namespace
