// A drive that is not ready: DOS's critical error (int 24h), a program's own
// handler (pc::set_critical_error_answer) and what each answer does.
#include <cstdio>
#include <filesystem>

#include "pc/pc.h"
#include "tests/pc_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimCritical : public BarePcTest {
protected:
    // Find-first of A:\*.* from a program; CF and AX afterwards.
    struct Result {
        bool cf;
        uint16_t ax;
        bool went_on;  // the program ran on after the call
        int exit;
    };
    Result probe(int answer) {
        Result res{false, 0, false, -1};
        res.exit = machine().run_native("C:\\PROBE.EXE", "", [&]() {
            if (answer >= 0) {
                EXPECT_TRUE(pc::set_critical_error_answer(static_cast<uint8_t>(answer)));
            }
            pc::Far x = pc::xfer();
            machine().write_asciz(x.seg, x.off, "A:\\*.*");
            pc::Regs r;
            pc::initregs(&r);
            r.ah = 0x4E;
            r.cx = 0;
            r.ds = x.seg;
            r.dx = x.off;
            pc::intcall(0x21, &r, &r);
            res.cf = (r.flags & pc::FLAG_CF) != 0;
            res.ax = r.ax;
            res.went_on = true;
        });
        return res;
    }
};

TEST_F(SimCritical, TheProgramsAnswerDecides) {
    struct {
        int answer;  // -1: no handler of the program's own
        const char* keys;  // typed for DOS's own handler's question
        bool went_on;
        uint16_t ax;
        unsigned asked;
        bool dos_prompt;
        const char* echo;  // what DOS's question shows after it
    } cases[] = {
        {0, "", true, 0x02, 1, false, ""},    // ignore: nothing found
        {3, "", true, 0x53, 1, false, ""},    // fail
        {1, "", true, 0x53, 8, false, ""},    // retry: asked again, the drive stays empty
        {2, "", false, 0, 1, false, ""},      // abort: the program ends
        // DOS's own handler asks and the user's key answers.
        {-1, "F", true, 0x53, 1, true, "F\r\n"},
        {-1, "x?f", true, 0x53, 1, true, "F\r\n"},  // keys that are no answer are not taken
        {-1, "rRf", true, 0x53, 3, true, "R\r\n\r\nNot ready reading drive A\r\nAbort, Retry, Fail?R\r\n"},
        {-1, "a", false, 0, 1, true, "A\r\n"},  // abort: the program ends
    };
    machine().dos().set_drive_ready('A', false);
    pc::Far before = machine().vector(0x24);
    for (auto& c : cases) {
        machine().clear_output();
        machine().feed_input(c.keys);
        unsigned asked = machine().dos().critical_errors();
        Result r = probe(c.answer);
        EXPECT_EQ(r.went_on, c.went_on) << c.answer;
        if (c.went_on) {
            EXPECT_TRUE(r.cf) << c.answer;
            EXPECT_EQ(r.ax, c.ax) << c.answer;
        } else {
            EXPECT_EQ(r.exit, 0);
        }
        EXPECT_EQ(machine().dos().critical_errors() - asked, c.asked) << c.answer;
        bool prompt = machine().output().find("Not ready reading drive A\r\nAbort, Retry, Fail?") != std::string::npos;
        EXPECT_EQ(prompt, c.dos_prompt) << c.answer << ": " << machine().output();
        if (c.dos_prompt) {
            std::string out = machine().output();
            std::string q = "Abort, Retry, Fail?";
            EXPECT_EQ(out.substr(out.find(q) + q.size(), std::strlen(c.echo)), c.echo) << c.keys << ": " << out;
            EXPECT_FALSE(machine().dos().console_input_ready()) << c.keys;  // every key typed was read
        }
        // The handler was the program's alone: the vector is back and the
        // routine gone.
        pc::Far after = machine().vector(0x24);
        EXPECT_EQ(after.seg, before.seg);
        EXPECT_EQ(after.off, before.off);
    }
}

TEST_F(SimCritical, AReadyDriveAndOtherDrivesRaiseNothing) {
    machine().dos().set_drive_ready('A', false);
    machine().dos().set_drive_ready('A', true);
    Result r = probe(3);
    // A: is ready but has nothing mounted: no such path, and no critical error.
    EXPECT_TRUE(r.cf);
    EXPECT_EQ(r.ax, 0x03);
    EXPECT_EQ(machine().dos().critical_errors(), 0u);
    // A mounted drive made not ready, then ready again.
    machine().dos().set_drive_ready('C', false);
    machine().dos().clear_faults();
    EXPECT_TRUE(machine().dos().drive_ready('C'));
}

TEST(SimCriticalInstall, ASourceDiskNotReadyIsReportedWithoutDosAsking) {
    ScratchDir scratch("q7crit");
    const std::string& dir = scratch.path();
    put_program_file(dir + "/INSTALL.EXE");
    // Utilities, then the offered source path A:\ taken as it is.
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir + " --no-disk A --dump-screen", "INSTALL\n{ENTER}\n{ENTER}\n");
    EXPECT_NE(r.out.find("Cannot find Utilities & Drivers Disk"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Abort, Retry, Fail?"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Not ready"), std::string::npos) << r.out;
}

}  // namespace
