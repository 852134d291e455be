// The SZDD compressor: round trips through every expander we know (a strict
// decoder here, Debian's msexpand, libmspack and UNPAKR on the simulated PC),
// the sizes against mscompress, the name rule and the pakr command.

#include <gtest/gtest.h>
#include <mspack.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/pc_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/pakr/pakr.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

std::string packed(const std::string& data, uint8_t stored = 0, pakr::Options options = {}) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(pakr::compress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out,
                               stored, options));
    return std::string(out.begin(), out.end());
}

// Runs a shell command; its exit code, with what it printed in `output`.
int shell(const std::string& cmd, std::string* output = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
    int status = pclose(p);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A decoder that holds the stream to everything the compressor promises,
// beyond what expanders need: slots 4080..4095 are never read before they
// are written, no match reads the slot it writes in the same step, the
// stream ends after a complete item, unused flag bits are 0 and the header
// is exact.  Returns the expanded bytes or, in `error`, the first breach.
std::string strict_expand(const std::string& file, std::string& error) {
    error.clear();
    if (file.size() < 14 || file.compare(0, 8, "SZDD\x88\xF0\x27\x33") != 0 || file[8] != 'A') {
        error = "bad header";
        return "";
    }
    uint32_t size = 0;
    for (int i = 0; i < 4; i++) size |= uint32_t(uint8_t(file[10 + i])) << (8 * i);
    uint8_t window[4096];
    bool written[4096];
    std::fill(window, window + 4096, ' ');
    std::fill(written, written + 4096, false);
    for (int i = 0; i < 4080; i++) written[i] = true;  // the blanks the format promises
    unsigned wpos = 4080;
    std::string out;
    size_t i = 14;
    while (i < file.size()) {
        uint8_t flags = uint8_t(file[i++]);
        int bit = 0;
        for (; bit < 8 && i < file.size(); bit++) {
            if (flags & (1 << bit)) {
                uint8_t c = uint8_t(file[i++]);
                out += char(c);
                window[wpos] = c;
                written[wpos] = true;
                wpos = (wpos + 1) & 4095;
                continue;
            }
            if (i + 1 >= file.size()) {
                error = "match cut short at offset " + std::to_string(i);
                return out;
            }
            unsigned b1 = uint8_t(file[i]), b2 = uint8_t(file[i + 1]);
            i += 2;
            unsigned p = b1 | ((b2 & 0xF0) << 4), n = (b2 & 15) + 3;
            for (unsigned k = 0; k < n; k++) {
                unsigned from = (p + k) & 4095;
                if (!written[from]) {
                    error = "reads unwritten slot " + std::to_string(from) + " at output " +
                            std::to_string(out.size());
                    return out;
                }
                if (from == wpos) {
                    error = "reads the slot it writes at output " + std::to_string(out.size());
                    return out;
                }
                uint8_t c = window[from];
                out += char(c);
                window[wpos] = c;
                written[wpos] = true;
                wpos = (wpos + 1) & 4095;
            }
        }
        if (bit < 8 && (flags >> bit) != 0) {
            error = "unused flag bits set";
            return out;
        }
    }
    if (out.size() != size) error = "header size " + std::to_string(size) + ", expanded " +
                                    std::to_string(out.size());
    return out;
}

// --- The corpus ------------------------------------------------------------

std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng() & 0xFF);
    return s;
}

// Random bytes without a blank, so that the only blanks are the ones placed.
std::string random_non_blank(size_t n, uint32_t seed) {
    std::string s = random_bytes(n, seed);
    for (auto& c : s)
        if (c == ' ') c = 'x';
    return s;
}

std::string existing_files(const std::vector<std::string>& paths, size_t want) {
    std::string s;
    for (const auto& p : paths) {
        if (s.size() >= want) break;
        if (fs::is_regular_file(p)) s += read_file(p);
    }
    return s;
}

std::string text_sample() {
    std::string s = existing_files({"/usr/include/stdio.h", "/usr/include/stdlib.h",
                                    "/usr/include/string.h", "/usr/include/unistd.h",
                                    "/usr/include/fcntl.h", "/usr/include/signal.h",
                                    "/usr/include/mspack.h", "/usr/include/gtest/gtest.h",
                                    "/usr/share/common-licenses/GPL-3"},
                                   400000);
    EXPECT_GT(s.size(), 50000u) << "too few text files on this machine";
    return s;
}

