// Drives: host directories mounted as drive letters, the current drive and
// the current directory of each, free space, path resolution, and the
// critical error of a drive with no disk in it; the injected faults of
// drives and files (sim/dos/dos.h).
//
// A path names a file on a drive as DOS resolves it: the drive letter (or
// the current drive), the drive's current directory unless the path starts
// at the root, "." and ".." taken out, each part an 8.3 DOS name matched
// against the host entries without regard to case (sim/dos/dosfs.h).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "sim/dos/dos.h"

namespace sim {

namespace {

// The names between the backslashes (or slashes) of a DOS path, appended
// to `to`; empty names (doubled or trailing separators) are skipped.
void split(const std::string& p, std::vector<std::string>& to) {
    std::string cur;
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) to.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) to.push_back(cur);
}

unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// A drive letter and colon in front of `s` taken off into `drive` (0 for
// A:); false when the letter is none.
bool take_drive(std::string& s, int& drive) {
    if (s.size() < 2 || s[1] != ':') return true;
    unsigned char c = upper(static_cast<unsigned char>(s[0]));
    if (c < 'A' || c > 'Z') return false;
    drive = c - 'A';
    s = s.substr(2);
    return true;
}

// The one walk over the names of a path `s` (drive letter taken off) on a
// drive whose current directory is `cwd`, for resolve() and canonical():
// the current directory's names unless the path starts at the root, then
// each name of the path, "." skipped, ".." taking the last one back
// (E_PATH_NOT_FOUND above the root), any other name an 8.3 DOS name
// (dos_component; wildcards only in the last one, and only when
// `wild_last`).  A name that is not one gives `bad_name`, or `bad_last`
// for the last name of the path.  0 when all of the path was walked.
uint16_t walk_path(const std::string& cwd, const std::string& s, bool wild_last, uint16_t bad_name, uint16_t bad_last,
                   std::vector<std::string>& comps) {
    comps.clear();
    bool absolute = !s.empty() && (s[0] == '\\' || s[0] == '/');
    if (!absolute) split(cwd, comps);
    std::vector<std::string> given;
    split(s, given);
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& g = given[i];
        bool last = i + 1 == given.size();
        if (g == ".") continue;
        if (g == "..") {
            if (comps.empty()) return E_PATH_NOT_FOUND;
            comps.pop_back();
            continue;
        }
        std::string n;
        if (!dos_component(g, n, wild_last && last)) return last ? bad_last : bad_name;
        comps.push_back(n);
    }
    return 0;
}


int drive_index(char drive) {
    char d = (drive >= 'a' && drive <= 'z') ? drive - 32 : drive;
    if (d < 'A' || d > 'Z') fault("no drive letter '%c'", drive);
    return d - 'A';
}

}  // namespace

// --- Mounts -------------------------------------------------------------------------

void Dos::mount(char drive, const std::string& host_dir) {
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fault("cannot mount %c: on %s: not a directory", drive, host_dir.c_str());
    Drive& d = drives_[drive_index(drive)];
    d.host = host_dir;
    while (d.host.size() > 1 && d.host.back() == '/') d.host.pop_back();
    d.cwd.clear();
}

bool Dos::mounted(char drive) const { return !drives_[drive_index(drive)].host.empty(); }

std::string Dos::host_root(char drive) const { return drives_[drive_index(drive)].host; }

void Dos::set_current_drive(char drive) {
    int i = drive_index(drive);
    if (drives_[i].host.empty()) fault("drive %c: is not mounted", drive);
    cur_drive_ = i;
}

std::string Dos::current_dir(char drive) const { return "\\" + drives_[drive_index(drive)].cwd; }

// --- Injectable faults --------------------------------------------------------------

void Dos::set_drive_free_bytes(char drive, int64_t bytes) { drives_[drive_index(drive)].free_bytes = bytes; }

void Dos::set_write_protected(char drive, bool on) { drives_[drive_index(drive)].write_protected = on; }

void Dos::set_drive_ready(char drive, bool ready) { drives_[drive_index(drive)].not_ready = !ready; }

bool Dos::drive_ready(char drive) const { return !drives_[drive_index(drive)].not_ready; }

void Dos::fail_writes_to(const std::string& dos_path) {
    Resolved r;
    if (resolve(dos_path, r)) fault("fail_writes_to: bad path %s", dos_path.c_str());
    fail_writes_path_ = r.dos_path;
}

