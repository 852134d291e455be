// pakr's command line, on the host: the input chooses what stands in a
// scratch directory (six names, each absent, a regular file, a read-only
// one, one without any permission, a directory, a FIFO, a symbolic link to
// one of the others or to nothing) and the arguments (one to three, each
// one of those names, a new one or an overlong one, spelled plainly, as
// "./NAME", "D/../NAME", "NAME/" or "NOPE/NAME"; or an empty argument, or
// "-h" / "--help" alone); the rest of the input is the files' contents.
//
// Checked: the exit code and its message agree; a successful run wrote the
// compressed source to the destination, which was a regular file the user
// may write or nothing; nothing else changed, and after a failure nothing
// at all; no temporary file is left.  Every path is inside the scratch
// directory.  A source that is a FIFO would wait for a writer: such inputs
// are skipped.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tools/pakr/pakr.h"

namespace q7fuzz {

namespace {

namespace fs = std::filesystem;

const char* const NAMES[] = {"A.TXT", "A.TX_", "B", "B._", "C.BIN", "D"};
enum : unsigned { N_NAMES = 6 };
enum Kind : unsigned { ABSENT, REGULAR, READ_ONLY, NO_PERMISSION, DIRECTORY, FIFO, LINK, DANGLING, N_KINDS };
enum : size_t { CONTENT_MAX = 4096 };

std::string g_dir;

void remove_dir() {
    std::error_code ec;
    if (!g_dir.empty()) fs::remove_all(g_dir, ec);
}

// One scratch directory per process, emptied for every input.
const std::string& scratch() {
    if (g_dir.empty()) {
        std::string base;
        if (const char* t = getenv("Q7_FUZZ_TMP")) base = t;
        else if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        else base = "/tmp";
        std::string tmpl = base + "/q7pakr-XXXXXX";
        if (!mkdtemp(&tmpl[0])) {
            perror(tmpl.c_str());
            abort();
        }
        g_dir = tmpl;
        atexit(remove_dir);
    }
    return g_dir;
}

std::string read_all(const std::string& path, bool* ok = nullptr) {
    std::ifstream f(path, std::ios::binary);
    if (ok) *ok = (bool)f;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Everything under the scratch directory, by relative path: type, mode,
// inode, link target or contents.  Links are not followed.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string p = it->path().string();
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) continue;
        std::string d = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) {
            std::error_code e2;
            d += " -> " + fs::read_symlink(p, e2).string();
        } else if (S_ISREG(st.st_mode)) {
            bool ok;
            std::string c = read_all(p, &ok);
            d += ok ? " " + c : " (unreadable)";
        }
        all[p.substr(dir.size() + 1)] = d;
    }
    return all;
}

// What the user may replace: a regular file with a write permission bit
// (all files here are the user's own; for root any write bit counts).
bool replaceable(const std::string& d) {
    unsigned mode = (unsigned)std::strtoul(d.c_str(), nullptr, 10);
    if (!S_ISREG(mode)) return false;
    return geteuid() == 0 ? (mode & 0222) != 0 : (mode & 0200) != 0;
}

std::string base_name(const std::string& p) {
    size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

}  // namespace