std::string binary_sample() {
    std::string s = existing_files({"/usr/bin/msexpand", "/usr/bin/mscompress", "/bin/ls",
                                    "/bin/cp", "/usr/bin/cmp", "/bin/tar"},
                                   600000);
    EXPECT_GT(s.size(), 100000u) << "too few binaries on this machine";
    return s;
}

// More than 1 MB: a shared library, text, zero-filled and random parts.
std::string large_sample() {
    std::string s = existing_files({"/usr/lib/x86_64-linux-gnu/libmspack.so.0", "/bin/ls"}, 1 << 20);
    s += text_sample();
    s += std::string(70000, '\0');
    s += random_bytes(150000, 7);
    s += binary_sample();
    return s;
}

std::string all_byte_values() {
    std::string s;
    for (int i = 0; i < 256; i++) s += char(i);
    return s;
}

std::string runs() {
    // Runs of every length up to 40 and some long ones: matches that
    // overlap what they write, down to distance 1.
    std::string s;
    for (int len = 1; len <= 40; len++) s += std::string(size_t(len), char('a' + len % 26)) + "|";
    s += std::string(5000, 'z') + std::string(100000, '\0') + std::string(20000, ' ');
    for (int i = 0; i < 3000; i++) s += "ab";
    for (int i = 0; i < 3000; i++) s += "xyz";
    return s;
}

// Blanks at the start match the window's initial blanks, also past their
// end into the first bytes written.
std::string leading_blanks() {
    return "      Indented text\n" + std::string(40, ' ') + "    more   \n" +
           std::string(17, ' ') + "x" + std::string(18, ' ') + "y";
}

// Blanks placed where the window's initial blanks go out of reach: the last
// output position that may still take 18 of them and the first that may not.
std::string blanks_at_window_edge() {
    std::string s;
    for (size_t at : {4077u, 4078u, 4079u, 4090u, 4094u, 4095u, 4096u}) {
        std::string t = random_non_blank(at, uint32_t(at));
        t += std::string(30, ' ') + random_non_blank(100, 1);
        s += t;  // each piece on its own would start at 0; keep them apart
    }
    return s;
}

// Random blocks repeated at distances around the window's size.
std::string repeats_at_window_size() {
    std::string s;
    for (size_t d : {4094u, 4095u, 4096u, 4097u}) {
        std::string r = random_bytes(d, uint32_t(d));
        s += r + r.substr(0, 100);
    }
    return s;
}

// Few distinct bytes: long search trees and many ties in the parse.
std::string two_letters() {
    std::mt19937 rng(3);
    std::string s(300000, 'a');
    for (auto& c : s) c = (rng() & 1) ? 'a' : 'b';
    return s;
}

struct Case {
    const char* name;
    std::string (*make)();
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case CORPUS[] = {
    {"Empty", [] { return std::string(); }},
    {"OneByte", [] { return std::string("A"); }},
    {"OneBlank", [] { return std::string(" "); }},
    {"SeventeenBytes", [] { return std::string("abcabcabcabcabcab"); }},
    {"AllByteValues", all_byte_values},
    {"Runs", runs},
    {"LeadingBlanks", leading_blanks},
    {"BlanksAtWindowEdge", blanks_at_window_edge},
    {"RepeatsAtWindowSize", repeats_at_window_size},
    {"TwoLetters", two_letters},
    {"Random", [] { return random_bytes(100000, 5); }},
    {"Text", text_sample},
    {"Binaries", binary_sample},
    {"LargerThan1MB", large_sample},
};

// --- Round trips -----------------------------------------------------------

class PakrRoundTrip : public PcTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        PcTest::SetUp();
        data_ = GetParam().make();
        file_ = packed(data_, 'N');
    }
    std::string data_, file_;
};

