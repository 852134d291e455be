// INSTALL's file work on any input file, under a fault the input picks: the
// settings edit (ReplaceSetting on C:\3DS\3DS.SET) and the driver table merge
// (MergeDriverTable in C:\T with the adapter's entries in C:\SRC, plain or
// compressed).  Input: one byte of choices, one byte naming the fault, two
// bytes of fault size, one byte of fault target, two bytes for where the
// merge's old table ends in the rest; the rest is the file (for a merge: the
// old table, then the adapter's entries).  Checks, whatever the fault:
//   - no crash, no memory or handle kept, nothing waits for keys not given;
//   - an edit that succeeds gives exactly the text a DOS text reader sees
//     with every matching line replaced and every other piece kept byte
//     for byte; one that fails leaves the file as it was and no ~TEMP.$$$;
//   - a merge that succeeds leaves the old table as the backup, the old
//     text (its final end-of-file mark dropped, a CR LF added when its last
//     line had none) followed by the adapter's entries as the table, and the
//     entries as GRDEV.$$$; one that fails leaves the table as it was (none
//     when there was none; Esc may have dropped its final mark) and the
//     backup either as it was or a whole copy of the table.

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "expand/expand.h"
#include "fuzz/harness.h"
#include "install/files.h"
#include "install/menu.h"
#include "install/paths.h"
#include "install/screen.h"
#include "rt/console.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

const char* const KEYS[4] = {"DEFAULT-DISPLAY", "MAIN-DISPLAY", "MATERIAL-DISPLAY", "M"};
const char* const VALUE = "RCPADI";
const std::string PREVIOUS = "previous backup\r\n";

enum Fault : uint8_t { NONE, DISK_FULL, WRITE_ERROR, READ_ERROR, WRITE_PROTECT, LITTLE_MEMORY, NOT_READY, NEXT_WRITE };

// Keys typed ahead: any key answers a failure's prompt, and "x" is no Esc
// to the append's looks for one.
const char* const KEYS_AHEAD = "xxxxxxxx";

// What a DOS text reader sees: CR LF as LF, nothing from the first 1Ah on.
std::string text_of(const std::string& file) {
    std::string out;
    for (size_t i = 0; i < file.size(); i++) {
        char c = file[i];
        if (c == 0x1A) break;
        if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        out += c;
    }
    return out;
}

// What a DOS text writer puts down for `text`: LF as CR LF.
std::string dos_lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string edited(const std::string& file, const std::string& key) {
    const std::string text = text_of(file), commented = ";" + key;
    std::string out;
    size_t pos = 0;
    for (;;) {
        // A piece: up to 255 characters, ended by a line feed (consumed) or
        // by the limit (the rest of the line makes the next piece).
        std::string piece;
        bool any = false;
        while (pos < text.size()) {
            any = true;
            if (text[pos] == '\n') {
                pos++;
                break;
            }
            if (piece.size() == 255) break;
            piece += text[pos++];
        }
        if (!any) break;
        if (piece.size() >= key.size() && piece.compare(0, key.size(), key) == 0)
            out += key + " = " + VALUE + "\r\n";
        else if (piece.size() >= commented.size() && piece.compare(0, commented.size(), commented) == 0)
            out += key + " = " + VALUE + "\r\n";
        else
            out += piece + "\r\n";
    }
    return out;
}

std::string without_mark(const std::string& table) {
    return !table.empty() && table.back() == 0x1A ? table.substr(0, table.size() - 1) : table;
}

std::string merged(const std::string& table, const std::string& entries) {
    std::string old = without_mark(table), added = dos_lines(text_of(entries));
    if (!old.empty() && old.back() != '\n' && !added.empty()) old += "\r\n";
    return old + added;
}

