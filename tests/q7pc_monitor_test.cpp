// q7pc's --monitor: EDID files (binary, and the hexadecimal text that
// Debian's edid-decode prints and reads, checked against edid-decode
// itself), the monitor's faults, and the Q7DDC command's report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "hztune/hw/ddc.h"
#include "hztune/hw/ddc_page.h"
#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/monitor_option.h"

namespace {

using Bytes = std::vector<uint8_t>;
using simtest::Q7pcRun;
using simtest::run_host_command;
using simtest::run_q7pc;

// Each test gets a scratch directory of its own, so the fixed file names below can't meet another
// test's files.
class MonitorFileTest : public ::testing::Test {
protected:
    // Binary mode keeps CR LF, NUL and bytes above 7Fh as given, and truncation lets a loop write
    // the same name again with shorter data. The stream closes as the function returns, so the
    // path can be read at once.
    std::string file(const std::string& name, const std::string& data) {
        std::string p = dir_ + "/" + name;
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << data;
        return p;
    }
    // Built from the iterator pair, not from a C string: an EDID block begins with a NUL byte, at
    // which a C string would end.
    static std::string raw(const Bytes& b) { return std::string(b.begin(), b.end()); }
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The bytes in hexadecimal, `per_line` a line, spaced or run together.
    static std::string hex(const Bytes& b, size_t per_line, bool spaced) {
        // Only a full line gets a line end. 128 bytes at 16 a line give eight lines, each ended,
        // so callers can append text directly; 100 bytes give six such lines and a last one of 4
        // bytes, which ends in a space when spaced and has no line end.
        std::string s;
        char buf[4];
        for (size_t i = 0; i < b.size(); i++) {
            // Two digits and the terminating NUL take three of the four characters. The leading
            // zero matters: run together, a byte printed as one digit would shift all digits after
            // it.
            std::snprintf(buf, sizeof buf, "%02x", b[i]);
            s += buf;
            s += (i % per_line == per_line - 1) ? "\n" : spaced ? " " : "";
        }
        return s;
    }
    // Has to stay declared before dir_, whose initialiser calls path() on it: members are
    // initialised in the order of their declaration.
    ScratchDir scratch_{"q7mon"};
    const std::string dir_ = scratch_.path();
};

// The default EDID with an extension block behind it, 256 bytes in all. Both blocks end in a
// checksum of their own, so each is fixed after its last change.
Bytes two_blocks() {
    Bytes e = sim::default_edid();
    // Byte 126 of the base block counts the extension blocks that follow. The checksum in byte 127
    // covers it and has to be made again.
    e[126] = 1;
    sim::fix_edid_checksum(e.data());
    Bytes ext(128, 0);
    ext[0] = 0x02;
    ext[1] = 0x03;
    // Stops before byte 127, the checksum's place. XOR with a constant gives each position a
    // different value (5Eh at 4, 5Fh at 5), so a byte lost, doubled or moved shows in a
    // comparison.
    for (int i = 4; i < 127; i++) ext[i] = (uint8_t)(i ^ 0x5A);
    sim::fix_edid_checksum(ext.data());
    e.insert(e.end(), ext.begin(), ext.end());
    return e;
}

TEST_F(MonitorFileTest, EdidDecodesOwnOutputReadsBackAsTheBytes) {
    // edid-decode run on a binary block prints the hex dump and its
    // decoding, the form of the real monitors' files; ours reads the same
    // bytes out of it, and so does edid-decode itself.
    for (const Bytes& edid : {sim::default_edid(), two_blocks()}) {
        SCOPED_TRACE(edid.size());
        std::string bin = file("in.bin", raw(edid));
        // Needs edid-decode on the host: without it the output is empty and the next check ends
        // the test. Its standard error is dropped so that no warnings get into the text that is
        // read back.
        Q7pcRun decoded = run_host_command("edid-decode " + bin + " 2>/dev/null");
        // Both parts have to be there, the dump and the decoding; with the dump alone the reader
        // would not be tried on the text it has to pass over.
        ASSERT_NE(decoded.out.find("edid-decode (hex):"), std::string::npos) << decoded.out;
        ASSERT_NE(decoded.out.find("Block 0"), std::string::npos) << decoded.out;
        std::string text = file("decoded.txt", decoded.out);
        Bytes ours;
        std::string error;
        ASSERT_TRUE(q7pc::read_edid_file(text, ours, error)) << error;
        EXPECT_EQ(ours, edid);
        Q7pcRun back = run_host_command("edid-decode " + text + " " + dir_ + "/back.bin >/dev/null 2>&1");
        // The file's content is the check on this run. If nothing is written, read() gives an
        // empty string in the first round and the first round's 128 bytes in the second, and
        // neither equals the bytes wanted.
        EXPECT_EQ(read(dir_ + "/back.bin"), raw(ours));
    }
}

TEST_F(MonitorFileTest, TextForms) {
    Bytes one = sim::default_edid(), two = two_blocks();
    struct {
        const char* what;
        std::string text;
        Bytes want;
    } cases[] = {
        {"spaced, 16 a line", hex(one, 16, true), one},
        {"run together, 16 a line", hex(one, 16, false), one},
        {"spaced with CR LF line ends", [&] {
             // Each line end becomes CR LF and the rest is copied as it is.
             std::string t = hex(one, 16, true), out;
             for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }(),
         one},
        {"a heading, a blank line, then the bytes", "edid-decode (hex):\n\n" + hex(one, 16, true), one},
        {"the bytes, then a decoding", hex(one, 16, true) + "\n----------------\n\nBlock 0, Base EDID:\n  ab cd\n", one},
        {"two blocks apart by a blank line", hex(Bytes(two.begin(), two.begin() + 128), 16, true) + "\n" +
                                                 hex(Bytes(two.begin() + 128, two.end()), 16, true),
         two},
        // The form some collected files have: the bytes run together under a
        // heading of their own, then the same bytes again spaced under
        // edid-decode's heading; the first block counts.
        {"run together first, then spaced under a heading",
         "\nEDID (hex):\n" + hex(one, 16, false) + "\nedid-decode (hex):\n\n" + hex(one, 16, true), one},
        // A text is judged by its hexadecimal lines: a byte-order mark at
        // the start, bytes outside ASCII or control characters around the
        // lines make no binary file of it.
        {"UTF-8 byte-order mark first", "\xEF\xBB\xBF" + hex(one, 16, true), one},
        {"byte-order mark, then a heading", "\xEF\xBB\xBF" "edid-decode (hex):\n\n" + hex(one, 16, true), one},
        {"UTF-8 in the decoding after the bytes",
         hex(one, 16, true) + "\n----\n\n  Maximum image size: 28 cm \xC3\x97 21 cm\n  \xC2\xB5s\n", one},
        {"UTF-8 in a heading before the bytes", "EDID \xE2\x80\x94 Q7 View 14:\n" + hex(one, 16, true), one},
        {"a terminal's colour codes and a NUL after the bytes",
         hex(one, 16, true) + "\x1B[1mBlock 0\x1B[0m\n\x01\x02" + std::string(1, '\0') + "\xFF\n", one},
        {"hexadecimal-looking words in the decoding after the bytes",
         hex(one, 16, true) + "----------------\n\nab\ncafe 00\n", one},
        {"32 bytes a line, tab-indented", [&] {
             std::string t = hex(one, 32, false), out = "EDID:\n\t";
             // A tab goes in after each line end, so the fourth and last line of bytes is followed
             // by a line with nothing but a tab. Neither that line nor the GAMMA line may count as
             // bytes.
             for (char c : t) out += c == '\n' ? std::string("\n\t") : std::string(1, c);
             return out + "\nGAMMA: 1.0\n";
         }(),
         one},
    };
    // `got` still holds the first result when the file is read, so a reader that appended to it
    // instead of replacing it would give twice the bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes got;
        std::string error;
        EXPECT_TRUE(q7pc::parse_edid_text(c.text, got, error)) << error;
        EXPECT_EQ(got, c.want);
        // The same text in a file.
        EXPECT_TRUE(q7pc::read_edid_file(file("t.txt", c.text), got, error)) << error;
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(MonitorFileTest, BadFilesAreRefusedWithAReason) {
    Bytes one = sim::default_edid();
    // Six lines of 16 bytes and one of 4: well-formed text whose only trouble is that it isn't a
    // whole number of 128-byte blocks.
    std::string cut = hex(Bytes(one.begin(), one.begin() + 100), 16, true);
    // The files are all written while this table is built, before the first is read, so each needs
    // a name of its own. In the odd-digit case the two halves would add up to 128 bytes if the
    // line \"0ff\" were just passed over; the 64 in the message shows that reading stopped there.
    struct {
        const char* what;
        std::string path;
        const char* says;
    } cases[] = {
        {"no such file", dir_ + "/missing.bin", "No such file or directory"},
        {"a directory", dir_, "not a file"},
        {"empty", file("empty.txt", ""), "no EDID bytes"},
        {"text without hexadecimal lines", file("words.txt", "Block 0, Base EDID:\n  Manufacturer: XYZ\n"), "no EDID bytes"},
        {"100 bytes of hex", file("cut.txt", cut), "100 bytes"},
        {"129 bytes of hex", file("long.txt", hex(one, 16, true) + "ff\n"), "129 bytes"},
        {"a line with an odd digit ends the bytes", file("odd.txt", hex(Bytes(one.begin(), one.begin() + 64), 16, true) + "0ff\n" + hex(Bytes(one.begin() + 64, one.end()), 16, true)), "64 bytes"},
        {"binary of 100 bytes", file("cut.bin", raw(Bytes(one.begin(), one.begin() + 100))), "100 bytes"},
        {"binary of 200 bytes", file("odd.bin", raw(one) + raw(Bytes(one.begin(), one.begin() + 72))), "200 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes got;
        std::string error;
        EXPECT_FALSE(q7pc::read_edid_file(c.path, got, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // rfind with position 0 matches at the start only, so this asks that the message begin
        // with the path.
        EXPECT_EQ(error.rfind(c.path, 0), 0u) << "the message names the file: " << error;
    }
}

// A word that looks like hexadecimal bytes beside the dump is named by its
// line (1 the first), whatever else it does to the count.
TEST_F(MonitorFileTest, AStrayHexadecimalWordIsNamedByItsLine) {
    Bytes one = sim::default_edid();
    std::string dump = hex(one, 16, true);                 // lines 1-8
    // The dump again, cut into its eight lines, for the cases that put something between or inside
    // them. lines[i] is line i + 1 of the dump and keeps its line end.
    std::string lines[8];
    for (int i = 0; i < 8; i++) lines[i] = hex(Bytes(one.begin() + 16 * i, one.begin() + 16 * (i + 1)), 16, true);
    // Lines from `from` up to but not including `to`, so join(0, 4) and join(4, 8) together make
    // the whole dump.
    auto join = [&](int from, int to) {
        std::string t;
        for (int i = from; i < to; i++) t += lines[i];
        return t;
    };
    struct {
        const char* what;
        std::string text;
        std::vector<std::string> says;
    } cases[] = {
        {"a word right after the dump", dump + "ab\n", {"line 9 (\"ab\")", "129 bytes"}},
        {"a word after a blank line", dump + "\nbe ef\n", {"line 10 (\"be ef\")"}},
        {"a word right before the dump", "cafe\n" + dump, {"line 1 (\"cafe\")"}},
        {"a word among the dump's lines", join(0, 4) + "ab\n" + join(4, 8), {"line 5 (\"ab\")", "128 without"}},
        {"a whole line too many", dump + lines[0], {"line 9 (\"00 ff", "144 bytes with it"}},
        {"a word before the dump's heading", "Collected in\n2021\nedid-decode (hex):\n\n" + dump,
         {"line 2 (\"2021\")", "line 5"}},
        {"a byte too many on a line", join(0, 7) + lines[7].substr(0, lines[7].size() - 1) + " 77\n",
         {"line 8 holds 17", "other lines hold 16"}},
        {"a byte missing on a line", join(0, 2) + lines[2].substr(3) + join(3, 8), {"line 3 holds 15"}},
        {"with a byte-order mark, the lines counted from the text's first", "\xEF\xBB\xBF" "EDID:\n" + dump + "00\n",
         {"line 10 (\"00\")"}},
        {"a long word cut in the message", dump + std::string(60, 'a') + "\n", {"line 9 (\"aaaa", "...\")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes got;
        std::string error;
        EXPECT_FALSE(q7pc::parse_edid_text(c.text, got, error));
        for (const std::string& w : c.says) EXPECT_NE(error.find(w), std::string::npos) << w << " in: " << error;
        // The same in a file: a text, not a binary file of the file's size.
        std::string path = file("stray.txt", c.text);
        // The path through a file first has to decide between text and binary, then give the same
        // reasons as the parser called directly.
        EXPECT_FALSE(q7pc::read_edid_file(path, got, error));
        for (const std::string& w : c.says) EXPECT_NE(error.find(w), std::string::npos) << w << " in: " << error;
        EXPECT_EQ(error.find("binary"), std::string::npos) << error;
    }
}

// Which files are text: those that start with a byte-order mark, and those
// with a line of hexadecimal bytes before any NUL byte; without such a line,
// those of printable ASCII, tabs and line ends only.
TEST(EdidFileKind, TextOrBinary) {
    // A string of length one. Written inside a literal, the NUL would end the text when the
    // literal is converted to std::string.
    const std::string NUL(1, '\0');
    std::string edid = [] {
        Bytes e = sim::default_edid();
        return std::string(e.begin(), e.end());
    }();
    // The seven bytes of \"\\n00 ff\\n\" replace bytes 64 to 70 of the EDID, so that case is still
    // 128 bytes long. What decides it is the NUL at the block's start, ahead of the line.
    const struct {
        const char* what;
        std::string data;
        bool text;
    } cases[] = {
        {"empty", "", true},
        {"ASCII words", "no EDID here\r\n\tindented\n", true},
        {"hexadecimal lines", "00 ff\n", true},
        {"a byte-order mark alone", "\xEF\xBB\xBF", true},
        {"a byte-order mark before binary bytes", "\xEF\xBB\xBF" + edid, true},
        {"UTF-8 words, then a hexadecimal line", "\xC3\xA9t\xC3\xA9\n00 ff\n", true},
        {"a hexadecimal line, then anything", "00 ff\n" + NUL + "\x01\xFE\n", true},
        {"a binary EDID", edid, false},
        {"a binary EDID whose bytes hold a hexadecimal-looking line", edid.substr(0, 64) + "\n00 ff\n" + edid.substr(71), false},
        {"128 bytes of zeros", std::string(128, '\0'), false},
        {"128 bytes FFh", std::string(128, '\xFF'), false},
        {"UTF-8 words without hexadecimal lines", "\xC3\xA9t\xC3\xA9\n", false},
        {"a control byte among words", "abc\x01xyz\n", false},
        {"a NUL before the hexadecimal line", "x" + NUL + "\n00 ff\n", false},
        {"a NUL on the hexadecimal line's line", "00 ff" + NUL + "\n", false},
        {"a byte-order mark cut short", "\xEF\xBB", false},
    };
    for (const auto& c : cases) EXPECT_EQ(q7pc::edid_file_is_text(c.data), c.text) << c.what;
}

// A binary file of whole blocks is served as it is, whatever it holds: no
// header, no NUL, a line end among its bytes.
TEST_F(MonitorFileTest, BinaryFiles) {
    Bytes random(256);
    // A fixed seed, so that each run tries the same bytes and a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits, and bits 16 to 23 are taken because the low bits of
    // such a generator repeat after a few steps.
    uint32_t seed = 7;
    for (uint8_t& b : random) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    // Without this the kind of file would be left to the generator: a NUL as the first byte rules
    // out a byte-order mark and any hexadecimal line before it.
    random[0] = 0;
    // No NUL here at all. The FFh bytes, which are not printable ASCII, make it binary, and the
    // line end at byte 5 must come back unchanged.
    Bytes no_header(128, 0xFF);
    no_header[5] = '\n';
    // A line of hexadecimal digits among a binary EDID's bytes, after its
    // header's NUL, makes no text of it.
    Bytes hex_inside = sim::default_edid();
    const char line[] = "\n00 ff\n";
    // Seven characters, without the literal's closing NUL, over bytes 64 to 70. The block's
    // checksum is not made again: the reader has to hand over the bytes whether or not they add
    // up.
    std::copy(line, line + 7, hex_inside.begin() + 64);
    for (const Bytes& edid : {sim::default_edid(), two_blocks(), Bytes(128, 0), no_header, random, hex_inside}) {
        Bytes got;
        std::string error;
        ASSERT_TRUE(q7pc::read_edid_file(file("e.bin", raw(edid)), got, error)) << error;
        EXPECT_EQ(got, edid);
    }
}

// The items of the values of --monitor and --adapter: every comma splits, an
// empty item stays (for the parsers to refuse).
TEST(MonitorOption, SplitItems) {
    // A value with n commas gives n + 1 items, so the empty value gives one empty item and a lone
    // comma gives two.
    const struct {
        const char* value;
        std::vector<std::string> items;
    } cases[] = {
        {"", {""}},
        {"none", {"none"}},
        {"stretch=5,nak-after=3", {"stretch=5", "nak-after=3"}},
        {"stretch=5,", {"stretch=5", ""}},
        {",stuck-low", {"", "stuck-low"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(q7pc::split_items(c.value), c.items) << "'" << c.value << "'";
}

TEST_F(MonitorFileTest, Settings) {
    // Two blocks, so that the whole file, extension included, is seen to arrive in the
    // configuration.
    std::string path = file("mon.bin", raw(two_blocks()));
    using D = sim::MonitorConfig::Damage;
    // The columns hold the complete result, so a setting that also changed another one's field
    // would show. Fields not named in the value keep their defaults: an answer of -1 without
    // nak-after, and an empty edid without a file.
    struct {
        std::string value;
        bool present;
        bool low, high;
        uint32_t stretch;
        D damage;
        int64_t answer;
        size_t edid;
    } cases[] = {
        {"none", false, false, false, 0, D::NONE, -1, 0},
        {"stuck-low", true, true, false, 0, D::NONE, -1, 0},
        {"stuck-high", true, false, true, 0, D::NONE, -1, 0},
        {"stretch=1", true, false, false, 1, D::NONE, -1, 0},
        {"stretch=65536", true, false, false, 65536, D::NONE, -1, 0},
        {"damaged=header", true, false, false, 0, D::HEADER, -1, 0},
        {"damaged=checksum", true, false, false, 0, D::CHECKSUM, -1, 0},
        {"nak-after=0", true, false, false, 0, D::NONE, 0, 0},
        {"nak-after=127", true, false, false, 0, D::NONE, 127, 0},
        {path, true, false, false, 0, D::NONE, -1, 256},
        {"stretch=20," + path + ",damaged=checksum", true, false, false, 20, D::CHECKSUM, -1, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::optional<sim::MonitorConfig> m;
        std::string error;
        // \"none\" is a success that leaves `m` empty. Whether a value is valid and whether there
        // is a monitor are two separate answers.
        ASSERT_TRUE(q7pc::parse_monitor(c.value, m, error)) << error;
        // ASSERT, not EXPECT: the lines below dereference `m`, which must not happen when it is
        // empty.
        ASSERT_EQ(m.has_value(), c.present);
        if (!c.present) continue;
        EXPECT_EQ(m->stuck_low, c.low);
        EXPECT_EQ(m->stuck_high, c.high);
        EXPECT_EQ(m->stretch, c.stretch);
        EXPECT_EQ(m->damage, c.damage);
        EXPECT_EQ(m->answer_bytes, c.answer);
        EXPECT_EQ(m->edid.size(), c.edid);
        if (c.edid) {
            EXPECT_EQ(m->edid, two_blocks());
        }
    }
    // A word that is no setting and has no '=' is taken as a file name, which is why the misspelt
    // \"stuck-lo\" is answered with a missing file, while \"colour=blue\" is called an unknown
    // setting. The trailing comma in the last case gives an empty item, which is refused.
    struct {
        std::string value;
        const char* says;
    } bad[] = {
        {"stretch=", "stretch= wants"},
        {"stretch=0", "stretch= wants"},
        {"stretch=x", "stretch= wants"},
        {"nak-after=-1", "nak-after= wants"},
        {"damaged=both", "damaged= wants header or checksum"},
        {"none,stuck-low", "'none'"},
        {"stuck-low,stuck-high", "exclude each other"},
        {"colour=blue", "unknown monitor setting 'colour=blue'"},
        {"stuck-lo", "stuck-lo: No such file"},
        {path + "," + path, "one EDID file at most"},
        {"stretch=5,", "an empty item"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.value);
        std::optional<sim::MonitorConfig> m;
        std::string error;
        EXPECT_FALSE(q7pc::parse_monitor(c.value, m, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// --- q7pc and Q7DDC --------------------------------------------------------------------

// The Q7DDC report: the two answers, read_edid's port accesses and the
// block's bytes.
struct Report {
    // Each is the first word after its key, and empty when the key is not in the output. `read`
    // can therefore be \"not\", the start of a longer answer, which the test below keeps apart
    // from \"no\".
    std::string present, read, read_accesses;
    Bytes block;
};
// Takes the report apart by its fixed words. From \"read_edid: yes (1234 port accesses)\" it gets
// \"yes\" and \"1234\".
Report report(const std::string& out) {
    Report r;
    auto value = [&](const std::string& key) {
        size_t at = out.find(key + ": ");
        if (at == std::string::npos) return std::string();
        size_t from = at + key.size() + 2;
        // If nothing ends the word, find_first_of gives npos and substr cuts the huge length down
        // to the rest of the output.
        return out.substr(from, out.find_first_of(" \r\n", from) - from);
    };
    r.present = value("ddc_present");
    r.read = value("read_edid");
    std::smatch m;
    // The count stays empty unless it stands in parentheses right after a one-word answer.
    if (std::regex_search(out, m, std::regex("read_edid: [a-z]+ \\(([0-9]+) port accesses\\)")))
        r.read_accesses = m[1];
    // Without this heading the block stays empty. With it the block always has 128 bytes, since a
    // dump cut short is filled up with zeros.
    size_t at = out.find("EDID block (128 bytes):");
    if (at != std::string::npos) {
        size_t p = out.find('\n', at) + 1;
        // Three characters a byte: two digits and one separator, be it a space or a line end. A
        // dump with two-character line ends or indented lines would be read out of step.
        for (int i = 0; i < 128 && p + 2 <= out.size(); i++, p += 3)
            r.block.push_back((uint8_t)std::stoul(out.substr(p, 2), nullptr, 16));
        while (r.block.size() < 128) r.block.push_back(0);
    }
    return r;
}

// read_edid's port accesses against the Q7 board with the monitor that
// --monitor's `text` describes (the default one for ""), after ddc_present
// as Q7DDC calls them, on a machine of this process.
uint64_t read_edid_accesses(const std::string& text) {
    // Starts as the default monitor; parse_monitor replaces it, and for \"none\" empties it, so
    // that nothing is attached below.
    std::optional<sim::MonitorConfig> config = sim::MonitorConfig{};
    std::string error;
    if (!text.empty()) {
        EXPECT_TRUE(q7pc::parse_monitor(text, config, error)) << error;
    }
    sim::Machine m;
    // A stretched clock can take millions of port accesses, and here only their number is wanted.
    m.set_event_logging(false);
    // The count is compared with the one q7pc prints, so this board has to behave on the DDC lines
    // as q7pc's does.
    sim::Q7& q7 = m.attach_q7(sim::Q7Config::q7_2mb());
    if (config) q7.attach_monitor(*config);
    uint64_t spent = 0;
    m.run_native("C:\\Q7DDC.EXE", "", [&] {
        // hztune's DDC state belongs to the process, not to the machine, so without the reset a
        // case would start from what the one before it left.
        hztune::reset_ddc_state();
        EXPECT_TRUE(hztune::ddc_present());
        // Taken after ddc_present, whose own accesses are not part of the count in the report.
        uint64_t before = m.port_accesses();
        // The result is not looked at: a read that fails has a count as well, and the report shows
        // it.
        hztune::read_edid(0, pc::xfer(), hztune::DDC_EDID_LENGTH);
        spent = m.port_accesses() - before;
    });
    return spent;
}

TEST_F(MonitorFileTest, Q7ddcReportsWhatHztunesCallsGive) {
    Bytes mine = two_blocks();
    std::string path = file("mon.bin", raw(mine));
    Bytes def = sim::default_edid();
    // `read` is \"not\" where ddc_present said no. Without a monitor ddc_present still says yes,
    // and it is the failed read that tells. From a file of two blocks just the first 128 bytes are
    // reported.
    struct {
        std::string args;
        const char* present;
        const char* read;
        Bytes block;  // empty: no block printed
    } cases[] = {
        {"", "yes", "yes", def},
        {"--monitor " + path, "yes", "yes", Bytes(mine.begin(), mine.begin() + 128)},
        {"--monitor none", "yes", "no", Bytes(128, 0)},
        {"--monitor stuck-low", "no", "not", {}},
        {"--monitor stuck-high", "no", "not", {}},
        {"--monitor stretch=40", "yes", "yes", def},
        {"--monitor damaged=checksum", "yes", "no", [&] {
             // A damaged block is printed all the same. With the last byte one higher, the sum of
             // the 128 bytes leaves 1 instead of 0 modulo 256.
             Bytes b = def;
             b[127]++;
             return b;
         }()},
        {"--monitor nak-after=128", "yes", "yes", def},
        // Any bytes are served: a block without the header fails
        // read_edid's test, and the page is the old-monitor notice.
        {"--monitor " + file("ones.bin", std::string(128, '\xFF')), "yes", "no", Bytes(128, 0xFF)},
        // Too slow for a whole block within read_edid's budget: not one
        // byte comes (each bit takes 1.2 million port accesses).
        {"--monitor stretch=65535,damaged=checksum", "yes", "no", Bytes(128, 0)},
        {"--adapter chip=E1,ext=11", "no", "not", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // A fresh TMPDIR for each case, so that anything found in it afterwards was left by this
        // run of q7pc.
        std::string tmp = dir_ + "/tmp";
        std::filesystem::create_directory(tmp);
        // No --drive: a scratch C: in TMPDIR, gone at the end.
        Q7pcRun r = run_host_command("printf 'Q7DDC\\nEXIT\\n' | TMPDIR=" + tmp + " " + std::string(Q7_OUT_DIR) +
                                     "/q7pc " + c.args + " --mouse on 2>&1");
        Report rep = report(r.out);
        EXPECT_EQ(rep.present, c.present) << r.out;
        EXPECT_EQ(rep.read, c.read) << r.out;
        // With \"not\" there is no count to compare. That also keeps the --adapter case out of
        // here, whose board the function called below would not build.
        if (rep.read == "yes" || rep.read == "no") {
            // The count in full, as the machine counts it.
            std::string monitor = c.args.rfind("--monitor ", 0) == 0 ? c.args.substr(10) : "";
            // An empty text stands for the default monitor, as running q7pc without --monitor
            // does.
            uint64_t spent = read_edid_accesses(monitor);
            // The budget holds for failed reads too, including the one from a monitor too slow to
            // deliver a byte.
            EXPECT_LE(spent, hztune::DDC_READ_BUDGET);
            EXPECT_EQ(rep.read_accesses, std::to_string(spent)) << r.out;
        }
        if (!c.block.empty()) {
            EXPECT_EQ(rep.block, c.block) << r.out;
            // Then the page the DDC screen would draw: the block's, or the
            // old-monitor notice.
            static hztune::DdcPage page;
            // The page is static and still holds the case before, so both builders have to fill it
            // from the start. The expected lines come from hztune's own functions: what is tested
            // is that q7pc prints this page, not how the page is laid out.
            if (rep.read == "yes") hztune::build_ddc_page(&page, c.block.data());
            else hztune::build_old_monitor_notice(&page);
            // Heading and lines are searched for as one string, so a line that is missing, out of
            // order or parted from the others by extra output fails.
            std::string lines = "DDC page (x y colour text):\n";
            char buf[96];
            for (int16_t i = 0; i < page.count; i++) {
                hztune::format_page_line(&page, i, buf, sizeof buf);
                lines += std::string(buf) + "\n";
            }
            // An almost empty page would reduce the search to little more than the heading and let
            // it pass.
            ASSERT_GT(page.count, 10);
            EXPECT_NE(r.out.find(lines), std::string::npos) << lines << "\n" << r.out;
        } else {
            // Where no read took place, not even the headings may appear.
            EXPECT_EQ(r.out.find("EDID block"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("DDC page"), std::string::npos) << r.out;
        }
        // q7pc has ended by now, so its scratch C: has to be gone, whatever the monitor did.
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the scratch C: is left in " << tmp;
        std::filesystem::remove_all(tmp);
    }
}

// The same refusals as above, seen from the command line: exit status 2, the option's name before
// the reason, and nothing run. In \"--monitor=damaged=none\" just the first '=' ends the option's
// name. The \\x01 makes the file of 100 bytes binary; with printable characters alone it would be
// a text without EDID bytes and get another message.
TEST_F(MonitorFileTest, Q7pcRefusesABadMonitor) {
    struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--monitor " + dir_ + "/missing.txt", "No such file"},
        {"--monitor " + file("cut.bin", std::string(99, 'x') + '\x01'), "100 bytes"},
        {"--monitor stretch=no", "stretch= wants"},
        {"--monitor " + file("stray.txt", "2021\nedid-decode (hex):\n\n" + hex(sim::default_edid(), 16, true)),
         "stray.txt: line 1 (\"2021\")"},
        {"--monitor=damaged=none", "damaged= wants"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The ECHO on standard input is the probe: its word in the output would mean that the PC
        // had started before the monitor was checked.
        Q7pcRun r = run_q7pc("--drive C=" + dir_ + " " + c.args, "ECHO started\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("q7pc: --monitor: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("started"), std::string::npos) << "no PC for a bad monitor: " << r.out;
    }
    Q7pcRun help = run_q7pc("--help", "");
    for (const char* word : {"--monitor MONITOR", "stuck-low", "stretch=N", "nak-after=K", "Q7DDC"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
