// The disk's executables on the simulated Q7 PC: every scenario runs once
// with `q7pc --code host` (the host build of the programs) and once with
// `q7pc --code x86` (the DOS build's own code on the PC's CPU), each on a
// fresh C: with the same files, and the two must give the same: what the
// PC printed (the text screen and the machine commands' reports included)
// and each file the scenario names, byte for byte (PNG pictures of the
// screen, HZTUNE.CFG, the files a program wrote).
//
// The x86 run must also have run x86 code: its --stats line for the
// scenario's program says code=x86 with instructions executed, and both
// runs start the same programs in the same order (a row may name them: the
// nested INSTALL.EXE, COMMAND.COM, UNPAKR.EXE of CONFIG.BAT).  What may
// lawfully differ between the two (the host build's memory blocks are not
// the DOS build's) a row checks in each run on its own: SLEEPON /R leaves
// the memory chain as it was before the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using simtest::Q7pcRun;
using simtest::run_q7pc;

const std::string BUILD = fs::path(Q7_OUT_DIR).parent_path().string();
const std::string DISK = BUILD + "/disk";

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

// The utilities as INSTALL leaves them in C:\UTIL, expanded from the disk
// tree by UNPAKR (host code: the scenarios compare what runs after).
void put_utilities(const std::string& c, int monitor_type = -1) {
    std::string script = "MD C:\\UTIL\n";
    for (const char* name : {"HZTUNE.EX_", "HZTUNE.CF_", "HZTUNE.IN_", "VMSEL.EX_", "SLEEPON.EX_"}) {
        std::string out = name;
        out.back() = out == "HZTUNE.CF_" ? 'G' : out == "HZTUNE.IN_" ? 'I' : 'E';
        script += std::string("A:\\UNPAKR A:\\UTILITY\\") + name + " C:\\UTIL\\" + out + "\n";
    }
    Q7pcRun r = run_q7pc("--code host --drive A=" + DISK + " --drive C=" + c, script + "EXIT\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(fs::exists(c + "/UTIL/SLEEPON.EXE")) << r.out;
    if (monitor_type >= 0) {
        std::string cfg = read_file(c + "/UTIL/HZTUNE.CFG");
        size_t at = cfg.find("Type=0");
        ASSERT_NE(at, std::string::npos);
        cfg[at + 5] = static_cast<char>('0' + monitor_type);
        at = cfg.find("IsInit=0");
        ASSERT_NE(at, std::string::npos);
        cfg[at + 7] = '1';
        write_file(c + "/UTIL/HZTUNE.CFG", cfg);
    }
}

// A file of `size` bytes that compresses (text with repeats and noise).
std::string big_text(size_t size) {
    std::string s;
    uint32_t x = 12345;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += "line " + std::to_string(x >> 20) + " of the big file, ";
        if ((x >> 8) % 7 == 0) s += "\r\n";
        s += static_cast<char>('A' + (x >> 24) % 26);
    }
    s.resize(size);
    return s;
}

struct Scenario {
    std::string name;
    std::string program;  // the program whose --stats line must say x86
    std::string args;     // more q7pc options
    std::function<void(const std::string& c)> setup;
    std::string script;
    std::vector<std::string> files;  // under C:, compared byte for byte; "?NAME": may be absent from both
    // The programs the run must start, in order, as --stats names them
    // (both kinds of code start the same ones whether or not this is given).
    std::vector<std::string> runs = {};
    // q7pc, or q7pc-test for the scenarios that use its test programs
    // (GFXSCENE; MCBWALK, the PC's own program that writes the memory
    // chain to C:\MCB.TXT).
    std::string q7pc = "q7pc";
    // Checked in each kind of code's run on its own: what may lawfully
    // differ between the two (the host build's blocks are not the DOS
    // build's).  Given C: after the run.
    std::function<void(const std::string& code, const std::string& c)> check = nullptr;
};

// The PC's own programs: host code with --code x86 too.
bool pc_own_program(const std::string& stats_line) {
    return stats_line.rfind("COMMAND ", 0) == 0 || stats_line.rfind("MCBWALK ", 0) == 0;
}

// The names of the programs of a --stats file, in the order they started.
std::vector<std::string> programs_run(const std::string& stats) {
    std::vector<std::string> names;
    std::istringstream lines(stats);
    for (std::string l; std::getline(lines, l);) names.push_back(l.substr(0, l.find(' ')));
    return names;
}