void arm(sim::Machine& m, uint8_t fault, uint16_t size, const std::string& target) {
    switch (fault) {
    case DISK_FULL: m.dos().set_drive_free_bytes('C', size); break;
    case WRITE_ERROR: m.dos().fail_writes_to(target); break;
    case READ_ERROR: m.dos().fail_reads_of(target, size); break;
    case WRITE_PROTECT: m.dos().set_write_protected('C', true); break;
    case NOT_READY: m.dos().set_drive_ready('C', false); break;
    case NEXT_WRITE: m.dos().fail_next_write(); break;
    default: break;
    }
}

// Runs installer code with the installer's critical-error handler and the
// keys typed ahead, then reads away the keys left, so that nothing carries
// over; memory must come back.
void run_install(Pc& pc, uint8_t fault, uint16_t size, const std::string& target, bool esc,
                 const std::function<void()>& body) {
    sim::Machine& m = pc.machine();
    m.feed_input(std::string(esc ? "\x1b" : "") + KEYS_AHEAD);
    if (fault == LITTLE_MEMORY) m.dos().set_free_paragraphs(40 + size % 900);
    pc.run([&] {
        ExpandResetState();
        install::InstallCriticalErrorHandler();
        install::ResetTextWindow();
        uint16_t free_before = largest_free_block();
        arm(m, fault, size, target);
        body();
        m.dos().clear_faults();
        if (largest_free_block() != free_before) finding("memory kept");
        while (rt::kbhit()) rt::getch();
    });
}

void settings_edit(Reader& rd, uint8_t choice, uint8_t fault, uint16_t size, uint8_t aim) {
    const std::string key = KEYS[(choice >> 1) & 3];
    std::string file((const char*)rd.rest(), rd.left());
    static const char* const TARGETS[2] = {"C:\\3DS\\~TEMP.$$$", "C:\\3DS\\3DS.SET"};
    Pc pc;
    std::filesystem::create_directories(pc.machine().dos().host_root('C') + "/3DS");
    pc.put("3DS/3DS.SET", file);
    int16_t r = 1;
    run_install(pc, fault, size, TARGETS[aim & 1], false,
                [&] { r = install::ReplaceSetting("C:\\3DS\\3DS.SET", key.c_str(), VALUE); });
    std::string after = pc.get("3DS/3DS.SET");
    if (pc.exists("3DS/~TEMP.$$$")) finding("~TEMP.$$$ left behind (result %d)", r);
    if (r == 0) {
        if (after != edited(file, key)) finding("the edit of %s gave another text", key.c_str());
    } else if (r == -1) {
        if (after != file) finding("a failed edit changed the file");
    } else {
        finding("ReplaceSetting returned %d", r);
    }
}

