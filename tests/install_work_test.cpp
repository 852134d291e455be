// INSTALL's file work on the simulated PC, driven by keys from the built
// disk (A: on a copy of build/disk) into a prepared C: tree: what each
// entry leaves on C: byte for byte, the configuration programs it starts,
// and the failures it reports on the status line.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/files.h"
#include "install/paths.h"
#include "rt/process.h"
#include "rt/start.h"
#include "tests/install_fixture.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using namespace keys;
using namespace layout;

const std::string BUILD = fs::path(Q7_OUT_DIR).parent_path().string();
const std::string TREE = BUILD + "/disk";
// This source lies in the project's tests directory, so going up twice from its path gives the
// project's root, from which dos_text finds disk/content.
const std::string SOURCE = fs::path(__FILE__).parent_path().parent_path().string();

// Reads in binary mode so that CR LF, NUL and the end-of-file mark arrive unchanged. A file that
// cannot be opened gives an empty string and no error, so callers that depend on the content check
// its length first.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
// A text of the project's disk content as the disk builder stores it: CR LF
// line ends.
std::string dos_text(const std::string& rel) {
    std::string in = read_file(SOURCE + "/disk/content/" + rel), out;
    for (size_t i = 0; i < in.size(); i++) {
        // Only a line feed without a CR before it gets one, so text that already has DOS line ends
        // is not doubled: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out += '\r';
        out += in[i];
    }
    return out;
}
// A longer text is cut to n characters and a shorter one is filled with spaces, so the result has
// exactly n, as a field on the status line does.
std::string pad(const std::string& s, size_t n) { return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' '); }
// Joins key scripts. The left side is taken by value and serves as the result, so neither operand
// of the caller changes. A bare brace list cannot be an operand, which is why the tests write out
// the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// With n = 0 the result is empty, which go relies on for entry 1. A negative n must not be passed.
std::vector<std::string> repeat_key(const std::string& k, int n) { return std::vector<std::string>(n, k); }
// An append of one block looks for Esc twice, reading (and losing) any
// other key waiting: these keys are typed ahead for it.
const std::vector<std::string> POLLED = {"x", "x"};

// What the stand-in configuration programs saw.
struct ChildView {
    bool ran = false;
    bool env_empty = false;
};
// Shared between the tests and the started program, which has no other way to report back. SetUp
// clears it, so a test sees only what its own installer runs started.
ChildView child;
int config_program(int, char**) {
    child.ran = true;
    char value[128];
    // True only if both lookups fail. COMSPEC and PATH are the two variables the tests themselves
    // set, so finding either would show that the installer's environment was passed on.
    child.env_empty = !rt::getenv("COMSPEC", value, sizeof value) && !rt::getenv("PATH", value, sizeof value);
    return 0;
}

// Each test gets its own copy of the built disk as drive A:, so it may delete or damage files
// there. The tests type a whole session of keys ahead, run the installer once, and then look at
// the screens recorded at its key reads and at the files left on C:.
class InstallWorkTest : public InstallTest {
protected:
    // The base class comes first because host() and machine() are used right after it. GTEST_SKIP
    // returns from here and the test body is then not run, so no test works on a missing disk.
    void SetUp() override {
        InstallTest::SetUp();
        if (!fs::exists(TREE + "/UNPAKR.EXE")) GTEST_SKIP() << "no disk tree in " << TREE << ": run make disk";
        fs::copy(TREE, host("FLOPPY"), fs::copy_options::recursive);
        machine().mount('A', host("FLOPPY"));
        child = ChildView{};
    }
    // Makes the parent directories as well. The content may be empty, since for many application
    // files it only matters that they exist.
    void file(const std::string& rel, const std::string& data = "") {
        fs::create_directories(fs::path(host(rel)).parent_path());
        put(rel, data);
    }
    // A program the installer may start, on C: under `rel`, registered by
    // its base name.
    void config(const std::string& rel) {
        file(rel, "stand-in");
        // Only the last extension is dropped, so CONFIG.EXE and CONFIG.COM register the same name,
        // CONFIG. A test that must tell them apart looks at the path in the list of started
        // programs.
        std::string base = fs::path(rel).stem().string();
        for (char& c : base) c = (char)toupper((unsigned char)c);
        machine().register_program(base, [] { rt::start(config_program); });
    }
    // Keys that pick entry n and accept the source A:\ and the destination
    // (the entry's own, or `dest` typed over it).
    static std::vector<std::string> go(int entry, const char* dest = nullptr) {
        // The bar must stand on the first entry when these keys are read. Of the two ENTERs one
        // picks the entry and one accepts the source path; the last key of the script accepts the
        // destination. Entry 3 gives DOWN, DOWN, ENTER, ENTER, ENTER, so go(3).size() is 5 and
        // at(5) is the screen at the first read after the dialogs.
        std::vector<std::string> k = repeat_key(DOWN, entry - 1) + std::vector<std::string>{ENTER, ENTER};
        if (dest) {
            // Forty deletions clear the path the dialog offers before the new one is typed. An
            // empty dest therefore leaves the field empty, while a null dest keeps the entry's own
            // path.
            k = k + repeat_key(DEL, 40);
            for (const char* p = dest; *p; p++) k.push_back(std::string(1, *p));
        }
        k.push_back(ENTER);
        return k;
    }
    // The 78 columns between the frame characters at both ends of the 80-column row.
    std::string status(const Shot& s) { return s.text(STATUS_LINE, 1, 78); }
    // A text as the status line shows it: 78 columns, a longer text going
    // on from the line's left edge again.
    static std::string on_status_line(const std::string& text) {
        std::string line(78, ' ');
        // The index wraps, so the tail of a long text overwrites its start: with 80 characters the
        // last two land in columns 0 and 1, and columns 2 to 77 keep what was written first.
        for (size_t i = 0; i < text.size(); i++) line[i % 78] = text[i];
        return line;
    }
    // The status prompt of a failure, as the line shows it.
    static std::string prompt(const std::string& message) {
        // The added words are 28 characters long, so a message of up to 50 fits on the line
        // without wrapping.
        return on_status_line(message + ". Press any key to continue.");
    }
    // The size the disk file's header promises, and its data not compressed.
    void expect_expanded(const std::string& disk_rel, const std::string& installed_rel) {
        SCOPED_TRACE(installed_rel);
        std::string packed = read_file(host("FLOPPY/" + disk_rel));
        // The size field ends at byte 13, so at least 14 bytes are needed. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_GE(packed.size(), 14u);
        ASSERT_EQ(packed.substr(0, 4), "SZDD");
        // The size is stored with its low byte first: bytes 34 12 00 00 in hexadecimal mean 0x1234
        // = 4660. The casts to uint8_t keep bytes above 127 from being sign-extended, and the top
        // byte is widened to unsigned before it is shifted into bit 31.
        uint32_t size = (uint8_t)packed[10] | (uint8_t)packed[11] << 8 | (uint8_t)packed[12] << 16 |
                        (uint32_t)(uint8_t)packed[13] << 24;
        ASSERT_TRUE(exists(installed_rel));
        std::string data = get(installed_rel);
        EXPECT_EQ(data.size(), size);
        EXPECT_NE(data.substr(0, 4), "SZDD");
    }
    // The box rows 9..13 (inside the frame) of a 51-column message box.
    static void expect_box(const Shot& s, const std::vector<std::string>& inner) {
        // An empty string in inner stands for a blank row between its two frame characters. Row 9
        // is the first below the top frame, which lies on row 8.
        for (size_t i = 0; i < inner.size(); i++)
            EXPECT_EQ(s.text(9 + (int)i, 15, 51), inner[i].empty() ? "║" + std::string(49, ' ') + "║" : inner[i])
                << "row " << i + 1;
    }
    // Looks through all recorded screens, because the number of keys before the box differs from
    // entry to entry. The sentence is row 3 of the box text, and the box starts on screen row 8,
    // hence row 11.
    bool completion_shown() {
        for (const Shot& s : shots_)
            if (s.text(11, 15, 51) == "║            Installation completely !            ║") return true;
        return false;
    }
};