TEST_P(PakrRoundTrip, StrictDecoder) {
    std::string error;
    std::string out = strict_expand(file_, error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(out == data_) << "expanded " << out.size() << " bytes of " << data_.size();
    EXPECT_EQ(file_[9], 'N');
}

TEST_P(PakrRoundTrip, Msexpand) {
    write_file(host("IN.BI_"), file_);
    ASSERT_EQ(shell("msexpand < " + quoted(host("IN.BI_")) + " > " + quoted(host("OUT.BIN"))), 0);
    EXPECT_TRUE(read_file(host("OUT.BIN")) == data_);
}

TEST_P(PakrRoundTrip, Libmspack) {
    write_file(host("IN.BI_"), file_);
    msszdd_decompressor* d = mspack_create_szdd_decompressor(nullptr);
    ASSERT_NE(d, nullptr);
    int err = d->decompress(d, host("IN.BI_").c_str(), host("OUT.BIN").c_str());
    mspack_destroy_szdd_decompressor(d);
    ASSERT_EQ(err, MSPACK_ERR_OK);
    EXPECT_TRUE(read_file(host("OUT.BIN")) == data_);
}

TEST_P(PakrRoundTrip, UnpakrOnThePc) {
    put("IN.BI_", file_);
    ASSERT_EQ(run("UNPAKR", "C:\\IN.BI_ C:\\OUT.BIN"), 0) << output();
    EXPECT_TRUE(get("OUT.BIN") == data_) << "expanded " << get("OUT.BIN").size() << " bytes of "
                                         << data_.size();
}

TEST_P(PakrRoundTrip, NoLargerThanMscompress) {
    write_file(host("ref"), data_);
    ASSERT_EQ(shell("mscompress " + quoted(host("ref"))), 0);
    size_t theirs = read_file(host("ref_")).size();
    ASSERT_GE(theirs, 14u);
    EXPECT_LE(file_.size(), theirs);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PakrRoundTrip, ::testing::ValuesIn(CORPUS),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A shallow search cuts the match finder's trees short; the stream must
// stay right, only larger.
TEST(Pakr, ShallowSearchStaysCorrect) {
    std::string data = text_sample() + two_letters() + runs();
    std::string deep = packed(data);
    for (unsigned depth : {1u, 2u, 8u}) {
        SCOPED_TRACE(depth);
        pakr::Options o;
        o.max_depth = depth;
        std::string shallow = packed(data, 0, o);
        std::string error;
        EXPECT_TRUE(strict_expand(shallow, error) == data);
        EXPECT_EQ(error, "");
        EXPECT_GE(shallow.size(), deep.size());
    }
}

TEST(Pakr, Header) {
    std::string data(70000, 'q');
    std::string f = packed(data, 'E');
    EXPECT_EQ(f.substr(0, 14), std::string("SZDD\x88\xF0\x27\x33" "AE\x70\x11\x01\x00", 14));
    // Input the 32-bit size cannot describe is refused before it is read.
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(pakr::compress(reinterpret_cast<const uint8_t*>(data.data()),
                                size_t(pakr::MAX_INPUT) + 1, out));
    EXPECT_EQ(out.size(), 2u);
}

// --- Names -----------------------------------------------------------------

TEST(Pakr, CompressedNames) {
    struct {
        const char* in;
        const char* out;
        uint8_t stored;
    } cases[] = {
        {"HZTUNE.EXE", "HZTUNE.EX_", 'E'},
        {"hztune.exe", "hztune.ex_", 'e'},
        {"FILE.C", "FILE.C_", 0},
        {"FILE.AB", "FILE.AB_", 0},
        {"README", "README._", 0},
        {"NAME.", "NAME._", 0},
        {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR.G_", 'Z'},  // the extension starts at the first dot
        {".PROFILE", ".PROFIL_", 'E'},
        {"X.BI_", "X.BI_", '_'},
        {"disk/DRIVERS.V2/README", "disk/DRIVERS.V2/README._", 0},  // dots of directories do not count
        {"C:\\Q7.DIR\\VMSEL.COM", "C:\\Q7.DIR\\VMSEL.CO_", 'M'},
        {"A:SETUP.INF", "A:SETUP.IN_", 'F'},
        {"A:SETUP", "A:SETUP._", 0},
        {"dir.d/sub\\FONT.FO", "dir.d/sub\\FONT.FO_", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        pakr::CompressedName n = pakr::compressed_name(c.in);
        EXPECT_EQ(n.name, c.out);
        EXPECT_EQ(n.stored_char, c.stored);
        EXPECT_EQ(pakr::stored_char_for(c.in), c.stored);
    }
}

// --- The command -------------------------------------------------------------

class PakrCommand : public ::testing::Test {
protected:
    std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
    // pakr with the given arguments (already quoted); its exit code.
    int pakr(const std::string& args, const std::string& prefix = "") {
        return shell(prefix + quoted(std::string(Q7_OUT_DIR) + "/pakr") + " " + args, &output_);
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ScratchDir scratch_{"pakrtest"};
    const std::string dir_ = scratch_.path();
    std::string output_;
};

TEST_F(PakrCommand, WritesTheCompressedNameBesideTheSource) {
    std::string data = binary_sample().substr(0, 50000);
    write_file(path("HZTUNE.EXE"), data);
    struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("HZTUNE.EXE").c_str(), times, 0), 0);
    ASSERT_EQ(pakr(quoted(path("HZTUNE.EXE"))), 0) << output_;
    EXPECT_EQ(output_, "");
    EXPECT_EQ(listing(), (std::vector<std::string>{"HZTUNE.EXE", "HZTUNE.EX_"}));
    std::string f = read_file(path("HZTUNE.EX_"));
    EXPECT_TRUE(f == packed(data, 'E'));
    struct stat st;
    ASSERT_EQ(stat(path("HZTUNE.EX_").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1500000000);
}

TEST_F(PakrCommand, DestinationKeepsTheSourcesStoredCharacter) {
    write_file(path("VMSEL.COM"), "vmsel vmsel vmsel");
    write_file(path("OLD.BIN"), std::string(100000, 'o'));  // replaced whole, no tail left
    ASSERT_EQ(pakr(quoted(path("VMSEL.COM")) + " " + quoted(path("OLD.BIN"))), 0) << output_;
    EXPECT_TRUE(read_file(path("OLD.BIN")) == packed("vmsel vmsel vmsel", 'M'));
    write_file(path("README"), "read me");
    ASSERT_EQ(pakr(quoted(path("README")) + " " + quoted(path("R.EX_"))), 0) << output_;
    EXPECT_EQ(read_file(path("R.EX_"))[9], '\0');
    EXPECT_EQ(listing(), (std::vector<std::string>{"OLD.BIN", "R.EX_", "README", "VMSEL.COM"}));
}

TEST_F(PakrCommand, Usage) {
    for (const char* args : {"", "A B C", "''"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(pakr(args), 2);
        EXPECT_EQ(output_.rfind("usage: pakr SOURCE [DEST]\n", 0), 0u) << output_;
    }
    EXPECT_EQ(pakr("--help"), 0);
    EXPECT_EQ(output_.rfind("usage: pakr SOURCE [DEST]\n", 0), 0u) << output_;
}

TEST_F(PakrCommand, ReadErrors) {
    EXPECT_EQ(pakr(quoted(path("NONE.TXT"))), 1);
    EXPECT_EQ(output_, "pakr: cannot read " + path("NONE.TXT") + ": No such file or directory\n");
    fs::create_directory(path("SUB.DIR"));
    EXPECT_EQ(pakr(quoted(path("SUB.DIR"))), 1);
    EXPECT_EQ(output_, "pakr: cannot read " + path("SUB.DIR") + ": Is a directory\n");
    // A sparse file just past what the header's size can hold.
    { std::ofstream(path("HUGE.DAT")); }
    fs::resize_file(path("HUGE.DAT"), uintmax_t(pakr::MAX_INPUT) + 1);
    EXPECT_EQ(pakr(quoted(path("HUGE.DAT"))), 1);
    EXPECT_EQ(output_, "pakr: cannot read " + path("HUGE.DAT") +
                           ": larger than the 4 GB an SZDD file can hold\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"HUGE.DAT", "SUB.DIR"}));
}

TEST_F(PakrCommand, WriteErrorsLeaveNothingBehind) {
    write_file(path("A.TXT"), "some text");
    EXPECT_EQ(pakr(quoted(path("A.TXT")) + " " + quoted(path("NO/A.TX_"))), 1);
    EXPECT_EQ(output_, "pakr: cannot write " + path("NO/A.TX_") + ": No such file or directory\n");
    fs::create_directory(path("D"));
    for (const char* d : {"D", "D/"}) {
        EXPECT_EQ(pakr(quoted(path("A.TXT")) + " " + quoted(path(d))), 1);
        EXPECT_EQ(output_, "pakr: cannot write " + path(d) + ": Is a directory\n");
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"A.TXT", "D"}));
    EXPECT_TRUE(fs::is_empty(path("D")));
}

TEST_F(PakrCommand, AFailedWriteKeepsTheOldDestination) {
    // A file size limit of 8 KB makes the write fail part way (with the
    // limit's signal ignored, write() reports EFBIG).
    write_file(path("BIG.BIN"), random_bytes(100000, 9));
    write_file(path("BIG.BI_"), "the old compressed file");
    EXPECT_EQ(pakr(quoted(path("BIG.BIN")), "trap '' XFSZ; ulimit -f 8; exec "), 1);
    EXPECT_EQ(output_, "pakr: cannot write " + path("BIG.BI_") + ": File too large\n");
    EXPECT_EQ(read_file(path("BIG.BI_")), "the old compressed file");
    EXPECT_EQ(listing(), (std::vector<std::string>{"BIG.BIN", "BIG.BI_"}));
}

// Only a regular file that the user may write is replaced.  What else
// stands at DEST (a FIFO, a symbolic link wherever it points, a socket, a
// read-only file, also for root) is refused and stays exactly as it was,
// with no temporary file left beside it.  (Device nodes take the same way
// as FIFOs and sockets; no test makes one.)
TEST_F(PakrCommand, ReplacesOnlyARegularFileItMayWrite) {
    write_file(path("S.BIN"), "the source, the source, the source");
    write_file(path("OTHER.BIN"), "a file a symbolic link points to");
    fs::create_directory(path("SUBDIR"));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO, not a regular file"},
        {"link to a file", [&](const std::string& p) { fs::create_symlink(path("OTHER.BIN"), p); },
         "a symbolic link, not a regular file"},
        {"dangling link", [](const std::string& p) { fs::create_symlink("NOWHERE", p); },
         "a symbolic link, not a regular file"},
        {"link to a directory", [&](const std::string& p) { fs::create_symlink(path("SUBDIR"), p); },
         "a symbolic link, not a regular file"},
        {"socket",
         [](const std::string& p) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             struct sockaddr_un a = {};
             a.sun_family = AF_UNIX;
             ASSERT_LT(p.size(), sizeof a.sun_path);
             std::strcpy(a.sun_path, p.c_str());
             ASSERT_EQ(bind(fd, (struct sockaddr*)&a, sizeof a), 0);
             close(fd);
         },
         "a socket, not a regular file"},
        {"read-only file",
         [](const std::string& p) {
             write_file(p, "read-only");
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "Permission denied"},
        {"file without any permission",
         [](const std::string& p) {
             write_file(p, "no permission at all");
             fs::permissions(p, fs::perms::none);
         },
         "Permission denied"},
    };
    // What a destination is: type, inode, mode, link target or contents.
    auto what_is = [](const std::string& p) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) return std::string("missing");
        std::string s = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode);
        std::error_code ec;
        if (S_ISLNK(st.st_mode)) s += " -> " + fs::read_symlink(p, ec).string();
        if (S_ISREG(st.st_mode)) s += " " + read_file(p);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Named on the command line, and as the default name beside SOURCE.
        for (bool named : {true, false}) {
            const std::string dest = path(named ? "DEST.BI_" : "S.BI_");
            c.make(dest);
            std::string before = what_is(dest), target_before = read_file(path("OTHER.BIN"));
            std::vector<std::string> listing_before = listing();
            EXPECT_EQ(pakr(quoted(path("S.BIN")) + (named ? " " + quoted(dest) : "")), 1);
            EXPECT_EQ(output_, "pakr: cannot write " + dest + ": " + c.says + "\n");
            EXPECT_EQ(what_is(dest), before);
            EXPECT_EQ(read_file(path("OTHER.BIN")), target_before);
            EXPECT_TRUE(fs::is_empty(path("SUBDIR")));
            EXPECT_EQ(listing(), listing_before);
            fs::remove(dest);
        }
    }
}

TEST_F(PakrCommand, RefusesToReplaceTheSource) {
    write_file(path("X.BI_"), "already compressed, by its name");
    EXPECT_EQ(pakr(quoted(path("X.BI_"))), 1);
    EXPECT_EQ(output_, "pakr: " + path("X.BI_") + ": the destination is the source itself; give another DEST\n");
    // The same file by another name.
    write_file(path("Y.TXT"), "y");
    EXPECT_EQ(pakr(quoted(path("Y.TXT")) + " " + quoted(dir_ + "/./Y.TXT")), 1);
    EXPECT_EQ(read_file(path("X.BI_")), "already compressed, by its name");
    EXPECT_EQ(read_file(path("Y.TXT")), "y");
    EXPECT_EQ(listing(), (std::vector<std::string>{"X.BI_", "Y.TXT"}));
}

}  // namespace