void merge(Reader& rd, uint8_t choice, uint8_t fault, uint16_t size, uint8_t aim) {
    const bool table_there = choice & 2, backup_there = choice & 4, compressed = choice & 8, esc = choice & 16;
    size_t split = rd.u16();
    std::string rest((const char*)rd.rest(), rd.left());
    if (split > rest.size()) split = rest.size();
    std::string table = rest.substr(0, split), entries = rest.substr(split);
    // A file that starts like a compressed one is expanded by every copy:
    // the old table and plain entries are made not to.
    if (table.compare(0, 4, "SZDD") == 0) table[0] = 's';
    if (entries.compare(0, 4, "SZDD") == 0) entries[0] = 's';
    static const char* const TARGETS[4] = {"C:\\T\\GRDEV.DAT", "C:\\T\\GRDEV.BAK", "C:\\T\\GRDEV.$$$",
                                           "C:\\SRC\\GRDEV.DA_"};
    Pc pc;
    const std::string root = pc.machine().dos().host_root('C');
    std::filesystem::create_directories(root + "/T");
    std::filesystem::create_directories(root + "/SRC");
    if (table_there) pc.put("T/GRDEV.DAT", table);
    if (backup_there) pc.put("T/GRDEV.BAK", PREVIOUS);
    // Compressed as literals only: cheap to make, and what it expands to is
    // the entries themselves.
    std::string packed;
    if (compressed) {
        szdd::Builder b;
        b.literals(entries);
        packed = b.file((uint32_t)entries.size());
    }
    pc.put("SRC/GRDEV.DA_", compressed ? packed : entries);
    bool ok = false;
    run_install(pc, fault, size, TARGETS[aim & 3], esc, [&] {
        std::strcpy(install::SourceDir, "C:\\SRC");
        ok = install::MergeDriverTable("C:\\T", "GRDEV.DAT", "GRDEV.BAK", "GRDEV.DA_", "GRDEV.$$$");
    });
    const bool has_table = pc.exists("T/GRDEV.DAT"), has_backup = pc.exists("T/GRDEV.BAK");
    const std::string now = has_table ? pc.get("T/GRDEV.DAT") : "", backup = has_backup ? pc.get("T/GRDEV.BAK") : "";
    if (ok) {
        if (!table_there) {
            if (!has_table || now != entries) finding("the new table is not the adapter's");
            if (backup_there != has_backup || (has_backup && backup != PREVIOUS)) finding("the backup changed");
            return;
        }
        if (!has_backup || backup != table) finding("the backup is not the old table");
        if (!has_table || now != merged(table, entries)) finding("the merged table is not old text and entries");
        if (!pc.exists("T/GRDEV.$$$") || pc.get("T/GRDEV.$$$") != entries) finding("GRDEV.$$$ is not the entries");
        return;
    }
    if (!table_there) {
        if (has_table) finding("a failed merge left a table where there was none");
    } else if (!has_table || (now != table && !(esc && now == without_mark(table)))) {
        finding("a failed merge changed the table (%zu bytes, was %zu)", now.size(), table.size());
    }
    bool backup_as_was = backup_there ? has_backup && backup == PREVIOUS : !has_backup;
    bool backup_whole = table_there && has_backup && backup == table;
    if (!backup_as_was && !backup_whole) finding("a failed merge left a backup that is neither the old one nor whole");
}

}  // namespace

void install_files_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t choice = rd.u8();
    uint8_t fault = rd.u8() % 8;
    uint16_t fault_size = rd.u16();
    uint8_t aim = rd.u8();
    if (choice & 1)
        merge(rd, choice, fault, fault_size, aim);
    else
        settings_edit(rd, choice, fault, fault_size, aim);
}

void install_files_seeds(std::vector<std::string>& out) {
    auto field16 = [](uint16_t v) { return std::string{(char)(v & 0xFF), (char)(v >> 8)}; };
    const std::vector<std::string> settings = {
        "",
        "DEFAULT-DISPLAY = VGA\r\n;MAIN-DISPLAY = VGA\r\n  MATERIAL-DISPLAY = VGA\r\nOTHER = 2\r\n",
        "MAIN-DISPLAY = X\r\n" + std::string(300, 'x') + "\r\nLAST\x1a" + "after\r\n",
        std::string("A = 1\0B\r\nM\rM\nMATERIAL-DISPLAY-X = 1", 36),
    };
    for (const std::string& f : settings)
        for (uint8_t fault = 0; fault < 8; fault++)
            out.push_back(std::string{(char)(fault * 2 & 6), (char)fault} + field16(fault * 37) +
                          std::string(1, (char)fault) + f);
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"\"Old card\",OLD.EXE,0x12,640,480,16\r\n\x1a", "\"Q7 VGA\",CK_K58.EXE,0x12,640,480,16\r\n"},
        {"OLD LINE", "NEW LINE\r\n\x1a"},
        {"", "ENTRY\n"},
        {"OLD\r\n", std::string(9000, 'e') + "\r\n"},
    };
    for (const auto& t : tables)
        for (uint8_t fault = 0; fault < 8; fault++)
            for (uint8_t how : {0x07, 0x0F, 0x03, 0x1F, 0x09})
                out.push_back(std::string{(char)how, (char)fault} + field16((uint16_t)(t.first.size() + fault * 20)) +
                              std::string(1, (char)fault) + field16((uint16_t)t.first.size()) + t.first + t.second);
}

}  // namespace q7fuzz