TEST_F(InstallWorkTest, UtilitiesAreExpandedIntoTheNewDirectory) {
    // After the dialogs the space answers the completion box and Esc leaves the installer from the
    // menu. Most scripts below end in the same way.
    type(go(1) + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    // Every typed key was read and no further one was asked for. This has to hold before the
    // screens are looked at: one read too many or too few would make at(n) a different moment of
    // the session. Being an ASSERT, it stops the test there.
    ASSERT_EQ(reads(), fed());
    EXPECT_TRUE(completion_shown());
    // The comparison is made inside EXPECT_TRUE so that a difference reports the file's name and
    // does not print two binary files.
    for (const char* p : {"VMSEL.EXE", "SLEEPON.EXE", "HZTUNE.EXE"})
        EXPECT_TRUE(get(std::string("UTIL/") + p) == read_file(BUILD + "/dos/" + p)) << p;
    EXPECT_EQ(get("UTIL/HZTUNE.CFG"), dos_text("UTILITY/HZTUNE.CFG"));
    EXPECT_TRUE(get("UTIL/HZTUNE.INI") == read_file(BUILD + "/dos/HZTUNE.INI")) << "the font file differs";
    // Nothing to configure: no program was started.
    EXPECT_EQ(machine().execs().size(), 1u);
}

TEST_F(InstallWorkTest, CopyOnlyEntriesInstallEachFileUnderItsOwnName) {
    struct Case {
        int entry;
        // Null both keeps the path offered by the dialog and leaves the directory for the entry to
        // make. Otherwise the same name is made below C: and typed as a relative destination.
        const char* dest;    // destination directory (made by the test unless the entry makes it)
        const char* target;  // where the files go, relative to C:
        const char* source;  // directory on the disk
        std::vector<std::pair<std::string, std::string>> files;
        // Keys for boxes the entry shows before the completion box. VersaCAD has one such box, the
        // others in this table have none.
        int box_keys;
    } cases[] = {
        {2, "123", "123", "LOTUS123",
         {{"123D600.DR_", "123D600.DRV"}, {"123D768.DR_", "123D768.DRV"}, {"123S600.DR_", "123S600.DRV"},
          {"123S768.DR_", "123S768.DRV"}, {"123TEXT.DR_", "123TEXT.DRV"}, {"123TXT25.DR_", "123TXT25.DRV"},
          {"123TXT43.DR_", "123TXT43.DRV"}}, 0},
        {3, "WORD5", "WORD5", "MSWORD", {{"SCREEN.VI_", "SCREEN.VID"}}, 0},
        {4, "WP51", "WP51", "WORDPERF", {{"WPTEXT.VR_", "WPTEXT.VRS"}}, 0},
        {5, "LEVEL2", "LEVEL2", "GENERIC", {{"LGEN6Q7.VG_", "LGEN6Q7.VGD"}, {"SGEN6Q7.VG_", "SGEN6Q7.VGD"}}, 0},
        {6, "CAD", "CAD", "CADVANCE", {{"CDVK58.DR_", "GS.DRV"}}, 0},
        {7, "VCAD386", "VCAD386", "VERSACAD",
         {{"VC2_K58.CO_", "VC2_K58.COM"}, {"VC3_K58.CO_", "VC3_K58.COM"}, {"REMOVE.EX_", "REMOVE.EXE"},
          {"VCAD386.CF_", "ENVIRO.CFG"}, {"VCAD386.BA_", "VCAD386.BAT"}, {"VCAD70.BA_", "VCAD70.BAT"}}, 1},
        {14, nullptr, "USTATION/DRIVERS", "PMUSTAT4",
         {{"MGL4Q7.E_P", "MGL4Q7.EXP"}, {"MGL4Q7.MG_", "MGL4Q7.MGL"}, {"MGL4Q7.MA_", "MGL4Q7.MA"}}, 0},
        {15, nullptr, "USTATION/DRIVERS", "PMUSTAT5",
         {{"MGL5Q7.MG_", "MGL5Q7.MGL"}, {"MGL5Q7.MA_", "MGL5Q7.MA"}, {"MGL5Q7.DL_", "MGL5Q7.DLM"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        // Entries 14 and 15 install into the same directory. Without this, the file count for
        // entry 15 would be six, since the three files of entry 14 would still be there.
        fs::remove_all(host("USTATION"));
        if (c.dest) mkdir_host(c.dest);
        restart();
        type(go(c.entry) + repeat_key(" ", c.box_keys) + std::vector<std::string>{" ", ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        EXPECT_TRUE(completion_shown());
        for (const auto& f : c.files)
            expect_expanded(std::string(c.source) + "/" + f.first, std::string(c.target) + "/" + f.second);
        size_t n = 0;
        // Each listed file has been found by now, so an equal count means that nothing else was
        // left in the directory, such as a packed or temporary file.
        for (auto& e : fs::directory_iterator(host(c.target))) n += e.is_regular_file();
        EXPECT_EQ(n, c.files.size());
    }
}

TEST_F(InstallWorkTest, VersaCadTellsAboutItsBatchFiles) {
    mkdir_host("VCAD386");
    type(go(7) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The recorded screen at the read after the dialog keys is the one on which the box waits for
    // its key.
    const Shot& box = at(go(7).size());
    expect_box(box, {"", "║   VCAD386.BAT was created to run VersaCad 386   ║",
                     "║    VCAD70.BAT was created to run in real mode   ║",
                     "║            Press any key to continue            ║", ""});
    // The box covers columns 15 to 65 and rows 8 to 14, which is the 51 by 7 of the message boxes.
    EXPECT_TRUE(box.filled(15, 8, 65, 14, DIALOG));
    // The copying messages must be gone from the status line by the time the box waits.
    EXPECT_EQ(status(box), std::string(78, ' '));
    EXPECT_EQ(at(go(7).size() + 1).text(11, 15, 51), "║            Installation completely !            ║");
}

TEST_F(InstallWorkTest, CadKeyMergesItsDriverTableAndKeepsTheOldOne) {
    const std::string adapter = dos_text("CADKEY/GRDEV.DAT");
    const std::string old_table = "\"Old card\",OLD.EXE,0x12,640,480,16\r\n\x1a";
    file("CADKEY/CADKEY.EXE");
    config("CADKEY/CONFIG.EXE");

    // First without a table: the adapter's becomes the table.
    type(go(8) + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(get("CADKEY/GRDEV.DAT"), adapter);
    // The backup and GRDEV.$$$ appear only when there is a table to merge with, as the next run
    // shows.
    EXPECT_FALSE(exists("CADKEY/GRDEV.BAK"));
    EXPECT_FALSE(exists("CADKEY/GRDEV.$$$"));
    expect_expanded("CADKEY/CK_K58.EX_", "CADKEY/CK_K58.EXE");
    // The configuration program ran in the application's directory with
    // no arguments and no environment.
    ASSERT_EQ(machine().execs().size(), 2u);
    EXPECT_EQ(machine().execs()[1].path, "C:\\CADKEY\\CONFIG.EXE");
    EXPECT_EQ(machine().execs()[1].tail, "");
    EXPECT_TRUE(child.ran);
    EXPECT_TRUE(child.env_empty);

    // With a table ending in the end-of-file mark: old text, then the
    // adapter's, the mark gone; the backup is the old table as it was.
    put("CADKEY/GRDEV.DAT", old_table);
    restart();
    // The merge reads two keys while it looks for Esc. Without the POLLED keys it would swallow
    // the space and the Esc meant for the completion box and the menu, and the script would run
    // out.
    type(go(8) + POLLED + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_TRUE(completion_shown());
    EXPECT_EQ(get("CADKEY/GRDEV.BAK"), old_table);
    // Dropping the last character removes the end-of-file mark, behind which DOS programs reading
    // text would not see the new entries.
    EXPECT_EQ(get("CADKEY/GRDEV.DAT"), old_table.substr(0, old_table.size() - 1) + adapter);
    // The adapter's own table stays on C: under this name after a merge. It is the source that was
    // appended, not a copy of the merged result.
    EXPECT_EQ(get("CADKEY/GRDEV.$$$"), adapter);

    // Once more: appended again, the backup is the table of the first merge.
    restart();
    type(go(8) + POLLED + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(get("CADKEY/GRDEV.BAK"), old_table.substr(0, old_table.size() - 1) + adapter);
    // The adapter's entries now stand there twice: a merge does not look for entries from an
    // earlier installation. The backup has been replaced too, so the user's first table without
    // them is no longer kept.
    EXPECT_EQ(get("CADKEY/GRDEV.DAT"), old_table.substr(0, old_table.size() - 1) + adapter + adapter);
}

TEST_F(InstallWorkTest, EscDuringTheMergeStopsTheEntrySilently) {
    const std::string old_table = "\"Old card\",OLD.EXE,0x12,640,480,16\r\n";
    file("CADKEY/CADKEY.EXE");
    file("CADKEY/GRDEV.DAT", old_table);
    config("CADKEY/CONFIG.EXE");
    // Esc waits in the keyboard buffer when the append looks for it.
    type(go(8) + std::vector<std::string>{ESC, ESC});
    // The first Esc is taken by the append and ends the entry; the second is read by the menu and
    // ends the installer. A stopped entry therefore leads back to the menu.
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_FALSE(completion_shown());
    EXPECT_FALSE(child.ran);
    // The stop comes before any byte is added to the table. The backup and GRDEV.$$$ were made
    // earlier and stay.
    EXPECT_EQ(get("CADKEY/GRDEV.DAT"), old_table);
    EXPECT_EQ(get("CADKEY/GRDEV.BAK"), old_table);
    EXPECT_EQ(get("CADKEY/GRDEV.$$$"), dos_text("CADKEY/GRDEV.DAT"));
    // The key was read while the append was under way; no beep: the stop
    // is not a failure to report.
    EXPECT_EQ(status(at(go(8).size())), pad("Appending C:\\CADKEY\\GRDEV.$$$ to C:\\CADKEY\\GRDEV.DAT", 78));
    EXPECT_EQ(at(go(8).size() + 1).beeps, 0u);
}

TEST_F(InstallWorkTest, DataCadMergesOneTableAndCreatesTheOther) {
    const std::string gd2 = "OLD GD2 LINE\r\n";
    file("MTEC/DCAD.EXE");
    file("MTEC/DRV/DRIVERS.GD2", gd2);
    config("MTEC/CONFIG.EXE");
    // One pair of POLLED keys is enough, because only DRIVERS.GD2 exists. DRIVERS.GD4 has nothing
    // to be merged with, so no append looks for Esc there.
    type(go(9) + POLLED + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_TRUE(completion_shown());
    // DataCAD's drivers and tables come from the CADKEY directory of the disk, so the source name
    // here does not match the destination.
    expect_expanded("CADKEY/CK_K58.EX_", "MTEC/DRV/CK_K58.EXE");
    expect_expanded("CADKEY/DL_K58.EX_", "MTEC/DRV/DL_K58.EXE");
    EXPECT_EQ(get("MTEC/DRV/DRIVER2.BAK"), gd2);
    EXPECT_EQ(get("MTEC/DRV/DRIVERS.GD2"), gd2 + dos_text("CADKEY/DRIVERS.GD2"));
    EXPECT_EQ(get("MTEC/DRV/DRIVERS.GD4"), dos_text("CADKEY/DRIVERS.GD4"));
    EXPECT_FALSE(exists("MTEC/DRV/DRIVER4.BAK"));
    EXPECT_TRUE(child.ran);
}

TEST_F(InstallWorkTest, DataCadWithoutItsDriverDirectoryFailsOnTheFirstCopy) {
    // MTEC exists but its DRV directory does not. The entry does not make that directory, so
    // creating the first driver file fails.
    file("MTEC/DCAD.EXE");
    type(go(9) + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The first read after the dialogs is the one at the failure's prompt. The space answers it,
    // and Esc then leaves from the menu.
    const Shot& s = at(go(9).size());
    EXPECT_EQ(status(s), prompt("Fail to create C:\\MTEC\\DRV\\CK_K58.EXE"));
    EXPECT_EQ(s.beeps, 1u);
    EXPECT_FALSE(completion_shown());
}

TEST_F(InstallWorkTest, DriverTablesWithoutALastLineEndGetOneBeforeTheAdaptersEntries) {
    // The user's last entries end without CR LF, the second one before an
    // end-of-file mark.
    const std::string gd2 = "OLD GD2 LINE", gd4 = "OLD GD4 LINE\x1a";
    file("MTEC/DCAD.EXE");
    file("MTEC/DRV/DRIVERS.GD2", gd2);
    file("MTEC/DRV/DRIVERS.GD4", gd4);
    config("MTEC/CONFIG.EXE");
    // Both tables exist this time, so two merges run and each takes its own pair of keys.
    type(go(9) + POLLED + POLLED + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_TRUE(completion_shown());
    // The added CR LF keeps the adapter's first entry from running on from the user's last one. In
    // the second table it takes the place of the mark.
    EXPECT_EQ(get("MTEC/DRV/DRIVERS.GD2"), "OLD GD2 LINE\r\n" + dos_text("CADKEY/DRIVERS.GD2"));
    EXPECT_EQ(get("MTEC/DRV/DRIVERS.GD4"), "OLD GD4 LINE\r\n" + dos_text("CADKEY/DRIVERS.GD4"));
    // The backups are the tables as the user left them, without the added line end and, for the
    // second, with its mark.
    EXPECT_EQ(get("MTEC/DRV/DRIVER2.BAK"), gd2);
    EXPECT_EQ(get("MTEC/DRV/DRIVER4.BAK"), gd4);
}

// A full disk cuts an append to a driver table off in the middle of a line;
// Ctrl-C or Ctrl-Break at the failure's prompt then ends INSTALL (it has no
// handler of its own).  Every table must be whole when the prompt shows:
// the one that failed as it was before the merge (date and time too), the
// ones merged before it merged, each backup the table it was made from.
TEST_F(InstallWorkTest, CtrlCAtAFailedMergeLeavesEveryTableWhole) {
    const std::string old_dat = "\"Old card\",OLD.EXE,0x12,640,480,16\r\n\x1a";
    const std::string old_gd2 = "OLD GD2 LINE\r\n", old_gd4 = "OLD GD4 LINE\r\n\x1a";
    const std::string dat = dos_text("CADKEY/GRDEV.DAT"), gd2 = dos_text("CADKEY/DRIVERS.GD2"),
                      gd4 = dos_text("CADKEY/DRIVERS.GD4");
    // Gives the expanded size from the same header field that expect_expanded reads. Google Test's
    // ASSERT macros cannot be used in a function that returns a value, so a short file is reported
    // with EXPECT and gives 0.
    auto expanded = [&](const std::string& rel) -> int64_t {
        std::string packed = read_file(host("FLOPPY/" + rel));
        EXPECT_GE(packed.size(), 14u) << rel;
        if (packed.size() < 14) return 0;
        return (uint8_t)packed[10] | (uint8_t)packed[11] << 8 | (uint8_t)packed[12] << 16 |
               (int64_t)(uint8_t)packed[13] << 24;
    };
    // The drivers are expanded before the tables are merged, so their size has to be part of the
    // room on the disk for the failure to hit the append.
    const int64_t ck = expanded("CADKEY/CK_K58.EX_"), dl = expanded("CADKEY/DL_K58.EX_");
    const std::optional<std::string> none;
    using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;
    struct Case {
        const char* what;
        int entry;
        int polls;             // looks for Esc of the merges that went through
        // Counts the drivers, the backup, the adapter's table as a $$$ file, and half of the
        // append. With a driver of 1000 bytes, an old table of 40 and an adapter table of 200 that
        // is 1000 + 40 + 200 + 100 = 1340, leaving 100 bytes for an append of 200. For DRIVERS.GD4
        // the first merge adds its backup and its appended text. Its $$$ file is not counted
        // again, because the second table uses the same name.
        int64_t free_bytes;    // room on C: at the start: the append that fails gets half its entries in
        std::string table;     // the one whose append fails
        std::string failed;    // the same below C:'s directory
        // An empty optional means that the file must not exist, which is different from a file
        // without content.
        Files after;           // what is on disk afterwards
    } cases[] = {
        {"CADKEY's GRDEV.DAT", 8, 0, ck + (int64_t)(old_dat.size() + dat.size() + dat.size() / 2),
         "C:\\CADKEY\\GRDEV.DAT", "CADKEY/GRDEV.DAT",
         {{"CADKEY/GRDEV.DAT", old_dat}, {"CADKEY/GRDEV.BAK", old_dat}, {"CADKEY/GRDEV.$$$", dat}}},
        {"DataCAD's DRIVERS.GD2", 9, 0, ck + dl + (int64_t)(old_gd2.size() + gd2.size() + gd2.size() / 2),
         "C:\\MTEC\\DRV\\DRIVERS.GD2", "MTEC/DRV/DRIVERS.GD2",
         {{"MTEC/DRV/DRIVERS.GD2", old_gd2}, {"MTEC/DRV/DRIVER2.BAK", old_gd2}, {"MTEC/DRV/DRIVERS.GD4", old_gd4},
          {"MTEC/DRV/DRIVER4.BAK", none}, {"MTEC/DRV/DRIVERS.$$$", gd2}}},
        // The first table merged whole; the second's backup made.
        {"DataCAD's DRIVERS.GD4", 9, 2,
         ck + dl + (int64_t)(old_gd2.size() + gd2.size() + old_gd4.size() + gd4.size() + gd4.size() / 2),
         "C:\\MTEC\\DRV\\DRIVERS.GD4", "MTEC/DRV/DRIVERS.GD4",
         {{"MTEC/DRV/DRIVERS.GD2", old_gd2 + gd2}, {"MTEC/DRV/DRIVER2.BAK", old_gd2},
          {"MTEC/DRV/DRIVERS.GD4", old_gd4}, {"MTEC/DRV/DRIVER4.BAK", old_gd4}, {"MTEC/DRV/DRIVERS.$$$", gd4}}},
    };
    // A time well before the test run, so a table that was rewritten and did not get its old time
    // back is noticed.
    const time_t stamp = 1000000000;
    for (const Case& c : cases) {
        for (bool ctrl_break : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ctrl_break ? ", Ctrl-Break" : ", Ctrl-C"));
            // Each run ends in the middle of the program, so the next begins on a new machine. The
            // key hook and the A: drive belong to the machine and have to be set up again.
            new_machine();
            hook_keys();
            restart();
            machine().mount('A', host("FLOPPY"));
            // The tables, backups and $$$ files of the previous run must go, or the merge would
            // start from a different state and need a different amount of room.
            fs::remove_all(host("CADKEY"));
            fs::remove_all(host("MTEC"));
            if (c.entry == 8) {
                file("CADKEY/CADKEY.EXE");
                config("CADKEY/CONFIG.EXE");
                file("CADKEY/GRDEV.DAT", old_dat);
                set_mtime("CADKEY/GRDEV.DAT", stamp);
            } else {
                file("MTEC/DCAD.EXE");
                config("MTEC/CONFIG.EXE");
                file("MTEC/DRV/DRIVERS.GD2", old_gd2);
                file("MTEC/DRV/DRIVERS.GD4", old_gd4);
                set_mtime("MTEC/DRV/DRIVERS.GD2", stamp);
                set_mtime("MTEC/DRV/DRIVERS.GD4", stamp);
            }
            // The limit is set after the old tables are in place, so free_bytes is the room for
            // what the installer writes.
            disk_full_after(c.free_bytes);
            // One look for Esc before the failing block is written.
            type(go(c.entry) + repeat_key("x", c.polls + 1));
            dos_acts_on_ctrl_c(true);
            // Reads are counted from 0, so read number fed() is the first one after all typed
            // keys, the one at the failure's prompt. The key combination is pressed there and not
            // before.
            press_at_read(fed(), ctrl_break ? sim::KeyStroke{sim::key::SCROLLLOCK, sim::MOD_CTRL}
                                             : sim::KeyStroke{sim::key::C, sim::MOD_CTRL});
            EXPECT_EQ(install(), 0);
            dos_acts_on_ctrl_c(false);
            clear_faults();
            // One read more than there were typed keys: the one at the prompt, which the key
            // combination answered.
            EXPECT_EQ(reads(), fed() + 1);
            EXPECT_EQ(status(shots_.back()), prompt("Fail to write data to " + c.table));
            EXPECT_EQ(simtest::last_end(), 0x0100);
            EXPECT_EQ(machine().execs().size(), 1u);  // no configuration program
            EXPECT_EQ(machine().dos().open_file_count(), 0u);
            for (const auto& f : c.after) {
                SCOPED_TRACE(f.first);
                // A missing file is turned into the empty optional, so one comparison covers both
                // the content and whether the file exists.
                EXPECT_EQ(exists(f.first) ? std::optional<std::string>(get(f.first)) : none, f.second);
            }
            // The old content alone is not enough: a restored table must also carry its old date
            // and time.
            EXPECT_EQ(mtime(c.failed), stamp);
        }
    }
}

// Name on the disk and name after installation for the files of the ADI42 directory. They go into
// MORVIK on C:, not into the directory of the application.
const char* const ADI_FILES[10][2] = {
    {"RCP_Q7.E_P", "RCP_Q7.EXP"}, {"NEWQ7I.LG_", "NEWQ7I.LGO"}, {"MORVIK.LG_", "MORVIK.LGO"},
    {"12X20.FN_", "12X20.FNT"},   {"12X24.FN_", "12X24.FNT"},   {"15X25.FN_", "15X25.FNT"},
    {"16X30.FN_", "16X30.FNT"},   {"6X9.FN_", "6X9.FNT"},       {"8X16.FN_", "8X16.FNT"},
    {"9X15.FN_", "9X15.FNT"},
};

TEST_F(InstallWorkTest, AutoCadR12GetsItsBatchFileAndLosesItsConfiguration) {
    file("ACADR12/ACAD.EXE");
    file("ACADR12/ACAD.CFG", "old configuration");
    // The first space answers the box about the batch file, the second the completion box.
    type(go(10) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    for (const auto& f : ADI_FILES) expect_expanded(std::string("ADI42/") + f[0], std::string("MORVIK/") + f[1]);
    EXPECT_EQ(get("ACADR12/ACADQ7.BAT"), ACAD_R12_BATCH);
    EXPECT_FALSE(exists("ACADR12/ACAD.CFG"));
    const Shot& box = at(go(10).size());
    expect_box(box, {"", "║      ACADQ7.BAT was created to run AutoCAD.     ║", "",
                     "║           Press any key to continue.            ║", ""});
    EXPECT_EQ(at(go(10).size() + 1).text(11, 15, 51), "║            Installation completely !            ║");
    // AutoCAD's old configuration is deleted, but no program is started to make a new one.
    EXPECT_EQ(machine().execs().size(), 1u);
}

TEST_F(InstallWorkTest, AutoCadR13WithoutADriveWritesIntoItsDosDirectory) {
    file("ACADR13/DOS/ACAD.EXE");
    file("ACADR13/DOS/ACAD.CFG", "old");
    // A second ACAD.CFG in the directory the user typed. It must survive, since for this release
    // the installer works in the DOS directory below it.
    file("ACADR13/ACAD.CFG", "not this one");
    type(go(11, "\\ACADR13") + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The typed destination has no drive, so none of the paths has one, the driver directory
    // included, and there is no line that changes the drive.
    EXPECT_EQ(get("ACADR13/DOS/ACADQ7.BAT"),
              "SET DSPADI=\\MORVIK\\RCP_Q7.EXP\r\n"
              "SET RCPADI=%DSPADI%\r\n"
              "SET RDPADI=%DSPADI%\r\n"
              "SET ACAD=\\ACADR13\\DOS;\\ACADR13\\DOS\\SUPPORT;\\ACADR13\\COMMON\\FONTS;\\ACADR13\\DOS\\ADS;"
              "\\ACADR13\\COMMON\\SUPPORT\r\n"
              "SET ACADCFG=\\ACADR13\\DOS\r\n"
              "SET ACADDRV=\\MORVIK;\\ACADR13\\DOS\\DRV\r\n"
              "CD \\ACADR13\\DOS\r\n"
              "ACAD\r\n");
    EXPECT_FALSE(exists("ACADR13/DOS/ACAD.CFG"));
    EXPECT_TRUE(exists("ACADR13/ACAD.CFG"));
    EXPECT_FALSE(exists("ACADR13/ACADQ7.BAT"));
    expect_expanded("ADI42/RCP_Q7.E_P", "MORVIK/RCP_Q7.EXP");
}

TEST_F(InstallWorkTest, AutoShadeIsConfiguredThroughItsBatchFile) {
    file("SHADE/SHADE.EXE");
    config("COMMAND.COM");
    // The batch file is run by the command interpreter that COMSPEC names, so both the variable
    // and a program at that path are needed.
    machine().dos().set_env("COMSPEC", "C:\\COMMAND.COM");
    type(go(12) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(get("SHADE/SHADEQ7.BAT"),
              "SET DSPADI=C:\\MORVIK\\RCP_Q7.EXP\r\n"
              "SET RCPADI=%DSPADI%\r\n"
              "SET RDPADI=%DSPADI%\r\n"
              "SET SHADECFG=C:\\SHADE\r\n"
              "SET SHADE=C:\\SHADE\\RMANSUPT\r\n"
              "C:\r\n"
              "CD C:\\SHADE\r\n"
              "SHADE %1 %2\r\n");
    expect_box(at(go(12).size()), {"", "║     SHADEQ7.BAT was created to run AutoShade.   ║", "",
                                   "║            Press any key to continue.           ║", ""});
    ASSERT_EQ(machine().execs().size(), 2u);
    EXPECT_EQ(machine().execs()[1].path, "C:\\COMMAND.COM");
    // A command tail starts with the space that separates it from the program's name. The /R
    // reaches SHADE as %1 of the batch file.
    EXPECT_EQ(machine().execs()[1].tail, " /c C:\\SHADE\\SHADEQ7.BAT /R");
    // COMSPEC was set for the installer itself, so this also shows that it was used to find the
    // interpreter and not passed on.
    EXPECT_TRUE(child.env_empty);
}

TEST_F(InstallWorkTest, ThreeDStudioHasItsSettingsRewritten) {
    // Longer than the 255 characters the settings edit takes at a time, so the expected text has
    // it in two lines, 255 and 300 - 255 = 45 characters long.
    std::string long_line(300, 'x');
    file("3DS/3DS.EXE");
    file("3DS/3DADI.CFG", "old");
    file("3DS/3DS.SET",
         "DEFAULT-DISPLAY = VGA\r\n"
         ";MAIN-DISPLAY = VGA\r\n"
         "  MATERIAL-DISPLAY = VGA\r\n"
         "DEFAULT-DISPLAY-X = 1\r\n"
         "default-display = lower case\r\n"
         "OTHER = 2\r\n" +
             long_line + "\r\nLAST\x1a" + "after the mark\r\n");
    config("COMMAND.COM");
    machine().dos().set_env("COMSPEC", "C:\\COMMAND.COM");
    type(go(13) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // A line whose start matches the key is replaced as a whole. A leading semicolon is dropped,
    // so the commented MAIN-DISPLAY becomes active. DEFAULT-DISPLAY-X matches too, because only
    // the key's length is compared. The indented line and the lower-case one do not match and
    // stay. Text after the end-of-file mark is left out, and the last line gets a CR LF.
    EXPECT_EQ(get("3DS/3DS.SET"),
              "DEFAULT-DISPLAY = RCPADI\r\n"
              "MAIN-DISPLAY = RCPADI\r\n"
              "  MATERIAL-DISPLAY = VGA\r\n"
              "DEFAULT-DISPLAY = RCPADI\r\n"
              "default-display = lower case\r\n"
              "OTHER = 2\r\n" +
                  std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\nLAST\r\n");
    EXPECT_FALSE(exists("3DS/~TEMP.$$$"));
    EXPECT_FALSE(exists("3DS/3DADI.CFG"));
    EXPECT_EQ(get("3DS/3DSQ7.BAT"), STUDIO_BATCH);
    expect_box(at(go(13).size()), {"", "║      3DSQ7.BAT was created to run 3D Studio.    ║", "",
                                   "║            Press any key to continue.           ║", ""});
    EXPECT_TRUE(completion_shown());
    ASSERT_EQ(machine().execs().size(), 2u);
    EXPECT_EQ(machine().execs()[1].tail, " /c C:\\3DS\\3DSQ7.BAT");
}

TEST_F(InstallWorkTest, ThreeDStudioWithoutSettingsWritesItsBatchFileButFails) {
    file("3DS/3DS.EXE");
    // The prompt, then the batch file box; no completion box.
    type(go(13) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The message ends in a full stop of its own and the prompt adds another, so the line shows
    // two.
    EXPECT_EQ(status(at(go(13).size())), prompt("Fail to modify 3DS.SET."));
    expect_box(at(go(13).size() + 1), {"", "║      3DSQ7.BAT was created to run 3D Studio.    ║", "",
                                       "║            Press any key to continue.           ║", ""});
    // The settings are not a condition for the batch file: it is written and announced all the
    // same. The entry still counts as failed, so there is neither a completion box nor a start of
    // the batch file.
    EXPECT_TRUE(exists("3DS/3DSQ7.BAT"));
    EXPECT_FALSE(completion_shown());
    EXPECT_EQ(machine().execs().size(), 1u);
}

TEST_F(InstallWorkTest, AWriteErrorOnTheTemporaryFileKeepsTheSettings) {
    const std::string settings = "MAIN-DISPLAY = VGA\r\nOTHER = 1\r\n";
    file("3DS/3DS.EXE");
    file("3DS/3DS.SET", settings);
    // The edited settings are first written to this temporary file. An error there must therefore
    // leave 3DS.SET untouched, which the comparison below checks.
    write_error_on("3DS\\~TEMP.$$$");
    type(go(13) + std::vector<std::string>{" ", " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(status(at(go(13).size())), prompt("Fail to modify 3DS.SET."));
    EXPECT_EQ(get("3DS/3DS.SET"), settings);
    EXPECT_FALSE(completion_shown());
}

TEST_F(InstallWorkTest, FailuresAreReportedAndEndTheEntry) {
    struct Case {
        const char* what;
        // NO_DIR is no fault of a disk or file: it only means that the directory WORD5 is not
        // made.
        enum { MISSING, FULL, PROTECTED, NO_DIR } fault;
        int entry;
        std::string message;
    } cases[] = {
        {"missing source", Case::MISSING, 3, "Fail to open A:\\MSWORD\\SCREEN.VI_"},
        // Too long for the line with the prompt: the source is shortened.
        {"full disk", Case::FULL, 1, "Fail to copy A:\\...\\VMSEL.EX_ to C:\\UTIL\\VMSEL.EXE"},
        {"write-protected", Case::PROTECTED, 1, "Fail to create C:\\UTIL\\VMSEL.EXE"},
        {"no destination directory", Case::NO_DIR, 3, "Fail to create C:\\WORD5\\SCREEN.VID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case, so a full or write-protected disk does not carry over into
        // the next one.
        new_machine();
        hook_keys();
        machine().mount('A', host("FLOPPY"));
        fs::remove_all(host("UTIL"));
        fs::remove_all(host("WORD5"));
        if (c.fault != Case::NO_DIR) mkdir_host("WORD5");
        if (c.fault == Case::MISSING) fs::remove(host("FLOPPY/MSWORD/SCREEN.VI_"));
        // Less room than VMSEL.EXE needs, so the file can be created and the failure comes while
        // it is being written.
        if (c.fault == Case::FULL) disk_full_after(1000);
        if (c.fault == Case::PROTECTED) machine().dos().set_write_protected('C', true);
        restart();
        type(go(c.entry) + std::vector<std::string>{" ", ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        const Shot& s = at(go(c.entry).size());
        // With its full source path the second case's message would have 54 characters, and 54 +
        // 28 = 82 is more than the line's 78. With the directory shortened to dots it has 50 and
        // fits exactly.
        EXPECT_EQ(status(s), prompt(c.message));
        EXPECT_EQ(s.beeps, 1u);
        EXPECT_FALSE(completion_shown());
        // Puts back the packed file that the first case removed. Without it the last case, which
        // uses the same entry, would fail on opening the source and not on creating the
        // destination.
        fs::copy(TREE, host("FLOPPY"), fs::copy_options::recursive | fs::copy_options::skip_existing);
    }
}

TEST_F(InstallWorkTest, ConfigurationProgramsAreFoundByTheirExtensionRules) {
    struct Case {
        const char* what;
        std::vector<std::string> programs;  // on C:, relative
        std::string expected;               // path run, "" for none
    } cases[] = {
        {"CONFIG.BAT only goes to the command interpreter", {"LEVEL2/CONFIG.BAT"}, "C:\\COMMAND.COM"},
        {"CONFIG.EXE before CONFIG.COM", {"LEVEL2/CONFIG.COM", "LEVEL2/CONFIG.EXE"}, "C:\\LEVEL2\\config.exe"},
        {"none of them: 3DCONFIG, .COM before .EXE", {"LEVEL2/3DCONFIG.EXE", "LEVEL2/3DCONFIG.COM"},
         "C:\\LEVEL2\\3dconfig.COM"},
        {"nothing to run", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the programs of the previous case, which would otherwise be found first.
        fs::remove_all(host("LEVEL2"));
        mkdir_host("LEVEL2");
        // The installer's own start is then element 0 again and the program it runs element 1.
        machine().clear_execs();
        for (const std::string& p : c.programs) config(p);
        config("COMMAND.COM");
        machine().dos().set_env("COMSPEC", "C:\\COMMAND.COM");
        restart();
        type(go(5) + std::vector<std::string>{" ", ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        EXPECT_TRUE(completion_shown());
        const auto& ex = machine().execs();
        if (c.expected.empty()) {
            EXPECT_EQ(ex.size(), 1u);
        } else {
            ASSERT_EQ(ex.size(), 2u);
            std::string path = ex[1].path, want = c.expected;
            // The installer spells these names in mixed case, which makes no difference to DOS, so
            // both sides are compared in capitals.
            for (char& ch : path) ch = (char)toupper((unsigned char)ch);
            for (char& ch : want) ch = (char)toupper((unsigned char)ch);
            EXPECT_EQ(path, want);
            if (want == "C:\\COMMAND.COM") {
                // DOS cannot execute a batch file directly, so its path is handed to the
                // interpreter behind /c.
                EXPECT_EQ(ex[1].tail, " /c C:\\LEVEL2\\config.bat");
            }
        }
    }
}

TEST_F(InstallWorkTest, AllFifteenEntriesInstallInOneSession) {
    // These entries copy into a directory that must already exist. The entries not listed either
    // make theirs or get it from the files created next.
    for (const char* d : {"123", "WORD5", "WP51", "LEVEL2", "CAD", "VCAD386", "MTEC/DRV"}) mkdir_host(d);
    for (const char* f : {"CADKEY/CADKEY.EXE", "MTEC/DCAD.EXE", "ACADR12/ACAD.EXE", "ACADR13/DOS/ACAD.EXE",
                          "SHADE/SHADE.EXE", "3DS/3DS.EXE", "3DS/3DS.SET"})
        file(f);
    // Without a command interpreter the launch batch files are not started.
    machine().dos().set_env("COMSPEC", "");
    // The bar stays on the entry last installed; the source path is kept.
    std::vector<std::string> ks;
    for (int n = 1; n <= 15; n++) {
        // go() cannot be used here, because it counts its steps from the first entry. One DOWN per
        // entry is enough when the bar stays where it was.
        if (n > 1) ks.push_back(DOWN);
        ks = ks + std::vector<std::string>{ENTER, ENTER, ENTER};
        // No driver tables exist at the start, so no merge takes place and no POLLED keys are
        // needed. The script has 14 DOWN, 45 ENTER, 5 keys for the entries' own boxes, 15 for
        // completion boxes and one ESC, 80 keys in all.
        if (n == 7 || (n >= 10 && n <= 13)) ks.push_back(" ");  // the entry's own box
        ks.push_back(" ");                                       // the completion box
    }
    ks.push_back(ESC);
    type(ks);
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    int done = 0;
    // The box waits for a single key, so it is recorded once for each entry that succeeded.
    for (const Shot& s : shots_) done += s.text(11, 15, 51) == "║            Installation completely !            ║";
    EXPECT_EQ(done, 15);
    const std::pair<const char*, const char*> first_files[] = {
        {"UTILITY/VMSEL.EX_", "UTIL/VMSEL.EXE"},           {"LOTUS123/123D600.DR_", "123/123D600.DRV"},
        {"MSWORD/SCREEN.VI_", "WORD5/SCREEN.VID"},         {"WORDPERF/WPTEXT.VR_", "WP51/WPTEXT.VRS"},
        {"GENERIC/LGEN6Q7.VG_", "LEVEL2/LGEN6Q7.VGD"},     {"CADVANCE/CDVK58.DR_", "CAD/GS.DRV"},
        {"VERSACAD/VC2_K58.CO_", "VCAD386/VC2_K58.COM"},   {"CADKEY/CK_K58.EX_", "CADKEY/CK_K58.EXE"},
        {"CADKEY/DL_K58.EX_", "MTEC/DRV/DL_K58.EXE"},      {"ADI42/RCP_Q7.E_P", "MORVIK/RCP_Q7.EXP"},
        {"PMUSTAT4/MGL4Q7.E_P", "USTATION/DRIVERS/MGL4Q7.EXP"}, {"PMUSTAT5/MGL5Q7.DL_", "USTATION/DRIVERS/MGL5Q7.DLM"},
    };
    for (const auto& f : first_files) expect_expanded(f.first, f.second);
    for (const char* f : {"ACADR12/ACADQ7.BAT", "ACADR13/DOS/ACADQ7.BAT", "SHADE/SHADEQ7.BAT", "3DS/3DSQ7.BAT",
                          "CADKEY/GRDEV.DAT", "MTEC/DRV/DRIVERS.GD2", "MTEC/DRV/DRIVERS.GD4"})
        EXPECT_TRUE(exists(f)) << f;
}

TEST_F(InstallWorkTest, EachEntryRunsItsOwnConfigurationProgramOrNone) {
    struct Case {
        int entry;
        const char* dir;
        const char* path;  // what runs after the entry, null for nothing
        const char* tail;
    } cases[] = {
        {1, "UTIL", nullptr, nullptr},
        {2, "123", nullptr, nullptr},
        {3, "WORD5", nullptr, nullptr},
        {4, "WP51", nullptr, nullptr},
        {5, "LEVEL2", "C:\\LEVEL2\\CONFIG.EXE", ""},
        {6, "CAD", nullptr, nullptr},
        {7, "VCAD386", "C:\\VCAD386\\ENVIRO.EXE", ""},
        {8, "CADKEY", "C:\\CADKEY\\CONFIG.EXE", ""},
        {9, "MTEC", "C:\\MTEC\\CONFIG.EXE", ""},
        {10, "ACADR12", nullptr, nullptr},
        {11, "ACADR13", nullptr, nullptr},
        {12, "SHADE", "C:\\COMMAND.COM", " /c C:\\SHADE\\SHADEQ7.BAT /R"},
        {13, "3DS", "C:\\COMMAND.COM", " /c C:\\3DS\\3DSQ7.BAT"},
        {14, "USTATION", "C:\\USTATION\\USCONFIG.EXE", ""},
        {15, "USTATION", "C:\\USTATION\\USCONFIG.EXE", ""},
    };
    for (const char* f : {"CADKEY/CADKEY.EXE", "MTEC/DCAD.EXE", "ACADR12/ACAD.EXE", "ACADR13/DOS/ACAD.EXE",
                          "SHADE/SHADE.EXE", "3DS/3DS.EXE", "3DS/3DS.SET"})
        file(f);
    mkdir_host("MTEC/DRV");
    // Every configuration program of the installer stands in every
    // destination, so that an entry that starts another entry's program,
    // or one where it should start none, is seen.
    for (const Case& c : cases)
        for (const char* p : {"CONFIG.EXE", "ENVIRO.EXE", "3DCONFIG.EXE", "USCONFIG.EXE"})
            config(std::string(c.dir) + "/" + p);
    config("COMMAND.COM");
    machine().dos().set_env("COMSPEC", "C:\\COMMAND.COM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        restart();
        machine().clear_execs();
        // These entries show a box of their own before the completion box and need a second space.
        bool own_box = c.entry == 7 || (c.entry >= 10 && c.entry <= 13);
        type(go(c.entry) + repeat_key(" ", own_box ? 2 : 1) + std::vector<std::string>{ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        EXPECT_TRUE(completion_shown());
        const auto& ex = machine().execs();
        // Even with all the configuration programs in its directory, an entry with a null path
        // must start none of them.
        if (!c.path) {
            EXPECT_EQ(ex.size(), 1u);
            continue;
        }
        ASSERT_EQ(ex.size(), 2u);
        std::string path = ex[1].path;
        for (char& ch : path) ch = (char)toupper((unsigned char)ch);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(ex[1].tail, c.tail);
    }
}

TEST_F(InstallWorkTest, AnEntryLeavesTheInstallerInItsDirectory) {
    // Utilities into C:\UTIL, then Word with an empty destination: the
    // current directory is C:\UTIL by then.
    type(go(1) + std::vector<std::string>{" "} + go(3, "") + std::vector<std::string>{" ", ESC});
    // The second go() works only because the first entry was the last one installed: the bar is
    // still on entry 1, so two steps down reach Word.
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_expanded("MSWORD/SCREEN.VI_", "UTIL/SCREEN.VID");
    // The file must not land in the root of C:, where the installer was when it started.
    EXPECT_FALSE(exists("SCREEN.VID"));
}

// The file operations called directly, on paths and texts the dialogs
// cannot give.
TEST_F(InstallWorkTest, AppendJoinsDosTextsAcrossTheEndOfFileMark) {
    struct Case {
        const char* what;
        std::string source;
        bool dest_exists;
        std::string dest;
        std::string expected;
    } cases[] = {
        {"both end in the mark", "one\r\ntwo\r\n\x1agarbage", true, "head\r\n\x1a", "head\r\none\r\ntwo\r\n"},
        {"no destination yet", "one\r\n", false, "", "one\r\n"},
        {"bare line feeds become CR LF", "a\nb\n", true, "x\r\n", "x\r\na\r\nb\r\n"},
        {"empty source", "", true, "keep\r\n", "keep\r\n"},
        // The appended text starts on a line of its own.
        {"a last line without its line end", "one\r\n", true, "head", "head\r\none\r\n"},
        {"the same after the mark", "one\r\n", true, "head\x1a", "head\r\none\r\n"},
        {"a bare line feed ends the line", "one\r\n", true, "head\n", "head\none\r\n"},
        {"an empty destination", "one\r\n", true, "", "one\r\n"},
        {"a destination of only the mark", "one\r\n", true, "\x1a", "one\r\n"},
        {"nothing appended, nothing added", "", true, "head", "head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("SRC.TXT", c.source);
        // The destination of the previous case has to go, so that a case without one really starts
        // without it. A missing destination and an empty one are separate cases.
        fs::remove(host("DST.TXT"));
        if (c.dest_exists) put("DST.TXT", c.dest);
        // A start value that is neither the 1 of success nor the -1 of failure, so a call that
        // never happened would be noticed.
        int16_t r = 0;
        native([&] { r = install::AppendFile("C:\\SRC.TXT", "C:\\DST.TXT"); });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(get("DST.TXT"), c.expected);
    }
}

TEST_F(InstallWorkTest, AppendFailuresNameTheFileThatFailed) {
    struct Case {
        const char* what;
        enum { READ, WRITE, FULL, NO_SOURCE, PROTECTED } fault;
        std::string message;
    } cases[] = {
        {"read error", Case::READ, "Fail to read data from C:\\SRC.TXT"},
        {"write error", Case::WRITE, "Fail to write data to C:\\DST.TXT"},
        {"full disk", Case::FULL, "Fail to write data to C:\\DST.TXT"},
        {"no source", Case::NO_SOURCE, "Fail to open C:\\NONE.TXT"},
        // DOS opens a file on a write-protected disk; its writes fail.
        {"write-protected destination", Case::PROTECTED, "Fail to write data to C:\\DST.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_machine();
        hook_keys();
        // 3002 bytes, far more than the 100 left in the full-disk case, so that write cannot go
        // through.
        put("SRC.TXT", std::string(3000, 's') + "\r\n");
        put("DST.TXT", "head\r\n");
        if (c.fault == Case::READ) read_error_on("SRC.TXT", 0);
        if (c.fault == Case::WRITE) write_error_on("DST.TXT");
        if (c.fault == Case::FULL) disk_full_after(100);
        if (c.fault == Case::PROTECTED) machine().dos().set_write_protected('C', true);
        // A block read whole is followed by an Esc poll, which takes a key.
        machine().feed_input(c.fault == Case::READ || c.fault == Case::NO_SOURCE ? " " : "x ");
        int16_t r = 0;
        const char* source = c.fault == Case::NO_SOURCE ? "C:\\NONE.TXT" : "C:\\SRC.TXT";
        // An exception from the simulated run is reported as a failure of this case only, and the
        // remaining cases still run.
        try {
            native([&] { r = install::AppendFile(source, "C:\\DST.TXT"); });
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(r, -1);
        EXPECT_EQ(sim::cp437_to_utf8(machine().screen_bytes(STATUS_LINE).substr(1, 78)), prompt(c.message));
        EXPECT_EQ(machine().beeps(), 1u);
        // The failing call must close whichever of its two files it had already opened.
        EXPECT_EQ(open_handles_after_last_run(), 0);
        if (c.fault == Case::NO_SOURCE || c.fault == Case::PROTECTED) {
            EXPECT_EQ(get("DST.TXT"), "head\r\n");
        }
    }
}

TEST_F(InstallWorkTest, ABareConfigurationProgramIsSearchedAlongPath) {
    // An empty destination: the MicroStation drivers go below the current
    // directory and "usconfig" has no directory part.
    mkdir_host("BIN");
    config("BIN/USCONFIG.EXE");
    // The first directory does not exist and the second has a space on each side. The search has
    // to go on past the one and drop the spaces of the other to find the program.
    machine().dos().set_env("PATH", "C:\\NOWHERE; C:\\BIN ");
    type(go(14, "") + std::vector<std::string>{" ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_STREQ(install::DestDir, "");
    // With an empty destination the path is relative, so the drivers land in DRIVERS below the
    // root of C:, the current directory.
    expect_expanded("PMUSTAT4/MGL4Q7.E_P", "DRIVERS/MGL4Q7.EXP");
    ASSERT_EQ(machine().execs().size(), 2u);
    EXPECT_EQ(machine().execs()[1].path, "C:\\BIN\\USCONFIG.EXE");
    EXPECT_TRUE(child.env_empty);
}

TEST_F(InstallWorkTest, OverlongPathsAreCutInTheirMessages) {
    // The whole path would have 3 + 120 + 1 + 60 = 184 characters.
    std::string dir = "C:\\" + std::string(120, 'D');
    std::string name = std::string(60, 'N');
    // This key answers the failure's prompt, which waits for one even when the function is called
    // directly.
    machine().feed_input(" ");
    int16_t r = 0;
    native([&] { r = install::CopyExpanded(dir.c_str(), name.c_str(), "C:\\", "OUT.TXT"); });
    EXPECT_EQ(r, -1);
    // The path was cut to 127 characters ("C:\\", 120 D, "\\NNN"), then
    // shortened in its middle so that the message and the prompt fill the
    // line.
    std::string line = sim::cp437_to_utf8(machine().screen_bytes(STATUS_LINE).substr(1, 78));
    // The path is left with 3 + 27 + 3 + 4 = 37 characters. Together with the 13 of "Fail to open
    // " and the 28 of the prompt that makes 78.
    EXPECT_EQ(line, "Fail to open C:\\" + std::string(27, 'D') + "...\\NNN. Press any key to continue.");
    EXPECT_EQ(open_handles_after_last_run(), 0);
}

TEST_F(InstallWorkTest, SettingsEditKeepsEveryByteOfTheLinesItCopies) {
    // A NUL byte, a lone CR and bytes above 127 inside lines; a NUL before
    // the key's length keeps a line from matching.
    const std::string nul("\0", 1);
    // The NUL is joined in as a string of length 1, because one written inside a literal would end
    // the text there. In the third line it stands where the key has its hyphen, so the line
    // differs from the key in that one character.
    const std::string settings = "A = 1" + nul + "after the NUL\r\n"
                                 "B = 2\rC = 3\r\n"
                                 "MAIN" + nul + "DISPLAY = VGA\r\n"
                                 "MAIN-DISPLAY = VGA\r\n"
                                 "\xb0\xb1\xb2 = \xdb\r\n";
    const std::string edited = "A = 1" + nul + "after the NUL\r\n"
                               "B = 2\rC = 3\r\n"
                               "MAIN" + nul + "DISPLAY = VGA\r\n"
                               "MAIN-DISPLAY = RCPADI\r\n"
                               "\xb0\xb1\xb2 = \xdb\r\n";
    file("3DS/3DS.SET", settings);
    int16_t r = -1;
    native([&] { r = install::ReplaceSetting("C:\\3DS\\3DS.SET", "MAIN-DISPLAY", "RCPADI"); });
    // Success is 0 here, while AppendFile returns 1 for it. Both return -1 for a failure.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(get("3DS/3DS.SET"), edited);
}

TEST_F(InstallWorkTest, SettingsEditOnAFullDiskKeepsTheFile) {
    // The edited file would be over 2000 bytes long, so the 100 bytes of room run out while the
    // temporary file is being written.
    const std::string settings = "MAIN-DISPLAY = VGA\r\n" + std::string(2000, 'y') + "\r\n";
    file("3DS/3DS.SET", settings);
    disk_full_after(100);
    int16_t r = 0;
    native([&] { r = install::ReplaceSetting("C:\\3DS\\3DS.SET", "MAIN-DISPLAY", "RCPADI"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(get("3DS/3DS.SET"), settings);
    // The failed edit also removes its unfinished temporary file.
    EXPECT_FALSE(exists("3DS/~TEMP.$$$"));
    // A read-only settings file is not given up for its replacement.
    clear_faults();
    fs::permissions(host("3DS/3DS.SET"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    native([&] { r = install::ReplaceSetting("C:\\3DS\\3DS.SET", "MAIN-DISPLAY", "RCPADI"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(get("3DS/3DS.SET"), settings);
    EXPECT_FALSE(exists("3DS/~TEMP.$$$"));
    // The file becomes writable again, so the next refusal can only come from the empty key.
    fs::permissions(host("3DS/3DS.SET"), fs::perms::owner_write, fs::perm_options::add);
    // An empty key changes nothing.
    native([&] { r = install::ReplaceSetting("C:\\3DS\\3DS.SET", "", "RCPADI"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(get("3DS/3DS.SET"), settings);
}

}  // namespace