// C:\MCB.TXT as MCBWALK writes it: for each label, its lines without the
// label, in order.
std::map<std::string, std::vector<std::string>> mcb_walks(const std::string& text) {
    std::map<std::string, std::vector<std::string>> walks;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        size_t sp = l.find(' ');
        walks[l.substr(0, sp)].push_back(l.substr(sp + 1));
    }
    return walks;
}

// SLEEPON /R: the chain after the removal is the chain before the load,
// block for block, and the load had left SLEEPON's resident blocks in it.
void sleepon_frees_its_memory(const std::string& code, const std::string& c) {
    auto walks = mcb_walks(read_file(c + "/MCB.TXT"));
    ASSERT_EQ(walks.size(), 3u) << read_file(c + "/MCB.TXT");
    EXPECT_EQ(walks["removed"], walks["before"]);
    // The blocks the load added: SLEEPON's own and its environment's.
    const auto& before = walks["before"];
    long resident = 0, blocks = 0;
    for (const std::string& b : walks["loaded"])
        if (std::find(before.begin(), before.end(), b) == before.end() && b.rfind("free ", 0) != 0) {
            resident += std::stol(b.substr(b.rfind(' ') + 1));
            blocks++;
        }
    EXPECT_GT(resident, 0) << "no resident block after the load";
    long free_before = 0, free_loaded = 0;
    for (const std::string& b : before)
        if (b.rfind("free ", 0) == 0) free_before = std::stol(b.substr(5));
    for (const std::string& b : walks["loaded"])
        if (b.rfind("free ", 0) == 0) free_loaded = std::stol(b.substr(5));
    // Each block also takes its one paragraph of control block.
    EXPECT_EQ(free_before - free_loaded, resident + blocks) << "the load took other memory than its blocks";
    for (const auto& w : walks) EXPECT_NE(std::find(w.second.begin(), w.second.end(), "intact yes"), w.second.end());
    std::cout << "[ resident ] SLEEPON.EXE with --code " << code << ": " << resident << " paragraphs in "
              << blocks << " blocks resident, all freed by /R\n";
    ::testing::Test::RecordProperty("resident_paragraphs_" + code, std::to_string(resident));
}

