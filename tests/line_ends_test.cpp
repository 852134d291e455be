// Every program's messages are DOS text lines: on the screen each line starts
// at column 0 (no staircase), and standard output redirected into a file
// gives CR LF line ends, a CR of the program's own staying a single CR.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/process.h"
#include "sim/bios/cp437.h"
#include "tests/q7_fixture.h"

namespace {

struct ProgramRun {
    const char* name;
    const char* program;
    const char* tail;
};

const ProgramRun runs[] = {
    {"hztune_help", "C:\\UTIL\\HZTUNE.EXE", "/?"},
    {"hztune_summary", "C:\\UTIL\\HZTUNE.EXE", ""},
    {"vmsel_report", "C:\\VMSEL.EXE", "3"},
    {"vmsel_usage", "C:\\VMSEL.EXE", ""},
    {"unpakr_copy", "C:\\UNPAKR.EXE", "C:\\IN.TXT C:\\OUT.TXT"},
    {"unpakr_usage", "C:\\UNPAKR.EXE", ""},
    {"sleepon_help", "C:\\SLEEPON.EXE", "/?"},
    {"sleepon_bad_option", "C:\\SLEEPON.EXE", "/X"},
};

// The lines the program means in `out`, as they must stand on the screen:
// each LF starts a row at column 0, a CR goes back to column 0 of the row,
// other bytes at the cursor (as code page 437 text).
std::vector<std::string> teletype(const std::string& out) {
    std::vector<std::string> rows(1);
    size_t col = 0;
    for (char c : out) {
        if (c == '\r') {
            col = 0;
        } else if (c == '\n') {
            rows.emplace_back();
            col = 0;
        } else {
            std::string& row = rows.back();
            if (row.size() <= col) row.resize(col + 1, ' ');
            row[col++] = c;
        }
    }
    for (auto& r : rows) {
        while (!r.empty() && r.back() == ' ') r.pop_back();
        r = sim::cp437_to_utf8(r);
    }
    return rows;
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class LineEndsTest : public Q7Test, public ::testing::WithParamInterface<ProgramRun> {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        mkdir_host("UTIL");
        put("UTIL/HZTUNE.INI", "fonts");
        put("UTIL/HZTUNE.CFG", "[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
        put("IN.TXT", "plain\r\n");
        // DOS starts a program from its file only: each one's file stands
        // where the run names it.
        for (const ProgramRun& p : runs) {
            std::string rel = std::string(p.program).substr(3);
            for (char& c : rel)
                if (c == '\\') c = '/';
            put(rel, "stand-in");
        }
    }
};

TEST_P(LineEndsTest, EveryLineStartsAtColumnZeroOnTheScreen) {
    const ProgramRun& r = GetParam();
    run(r.program, r.tail);
    std::string out = output();
    ASSERT_NE(out.find('\n'), std::string::npos) << out;
    // Every LF the program wrote is the end of a CR LF pair.
    for (size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1))
        EXPECT_TRUE(i > 0 && out[i - 1] == '\r') << "bare LF at " << i << " in " << out;
    // The simulated screen (the video BIOS's teletype) shows each line
    // starting at column 0, not where the previous one ended.
    std::vector<std::string> want = teletype(out);
    std::vector<std::string> screen = machine().screen_lines();
    ASSERT_GE(screen.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(rstrip(screen[i]), want[i]) << "row " << i;
    }
}

// Standard output redirected into a file (handle 1 made to refer to it, as
// COMMAND.COM does for "> FILE"): the file is a DOS text file.
TEST_P(LineEndsTest, RedirectedOutputIsADosTextFile) {
    const ProgramRun& r = GetParam();
    const std::string program = r.program, tail = r.tail;
    native([&] {
        int16_t f = rt::dos_create("C:\\REDIR.TXT", 0);
        ASSERT_GE(f, 0);
        pc::Regs in, out;
        pc::initregs(&in);
        in.ah = 0x45;  // keep the console handle
        in.bx = 1;
        pc::intcall(0x21, &in, &out);
        uint16_t saved = out.ax;
        in.ah = 0x46;
        in.bx = (uint16_t)f;
        in.cx = 1;
        pc::intcall(0x21, &in, &out);
        rt::exec(program.c_str(), tail.c_str());
        in.ah = 0x46;
        in.bx = saved;
        in.cx = 1;
        pc::intcall(0x21, &in, &out);
        rt::dos_close((int16_t)saved);
        rt::dos_close(f);
    });
    std::string text = get("REDIR.TXT");
    ASSERT_NE(text.find("\r\n"), std::string::npos) << text;
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i << " in " << text;
    // Nothing reached the console meanwhile.
    EXPECT_EQ(output(), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, LineEndsTest, ::testing::ValuesIn(runs),
                         [](const ::testing::TestParamInfo<ProgramRun>& i) { return std::string(i.param.name); });

// rt's standard output: each LF goes out as CR LF and a program's own CR
// stays a single CR, across the pieces a long text is written in; printf
// counts the caller's bytes.
class StdoutTextTest : public PcTest {};

TEST_F(StdoutTextTest, LineFeedsBecomeCrLfAndCarriageReturnsStay) {
    std::string lines;
    for (int i = 0; i < 60; i++) lines += "line " + std::to_string(i) + "\n";
    struct {
        std::string text;
        std::string console;
    } cases[] = {
        {"one\n", "one\r\n"},
        {"Copying A to B\r", "Copying A to B\r"},
        {"\n", "\r\n"},
        {"x\r\n", "x\r\r\n"},
        {"\n\nend", "\r\n\r\nend"},
        {std::string(159, 'a') + "\n" + std::string(3, 'b') + "\n", std::string(159, 'a') + "\r\n" + "bbb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int printed = 0;
        native([&] { printed = rt::printf("%s", c.text.c_str()); });
        EXPECT_EQ(output(), c.console);
        EXPECT_EQ(printed, (int)c.text.size());
    }
    // puts_raw, for texts longer than printf's buffer.
    native([&] { rt::puts_raw(lines.c_str()); });
    std::string want;
    for (int i = 0; i < 60; i++) want += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(output(), want);
}

}  // namespace