void Dos::fail_next_write() { fail_next_write_ = true; }

void Dos::fail_reads_of(const std::string& dos_path, uint32_t after_bytes) {
    Resolved r;
    if (resolve(dos_path, r)) fault("fail_reads_of: bad path %s", dos_path.c_str());
    fail_reads_path_ = r.dos_path;
    fail_reads_after_ = after_bytes;
}

void Dos::clear_faults() {
    for (Drive& d : drives_) {
        d.free_bytes = -1;
        d.write_protected = false;
        d.not_ready = false;
    }
    fail_writes_path_.clear();
    fail_next_write_ = false;
    fail_reads_path_.clear();
}

void Dos::set_free_paragraphs(int32_t paragraphs) { free_limit_ = paragraphs; }

// --- Paths ----------------------------------------------------------------------------

uint16_t Dos::canonical(const std::string& dos_path, std::string& out) {
    std::string s = dos_path;
    int drive = cur_drive_;
    if (!take_drive(s, drive)) return E_PATH_NOT_FOUND;
    if (s.empty()) return E_FILE_NOT_FOUND;  // nothing, or a drive letter alone
    // The name is worked out from the drive's current directory in memory:
    // nothing is read from the disk, so a drive with no disk in it answers
    // too.  A floppy drive is there even with nothing mounted.
    const Drive& d = drives_[drive];
    if (d.host.empty() && !(drive < 2 && d.not_ready)) return E_PATH_NOT_FOUND;
    std::vector<std::string> comps;
    if (uint16_t e = walk_path(d.cwd, s, true, E_FILE_NOT_FOUND, E_PATH_NOT_FOUND, comps)) return e;
    // "*" stands for the rest of its part: "AB*.T*" is "AB??????.T??".
    for (std::string& n : comps) {
        if (n.find('*') == std::string::npos) continue;
        auto trim = [](const std::string& x) { return x.substr(0, x.find_last_not_of(' ') + 1); };
        std::string t = make_template(n);
        std::string base = trim(t.substr(0, 8)), ext = trim(t.substr(8));
        n = ext.empty() ? base : base + "." + ext;
    }
    out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (size_t i = 0; i < comps.size(); ++i) out += (i ? "\\" : "") + comps[i];
    if (out.size() > 127) return E_PATH_NOT_FOUND;
    return 0;
}

uint16_t Dos::resolve(const std::string& dos_path, Resolved& out, bool wildcards) {
    std::string s = dos_path;
    int drive = cur_drive_;
    if (!take_drive(s, drive)) return E_PATH_NOT_FOUND;
    // A drive with no disk in it: the critical-error handler decides.  A
    // floppy drive is there even with nothing mounted.
    for (int tries = 0; drives_[drive].not_ready; ++tries) {
        if (drives_[drive].host.empty() && drive > 1) return E_PATH_NOT_FOUND;
        if (tries == 8) return E_FAIL_ON_INT24;
        ++critical_errors_;
        pc::Regs r = {};
        r.ah = 0x38;  // disk read error; fail, retry and ignore allowed
        r.al = static_cast<uint8_t>(drive);
        r.di = 0x0002;  // drive not ready
        m_.intcall(0x24, r);
        if (r.al == 0) return E_FILE_NOT_FOUND;  // ignore: nothing was read
        if (r.al == 1) continue;                 // retry
        if (r.al == 2) {                         // abort: the program ends
            pc::Regs x = {};
            x.ax = 0x4C00;
            m_.intcall(0x21, x);
        }
        return E_FAIL_ON_INT24;
    }
    if (drives_[drive].host.empty()) return E_PATH_NOT_FOUND;
    std::vector<std::string> comps;
    if (uint16_t e = walk_path(drives_[drive].cwd, s, wildcards, E_PATH_NOT_FOUND, E_PATH_NOT_FOUND, comps)) return e;
    // A separator after the last name ("DIR\"): no file.
    bool trailing = !s.empty() && (s.back() == '\\' || s.back() == '/');
    if (trailing && s.find_first_not_of("\\/") != std::string::npos) return E_PATH_NOT_FOUND;

    out = Resolved();
    out.drive = drive;
    std::string host = drives_[drive].host;
    std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":";
    size_t dirs = comps.empty() ? 0 : comps.size() - 1;
    for (size_t i = 0; i < dirs; ++i) {
        std::string h = find_host_entry(host, comps[i]);
        if (h.empty()) return E_PATH_NOT_FOUND;
        std::string next = host + "/" + h;
        DIR* d = opendir(next.c_str());
        if (!d) return E_PATH_NOT_FOUND;
        closedir(d);
        host = next;
        dos += "\\" + comps[i];
    }
    out.dos_dir = dos;
    out.parent_host = host;
    if (comps.empty()) {
        out.name = "";
        out.dos_path = dos + "\\";
        out.host = host;
        out.exists = true;
        out.is_dir = true;
        out.device = Device::None;
        return 0;
    }
    out.name = comps.back();
    out.dos_path = dos + "\\" + out.name;
    out.device = device_of(out.name);
    bool wild = out.name.find_first_of("?*") != std::string::npos;
    std::string h = wild ? "" : find_host_entry(host, out.name);
    if (h.empty()) {
        out.host = host + "/" + out.name;
        out.exists = false;
    } else {
        out.host = host + "/" + h;
        out.exists = true;
        DIR* d = opendir(out.host.c_str());
        out.is_dir = d != nullptr;
        if (d) closedir(d);
    }
    return 0;
}

