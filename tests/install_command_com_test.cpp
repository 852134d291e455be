// INSTALL's batch files run by the simulated PC's own command interpreter:
// COMMAND.COM on C:, named by COMSPEC, started with "/c" and the batch
// file's path.  What the batch files print is seen, the variables they set
// reach the programs they start, and those programs run from their files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/dos/environment.h"
#include "sim/shell/shell.h"
#include "tests/install_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace keys;

const std::string TREE = fs::path(Q7_OUT_DIR).parent_path().string() + "/disk";

// What a stand-in application saw when it ran.
struct AppSeen {
    int runs = 0;
    std::string path, tail, cwd;
    std::vector<std::pair<std::string, std::string>> env;
};
AppSeen seen;

void application() {
    sim::Machine& m = sim::Machine::current();
    uint16_t psp = m.dos().current_psp();
    seen.runs++;
    for (uint8_t i = 0, n = m.read8(psp, 0x80); i < n; i++) seen.tail += static_cast<char>(m.read8(psp, 0x81 + i));
    seen.path = m.execs().back().path;
    seen.cwd = std::string(1, m.dos().current_drive()) + ":" + m.dos().current_dir(m.dos().current_drive());
    seen.env = sim::env_block_vars(m, m.read16(psp, 0x2C));
    pc::Regs r = {};
    r.ax = 0x4C00;
    m.intcall(0x21, r);
}

class InstallCommandComTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (!fs::exists(TREE + "/UNPAKR.EXE")) GTEST_SKIP() << "no disk tree in " << TREE << ": run make disk";
        fs::copy(TREE, host("FLOPPY"), fs::copy_options::recursive);
        machine().mount('A', host("FLOPPY"));
        std::string error;
        ASSERT_TRUE(sim::install_command_com_file(machine(), 'C', &error)) << error;
        seen = AppSeen{};
    }
    // A stand-in application at `rel` on C:, registered by its base name.
    void app(const std::string& rel) {
        fs::create_directories(fs::path(host(rel)).parent_path());
        put(rel, "stand-in");
        std::string base = fs::path(rel).stem().string();
        for (char& c : base) c = (char)toupper((unsigned char)c);
        machine().register_program(base, application);
    }
    // Keys that pick entry n and take the offered source and destination.
    static std::vector<std::string> go(int entry, std::vector<std::string> after) {
        std::vector<std::string> k(entry - 1, DOWN);
        for (const char* s : {"\r", "\r", "\r"}) k.push_back(s);
        k.insert(k.end(), after.begin(), after.end());
        return k;
    }
    std::string env_of_app(const std::string& name) {
        for (auto& v : seen.env)
            if (v.first == name) return v.second;
        return "(not set)";
    }
    bool completion_shown() {
        for (const Shot& s : shots_)
            if (s.text(11, 15, 51) == "║            Installation completely !            ║") return true;
        return false;
    }
};

// Generic CADD's CONFIG.BAT goes to COMSPEC with /c; its ECHO lines reach
// the screen and the program it names runs in the destination.
TEST_F(InstallCommandComTest, GenericCaddRunsConfigBatThroughTheCommandInterpreter) {
    mkdir_host("LEVEL2");
    put("LEVEL2/CONFIG.BAT",
        "@ECHO OFF\r\n"
        "ECHO Generic CADD configuration\r\n"
        "IF EXIST LGEN6Q7.VGD ECHO the driver is in place\r\n"
        "CFGAPP /S %1\r\n");
    app("LEVEL2/CFGAPP.EXE");
    type(go(5, {" ", ESC}));
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_NE(output().find("Generic CADD configuration\r\nthe driver is in place\r\n"), std::string::npos)
        << output();
    const auto& ex = machine().execs();
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(ex[1].path, "C:\\COMMAND.COM");
    EXPECT_EQ(ex[1].tail, " /c C:\\LEVEL2\\config.bat");
    EXPECT_EQ(ex[1].exit_code, 0);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.path, "C:\\LEVEL2\\CFGAPP.EXE");
    EXPECT_EQ(seen.tail, " /S ");
    EXPECT_EQ(seen.cwd, "C:\\LEVEL2");
    EXPECT_TRUE(completion_shown());
}

// AutoShade's SHADEQ7.BAT /R and 3D Studio's 3DSQ7.BAT: each line shown as
// it runs (echo is on), the variables set and expanded, the application
// started in its directory with the batch file's arguments.
TEST_F(InstallCommandComTest, LaunchBatchFilesRunThroughTheCommandInterpreter) {
    struct Case {
        int entry;
        std::vector<std::string> files;
        const char* program;
        const char* batch;
        const char* tail;
        const char* cwd;
        const char* shown;  // a line the batch file shows
    } cases[] = {
        {12, {"SHADE/SHADE.EXE"}, "SHADE/SHADE.EXE", " /c C:\\SHADE\\SHADEQ7.BAT /R", " /R ", "C:\\SHADE",
         "\r\nC:\\SHADE>SHADE /R \r\n"},
        {13, {"3DS/3DS.EXE", "3DS/3DS.SET"}, "3DS/3DS.EXE", " /c C:\\3DS\\3DSQ7.BAT", "", "C:\\3DS",
         "\r\nC:\\3DS>3DS\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        restart();
        machine().clear_execs();
        seen = AppSeen{};
        for (const std::string& f : c.files) {
            fs::create_directories(fs::path(host(f)).parent_path());
            put(f, "DEFAULT-DISPLAY = VGA\r\n");
        }
        app(c.program);
        type(go(c.entry, {" ", " ", ESC}));
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        const auto& ex = machine().execs();
        ASSERT_EQ(ex.size(), 3u);
        EXPECT_EQ(ex[1].path, "C:\\COMMAND.COM");
        EXPECT_EQ(ex[1].tail, c.batch);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.tail, c.tail);
        EXPECT_EQ(seen.cwd, c.cwd);
        EXPECT_EQ(env_of_app("DSPADI"), "C:\\MORVIK\\RCP_Q7.EXP");
        EXPECT_EQ(env_of_app("RCPADI"), "C:\\MORVIK\\RCP_Q7.EXP");
        EXPECT_EQ(env_of_app("RDPADI"), "C:\\MORVIK\\RCP_Q7.EXP");
        // The batch file's lines on the screen, the variables put in.
        EXPECT_NE(output().find(">SET RCPADI=C:\\MORVIK\\RCP_Q7.EXP\r\n"), std::string::npos) << output();
        EXPECT_NE(output().find(c.shown), std::string::npos) << output();
        EXPECT_TRUE(completion_shown());
        // The variables were the child's: INSTALL's caller has none of them.
        EXPECT_EQ(machine().dos().env("DSPADI"), "");
    }
    // 3D Studio's batch file, run last, had a fresh environment: nothing of
    // AutoShade's.
    EXPECT_EQ(env_of_app("SHADECFG"), "(not set)");
}

}  // namespace
