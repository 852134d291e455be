// q7pc's machine commands (tools/q7pc/commands.h) on the simulated PC's
// command interpreter: Q7REGS, and where each kind of command answers.
#include <cctype>
#include <string>

#include "sim/hardware/q7.h"
#include "sim/shell/shell.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/commands.h"

namespace {

using namespace simtest;

class Q7pcCommandsTest : public SimQ7Fixture {};

TEST_F(Q7pcCommandsTest, Q7regsShowsTheFlagRegistersAndRates) {
    sim::Shell shell(m());
    shell.set_machine_commands(q7pc::machine_command);
    q7().set_crtc(0x52, 0xA0);
    q7().set_crtc(0x5B, 0xB1);
    m().clear_output();
    shell.run_line("q7regs");
    EXPECT_EQ(m().output(),
              "CR52 = A0h  CR5B = B1h\r\n"
              "  640x480    75 Hz\r\n"
              "  800x600    75 Hz\r\n"
              "  1024x768   75 Hz\r\n"
              "  1280x1024  72 Hz\r\n");
    fresh(nullptr);
    sim::Shell bare(m());
    bare.set_machine_commands(q7pc::machine_command);
    m().clear_output();
    bare.run_line("Q7REGS");
    EXPECT_EQ(m().output(), "No Q7 display adapter in this PC\r\n");
}

// Q7REGS answers on the standard output of the interpreter that runs it:
// in a batch file, and in a child COMMAND.COM, whose output may go to a
// file.
TEST_F(Q7pcCommandsTest, Q7regsInBatchFilesAndChildShells) {
    sim::Shell shell(m());
    shell.set_machine_commands(q7pc::machine_command);
    sim::register_command_com(m(), q7pc::machine_command);
    std::string error;
    ASSERT_TRUE(sim::install_command_com_file(m(), 'C', &error)) << error;
    q7().set_crtc(0x52, 0xA0);
    const std::string regs = "CR52 = A0h  CR5B = 00h\r\n";
    put_file("R.BAT", "@ECHO OFF\r\nQ7REGS\r\nECHO done\r\n");
    m().clear_output();
    shell.run_line("R");
    EXPECT_EQ(m().output().rfind(regs, 0), 0u) << m().output();
    EXPECT_NE(m().output().find("done\r\n"), std::string::npos) << m().output();
    m().clear_output();
    shell.run_line("COMMAND /C Q7REGS > REGS.TXT");
    EXPECT_EQ(m().output(), "");
    EXPECT_EQ(get_file("REGS.TXT").rfind(regs, 0), 0u) << get_file("REGS.TXT");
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
class Q7pcPromptTest : public SimTest {};

TEST_F(Q7pcPromptTest, TheScreenShowsWhatAnswersThroughTheInterpreter) {
    Q7pcRun r = run_q7pc("--drive C=" + dir_, "WAIT 1\nQ7REGS\nSCREEN\n");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t screen = r.out.find("+---");
    ASSERT_NE(screen, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Waited 1:00"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("CR52 = 00h  CR5B = 00h"), screen) << r.out;
    std::string shown = r.out.substr(screen);
    EXPECT_NE(shown.find("|C:\\>Q7REGS "), std::string::npos) << shown;
    EXPECT_NE(shown.find("|CR52 = 00h  CR5B = 00h "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("WAIT"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Waited"), std::string::npos) << shown;
}

}  // namespace
