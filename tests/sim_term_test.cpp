// q7pc's terminal layer: keys from terminal sequences and {NAME} escapes,
// the ANSI screen renderer, and INSTALL driven through a pipe.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/pc.h"
#include "sim/machine.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/terminal.h"

namespace {

using namespace simtest;

std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The keys as DOS console input gives them (keys the PC lacks give nothing).
std::string bytes_of(const std::vector<q7pc::TermKey>& keys) {
    std::string out;
    for (const q7pc::TermKey& k : keys)
        if (k.key.scan) out += q7pc::key_bytes(k.key);
    return out;
}
std::string bytes_of(const std::vector<sim::KeyStroke>& keys) {
    std::string out;
    for (const sim::KeyStroke& k : keys) out += q7pc::key_bytes(k);
    return out;
}

TEST(SimTermKeys, TerminalSequencesArePcKeys) {
    struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"\x1b[A", ext(0x48)},  {"\x1b[B", ext(0x50)},  {"\x1b[C", ext(0x4D)},   {"\x1b[D", ext(0x4B)},
        {"\x1bOA", ext(0x48)},  {"\x1bOP", ext(0x3B)},  {"\x1b[11~", ext(0x3B)}, {"\x1b[[A", ext(0x3B)},
        {"\x1bOS", ext(0x3E)},  {"\x1b[15~", ext(0x3F)}, {"\x1b[21~", ext(0x44)}, {"\x1b[24~", ext(0x86)},
        {"\x1b[H", ext(0x47)},  {"\x1b[1~", ext(0x47)}, {"\x1bOF", ext(0x4F)},   {"\x1b[4~", ext(0x4F)},
        {"\x1b[2~", ext(0x52)}, {"\x1b[3~", ext(0x53)}, {"\x1b[5~", ext(0x49)},  {"\x1b[6~", ext(0x51)},
        {"\x7f", "\b"},         {"\x08", "\b"},         {"\r", "\r"},            {"\n", "\r"},
        {"\x04", "\x04"},       {"\x1bp", ext(0x19)},   {"\x1bP", ext(0x19)},    {"\x1b" "1", ext(0x78)},
        {"a\x1b[Bb", "a" + ext(0x50) + "b"},
        {"\x1b[1;5A", ext(0x8D)},  // Ctrl+Up
        {"\x1b[99~", ""},          // no PC key: dropped
    };
    for (auto& c : cases) {
        std::string in = c.in;
        EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, true)), c.out) << testing::PrintToString(std::string(c.in));
        EXPECT_TRUE(in.empty());
    }
}

TEST(SimTermKeys, EscapeAloneWaitsForTheRestOfASequence) {
    std::string in = "x\x1b";
    EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, false)), "x");
    EXPECT_EQ(in, "\x1b");
    in += "[";
    EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, false)), "");
    in += "B";
    EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, false)), ext(0x50));
    EXPECT_TRUE(in.empty());
    in = "\x1b";
    EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, true)), "\x1b");
    in = "\x1b\x1b";
    EXPECT_EQ(bytes_of(q7pc::decode_terminal_keys(in, true)), "\x1b\x1b");
}

TEST(SimTermKeys, BraceNamesInPipedLines) {
    struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"{UP}{DOWN}{F1}", ext(0x48) + ext(0x50) + ext(0x3B)},
        {"{ESC}{ENTER}{TAB}{BS}", "\x1b\r\t\b"},
        {"{HOME}{END}{INS}{DEL}", ext(0x47) + ext(0x4F) + ext(0x52) + ext(0x53)},
        {"{CTRL-D}{ALT-P}{alt+p}", "\x04" + ext(0x19) + ext(0x19)},
        {"DIR{ENTER}", "DIR\r"},
        {"{{x}", "{x}"},
        {"", ""},
    };
    for (auto& c : cases) {
        std::vector<sim::KeyStroke> out;
        std::string error;
        EXPECT_TRUE(q7pc::decode_brace_keys(c.in, out, error)) << c.in << ": " << error;
        EXPECT_EQ(bytes_of(out), c.out) << c.in;
    }
    for (const char* bad : {"ab{NOSUCH}", "{UP", "{}", "caf\xc3\xa9"}) {
        std::vector<sim::KeyStroke> out(1, sim::KeyStroke{sim::key::A, 0});
        std::string error;
        EXPECT_FALSE(q7pc::decode_brace_keys(bad, out, error)) << bad;
        EXPECT_EQ(out.size(), 1u) << bad;  // nothing added
        EXPECT_FALSE(error.empty());
    }
}

