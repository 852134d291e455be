// INSTALL's file work under disk faults, one table per operation: the copy
// with expansion, the text append, the driver table merge, the settings
// edit and the launch batch files, each over a full disk, a write error, a
// read error, a write-protected disk, too little memory and a drive that is
// not ready.  Every row says what must be left on disk and what the user
// is told (the status line at each key the installer waits for).  The
// operations are called directly in a process of their own, with the built
// disk in A: and the installer's critical-error handler in place.
//
// Each row whose last wait is a prompt (a failure, a box) runs three times:
// with its own keys, and with Ctrl-C and with Ctrl-Break pressed at that
// prompt instead, which DOS acts on: INSTALL has no Ctrl-C handler, so DOS
// ends it there.  What the row says is left on disk must then already be
// there: no file may wait half-written, or be put right only after the key.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/files.h"
#include "install/menu.h"
#include "install/paths.h"
#include "install/screen.h"
#include "rt/dos.h"
#include "rt/start.h"
#include "tests/install_fixture.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using namespace layout;

const std::string BUILD = fs::path(Q7_OUT_DIR).parent_path().string();
const std::string TREE = BUILD + "/disk";
const std::string SOURCE = fs::path(__FILE__).parent_path().parent_path().string();

const std::string PROMPT = ". Press any key to continue.";

// What the user was told: the status line each time the program waited
// for a key, and the bells rung.
struct Told {
    std::vector<std::string> lines;
    unsigned beeps;
    std::string last;  // the status line when the operation returned
};

// The faults of the tables.
enum class Fault { NONE, DISK_FULL, WRITE_ERROR, READ_ERROR, WRITE_PROTECT, LITTLE_MEMORY, NOT_READY };

const char* fault_name(Fault f) {
    switch (f) {
    case Fault::NONE: return "none";
    case Fault::DISK_FULL: return "disk full";
    case Fault::WRITE_ERROR: return "write error";
    case Fault::READ_ERROR: return "read error";
    case Fault::WRITE_PROTECT: return "write-protected";
    case Fault::LITTLE_MEMORY: return "little memory";
    case Fault::NOT_READY: return "not ready";
    }
    return "?";
}

// The key typed at a row's last prompt: the row's own, or one that DOS
// acts on.
enum class Answer { KEY, CTRL_C, CTRL_BREAK };
const Answer ANSWERS[] = {Answer::KEY, Answer::CTRL_C, Answer::CTRL_BREAK};

const char* answer_name(Answer a) {
    switch (a) {
    case Answer::KEY: return "its key";
    case Answer::CTRL_C: return "Ctrl-C at the prompt";
    case Answer::CTRL_BREAK: return "Ctrl-Break at the prompt";
    }
    return "?";
}

class InstallFaultsTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (!fs::exists(TREE + "/UNPAKR.EXE")) GTEST_SKIP() << "no disk tree in " << TREE << ": run make disk";
        fs::copy(TREE, host("FLOPPY"), fs::copy_options::recursive);
    }
    // A fresh machine for a row: C: and the disk in A:, no faults.
    void fresh() {
        new_machine();
        hook_keys();
        machine().mount('A', host("FLOPPY"));
        shots_.clear();
        pressed_.clear();
    }
    void file(const std::string& rel, const std::string& data = "") {
        fs::create_directories(fs::path(host(rel)).parent_path());
        put(rel, data);
    }
    void read_only(const std::string& rel) {
        fs::permissions(host(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // A text of the disk's content as the disk builder stores it: CR LF
    // line ends.
    static std::string dos_text(const std::string& rel) {
        std::string in = read_host(SOURCE + "/disk/content/" + rel), out;
        for (size_t i = 0; i < in.size(); i++) {
            if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out += '\r';
            out += in[i];
        }
        return out;
    }
    // The size a compressed file of the disk expands to (its header says).
    std::string disk_file(const std::string& rel) { return read_host(host("FLOPPY/" + rel)); }
    uint32_t expanded_size(const std::string& rel) {
        std::string packed = disk_file(rel);
        EXPECT_EQ(packed.substr(0, 4), "SZDD") << rel;
        if (packed.size() < 14) return 0;
        return (uint8_t)packed[10] | (uint8_t)packed[11] << 8 | (uint8_t)packed[12] << 16 |
               (uint32_t)(uint8_t)packed[13] << 24;
    }
    // Arms one fault for the operation (inside its process, right before
    // it runs; little memory is set before the process starts).
    struct Aim {
        std::string write_file;  // DOS path that write errors hit
        std::string read_file;   // DOS path that read errors hit
        uint32_t read_after;     // bytes read well before the error
        int64_t free_bytes;      // what a full disk C: still takes
        char not_ready;          // the drive with no disk in it
    };
    void arm(Fault f, const Aim& aim) {
        switch (f) {
        case Fault::DISK_FULL: disk_full_after(aim.free_bytes); break;
        case Fault::WRITE_ERROR: machine().dos().fail_writes_to(aim.write_file); break;
        case Fault::READ_ERROR: machine().dos().fail_reads_of(aim.read_file, aim.read_after); break;
        case Fault::WRITE_PROTECT: machine().dos().set_write_protected('C', true); break;
        case Fault::NOT_READY: machine().dos().set_drive_ready(aim.not_ready, false); break;
        case Fault::LITTLE_MEMORY:
        case Fault::NONE: break;
        }
    }
    // Room for the process and its small buffers, not for the expander's
    // window or the append's block.
    enum { LITTLE_MEMORY_PARAGRAPHS = 100 };

    // Runs `body` as installer code with `keys` typed ahead; what the user
    // was told comes back.  No handle may stay open and no memory taken.
    // With a break key as the answer, the last of the keys is that key,
    // pressed while the program waits for it, and DOS must have ended the
    // program there (`body` does not finish).
    Told run_install_code(Fault f, const Aim& aim, const std::string& keys, const std::function<void()>& body,
                          Answer answer = Answer::KEY) {
        std::string ahead = keys;
        dos_acts_on_ctrl_c(answer != Answer::KEY);
        if (answer != Answer::KEY && !ahead.empty()) {
            ahead.pop_back();
            press_at_read(ahead.size(), answer == Answer::CTRL_C ? sim::KeyStroke{sim::key::C, sim::MOD_CTRL}
                                                                 : sim::KeyStroke{sim::key::SCROLLLOCK, sim::MOD_CTRL});
        }
        machine().feed_input(ahead);
        shots_.clear();
        if (f == Fault::LITTLE_MEMORY) set_free_paragraphs(LITTLE_MEMORY_PARAGRAPHS);
        bool finished = false;
        native([&] {
            // A run of its own, as rt::start begins one: no stream of an
            // earlier run is held.
            rt::run_number++;
            install::InstallCriticalErrorHandler();
            install::ResetTextWindow();
            arm(f, aim);
            body();
            finished = true;
            clear_faults();
        });
        if (answer == Answer::KEY) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(open_handles_after_last_run(), 0);
        } else {
            EXPECT_FALSE(finished) << "the program went on past the prompt";
            EXPECT_EQ(simtest::last_end(), 0x0100) << "not ended by DOS at a Ctrl-C";
            EXPECT_NE(output().find("^C\r\n"), std::string::npos);
            EXPECT_EQ(machine().dos().open_file_count(), 0u);
        }
        dos_acts_on_ctrl_c(false);
        pressed_.clear();
        EXPECT_TRUE(all_memory_freed_after_last_run());
        EXPECT_FALSE(machine().dos().console_input_ready()) << "keys left unread";
        Told t;
        for (const Shot& s : shots_) {
            t.lines.push_back(s.text(STATUS_LINE, 1, 78));
            // A prompt (not a look for Esc) waits with every file closed:
            // nothing is left to write if the program ends there.
            if (ends_at_prompt({t.lines.back()})) {
                EXPECT_EQ(s.open_files, 0u) << t.lines.back();
            }
        }
        t.beeps = machine().beeps();
        t.last = sim::cp437_to_utf8(machine().screen_bytes(STATUS_LINE).substr(1, 78));
        return t;
    }
    // The status line of a failure: the message and the prompt, on one
    // line.
    static std::string failure(const std::string& message) {
        std::string line = message + PROMPT;
        EXPECT_LE(line.size(), 78u) << line;
        return line + std::string(line.size() < 78 ? 78 - line.size() : 0, ' ');
    }
    static std::string blank() { return std::string(78, ' '); }
    // True when the last key a row waits for answers a prompt: a failure
    // or a box (the status line blank), not the append's look for Esc.
    static bool ends_at_prompt(const std::vector<std::string>& told) {
        return !told.empty() && (told.back() == blank() || told.back().find(PROMPT) != std::string::npos);
    }
    // A progress text as the status line shows it.
    static std::string shown(const std::string& text) {
        EXPECT_LE(text.size(), 78u) << text;
        return text + std::string(text.size() < 78 ? 78 - text.size() : 0, ' ');
    }
    // What a file holds, or nullopt when it is not there.
    std::optional<std::string> on_disk(const std::string& rel) const {
        if (!exists(rel)) return std::nullopt;
        return get(rel);
    }
};

const std::optional<std::string> ABSENT = std::nullopt;

// CopyExpanded(A:\MSWORD, SCREEN.VI_, C:\WORD5, SCREEN.VID).  A copy that
// fails after creating its destination leaves what it wrote there (the
// caller ends the entry; a later install writes the file again).
TEST_F(InstallFaultsTest, CopyUnderFaults) {
    // Each row runs twice: into an empty directory, and over an installed
    // SCREEN.VID from before.  A failed copy leaves the old file as it was
    // (or none) and no INSTALL.$$0.
    const std::string copy_failed = "Fail to copy A:...\\SCREEN.VI_ to C:\\...\\SCREEN.VID";
    const std::string old = "the driver installed before";
    struct Row {
        Fault fault;
        Aim aim;
        int16_t result;
        std::vector<std::string> told;
    } rows[] = {
        {Fault::NONE, {}, 0, {}},
        {Fault::DISK_FULL, {"", "", 0, 100, 0}, -1, {failure(copy_failed)}},
        {Fault::WRITE_ERROR, {"C:\\WORD5\\INSTALL.$$0", "", 0, 0, 0}, -1, {failure(copy_failed)}},
        // The expander reads the small file in one go: the read fails
        // before anything is written.
        {Fault::READ_ERROR, {"", "A:\\MSWORD\\SCREEN.VI_", 40, 0, 0}, -1, {failure(copy_failed)}},
        {Fault::WRITE_PROTECT, {}, -1, {failure("Fail to create C:\\WORD5\\SCREEN.VID")}},
        // The compressed source cannot be attached (-5, not -1): the copy
        // then fails.
        {Fault::LITTLE_MEMORY, {}, -1, {failure(copy_failed)}},
        {Fault::NOT_READY, {"", "", 0, 0, 'A'}, -1, {failure("Fail to open A:\\MSWORD\\SCREEN.VI_")}},
        {Fault::NOT_READY, {"", "", 0, 0, 'C'}, -1, {failure("Fail to create C:\\WORD5\\SCREEN.VID")}},
    };
    const uint32_t whole = expanded_size("MSWORD/SCREEN.VI_");
    ASSERT_GT(whole, 100u);
    for (bool before : {false, true}) {
        for (const Row& r : rows) {
            for (Answer answer : ANSWERS) {
                if (answer != Answer::KEY && !ends_at_prompt(r.told)) continue;
                SCOPED_TRACE(std::string(fault_name(r.fault)) +
                             (r.aim.not_ready ? std::string(" ") + r.aim.not_ready : "") +
                             (before ? ", over an old file" : "") + ", " + answer_name(answer));
                fresh();
                fs::remove_all(host("WORD5"));
                mkdir_host("WORD5");
                if (before) put("WORD5/SCREEN.VID", old);
                int16_t result = 0;
                std::string keys(r.told.size(), ' ');
                Told t = run_install_code(r.fault, r.aim, keys, [&] {
                    result = install::CopyExpanded("A:\\MSWORD", "SCREEN.VI_", "C:\\WORD5", "SCREEN.VID");
                }, answer);
                if (answer == Answer::KEY) {
                    EXPECT_EQ(result, r.result);
                }
                EXPECT_EQ(t.lines, r.told);
                EXPECT_EQ(t.beeps, r.told.size());
                EXPECT_EQ(on_disk("WORD5/INSTALL.$$0"), ABSENT);
                std::optional<std::string> left = on_disk("WORD5/SCREEN.VID");
                if (r.result == 0) {
                    ASSERT_TRUE(left);
                    EXPECT_EQ(left->size(), whole);
                    EXPECT_NE(left->substr(0, 4), "SZDD");
                } else {
                    EXPECT_EQ(left, before ? std::optional<std::string>(old) : ABSENT);
                }
            }
        }
    }
    // A read-only installed file is refused before anything is copied; a
    // file of the user's that has the copy's name is left alone.
    for (Answer answer : ANSWERS) {
        SCOPED_TRACE(std::string("read-only SCREEN.VID, ") + answer_name(answer));
        fresh();
        fs::remove_all(host("WORD5"));
        mkdir_host("WORD5");
        put("WORD5/SCREEN.VID", old);
        put("WORD5/INSTALL.$$0", "the user's");
        native([&] { set_attributes("C:\\WORD5\\SCREEN.VID", rt::DOS_ATTR_READONLY); });
        int16_t result = 0;
        Told t = run_install_code(Fault::NONE, {}, " ", [&] {
            result = install::CopyExpanded("A:\\MSWORD", "SCREEN.VI_", "C:\\WORD5", "SCREEN.VID");
        }, answer);
        if (answer == Answer::KEY) {
            EXPECT_EQ(result, -1);
        }
        EXPECT_EQ(t.lines, std::vector<std::string>{failure("Fail to create C:\\WORD5\\SCREEN.VID")});
        EXPECT_EQ(on_disk("WORD5/SCREEN.VID"), std::optional<std::string>(old));
        EXPECT_EQ(on_disk("WORD5/INSTALL.$$0"), std::optional<std::string>("the user's"));
        EXPECT_EQ(on_disk("WORD5/INSTALL.$$1"), ABSENT);
    }
}

// AppendFile(C:\SRC.TXT, C:\DST.TXT) of a one-block text, onto DST.TXT or
// with none there.  The append reads a block, looks for Esc (reading any
// key that waits), writes it and looks again; the keys "x" are taken by
// those looks.  An append that fails puts DST.TXT back as it was (none when
// there was none) before it says so.
TEST_F(InstallFaultsTest, AppendUnderFaults) {
    const std::string source = std::string(3000, 's') + "\r\n", head = "head\r\n";
    const std::string appending = shown("Appending C:\\SRC.TXT to C:\\DST.TXT");
    const std::string write_failed = failure("Fail to write data to C:\\DST.TXT");
    struct Row {
        Fault fault;
        Aim aim;
        bool dest_there;  // DST.TXT before the append
        std::string keys;
        int16_t result;
        std::optional<std::string> left;  // DST.TXT afterwards
        std::vector<std::string> told;
    } rows[] = {
        {Fault::NONE, {}, true, "xx", 1, head + source, {appending, appending}},
        {Fault::NONE, {}, false, "xx", 1, source, {appending, appending}},
        // 100 bytes went in before the disk was full: they go again.
        {Fault::DISK_FULL, {"", "", 0, 100, 0}, true, "x ", -1, head, {appending, write_failed}},
        {Fault::DISK_FULL, {"", "", 0, 100, 0}, false, "x ", -1, ABSENT, {appending, write_failed}},
        {Fault::WRITE_ERROR, {"C:\\DST.TXT", "", 0, 0, 0}, true, "x ", -1, head, {appending, write_failed}},
        {Fault::READ_ERROR, {"", "C:\\SRC.TXT", 0, 0, 0}, true, " ", -1, head,
         {failure("Fail to read data from C:\\SRC.TXT")}},
        // DOS opens a file on a write-protected disk; its writes fail.
        {Fault::WRITE_PROTECT, {}, true, "x ", -1, head, {appending, write_failed}},
        // No room for the block.
        {Fault::LITTLE_MEMORY, {}, true, " ", -1, head, {failure("Fail to read data from C:\\SRC.TXT")}},
        {Fault::NOT_READY, {"", "", 0, 0, 'C'}, true, " ", -1, head, {failure("Fail to open C:\\SRC.TXT")}},
    };
    for (const Row& r : rows) {
        for (Answer answer : ANSWERS) {
            if (answer != Answer::KEY && !ends_at_prompt(r.told)) continue;
            SCOPED_TRACE(std::string(fault_name(r.fault)) + (r.dest_there ? "" : ", no DST.TXT") + ", " +
                         answer_name(answer));
            fresh();
            put("SRC.TXT", source);
            fs::remove(host("DST.TXT"));
            if (r.dest_there) put("DST.TXT", head);
            int16_t result = 0;
            Told t = run_install_code(r.fault, r.aim, r.keys, [&] {
                result = install::AppendFile("C:\\SRC.TXT", "C:\\DST.TXT");
            }, answer);
            if (answer == Answer::KEY) {
                EXPECT_EQ(result, r.result);
            }
            EXPECT_EQ(t.lines, r.told);
            EXPECT_EQ(t.beeps, r.result == 1 ? 0u : 1u);
            EXPECT_EQ(on_disk("DST.TXT"), r.left);
            EXPECT_EQ(get("SRC.TXT"), source);
        }
    }
}

// MergeDriverTable(C:\CADKEY, GRDEV.DAT, GRDEV.BAK, GRDEV.DA_, GRDEV.$$$)
// onto a table that ends in an end-of-file mark, with a backup of an
// earlier merge.  Whatever fails, the table is left as it was, its date
// and time too (or, when there was none, there is none), and the backup is
// the older one or a whole copy of the table - all before the failure is
// shown.
TEST_F(InstallFaultsTest, MergeUnderFaults) {
    const std::string old_table = "\"Old card\",OLD.EXE,0x12,640,480,16\r\n\x1a", prev = "previous backup\r\n";
    const std::string adapter = dos_text("CADKEY/GRDEV.DAT");
    const std::string merged = old_table.substr(0, old_table.size() - 1) + adapter;
    const std::string appending = shown("Appending C:\\CADKEY\\GRDEV.$$$ to C:\\CADKEY\\GRDEV.DAT");
    const std::string backup_failed = "Fail to copy C:\\...\\GRDEV.DAT to C:\\C...\\GRDEV.$$$";
    // Free bytes that let the backup and the adapter's entries be written
    // and run out half way through the append (the older backup's room
    // comes back when it is replaced).
    const int64_t for_append = (int64_t)(old_table.size() - prev.size() + adapter.size() + adapter.size() / 2);
    struct Row {
        const char* what;
        Fault fault;
        Aim aim;
        bool table_there;      // GRDEV.DAT before the merge
        bool backup_readonly;  // GRDEV.BAK may not be replaced
        std::string keys;
        bool result;
        std::optional<std::string> table, backup, temporary;  // afterwards
        std::vector<std::string> told;
    } rows[] = {
        {"merged", Fault::NONE, {}, true, false, "xx", true, merged, old_table, adapter, {appending, appending}},
        {"no table yet", Fault::NONE, {}, false, false, "", true, adapter, prev, ABSENT, {}},
        {"full while backing up", Fault::DISK_FULL, {"", "", 0, 10, 0}, true, false, " ", false, old_table, prev,
         ABSENT, {failure(backup_failed)}},
        {"full while appending", Fault::DISK_FULL, {"", "", 0, for_append, 0}, true, false, "x ", false, old_table,
         old_table, adapter, {appending, failure("Fail to write data to C:\\CADKEY\\GRDEV.DAT")}},
        {"full while making a new table", Fault::DISK_FULL, {"", "", 0, 100, 0}, false, false, " ", false, ABSENT,
         prev, ABSENT, {failure("Fail to copy A:\\...\\GRDEV.DA_ to C:\\C...\\GRDEV.DAT")}},
        // The mark cannot be dropped: nothing is appended.
        {"write error on the table", Fault::WRITE_ERROR, {"C:\\CADKEY\\GRDEV.DAT", "", 0, 0, 0}, true, false, " ",
         false, old_table, old_table, adapter, {failure("Fail to open C:\\CADKEY\\GRDEV.DAT")}},
        {"write error on the backup copy", Fault::WRITE_ERROR, {"C:\\CADKEY\\INSTALL.$$0", "", 0, 0, 0}, true, false,
         " ", false, old_table, prev, ABSENT, {failure(backup_failed)}},
        // Past the header the expander reads to tell a compressed file.
        {"read error on the table", Fault::READ_ERROR, {"", "C:\\CADKEY\\GRDEV.DAT", 20, 0, 0}, true, false, " ",
         false, old_table, prev, ABSENT, {failure(backup_failed)}},
        // The mark was dropped before the read failed: it is put back.
        {"read error on the adapter's entries", Fault::READ_ERROR, {"", "C:\\CADKEY\\GRDEV.$$$", 10, 0, 0}, true,
         false, " ", false, old_table, old_table, adapter,
         {failure("Fail to read data from C:\\CADKEY\\GRDEV.$$$")}},
        {"write-protected", Fault::WRITE_PROTECT, {}, true, false, " ", false, old_table, prev, ABSENT,
         {failure("Fail to create C:\\CADKEY\\GRDEV.$$$")}},
        // No buffers for the copy of the table.
        {"little memory", Fault::LITTLE_MEMORY, {}, true, false, " ", false, old_table, prev, ABSENT,
         {failure(backup_failed)}},
        {"source disk not ready", Fault::NOT_READY, {"", "", 0, 0, 'A'}, true, false, " ", false, old_table,
         old_table, ABSENT, {failure("Fail to open A:\\CADKEY\\GRDEV.DA_")}},
        // The table cannot be seen, and is not touched.
        {"table's disk not ready", Fault::NOT_READY, {"", "", 0, 0, 'C'}, true, false, " ", false, old_table, prev,
         ABSENT, {failure("Fail to create C:\\CADKEY\\GRDEV.DAT")}},
        {"read-only backup", Fault::NONE, {}, true, true, " ", false, old_table, prev, ABSENT,
         {failure("Fail to create C:\\CADKEY\\GRDEV.BAK")}},
    };
    // The old table's time, which a table put back keeps.
    const time_t stamp = 1000000000;
    for (const Row& r : rows) {
        for (Answer answer : ANSWERS) {
            if (answer != Answer::KEY && !ends_at_prompt(r.told)) continue;
            SCOPED_TRACE(std::string(r.what) + ", " + answer_name(answer));
            fresh();
            fs::remove_all(host("CADKEY"));
            file("CADKEY/GRDEV.BAK", prev);
            if (r.table_there) {
                file("CADKEY/GRDEV.DAT", old_table);
                set_mtime("CADKEY/GRDEV.DAT", stamp);
            }
            if (r.backup_readonly) read_only("CADKEY/GRDEV.BAK");
            bool result = false;
            Told t = run_install_code(r.fault, r.aim, r.keys, [&] {
                std::strcpy(install::SourceDir, "A:\\CADKEY");
                result = install::MergeDriverTable("C:\\CADKEY", "GRDEV.DAT", "GRDEV.BAK", "GRDEV.DA_", "GRDEV.$$$");
            }, answer);
            if (answer == Answer::KEY) {
                EXPECT_EQ(result, r.result);
            }
            EXPECT_EQ(t.lines, r.told);
            EXPECT_EQ(t.beeps, r.result ? 0u : 1u);
            EXPECT_EQ(on_disk("CADKEY/GRDEV.DAT"), r.table);
            EXPECT_EQ(on_disk("CADKEY/GRDEV.BAK"), r.backup);
            EXPECT_EQ(on_disk("CADKEY/GRDEV.$$$"), r.temporary);
            if (r.table_there && !r.result) {
                EXPECT_EQ(mtime("CADKEY/GRDEV.DAT"), stamp);
            }
        }
    }
}

// ReplaceSetting(C:\3DS\3DS.SET, MAIN-DISPLAY, RCPADI) on a file larger than
// the stream buffers.  The edit itself says nothing; its -1 makes entry 13
// say "Fail to modify 3DS.SET." (see the launch table).  A failed edit
// leaves the settings as they were and no temporary file.
TEST_F(InstallFaultsTest, SettingsEditUnderFaults) {
    std::string rest = "OTHER = 1\r\n";
    for (int i = 0; i < 40; i++) rest += std::string(60, 'y') + "\r\n";
    const std::string settings = ";MAIN-DISPLAY = VGA\r\n" + rest, edited = "MAIN-DISPLAY = RCPADI\r\n" + rest;
    struct Row {
        const char* what;
        Fault fault;
        Aim aim;
        bool read_only;
        int16_t result;
        std::string left;
        std::optional<std::string> temporary;
    } rows[] = {
        {"edited", Fault::NONE, {}, false, 0, edited, ABSENT},
        {"disk full", Fault::DISK_FULL, {"", "", 0, 100, 0}, false, -1, settings, ABSENT},
        {"write error", Fault::WRITE_ERROR, {"C:\\3DS\\~TEMP.$$$", "", 0, 0, 0}, false, -1, settings, ABSENT},
        {"read error", Fault::READ_ERROR, {"", "C:\\3DS\\3DS.SET", 600, 0, 0}, false, -1, settings, ABSENT},
        {"write-protected", Fault::WRITE_PROTECT, {}, false, -1, settings, ABSENT},
        // The edit takes no memory of DOS's.
        {"little memory", Fault::LITTLE_MEMORY, {}, false, 0, edited, ABSENT},
        {"not ready", Fault::NOT_READY, {"", "", 0, 0, 'C'}, false, -1, settings, ABSENT},
        {"read-only settings", Fault::NONE, {}, true, -1, settings, ABSENT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        fs::remove_all(host("3DS"));
        file("3DS/3DS.SET", settings);
        if (r.read_only) read_only("3DS/3DS.SET");
        int16_t result = 0;
        Told t = run_install_code(r.fault, r.aim, "", [&] {
            result = install::ReplaceSetting("C:\\3DS\\3DS.SET", "MAIN-DISPLAY", "RCPADI");
        });
        EXPECT_EQ(result, r.result);
        EXPECT_TRUE(t.lines.empty());
        EXPECT_EQ(t.beeps, 0u);
        EXPECT_EQ(get("3DS/3DS.SET"), r.left);
        EXPECT_EQ(on_disk("3DS/~TEMP.$$$"), r.temporary);
    }
}

// Entries 10 (AutoCAD R12 in C:\ACADR12) and 13 (3D Studio in C:\3DS) with
// their ADI files, launch batch file and configuration file.  The
// configuration goes only once a whole batch file stands; a batch file that
// is not whole is removed and reported; a configuration file that stays is
// the entry's failure; one that is not there is no error.
TEST_F(InstallFaultsTest, LaunchBatchUnderFaults) {
    // A settings file that the edit leaves as long as it was.
    const std::string settings = "DEFAULT-DISPLAY = RCPADI\r\n";
    const std::string old_batch = "old batch\r\n";
    int64_t adi = 0;
    for (const auto& e : fs::directory_iterator(host("FLOPPY/ADI42")))
        adi += expanded_size("ADI42/" + e.path().filename().string());
    const std::string adi_copy_failed = "Fail to copy A:...\\RCP_Q7.E_P to C:\\...\\RCP_Q7.EXP";
    enum Tweak { AS_IS = 0, NO_CFG = 1, CFG_READ_ONLY = 2, BATCH_READ_ONLY = 4, SETTINGS_READ_ONLY = 8 };
    struct Row {
        const char* what;
        int entry;
        Fault fault;
        Aim aim;
        int tweak;  // Tweaks
        std::string keys;
        int16_t result;
        std::optional<std::string> batch;  // afterwards
        bool cfg_stays;                    // ACAD.CFG or 3DADI.CFG afterwards
        std::vector<std::string> told;
        std::string last;  // the status line at the end
    } rows[] = {
        {"R12 installed", 10, Fault::NONE, {}, AS_IS, " ", 1, ACAD_R12_BATCH, false, {blank()}, blank()},
        {"R12 without ACAD.CFG", 10, Fault::NONE, {}, NO_CFG, " ", 1, ACAD_R12_BATCH, false, {blank()}, blank()},
        {"R12, disk full at the batch file", 10, Fault::DISK_FULL, {"", "", 0, adi + 50, 0}, AS_IS, " ", 0, ABSENT,
         true, {failure("Fail to create C:\\ACADR12\\ACADQ7.BAT")}, failure("Fail to create C:\\ACADR12\\ACADQ7.BAT")},
        {"R12, write error on the batch file", 10, Fault::WRITE_ERROR, {"C:\\ACADR12\\ACADQ7.BAT", "", 0, 0, 0}, AS_IS,
         " ", 0, ABSENT, true, {failure("Fail to create C:\\ACADR12\\ACADQ7.BAT")},
         failure("Fail to create C:\\ACADR12\\ACADQ7.BAT")},
        {"R12, read error on the ADI driver", 10, Fault::READ_ERROR, {"", "A:\\ADI42\\RCP_Q7.E_P", 20, 0, 0}, AS_IS,
         " ", 0, ABSENT, true, {failure(adi_copy_failed)}, failure(adi_copy_failed)},
        {"R12, write-protected", 10, Fault::WRITE_PROTECT, {}, AS_IS, " ", 0, ABSENT, true,
         {failure("Fail to create C:\\MORVIK\\RCP_Q7.EXP")}, failure("Fail to create C:\\MORVIK\\RCP_Q7.EXP")},
        {"R12, little memory", 10, Fault::LITTLE_MEMORY, {}, AS_IS, " ", 0, ABSENT, true, {failure(adi_copy_failed)},
         failure(adi_copy_failed)},
        {"R12, source disk not ready", 10, Fault::NOT_READY, {"", "", 0, 0, 'A'}, AS_IS, " ", 0, ABSENT, true,
         {failure("Fail to open A:\\ADI42\\RCP_Q7.E_P")}, failure("Fail to open A:\\ADI42\\RCP_Q7.E_P")},
        {"R12, read-only ACAD.CFG", 10, Fault::NONE, {}, CFG_READ_ONLY, " ", 0, ACAD_R12_BATCH, true,
         {failure("Fail to delete C:\\ACADR12\\ACAD.CFG")}, failure("Fail to delete C:\\ACADR12\\ACAD.CFG")},
        // Not made at all: the entry ends without a word (the "Create"
        // line stays until the screen is drawn again).
        {"R12, read-only batch file", 10, Fault::NONE, {}, BATCH_READ_ONLY, "", 0, old_batch, true, {},
         shown("Create C:\\ACADR12\\ACADQ7.BAT")},
        {"3DS installed", 13, Fault::NONE, {}, AS_IS, " ", 1, STUDIO_BATCH, false, {blank()}, blank()},
        {"3DS, disk full at the batch file", 13, Fault::DISK_FULL, {"", "", 0, adi + (int64_t)settings.size() + 10, 0},
         AS_IS, " ", 0, ABSENT, true, {failure("Fail to create C:\\3DS\\3DSQ7.BAT")},
         failure("Fail to create C:\\3DS\\3DSQ7.BAT")},
        {"3DS, write error on the batch file", 13, Fault::WRITE_ERROR, {"C:\\3DS\\3DSQ7.BAT", "", 0, 0, 0}, AS_IS, " ",
         0, ABSENT, true, {failure("Fail to create C:\\3DS\\3DSQ7.BAT")}, failure("Fail to create C:\\3DS\\3DSQ7.BAT")},
        {"3DS, read-only 3DADI.CFG", 13, Fault::NONE, {}, CFG_READ_ONLY, " ", 0, STUDIO_BATCH, true,
         {failure("Fail to delete C:\\3DS\\3DADI.CFG")}, failure("Fail to delete C:\\3DS\\3DADI.CFG")},
        // The edit fails, the batch file is still written and its box
        // shown; the entry fails.
        {"3DS, read-only settings", 13, Fault::NONE, {}, SETTINGS_READ_ONLY, "  ", 0, STUDIO_BATCH, false,
         {failure("Fail to modify 3DS.SET."), blank()}, blank()},
        // The same with no batch file made after it: the failed edit's
        // prompt is the last one.
        {"3DS, read-only settings and batch file", 13, Fault::NONE, {}, SETTINGS_READ_ONLY | BATCH_READ_ONLY, " ", 0,
         old_batch, true, {failure("Fail to modify 3DS.SET.")}, shown("Create C:\\3DS\\3DSQ7.BAT")},
    };
    for (const Row& r : rows) {
        for (Answer answer : ANSWERS) {
            if (answer != Answer::KEY && !ends_at_prompt(r.told)) continue;
            SCOPED_TRACE(std::string(r.what) + ", " + answer_name(answer));
            fresh();
            const bool acad = r.entry == 10;
            const std::string dir = acad ? "ACADR12" : "3DS";
            const std::string cfg = dir + (acad ? "/ACAD.CFG" : "/3DADI.CFG");
            const std::string batch = dir + (acad ? "/ACADQ7.BAT" : "/3DSQ7.BAT");
            fs::remove_all(host(dir));
            fs::remove_all(host("MORVIK"));
            mkdir_host(dir);
            if (!(r.tweak & NO_CFG)) file(cfg, "old configuration");
            if (r.tweak & CFG_READ_ONLY) read_only(cfg);
            if (r.tweak & BATCH_READ_ONLY) {
                file(batch, old_batch);
                read_only(batch);
            }
            if (!acad) {
                file("3DS/3DS.SET", settings);
                if (r.tweak & SETTINGS_READ_ONLY) read_only("3DS/3DS.SET");
            }
            int16_t result = -1;
            Told t = run_install_code(r.fault, r.aim, r.keys, [&] {
                std::strcpy(install::SourceDir, "A:\\ADI42");
                std::strcpy(install::DestDir, acad ? "C:\\ACADR12" : "C:\\3DS");
                result = acad ? install::InstallAcadR12() : install::Install3DStudio();
            }, answer);
            if (answer == Answer::KEY) {
                EXPECT_EQ(result, r.result);
                EXPECT_EQ(t.last, r.last);
            }
            EXPECT_EQ(t.lines, r.told);
            EXPECT_EQ(t.beeps, (unsigned)std::count_if(r.told.begin(), r.told.end(),
                                                        [](const std::string& l) { return l != blank(); }));
            EXPECT_EQ(on_disk(batch), r.batch);
            EXPECT_EQ(exists(cfg), r.cfg_stays);
            if (!acad) {
                EXPECT_EQ(get("3DS/3DS.SET"), settings);
                EXPECT_EQ(on_disk("3DS/~TEMP.$$$"), ABSENT);
            }
        }
    }
}

}  // namespace
