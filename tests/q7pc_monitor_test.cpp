// q7pc's --monitor: EDID files (binary, and the hexadecimal text that
// Debian's edid-decode prints and reads, checked against edid-decode
// itself), the monitor's faults, and the Q7DDC command's report.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hztune/hw/ddc_page.h"
#include "sim/hardware/monitor.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/monitor_option.h"

namespace {

using Bytes = std::vector<uint8_t>;
using simtest::Q7pcRun;
using simtest::run_host_command;
using simtest::run_q7pc;

class MonitorFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/q7mon-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& data) {
        std::string p = dir_ + "/" + name;
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << data;
        return p;
    }
    static std::string raw(const Bytes& b) { return std::string(b.begin(), b.end()); }
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The bytes in hexadecimal, `per_line` a line, spaced or run together.
    static std::string hex(const Bytes& b, size_t per_line, bool spaced) {
        std::string s;
        char buf[4];
        for (size_t i = 0; i < b.size(); i++) {
            std::snprintf(buf, sizeof buf, "%02x", b[i]);
            s += buf;
            s += (i % per_line == per_line - 1) ? "\n" : spaced ? " " : "";
        }
        return s;
    }
    std::string dir_;
};

Bytes two_blocks() {
    Bytes e = sim::default_edid();
    e[126] = 1;
    sim::fix_edid_checksum(e.data());
    Bytes ext(128, 0);
    ext[0] = 0x02;
    ext[1] = 0x03;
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
        Q7pcRun decoded = run_host_command("edid-decode " + bin + " 2>/dev/null");
        ASSERT_NE(decoded.out.find("edid-decode (hex):"), std::string::npos) << decoded.out;
        ASSERT_NE(decoded.out.find("Block 0"), std::string::npos) << decoded.out;
        std::string text = file("decoded.txt", decoded.out);
        Bytes ours;
        std::string error;
        ASSERT_TRUE(q7pc::read_edid_file(text, ours, error)) << error;
        EXPECT_EQ(ours, edid);
        Q7pcRun back = run_host_command("edid-decode " + text + " " + dir_ + "/back.bin >/dev/null 2>&1");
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
        {"32 bytes a line, tab-indented", [&] {
             std::string t = hex(one, 32, false), out = "EDID:\n\t";
             for (char c : t) out += c == '\n' ? std::string("\n\t") : std::string(1, c);
             return out + "\nGAMMA: 1.0\n";
         }(),
         one},
    };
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
    std::string cut = hex(Bytes(one.begin(), one.begin() + 100), 16, true);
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
        EXPECT_EQ(error.rfind(c.path, 0), 0u) << "the message names the file: " << error;
    }
}

TEST_F(MonitorFileTest, BinaryFiles) {
    for (const Bytes& edid : {sim::default_edid(), two_blocks()}) {
        Bytes got;
        std::string error;
        ASSERT_TRUE(q7pc::read_edid_file(file("e.bin", raw(edid)), got, error)) << error;
        EXPECT_EQ(got, edid);
    }
}

// The items of the values of --monitor and --adapter: every comma splits, an
// empty item stays (for the parsers to refuse).
TEST(MonitorOption, SplitItems) {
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
    std::string path = file("mon.bin", raw(two_blocks()));
    using D = sim::MonitorConfig::Damage;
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
        ASSERT_TRUE(q7pc::parse_monitor(c.value, m, error)) << error;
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

// The Q7DDC report: the two answers and the block's bytes.
struct Report {
    std::string present, read;
    Bytes block;
};
Report report(const std::string& out) {
    Report r;
    auto value = [&](const std::string& key) {
        size_t at = out.find(key + ": ");
        if (at == std::string::npos) return std::string();
        size_t from = at + key.size() + 2;
        return out.substr(from, out.find_first_of(" \r\n", from) - from);
    };
    r.present = value("ddc_present");
    r.read = value("read_edid");
    size_t at = out.find("EDID block (128 bytes):");
    if (at != std::string::npos) {
        size_t p = out.find('\n', at) + 1;
        for (int i = 0; i < 128 && p + 2 <= out.size(); i++, p += 3)
            r.block.push_back((uint8_t)std::stoul(out.substr(p, 2), nullptr, 16));
        while (r.block.size() < 128) r.block.push_back(0);
    }
    return r;
}

TEST_F(MonitorFileTest, Q7ddcReportsWhatHztunesCallsGive) {
    Bytes mine = two_blocks();
    std::string path = file("mon.bin", raw(mine));
    Bytes def = sim::default_edid();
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
             Bytes b = def;
             b[127]++;
             return b;
         }()},
        {"--monitor nak-after=128", "yes", "yes", def},
        {"--adapter chip=E1,ext=11", "no", "not", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string tmp = dir_ + "/tmp";
        std::filesystem::create_directory(tmp);
        // No --drive: a scratch C: in TMPDIR, gone at the end.
        Q7pcRun r = run_host_command("printf 'Q7DDC\\nEXIT\\n' | TMPDIR=" + tmp + " " + std::string(Q7_OUT_DIR) +
                                     "/q7pc " + c.args + " --mouse on 2>&1");
        Report rep = report(r.out);
        EXPECT_EQ(rep.present, c.present) << r.out;
        EXPECT_EQ(rep.read, c.read) << r.out;
        if (!c.block.empty()) {
            EXPECT_EQ(rep.block, c.block) << r.out;
            // Then the page the DDC screen would draw: the block's, or the
            // old-monitor notice.
            static hztune::DdcPage page;
            if (rep.read == "yes") hztune::build_ddc_page(&page, c.block.data());
            else hztune::build_old_monitor_notice(&page);
            std::string lines = "DDC page (x y colour text):\n";
            char buf[96];
            for (int16_t i = 0; i < page.count; i++) {
                hztune::format_page_line(&page, i, buf, sizeof buf);
                lines += std::string(buf) + "\n";
            }
            ASSERT_GT(page.count, 10);
            EXPECT_NE(r.out.find(lines), std::string::npos) << lines << "\n" << r.out;
        } else {
            EXPECT_EQ(r.out.find("EDID block"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("DDC page"), std::string::npos) << r.out;
        }
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the scratch C: is left in " << tmp;
        std::filesystem::remove_all(tmp);
    }
}

TEST_F(MonitorFileTest, Q7pcRefusesABadMonitor) {
    struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--monitor " + dir_ + "/missing.txt", "No such file"},
        {"--monitor " + file("cut.bin", std::string(99, 'x') + '\x01'), "100 bytes"},
        {"--monitor stretch=no", "stretch= wants"},
        {"--monitor=damaged=none", "damaged= wants"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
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