std::string hztune_walk_keys() {
    std::string w = "{SHOT main}";
    w += "{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{SHOT monitor}{ENTER}";
    w += "{RIGHT}{ENTER}{SHOT custom}{ESC}";
    w += "{RIGHT}{ENTER}{SHOT test}{ESC}";
    w += "{RIGHT}{ENTER}{SHOT ddc}{CLICK 320 240}{ESC}";
    w += "{ESC}";
    return w;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> t;
    // UNPAKR: every compressed file of the disk's utilities, one name that is
    // not there, and a file of several megabytes.
    t.push_back({"UnpakrDiskFiles", "UNPAKR", "--drive A=" + DISK, nullptr,
                 "A:\\UNPAKR A:\\UTILITY\\HZTUNE.EX_ C:\\HZTUNE.EXE\n"
                 "A:\\UNPAKR A:\\UTILITY\\HZTUNE.IN_ C:\\HZTUNE.INI\n"
                 "A:\\UNPAKR A:\\UTILITY\\HZTUNE.CF_ C:\\HZTUNE.CFG\n"
                 "A:\\UNPAKR A:\\UTILITY\\SLEEPON.EX_ C:\\SLEEPON.EXE\n"
                 "A:\\UNPAKR A:\\UTILITY\\VMSEL.EX_ C:\\VMSEL.EXE\n"
                 "A:\\UNPAKR A:\\UTILITY\\NOSUCH.EX_ C:\\NOSUCH.EXE\n"
                 "A:\\UNPAKR\n",
                 {"HZTUNE.EXE", "HZTUNE.INI", "HZTUNE.CFG", "SLEEPON.EXE", "VMSEL.EXE"}});
    t.push_back({"UnpakrMegabytes", "UNPAKR", "--drive A=" + DISK,
                 [](const std::string& c) {
                     write_file(c + "/BIG.TXT", big_text(3 << 20));
                     std::string cmd = std::string(Q7_OUT_DIR) + "/pakr '" + c + "/BIG.TXT' '" + c +
                                       "/BIG.TX_' >/dev/null 2>&1";
                     ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
                     fs::remove(c + "/BIG.TXT");
                 },
                 "A:\\UNPAKR C:\\BIG.TX_ C:\\BIG.TXT\n", {"BIG.TXT"}});
    // VMSEL: the modes its tests use, and its errors.
    t.push_back({"VmselModes", "VMSEL", "", [](const std::string& c) { put_utilities(c); },
                 "C:\\UTIL\\VMSEL 101\nQ7REGS\nC:\\UTIL\\VMSEL 103\nC:\\UTIL\\VMSEL 105\nC:\\UTIL\\VMSEL 107\n"
                 "C:\\UTIL\\VMSEL 12\nC:\\UTIL\\VMSEL 13\nC:\\UTIL\\VMSEL 3\nC:\\UTIL\\VMSEL 999\nC:\\UTIL\\VMSEL\n"
                 "C:\\UTIL\\VMSEL XYZ\nSCREEN\n",
                 {}});
    // HZTUNE without menus: each monitor type of the profile.
    for (int type = 0; type <= 6; ++type)
        t.push_back({"HztuneMonitorType" + std::to_string(type), "HZTUNE", "",
                     [type](const std::string& c) { put_utilities(c, type); }, "C:\\UTIL\\HZTUNE\nQ7REGS\n", {}});
    // HZTUNE's menus walked with keys, and with a click on the main menu.
    t.push_back({"HztuneMenusByKeys", "HZTUNE", "--shots C:", [](const std::string& c) { put_utilities(c); },
                 "C:\\UTIL\\HZTUNE /C\n" + hztune_walk_keys() + "\nQ7REGS\n",
                 {"UTIL/HZTUNE.CFG", "main.png", "monitor.png", "custom.png", "test.png", "ddc.png"}});
    t.push_back({"HztuneMenusByClicks", "HZTUNE", "--shots C:", [](const std::string& c) { put_utilities(c); },
                 "C:\\UTIL\\HZTUNE /C\n{SHOT a}{CLICK 100 100}{SHOT b}{CLICK 320 240}{SHOT c}{ESC}{ESC}{ESC}\nQ7REGS\n",
                 {"UTIL/HZTUNE.CFG", "a.png", "b.png", "c.png"}});
    // HZTUNE's DDC screen: every EDID fixture and the bus's faults.
    std::vector<std::string> monitors;
    for (const auto& e : fs::directory_iterator(std::string(Q7_SOURCE_DIR) + "/tests/data/edid"))
        if (e.path().extension() != ".md") monitors.push_back(e.path().string());
    std::sort(monitors.begin(), monitors.end());
    for (const char* fault : {"none", "stuck-low", "stuck-high", "stretch=20", "stretch=300", "damaged=header",
                              "damaged=checksum", "nak-after=5"})
        monitors.push_back(fault);
    for (size_t i = 0; i < monitors.size(); ++i)
        t.push_back({"HztuneDdcScreen" + std::to_string(i), "HZTUNE", "--shots C: --monitor " + monitors[i],
                     [](const std::string& c) { put_utilities(c); },
                     "C:\\UTIL\\HZTUNE /C\n{SHOT main}{RIGHT}{RIGHT}{RIGHT}{SHOT item}{ENTER}{SHOT ddc}{CLICK 320 240}{ESC}{ESC}\n",
                     {"main.png", "item.png", "?ddc.png"}});
    // The card checks.
    for (const char* adapter : {"none", "q7-2mb,sig=none", "chip=C0"})
        t.push_back({std::string("HztuneCardCheck_") + (adapter[0] == 'n' ? "none" : adapter[0] == 'q' ? "signone" : "chipC0"),
                     "HZTUNE", std::string("--adapter ") + adapter, [](const std::string& c) { put_utilities(c); },
                     "C:\\UTIL\\HZTUNE\nC:\\UTIL\\HZTUNE /C\n", {}});
    // SLEEPON on the Q7: the delays and time, a key, the panel, removal.
    t.push_back({"SleeponStates", "SLEEPON", "--mouse off", [](const std::string& c) { put_utilities(c); },
                 "C:\\UTIL\\SLEEPON /D1 5 5\nWAIT 2\nDPMS\nWAIT 10\nDPMS\nKEY x\nDPMS\n", {}});
    t.push_back({"SleeponPanelAndRemoval", "SLEEPON", "--mouse off", [](const std::string& c) { put_utilities(c); },
                 "C:\\UTIL\\SLEEPON /D1 1 1\nKEY ALT+P\nSCREEN\nKEY DOWN + ESC\nSCREEN\nWAIT 1\nDPMS\n"
                 "C:\\UTIL\\SLEEPON /R\nWAIT 5\nDPMS\nKEY ALT+P\nSCREEN\n",
                 {}});
    // INSTALL: the utilities onto C:\UTIL.
    t.push_back({"InstallUtilities", "INSTALL", "--drive A=" + DISK + " --dump-screen", nullptr,
                 "A:\\INSTALL\n{ENTER}{ENTER}{ENTER}{ENTER}{ESC}\n",
                 {"UTIL/HZTUNE.EXE", "UTIL/HZTUNE.CFG", "UTIL/HZTUNE.INI", "UTIL/SLEEPON.EXE", "UTIL/VMSEL.EXE"}});
    // INSTALL: the CadKey entry merging its drivers into the user's
    // GRDEV.DAT.
    t.push_back({"InstallCadKeyMerge", "INSTALL", "--drive A=" + DISK + " --dump-screen",
                 [](const std::string& c) {
                     write_file(c + "/CADKEY/CADKEY.EXE", "");
                     write_file(c + "/CADKEY/GRDEV.DAT", "USER ENTRY 1\r\nUSER ENTRY 2\r\n");
                 },
                 "A:\\INSTALL\n{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{ENTER} {ESC}\n",
                 {"CADKEY/GRDEV.DAT", "CADKEY/GRDEV.BAK", "CADKEY/CK_K58.EXE"}});
    // INSTALL: the DataCAD entry merging its drivers into both of the
    // user's tables.
    t.push_back({"InstallDataCadMerge", "INSTALL", "--drive A=" + DISK + " --dump-screen",
                 [](const std::string& c) {
                     write_file(c + "/MTEC/DCAD.EXE", "");
                     write_file(c + "/MTEC/DRV/DRIVERS.GD2", "USER GD2 ENTRY\r\n");
                     write_file(c + "/MTEC/DRV/DRIVERS.GD4", "USER GD4 ENTRY\r\n\x1a");
                 },
                 "A:\\INSTALL\n{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{ENTER} {ESC}\n",
                 {"MTEC/DRV/DRIVERS.GD2", "MTEC/DRV/DRIVER2.BAK", "MTEC/DRV/DRIVERS.GD4", "MTEC/DRV/DRIVER4.BAK",
                  "MTEC/DRV/CK_K58.EXE", "MTEC/DRV/DL_K58.EXE"},
                 {"INSTALL"}});
    // INSTALL: Generic CADD's configuration program, CONFIG.BAT, through
    // COMSPEC (the PC's COMMAND.COM /c), which runs a program file of the
    // disk (UNPAKR.EXE as the stand-in configuration program): x86 code,
    // then host code, then x86 code again, nested.
    t.push_back({"InstallConfigBatThroughComspec", "INSTALL", "--drive A=" + DISK + " --dump-screen",
                 [](const std::string& c) {
                     write_file(c + "/LEVEL2/CONFIG.BAT",
                                "@ECHO OFF\r\nECHO configuring Generic CADD\r\n"
                                "IF EXIST LGEN6Q7.VGD ECHO the driver is in place\r\n"
                                "A:\\UNPAKR A:\\UTILITY\\VMSEL.EX_ C:\\LEVEL2\\CFG.OUT\r\n");
                 },
                 "A:\\INSTALL\n{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{ENTER} {ESC}\n",
                 {"LEVEL2/CFG.OUT", "LEVEL2/LGEN6Q7.VGD", "LEVEL2/SGEN6Q7.VGD"},
                 {"INSTALL", "COMMAND", "UNPAKR"}});
    // GFXSCENE, the DOSBox case's scene of every operation of the graphics
    // layer: the four planes it reads back and what it printed.
    t.push_back({"GfxscenePlanes", "GFXSCENE", "",
                 [](const std::string& c) {
                     fs::copy_file(BUILD + "/dos/GFXSCENE.EXE", c + "/GFXSCENE.EXE");
                     fs::copy_file(BUILD + "/dos/HZTUNE.INI", c + "/HZTUNE.INI");
                 },
                 "GFXSCENE PLANES.BIN>OUT.TXT\n", {"PLANES.BIN", "OUT.TXT"}, {"GFXSCENE"}, "q7pc-test"});
    // SLEEPON /R frees what it left resident: the memory chain walked
    // before the load, after it and after the removal.
    t.push_back({"SleeponRemovalFreesItsMemory", "SLEEPON", "--mouse off",
                 [](const std::string& c) {
                     put_utilities(c);
                     write_file(c + "/MCBWALK.EXE", "stand-in");
                 },
                 "C:\\MCBWALK before\nC:\\UTIL\\SLEEPON /D1 5 5\nC:\\MCBWALK loaded\nC:\\UTIL\\SLEEPON /R\n"
                 "C:\\MCBWALK removed\nDPMS\n",
                 {}, {"MCBWALK", "SLEEPON", "MCBWALK", "SLEEPON", "MCBWALK"}, "q7pc-test", sleepon_frees_its_memory});
    return t;
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

struct CodeRun {
    Q7pcRun r;
    std::string stats;
    std::vector<std::string> files;
};

CodeRun run_scenario(const Scenario& s, const std::string& code) {
    CodeRun out;
    ScratchDir scratch("q7proof");
    std::string c = scratch.at("c");
    fs::create_directory(c);
    if (s.setup) s.setup(c);
    std::string args = s.args;
    // --shots C: means the scenario's C: directory.
    size_t at = args.find("--shots C:");
    if (at != std::string::npos) args.replace(at, 10, "--shots " + c);
    std::string stats = c + ".stats";
    out.r = run_q7pc("--code " + code + " --window off --drive C=" + c + " --stats " + stats + " " + args,
                     s.script + "EXIT\n", s.q7pc);
    if (s.check) {
        SCOPED_TRACE("--code " + code);
        s.check(code, c);
    }
    // The scratch directory's name is no part of what the PC printed.
    for (size_t p; (p = out.r.out.find(c)) != std::string::npos;) out.r.out.replace(p, c.size(), "C:");
    out.stats = read_file(stats);
    for (const std::string& f : s.files) out.files.push_back(read_file(c + "/" + (f[0] == '?' ? f.substr(1) : f)));
    return out;
}

class X86Proof : public ::testing::TestWithParam<Scenario> {};

TEST_P(X86Proof, HostCodeAndX86CodeGiveTheSame) {
    const Scenario& s = GetParam();
    ASSERT_TRUE(fs::exists(DISK + "/INSTALL.EXE")) << "no disk tree in " << DISK << " (make disk)";
    CodeRun host = run_scenario(s, "host");
    CodeRun x86 = run_scenario(s, "x86");
    EXPECT_EQ(host.r.status, x86.r.status);
    EXPECT_EQ(host.r.out, x86.r.out);
    for (size_t i = 0; i < s.files.size(); ++i) {
        SCOPED_TRACE(s.files[i]);
        if (s.files[i][0] != '?') {
            EXPECT_FALSE(host.files[i].empty()) << "host code made no " << s.files[i] << "\n" << host.r.out;
        }
        EXPECT_TRUE(host.files[i] == x86.files[i]) << s.files[i] << " differs (" << host.files[i].size() << " and "
                                                   << x86.files[i].size() << " bytes)";
    }
    EXPECT_NE(x86.stats.find(s.program + " exit="), std::string::npos) << x86.stats;
    EXPECT_EQ(programs_run(host.stats), programs_run(x86.stats));
    if (!s.runs.empty()) {
        EXPECT_EQ(programs_run(x86.stats), s.runs) << x86.stats;
    }
    // Every program of the run but the PC's own ran as x86 code.
    std::istringstream lines(x86.stats);
    for (std::string l; std::getline(lines, l);)
        if (!pc_own_program(l)) {
            EXPECT_NE(l.find("code=x86"), std::string::npos) << l;
        }
    size_t line = x86.stats.find(s.program + " exit=");
    if (line != std::string::npos) {
        std::string l = x86.stats.substr(line, x86.stats.find('\n', line) - line);
        EXPECT_NE(l.find("code=x86"), std::string::npos) << l;
        EXPECT_EQ(l.find("instructions=0 "), std::string::npos) << l;
    }
    EXPECT_EQ(host.stats.find("code=x86"), std::string::npos) << host.stats;
}

INSTANTIATE_TEST_SUITE_P(Table, X86Proof, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return i.param.name; });

}  // namespace
