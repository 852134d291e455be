// The README's examples run as written: every indented shell line of
// README.md that starts q7pc is taken from the README itself and run from
// the project root (as after `make` on a fresh clone: build/try does not
// exist yet), and its output and exit code are checked.  The q7pc run is
// the one of this build (build/host/q7pc, or build/asan/q7pc under the
// sanitizers).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

const std::string ROOT = Q7_SOURCE_DIR;

// The indented lines (four blanks, a code block) that run build/host/q7pc.
std::vector<std::string> readme_examples() {
    std::ifstream f(ROOT + "/README.md");
    std::vector<std::string> out;
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("    ", 0) == 0 && line.find("build/host/q7pc") != std::string::npos) out.push_back(line.substr(4));
    return out;
}

using Ran = simtest::Q7pcRun;

Ran run_from_root(std::string command) {
    // This build's q7pc in place of the one the README names.
    const std::string named = "build/host/q7pc";
    command.replace(command.find(named), named.size(), std::string(Q7_OUT_DIR) + "/q7pc");
    char tmpl[] = "/tmp/q7readme-XXXXXX";
    int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    std::string script = "cd '" + ROOT + "' || exit 99\n" + command + "\n";
    EXPECT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    Ran r = simtest::run_host_command("sh " + std::string(tmpl) + " </dev/null 2>&1");
    unlink(tmpl);
    return r;
}

TEST(ReadmeExamples, EachRunsAsWrittenFromTheProjectRoot) {
    if (!fs::exists(ROOT + "/build/disk/INSTALL.EXE")) GTEST_SKIP() << "no disk tree in build/disk: run make";
    // What each example must print and end with, found by a piece of its
    // command line.
    struct Expect {
        const char* command_has;
        int status;
        std::vector<std::string> output_has;
        int found = 0;
    };
    std::vector<Expect> expects = {
        {"VMSEL.EX_ C:\\\\VMSEL.EXE", 0,
         // C: holds COMMAND.COM, put there at boot, and the file copied.
         {"Copying A:\\UTILITY\\VMSEL.EX_ to C:\\VMSEL.EXE", "Directory of C:\\", "COMMAND  COM", "VMSEL    EXE",
          "2 file(s)"}},
        {"SLEEPON /D5\\nKEY ALT+P\\nSCREEN", 0,
         {"Copying A:\\UTILITY\\SLEEPON.EX_ to C:\\SLEEPON.EXE", "HotKey: <Alt>+<P>", "Power Saver Options",
          "Waited 6:00", "after   5:00", "power Stand-by", "Monitor: Off"}},
        // SLEEPON.EXE's own code, resident on the Q7, sets stand-by through
        // 4F10h.
        {"SLEEPON /D1 5 5\\nWAIT 2", 0,
         {"Copying A:\\UTILITY\\SLEEPON.EX_ to C:\\SLEEPON.EXE", "01h power Stand-by", "Monitor: Stand-by"}},
        {"--monitor stretch=20", 0,
         {"ddc_present: yes", "read_edid: yes", "EDID block (128 bytes):", "00 ff ff ff ff ff ff 00 47 51"}},
        {"{DOWN}{DOWN}{F1}", 255,
         {"waits for console input", "Usage of Installation:", "Word Driver", "Press any key to continue."}},
        {"{SHOT prompt}", 0, {"a picture of this", "q7pc: screen written to build/try/screens/prompt.png"}},
        {"HZTUNE /C\\n{SHOT main}", 0,
         {"q7pc: screen written to build/try/screens/main.png", "q7pc: screen written to build/try/screens/custom.png",
          "Set the refresh rate completely !", "CR52 = 00h  CR5B = 00h"}},
    };
    std::vector<std::string> examples = readme_examples();
    ASSERT_FALSE(examples.empty());
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        Expect* e = nullptr;
        for (Expect& x : expects)
            if (example.find(x.command_has) != std::string::npos) {
                EXPECT_EQ(e, nullptr) << "two expectations fit";
                e = &x;
            }
        ASSERT_NE(e, nullptr) << "an example of the README that this test does not know";
        ++e->found;
        std::error_code ec;
        fs::remove_all(ROOT + "/build/try", ec);  // as on a fresh clone
        Ran r = run_from_root(example);
        EXPECT_EQ(r.status, e->status) << r.out;
        for (const std::string& want : e->output_has) EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
        EXPECT_EQ(r.out.find("Bad command or file name"), std::string::npos) << r.out;
        fs::remove_all(ROOT + "/build/try", ec);
    }
    for (const Expect& x : expects) EXPECT_EQ(x.found, 1) << "no example of the README has " << x.command_has;
}

}  // namespace