void pakr_command_run(const uint8_t* data, size_t size) {
    Reader r(data, size);
    const std::string& dir = scratch();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);

    unsigned kinds[N_NAMES], targets[N_NAMES];
    for (unsigned i = 0; i < N_NAMES; i++) {
        uint8_t k = r.u8();
        kinds[i] = k % N_KINDS;
        targets[i] = (k / N_KINDS) % N_NAMES;
    }
    unsigned argc = 1 + r.u8() % 4;
    struct Arg {
        uint8_t sel, form;
    } picks[3];
    for (unsigned i = 0; i + 1 < argc; i++) picks[i] = {r.u8(), r.u8()};
    std::string content((const char*)r.rest(), r.left() < CONTENT_MAX ? r.left() : CONTENT_MAX);

    for (unsigned i = 0; i < N_NAMES; i++) {
        std::string p = dir + "/" + NAMES[i];
        switch (kinds[i]) {
        case REGULAR:
        case READ_ONLY:
        case NO_PERMISSION: {
            std::ofstream(p, std::ios::binary) << NAMES[i] << content;
            if (kinds[i] != REGULAR) chmod(p.c_str(), kinds[i] == READ_ONLY ? 0444 : 0);
            break;
        }
        case DIRECTORY: mkdir(p.c_str(), 0755); break;
        case FIFO: mkfifo(p.c_str(), 0644); break;
        case LINK: symlink(NAMES[targets[i]], p.c_str()); break;
        case DANGLING: symlink("NOWHERE", p.c_str()); break;
        default: break;
        }
    }

    std::vector<std::string> args = {"pakr"};
    bool help = false;
    for (unsigned i = 0; i + 1 < argc; i++) {
        unsigned sel = picks[i].sel % 16;
        if (sel == 7) {
            args.push_back("");
            continue;
        }
        // Bare only as the one argument: anywhere else they would be names
        // outside the scratch directory.
        if ((sel == 8 || sel == 9) && argc == 2) {
            args.push_back(sel == 8 ? "-h" : "--help");
            help = true;
            continue;
        }
        std::string name = sel < N_NAMES ? NAMES[sel]
                           : sel == 6    ? "NEW.BIN"
                           : sel == 8    ? "-h"
                           : sel == 9    ? "--help"
                           : sel == 10   ? std::string(260, 'x')
                                         : NAMES[sel % N_NAMES];
        static const char* const FORMS[] = {"", "./", "D/../", "", "NOPE/"};
        unsigned form = picks[i].form % 5;
        args.push_back(dir + "/" + FORMS[form] + name + (form == 3 ? "/" : ""));
    }
    // A FIFO as source blocks until something writes to it.
    struct stat st;
    if (argc >= 2 && !help && stat(args[1].c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return;

    bool src_ok = false;
    std::string src = argc >= 2 && !help ? read_all(args[1], &src_ok) : "";
    auto before = snapshot(dir);

    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    char *out_buf = nullptr, *err_buf = nullptr;
    size_t out_len = 0, err_len = 0;
    FILE* out = open_memstream(&out_buf, &out_len);
    FILE* err = open_memstream(&err_buf, &err_len);
    if (!out || !err) finding("open_memstream failed");
    int rc = pakr::command((int)argc, argv.data(), out, err);
    fclose(out);
    fclose(err);
    std::string said_out(out_buf, out_len), said_err(err_buf, err_len);
    free(out_buf);
    free(err_buf);

    auto after = snapshot(dir);
    for (const auto& e : after)
        if (e.first.find(".pakr-") != std::string::npos) finding("temporary file %s left", e.first.c_str());

    switch (rc) {
    case 0:
        if (!said_err.empty()) finding("exit 0 with a message: %s", said_err.c_str());
        if (help != !said_out.empty()) finding("usage shown: %d, asked for: %d", !said_out.empty(), help);
        break;
    case 1:
        if (said_err.compare(0, 6, "pakr: ") != 0 || said_err.back() != '\n' ||
            said_err.find('\n') != said_err.size() - 1)
            finding("exit 1 with the message \"%s\"", said_err.c_str());
        break;
    case 2:
        if (said_err.compare(0, 17, "usage: pakr SOURC") != 0) finding("exit 2 without the usage: %s", said_err.c_str());
        break;
    default: finding("exit code %d", rc);
    }
    if (rc != 0 || help) {
        if (after != before) finding("exit %d, but the directory changed", rc);
        return;
    }

    // Written: the compressed source, at the destination's name.
    std::string dest = argc == 3 ? args[2] : pakr::compressed_name(args[1]).name;
    std::string key = base_name(dest);
    if (key.empty()) finding("wrote to %s, which ends in a slash", dest.c_str());
    if (!src_ok) finding("wrote %s from an unreadable source", dest.c_str());
    auto old = before.find(key);
    if (old != before.end() && !replaceable(old->second))
        finding("replaced %s, which was %s", key.c_str(), old->second.substr(0, 40).c_str());
    std::string got = read_all(dir + "/" + key);
    if (got != szdd::compress(src, pakr::stored_char_for(args[1])))
        finding("%s does not hold the compressed source (%zu bytes)", key.c_str(), got.size());
    before.erase(key);
    after.erase(key);
    if (after != before) finding("more changed than %s", key.c_str());
}

void pakr_command_seeds(std::vector<std::string>& out) {
    // Kinds of A.TXT A.TX_ B B._ C.BIN D, argument count, picks, contents.
    auto seed = [&](std::vector<uint8_t> head, const std::string& content) {
        out.push_back(std::string(head.begin(), head.end()) + content);
    };
    const std::string text = "some text, some text, some text to compress\r\n";
    seed({REGULAR, ABSENT, REGULAR, ABSENT, ABSENT, DIRECTORY, 1, 0, 0}, text);         // pakr A.TXT
    seed({REGULAR, REGULAR, ABSENT, ABSENT, ABSENT, ABSENT, 2, 0, 0, 1, 1}, text);      // pakr A.TXT ./A.TX_
    seed({REGULAR, FIFO, ABSENT, ABSENT, ABSENT, ABSENT, 1, 0, 0}, text);               // over a FIFO
    seed({REGULAR, LINK + 8 * 4, ABSENT, ABSENT, REGULAR, ABSENT, 1, 0, 0}, text);      // over a link
    seed({REGULAR, DANGLING, ABSENT, ABSENT, ABSENT, ABSENT, 2, 0, 0, 1, 0}, text);     // over a dangling link
    seed({REGULAR, READ_ONLY, ABSENT, ABSENT, ABSENT, ABSENT, 1, 0, 0}, text);          // over a read-only file
    seed({REGULAR, NO_PERMISSION, ABSENT, ABSENT, ABSENT, ABSENT, 1, 0, 0}, text);      // over no permission
    seed({ABSENT, ABSENT, REGULAR, ABSENT, ABSENT, DIRECTORY, 2, 2, 0, 4, 2}, text);    // B to D/../C.BIN
    seed({REGULAR, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, 2, 0, 0, 0, 0}, text);       // the source itself
    seed({REGULAR, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, 1, 8, 0}, "");               // -h
    seed({REGULAR, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, 3, 0, 0, 6, 0, 7, 0}, "");   // three arguments
    seed({REGULAR, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, 2, 0, 3, 10, 0}, text);      // overlong, trailing slash
}

}  // namespace q7fuzz
