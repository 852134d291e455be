// The README's examples run as written, taken from the README itself and
// run from the project root (as after `make` on a fresh clone: build/try
// does not exist yet, and no display is there), with their output and exit
// code checked.  The examples are
//   - every indented line (a code block) that runs build/host/q7pc, and
//   - every inline span of running text, `...`, that starts with "printf "
//     or "build/host/": the commands a user copies to the shell.  Other
//     spans are not run: build commands (`make run`), option words
//     (`--clock-rate 60`), commands typed at the PC's prompt (`WAIT 35`)
//     and syntax forms with placeholders (`pakr SOURCE [DEST]`) start
//     otherwise, so a span written to be run must start so, with no
//     placeholder in it.
// Every path an example names outside its quoted strings lies in the
// repository: relative, without "..", and either under build/ (made by the
// build or the example) or a file of the repository (tracked by git when
// the tree is a git checkout), so that it runs from a clone alone.  The
// programs run are this build's (build/host/..., or build/asan/... under
// the sanitizers).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

const std::string ROOT = Q7_SOURCE_DIR;

// The indented lines (four blanks, a code block) that run build/host/q7pc.
std::vector<std::string> readme_examples(const std::string& readme) {
    std::istringstream f(readme);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("    ", 0) == 0 && line.find("build/host/q7pc") != std::string::npos) out.push_back(line.substr(4));
    return out;
}

// The inline spans of the running text (code blocks left out, a paragraph's
// line ends taken as blanks, so a span may wrap) that start with "printf "
// or "build/host/".
std::vector<std::string> readme_inline_examples(const std::string& readme) {
    std::istringstream f(readme);
    std::string text, line;
    while (std::getline(f, line))
        if (line.rfind("    ", 0) != 0) text += line + " ";
    std::vector<std::string> out;
    for (size_t open = text.find('`'); open != std::string::npos;) {
        size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        std::string span = text.substr(open + 1, close - open - 1);
        if (span.rfind("printf ", 0) == 0 || span.rfind("build/host/", 0) == 0) out.push_back(span);
        open = text.find('`', close + 1);
    }
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The paths an example names outside its single-quoted strings (those are
// the PC's input, with its own backslashed paths) that are not in the
// repository: absolute, with "..", or neither under build/ nor a file of
// the repository.
std::vector<std::string> paths_outside(const std::string& command) {
    std::string bare;
    bool quoted = false;
    for (char c : command) {
        if (c == '\'') quoted = !quoted;
        else if (!quoted) bare += c;
    }
    const bool git = fs::exists(ROOT + "/.git");
    std::vector<std::string> out;
    std::istringstream words(bare);
    std::string w;
    while (words >> w) {
        if (w.find('/') == std::string::npos) continue;
        std::string path = w.substr(w.find('=') == std::string::npos ? 0 : w.find('=') + 1);  // --drive A=build/disk
        if (path.empty() || path[0] == '/' || path[0] == '~' || path.find("..") != std::string::npos) {
            out.push_back(w);
        } else if (path.rfind("build/", 0) != 0) {
            if (!fs::exists(ROOT + "/" + path))
                out.push_back(w);
            else if (git && simtest::run_host_command("git -C '" + ROOT + "' ls-files --error-unmatch -- '" + path +
                                                      "' >/dev/null 2>&1")
                                    .status != 0)
                out.push_back(w + " (not in git)");
        }
    }
    return out;
}

using Ran = simtest::Q7pcRun;

Ran run_from_root(std::string command) {
    // This build's programs in place of the ones the README names.
    const std::string named = "build/host/", ours = std::string(Q7_OUT_DIR) + "/";
    for (size_t at = command.find(named); at != std::string::npos; at = command.find(named, at + ours.size()))
        command.replace(at, named.size(), ours);
    ScratchDir scratch("q7readme");
    std::string script = scratch.write("example.sh", "cd '" + ROOT + "' || exit 99\n" + command + "\n");
    return simtest::run_host_command("env -u DISPLAY -u WAYLAND_DISPLAY sh " + script + " </dev/null 2>&1");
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
         // C: holds COMMAND.COM, MORE, FIND and SORT, put there at boot, and
         // the file copied.
         {"Copying A:\\UTILITY\\VMSEL.EX_ to C:\\VMSEL.EXE", "Directory of C:\\", "COMMAND  COM", "MORE     COM",
          "VMSEL    EXE", "5 file(s)"}},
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
        // The inline ones.
        {"--monitor tests/data/edid/", 0,
         // The file's own block: its maker letters NEC (38 a3), not the
         // default monitor's QZQ.
         {"ddc_present: yes", "read_edid: yes", "00 ff ff ff ff ff ff 00 38 a3"}},
        {"q7pc --help", 0, {"--drive", "--monitor", "--clock-rate", "power="}},
        {"q7ddcbench ", 0, {"read_edid against each --monitor case", "every case within it"}},
    };
    const std::string readme = read_file(ROOT + "/README.md");
    std::vector<std::string> examples = readme_examples(readme);
    ASSERT_FALSE(examples.empty());
    std::vector<std::string> inline_examples = readme_inline_examples(readme);
    ASSERT_FALSE(inline_examples.empty());
    examples.insert(examples.end(), inline_examples.begin(), inline_examples.end());
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        for (const std::string& p : paths_outside(example)) ADD_FAILURE() << "names a path outside the repository: " << p;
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
        // What the examples print fits the 80 columns of a terminal (in
        // characters: the screens are UTF-8).
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            size_t columns = 0;
            for (unsigned char c : l) columns += (c & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << l;
        }
        fs::remove_all(ROOT + "/build/try", ec);
    }
    for (const Expect& x : expects) EXPECT_EQ(x.found, 1) << "no example of the README has " << x.command_has;
}

}  // namespace