// --- The machine's "console input wanted" hook ----------------------------------------

TEST(SimTermHook, AskedWhenTheScriptIsEmptyAndWhetherTheProgramWaits) {
    sim::Machine m;
    std::vector<bool> asked;
    m.set_input_wanted([&](bool wait) {
        asked.push_back(wait);
        if (wait) m.feed_input("k");
    });
    m.feed_input("a");
    uint8_t got[3] = {};
    bool polled = true;
    m.run_native("C:\\T.EXE", "", [&]() {
        pc::Regs r;
        for (int i = 0; i < 2; ++i) {  // 21h/08h: wait for a key
            pc::initregs(&r);
            r.ah = 0x08;
            pc::intcall(0x21, &r, &r);
            got[i] = r.al;
        }
        pc::initregs(&r);  // 21h/0Bh: a status poll finds nothing
        r.ah = 0x0B;
        pc::intcall(0x21, &r, &r);
        polled = r.al != 0;
    });
    // "a" from the script without asking; "k" fed by the hook for the wait.
    EXPECT_EQ(got[0], 'a');
    EXPECT_EQ(got[1], 'k');
    EXPECT_FALSE(polled);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0]);
    EXPECT_FALSE(asked[1]);
}

// --- The renderer -------------------------------------------------------------------

void put(sim::Machine& m, int row, int col, uint8_t ch, uint8_t attr) {
    uint8_t* p = m.memory() + 0xB8000 + (row * 80 + col) * 2;
    p[0] = ch;
    p[1] = attr;
}

TEST(SimTermRenderer, RedrawsOnlyChangedCells) {
    sim::Machine m;
    q7pc::Renderer r;
    std::string first = r.render(q7pc::Screen::of(m));
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("\x1b[25;1H"), std::string::npos);  // every row written
    EXPECT_EQ(r.render(q7pc::Screen::of(m)), "");              // nothing changed: nothing sent

    // Two neighbours and one cell elsewhere: two cursor moves, nothing else.
    put(m, 2, 4, 'A', 0x1E);  // yellow on blue
    put(m, 2, 5, 0xCD, 0x1E);  // double horizontal line
    put(m, 10, 0, 'z', 0x70);  // black on grey
    std::string out = r.render(q7pc::Screen::of(m));
    std::string want = "\x1b[3;5H\x1b[0;93;44mA\xe2\x95\x90\x1b[11;1H\x1b[0;30;47mz\x1b[0m\x1b[1;1H";
    EXPECT_EQ(out, want);

    // The cursor alone: moved, then hidden by its shape.
    m.memory()[0x450] = 7;  // column of page 0
    m.memory()[0x451] = 3;  // row
    EXPECT_EQ(r.render(q7pc::Screen::of(m)), "\x1b[4;8H");
    m.memory()[0x461] = 0x20;  // start line with bit 5: no cursor
    EXPECT_EQ(r.render(q7pc::Screen::of(m)), "\x1b[?25l");
    m.memory()[0x461] = 0x06;
    EXPECT_EQ(r.render(q7pc::Screen::of(m)), "\x1b[?25h");
    r.invalidate();
    EXPECT_NE(r.render(q7pc::Screen::of(m)).find("\x1b[2J"), std::string::npos);
}