// --- Services -------------------------------------------------------------------------

// 0Eh: select drive DL (0 = A:); AL = number of drive letters.
void Dos::dos_0Eh_select_drive(pc::Regs& r) {
    if (r.dl < 26 && !drives_[r.dl].host.empty()) cur_drive_ = r.dl;
    int last = 4;
    for (int d = 0; d < 26; ++d)
        if (!drives_[d].host.empty()) last = std::max(last, d);
    r.al = static_cast<uint8_t>(last + 1);
}

// 19h: AL = current drive (0 = A:).
void Dos::dos_19h_current_drive(pc::Regs& r) { r.al = static_cast<uint8_t>(cur_drive_); }

// 36h: free space of drive DL (0 default): AX sectors per cluster, BX free
// clusters, CX bytes per sector, DX clusters; AX=FFFFh for a bad drive.  A
// drive without a limit shows 100 MB free.
void Dos::dos_36h_free_space(pc::Regs& r) {
    int d = r.dl == 0 ? cur_drive_ : r.dl - 1;
    if (d < 0 || d >= 26 || drives_[d].host.empty()) {
        r.ax = 0xFFFF;
        return;
    }
    int64_t free_bytes = drives_[d].free_bytes;
    if (free_bytes < 0) {
        r.ax = 8;
        r.bx = 25600;
        r.cx = 512;
        r.dx = 65000;
    } else {
        r.ax = 1;
        r.bx = static_cast<uint16_t>(std::min<int64_t>(free_bytes / 512, 0xFFFF));
        r.cx = 512;
        r.dx = 0xFFFF;
    }
}

// 3Bh: change the current directory of a drive to DS:DX.
void Dos::dos_3Bh_chdir(pc::Regs& r) {
    std::string path = m_.read_asciz(r.ds, r.dx);
    // "SUB\" names SUB; "\" and "C:\" stay the root.
    if (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    Resolved res;
    uint16_t e = resolve(path, res);
    if (e) return fail(r, e);
    if (!res.exists || !res.is_dir) return fail(r, E_PATH_NOT_FOUND);
    std::string rel = res.name.empty() ? "" : res.dos_path.substr(3);
    if (rel.size() > 63) return fail(r, E_PATH_NOT_FOUND);
    drives_[res.drive].cwd = rel;
    ok(r);
}

// 47h: current directory of drive DL (0 default, 1 A:) into DS:SI, without
// drive and leading backslash.
void Dos::dos_47h_get_cwd(pc::Regs& r) {
    int d = r.dl == 0 ? cur_drive_ : r.dl - 1;
    if (d < 0 || d >= 26 || drives_[d].host.empty()) return fail(r, E_INVALID_DRIVE);
    m_.write_asciz(r.ds, r.si, drives_[d].cwd);
    r.ax = 0x0100;
    ok(r);
}

// int 24h: DOS's own critical-error handler, there when no program set one:
// its message and question on the console, and no one to answer it here:
// fail the call.
void Dos::int24h_critical_error(pc::Regs& r) {
    if (!(r.ah & 0x80)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "\r\nNot ready %s drive %c\r\nAbort, Retry, Fail?",
                      (r.ah & 1) ? "writing" : "reading", 'A' + (r.al & 31));
        m_.console_write(buf);
        m_.console_write("F\r\n");
    }
    r.al = 3;
}

}  // namespace sim