// A terminal of 24 rows: the bottom rows while the cursor is hidden (a
// full-screen program's status line), the rows around it when it shows.
TEST(SimTermRenderer, AShortTerminalShowsTheRowsThatMatter) {
    sim::Machine m;
    put(m, 0, 0, 'T', 0x07);
    put(m, 24, 0, 'B', 0x07);
    q7pc::Renderer r;
    r.set_view_rows(24);
    m.memory()[0x461] = 0x20;  // no cursor
    std::string out = r.render(q7pc::Screen::of(m));
    EXPECT_NE(out.find("\x1b[24;1HB"), std::string::npos);
    EXPECT_EQ(out.find('T'), std::string::npos);
    EXPECT_EQ(out.find("\x1b[25;"), std::string::npos);  // nothing below the terminal's last row
    EXPECT_EQ(r.terminal_row(24), 24);
    EXPECT_EQ(r.terminal_row(0), 0);
    m.memory()[0x461] = 0x06;  // the cursor back, on row 0
    out = r.render(q7pc::Screen::of(m));
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40mT"), std::string::npos);
    EXPECT_EQ(r.terminal_row(0), 1);
    EXPECT_EQ(r.terminal_row(24), 0);
}

// The session tells a screen that holds only console output from one that
// a program drew otherwise by drawing the output on the screen before: the
// drawing must be the console device's own.
TEST(SimTermScreen, TeletypeDrawsAsTheConsoleDevice) {
    std::string many;
    for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\r\n";
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text and line ends", "C:\\>DIR\r\nhello\r\n\r\n"},
        {"tabs", "a\tb\tc\r\n\t\tx"},
        {"backspace and bell", "abc\b\bX\x07Y"},
        {"a line longer than the screen", std::string(100, 'w') + "\r\n"},
        {"scrolling", many},
        {"a tab at the end of a row", std::string(78, '-') + "\tz"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Machine m;
        put(m, 24, 3, 'q', 0x1E);  // a coloured cell that scrolls up with the rest
        m.memory()[0x451] = 20;      // the cursor on row 20
        q7pc::Screen expected = q7pc::Screen::of(m);
        expected.teletype(c.bytes);
        m.screen_write(c.bytes);
        q7pc::Screen got = q7pc::Screen::of(m);
        EXPECT_TRUE(expected.same_cells(got));
        EXPECT_EQ(expected.cursor_row, got.cursor_row);
        EXPECT_EQ(expected.cursor_col, got.cursor_col);
    }
}

// --- INSTALL from a pipe -------------------------------------------------------------

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SimTermPiped, InstallReadsKeysAndTheScreenIsDumped) {
    ScratchDir dir("q7term");
    put_program_file(dir.path() + "/INSTALL.EXE");
    std::string dump = dir.path() + "/screen.txt";
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir.path() + " --dump-screen=" + dump, "INSTALL\n{DOWN}{DOWN}{F1}\n");
    std::string screen = slurp(dump);
    // The help box over the menu, the bar moved two down (Information
    // names the third entry).
    EXPECT_NE(screen.find("Usage of Installation:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Press any key to continue."), std::string::npos) << screen;
    EXPECT_NE(screen.find("║          Word Driver"), std::string::npos) << screen;

    // A key name that does not exist is reported and types nothing; Esc
    // leaves the help, and the dump goes to standard output.
    r = run_q7pc("--code host --drive C=" + dir.path() + " --dump-screen", "INSTALL\n{F1}\n{NOPE}\n{ESC}\n");
    EXPECT_NE(r.out.find("no key is called {NOPE}"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Usage of Installation:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[F1]:Help"), std::string::npos) << r.out;
}

TEST(SimTermPiped, DumpToAnUnwritableFileIsAnError) {
    ScratchDir dir("q7term");
    Q7pcRun r = run_q7pc("--drive C=" + dir.path() + " --dump-screen=" + dir.path() + "/no/such/dir/x", "ECHO hi\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("cannot write the screen"), std::string::npos) << r.out;
}

}  // namespace
