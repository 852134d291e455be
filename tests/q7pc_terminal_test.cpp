// q7pc at a real terminal: run under a pseudo-terminal, typed at as a user
// types, and what it draws read back through a small terminal of the
// test's own (the ANSI sequences q7pc and its line editor send).  Also the
// keys of piped input reaching a resident keyboard handler.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/png_read.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using simtest::Q7pcRun;
using simtest::run_q7pc;

const std::string BUILD = fs::path(Q7_OUT_DIR).parent_path().string();
const std::string DISK = BUILD + "/disk";

// What a terminal of `rows` x `cols` shows after the bytes it was sent:
// text, CR, LF, BS, BEL (counted), and the CSI sequences for moving the
// cursor (A B C D G H f d), erasing (J K), colours and modes (ignored).
class Terminal {
public:
    Terminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows, std::string(cols, ' ')) {}

    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
                if (j >= bytes.size()) break;
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j;
                continue;
            }
            if (c == 0x1B) {  // ESC and one more byte (ESC 7, ESC =, ...)
                ++i;
                continue;
            }
            if (c == '\r') col_ = 0;
            else if (c == '\n') down();
            else if (c == '\b') col_ = col_ > 0 ? col_ - 1 : 0;
            else if (c == '\a') ++bells_;
            else if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) put(c >= 0x80 ? '#' : static_cast<char>(c));
            // UTF-8 continuation bytes add nothing: a box-drawing character is one '#'.
        }
    }
    std::string row(int r) const { return cells_[static_cast<size_t>(r)]; }
    std::string text() const {
        std::string t;
        for (const std::string& r : cells_) t += r + "\n";
        return t;
    }
    int bells() const { return bells_; }
    int cursor_row() const { return row_; }

private:
    void down() {
        if (++row_ >= rows_) {
            cells_.erase(cells_.begin());
            cells_.push_back(std::string(static_cast<size_t>(cols_), ' '));
            row_ = rows_ - 1;
        }
    }
    void put(char c) {
        if (col_ >= cols_) {
            col_ = 0;
            down();
        }
        cells_[static_cast<size_t>(row_)][static_cast<size_t>(col_)] = c;
        ++col_;
    }
    void csi(const std::string& params, char final) {
        std::vector<int> p;
        std::string n;
        bool priv = !params.empty() && params[0] == '?';
        for (char ch : priv ? params.substr(1) : params) {
            if (ch == ';') {
                p.push_back(n.empty() ? 0 : std::atoi(n.c_str()));
                n.clear();
            } else {
                n += ch;
            }
        }
        p.push_back(n.empty() ? 0 : std::atoi(n.c_str()));
        if (priv) return;
        auto arg = [&](size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
        auto clamp = [&] {
            row_ = std::max(0, std::min(row_, rows_ - 1));
            col_ = std::max(0, std::min(col_, cols_ - 1));
        };
        switch (final) {
        case 'A': row_ -= arg(0, 1); clamp(); break;
        case 'B': row_ += arg(0, 1); clamp(); break;
        case 'C': col_ += arg(0, 1); clamp(); break;
        case 'D': col_ -= arg(0, 1); clamp(); break;
        case 'G': col_ = arg(0, 1) - 1; clamp(); break;
        case 'd': row_ = arg(0, 1) - 1; clamp(); break;
        case 'H':
        case 'f':
            row_ = arg(0, 1) - 1;
            col_ = arg(1, 1) - 1;
            clamp();
            break;
        case 'J':
            if (p[0] == 2) {
                for (std::string& r : cells_) r.assign(static_cast<size_t>(cols_), ' ');
            } else if (p[0] == 0) {
                cells_[static_cast<size_t>(row_)].replace(static_cast<size_t>(col_), std::string::npos,
                                                         static_cast<size_t>(cols_ - col_), ' ');
                for (int r = row_ + 1; r < rows_; ++r) cells_[static_cast<size_t>(r)].assign(static_cast<size_t>(cols_), ' ');
            }
            break;
        case 'K':
            if (p[0] == 0)
                cells_[static_cast<size_t>(row_)].replace(static_cast<size_t>(col_), std::string::npos,
                                                         static_cast<size_t>(cols_ - col_), ' ');
            else if (p[0] == 2)
                cells_[static_cast<size_t>(row_)].assign(static_cast<size_t>(cols_), ' ');
            break;
        default:
            break;  // colours, modes
        }
    }

    int rows_, cols_;
    std::vector<std::string> cells_;
    int row_ = 0, col_ = 0;
    int bells_ = 0;
};

// q7pc on a pseudo-terminal of `rows` rows.  Waits are for what the
// terminal shows; the deadline only keeps a broken q7pc from hanging the
// suite.
class PtySession {
public:
    PtySession(const std::string& args, int rows = 25, int cols = 80, const std::string& program = "q7pc")
        : term_(rows, cols) {
        struct winsize ws = {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            setenv("TERM", "vt100", 1);
            unsetenv("DISPLAY");  // graphics screens as files: no window waits for a user
            unsetenv("WAYLAND_DISPLAY");
            std::string cmd = std::string(Q7_OUT_DIR) + "/" + program + " " + args;
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtySession() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0; }

    void type(const std::string& keys) {
        ssize_t n = write(fd_, keys.data(), keys.size());
        EXPECT_EQ(n, static_cast<ssize_t>(keys.size()));
    }
    // Reads until `what` is on the terminal's screen; false after the
    // deadline (or when q7pc ended without showing it).
    bool wait_for(const std::string& what) {
        return pump([&] { return term_.text().find(what) != std::string::npos; });
    }
    bool wait_bell(int after) {
        return pump([&] { return term_.bells() > after; });
    }
    bool wait_gone(const std::string& what) {
        return pump([&] { return term_.text().find(what) == std::string::npos; });
    }
    bool wait_for_output(const std::string& what) {
        return pump([&] { return raw_.find(what, seen_) != std::string::npos; });
    }
    // Types a command line at the prompt and waits for `what` in what it
    // writes and then for the next prompt (so nothing is typed ahead).
    bool command(const std::string& keys, const std::string& what) {
        mark();
        type(keys);
        bool shown = pump([&] {
            size_t at = raw_.find(what, seen_);
            return at != std::string::npos && raw_.find("C:\\>", at + what.size()) != std::string::npos;
        });
        mark();
        return shown;
    }
    // Reads until q7pc ends; its exit code, or -1.
    int wait_exit() {
        pump([] { return false; });
        int st = 0;
        if (waitpid(pid_, &st, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Output from now on only, for wait_for_output().
    void mark() { seen_ = raw_.size(); }
    const Terminal& screen() const { return term_; }
    const std::string& raw() const { return raw_; }

private:
    template <class Done>
    bool pump(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (done()) return true;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return done();
            raw_.append(buf, static_cast<size_t>(n));
            term_.feed(std::string(buf, static_cast<size_t>(n)));
        }
    }

    Terminal term_;
    int fd_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string raw_;
    size_t seen_ = 0;
};

class Q7pcTerminalTest : public ::testing::Test {
protected:
    void file(const std::string& rel, const std::string& data) {
        fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
        std::ofstream(dir_ + "/" + rel, std::ios::binary) << data;
    }
    std::string read(const std::string& rel) const {
        std::ifstream f(dir_ + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string drives() const { return "--code host --drive A=" + DISK + " --drive C=" + dir_; }
    void need_disk() {
        if (!fs::exists(DISK + "/INSTALL.EXE")) GTEST_SKIP() << "no disk tree in " << DISK << ": run make disk";
    }
    ScratchDir scratch_{"q7pty"};
    const std::string dir_ = scratch_.path();
};

const std::string UP = "\x1b[A", DOWN = "\x1b[B", F1 = "\x1bOP", F3 = "\x1bOR", ESC = "\x1b", ALT_P = "\x1bp";

// The prompt's line editing: history on Up, and F3 copying the rest of the
// last command line from the column the line has reached.
TEST_F(Q7pcTerminalTest, ThePromptHasHistoryAndDosF3) {
    PtySession s("--code host --drive C=" + dir_);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("C:\\>"));
    ASSERT_TRUE(s.command("ECHO first\r", "\nfirst"));
    ASSERT_TRUE(s.command("EC" + F3 + "\r", "\nfirst"));  // "EC" then F3: "ECHO first"
    ASSERT_TRUE(s.command("ECHO second\r", "\nsecond"));
    ASSERT_TRUE(s.command(UP + UP + "\r", "\nfirst"));  // two back in the history: "ECHO first"
    // F3 goes on from the column the line has reached: "ECHO x" + "irst".
    ASSERT_TRUE(s.command("ECHO x" + F3 + "\r", "\nxirst"));
    ASSERT_TRUE(s.command("ECHO abcdefghijk" + F3 + "\r", "\nabcdefghijk"));  // longer: F3 adds nothing
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
    std::string t = s.screen().text();
    size_t n = 0;
    for (size_t at = t.find("\nfirst"); at != std::string::npos; at = t.find("\nfirst", at + 1)) ++n;
    EXPECT_EQ(n, 3u) << t << s.raw();
}

// A key typed at the prompt passes the PC's keyboard: SLEEPON's handler
// wakes the monitor on it; Alt+P opens its panel, drawn on the terminal,
// and Esc closes it and gives the prompt back.
TEST_F(Q7pcTerminalTest, KeysAtThePromptReachTheResidentHandler) {
    file("SLEEPON.EXE", "");
    PtySession s("--code host --drive C=" + dir_);
    ASSERT_TRUE(s.wait_for("C:\\>"));
    ASSERT_TRUE(s.command("SLEEPON /D1\r", "HotKey"));
    ASSERT_TRUE(s.command("WAIT 2\r", "Monitor: Off"));
    ASSERT_TRUE(s.command("DPMS\r", "Monitor: On")) << s.raw();  // its D woke the monitor
    s.type(ALT_P);
    ASSERT_TRUE(s.wait_for("Power Saver Options")) << s.screen().text();
    s.type(DOWN + "+");  // the panel's keys: its handler takes them
    ASSERT_TRUE(s.wait_for("Stand-by to Suspend #     01")) << s.screen().text();
    s.type(ESC);
    ASSERT_TRUE(s.wait_gone("Power Saver Options")) << s.screen().text();
    // Nothing of the panel's keys reached the line.
    ASSERT_TRUE(s.command("ECHO back\r", "\nback")) << s.raw();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// The clock runs at a terminal (here 30 times as fast: a minute in two
// seconds): SLEEPON /D1 5 5 puts the monitor into Stand-by after a minute
// without keys, the terminal goes dark but for a line naming the state,
// and a key wakes the monitor and gives the prompt back, the key on its
// line as DOS has it.
TEST_F(Q7pcTerminalTest, AMinuteWithoutKeysPutsTheMonitorToSleepAndAKeyWakesIt) {
    file("SLEEPON.EXE", "");
    PtySession s("--code host --drive C=" + dir_ + " --clock-rate 30");
    ASSERT_TRUE(s.wait_for("C:\\>"));
    ASSERT_TRUE(s.command("SLEEPON /D1 5 5\r", "HotKey"));
    ASSERT_TRUE(s.wait_for("Monitor: Stand-by")) << s.screen().text();
    // Dark: nothing else on the terminal.
    std::string shown;
    for (char c : s.screen().text())
        if (c != ' ' && c != '\n') shown += c;
    EXPECT_EQ(shown, "Monitor:Stand-by") << s.screen().text();
    s.type("E");
    ASSERT_TRUE(s.wait_gone("Monitor: Stand-by")) << s.screen().text();
    ASSERT_TRUE(s.wait_for("HotKey")) << s.screen().text();  // the PC's screen again
    ASSERT_TRUE(s.command("CHO back\r", "\nback")) << s.raw();
    ASSERT_TRUE(s.command("DPMS\r", "Monitor: On")) << s.raw();
    EXPECT_NE(s.raw().find("01h power Stand-by"), std::string::npos) << s.raw();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// INSTALL's screen on the terminal, its keys typed as pressed (F1, Esc),
// a resident handler seeing them too (SLEEPON's panel over INSTALL's
// screen); at its end the terminal shows what the PC shows: the screen
// INSTALL cleared.  CLS clears the terminal.
TEST_F(Q7pcTerminalTest, AFullScreenProgramAndClsLeaveTheTerminalAsThePcShowsIt) {
    need_disk();
    if (IsSkipped()) return;
    file("SLEEPON.EXE", "");
    PtySession s(drives());
    ASSERT_TRUE(s.wait_for("C:\\>"));
    ASSERT_TRUE(s.command("SLEEPON /D5\r", "HotKey"));
    s.type("A:\\INSTALL\r");
    ASSERT_TRUE(s.wait_for("[F1]:Help")) << s.screen().text();
    EXPECT_EQ(s.screen().text().find("HotKey"), std::string::npos);
    s.type(F1);
    ASSERT_TRUE(s.wait_for("Usage of Installation:"));
    s.type(ESC);
    ASSERT_TRUE(s.wait_gone("Usage of Installation:"));
    s.type(ALT_P);
    ASSERT_TRUE(s.wait_for("Power Saver Options")) << s.screen().text();
    s.type(ESC);  // closes the panel only
    ASSERT_TRUE(s.wait_gone("Power Saver Options"));
    EXPECT_NE(s.screen().text().find("[F1]:Help"), std::string::npos);
    s.type(ESC);  // leaves INSTALL
    ASSERT_TRUE(s.wait_gone("[F1]:Help")) << s.screen().text();
    ASSERT_TRUE(s.wait_for("C:\\>"));
    EXPECT_EQ(s.screen().text().find("HotKey"), std::string::npos) << s.screen().text();

    ASSERT_TRUE(s.command("ECHO gone soon\r", "\ngone soon"));
    s.type("CLS\r");
    ASSERT_TRUE(s.wait_gone("gone soon")) << s.screen().text();
    ASSERT_TRUE(s.wait_for("C:\\>"));
    EXPECT_LE(s.screen().cursor_row(), 1) << s.screen().text();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// The CadKey entry with a GRDEV.DAT of the user's: the merge polls for Esc
// between blocks, gets "no key" at once and finishes; INSTALL's beep at
// the completion box rings the terminal's bell.
TEST_F(Q7pcTerminalTest, InstallMergesAnExistingDriverTableFromTheTerminal) {
    need_disk();
    if (IsSkipped()) return;
    file("CADKEY/CADKEY.EXE", "");
    file("CADKEY/GRDEV.DAT", "USER ENTRY 1\r\nUSER ENTRY 2\r\n");
    PtySession s(drives());
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("A:\\INSTALL\r");
    ASSERT_TRUE(s.wait_for("[F1]:Help"));
    for (int i = 0; i < 7; ++i) s.type(DOWN);
    s.type("\r");
    s.type("\r");  // the source: A:\CADKEY
    ASSERT_TRUE(s.wait_for("The path of CadKey:")) << s.screen().text();
    int bells = s.screen().bells();
    s.type("\r");
    ASSERT_TRUE(s.wait_for("Installation completely !")) << s.screen().text();
    EXPECT_TRUE(s.wait_bell(bells));
    std::string table = read("CADKEY/GRDEV.DAT");
    EXPECT_EQ(table.rfind("USER ENTRY 1\r\nUSER ENTRY 2\r\n", 0), 0u) << table;
    EXPECT_NE(table.find("CK_K58.EXE"), std::string::npos) << table;
    s.type(" ");
    s.type(ESC);
    ASSERT_TRUE(s.wait_gone("[F1]:Help"));
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// A terminal of 24 rows: the user is told at the start, and a full-screen
// program shows 24 of its 25 rows - the bottom ones while its cursor is
// hidden, so INSTALL's key help stays in view.
TEST_F(Q7pcTerminalTest, ATerminalOf24RowsShowsTheRowsThatMatter) {
    need_disk();
    if (IsSkipped()) return;
    PtySession s(drives(), 24);
    ASSERT_TRUE(s.wait_for("this terminal has 24 rows"));
    s.type("A:\\INSTALL\r");
    ASSERT_TRUE(s.wait_for("[F1]:Help")) << s.screen().text();
    EXPECT_NE(s.screen().row(22).find("[F1]:Help"), std::string::npos) << s.screen().text();
    EXPECT_NE(s.screen().row(0).find("Installation Program"), std::string::npos) << s.screen().text();
    s.type(ESC);
    ASSERT_TRUE(s.wait_gone("[F1]:Help"));
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// Piped keys are typed through int 09h too: SLEEPON's Alt+P opens its
// panel over INSTALL's screen.
TEST_F(Q7pcTerminalTest, PipedKeysReachTheResidentHandler) {
    file("SLEEPON.EXE", "");
    file("INSTALL.EXE", "");
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir_ + " --dump-screen", "SLEEPON /D5\nINSTALL\n{ALT-P}\n");
    EXPECT_NE(r.out.find("Power Saver Options"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[F1]:Help"), std::string::npos) << r.out;
}

// A graphics screen at a terminal, no window: each screen that waits for
// a key is written as a file and its path shown; the keys typed at the
// terminal reach the program.
TEST_F(Q7pcTerminalTest, AGraphicsScreenWithoutAWindowIsWrittenAndItsPathShown) {
    file("INPUTS.EXE", "");
    std::string shots = dir_ + "/shots";
    PtySession s("--code host --window off --drive C=" + dir_ + " --shots " + shots, 25, 80, "q7pc-test");
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("INPUTS\r");
    ASSERT_TRUE(s.wait_for_output("q7pc: the screen waiting for input is " + shots + "/screen-001.png")) << s.raw();
    simtest::PngPicture first = simtest::read_png(shots + "/screen-001.png");
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.width, 640u);
    EXPECT_EQ(first.at(5, 5), (std::array<uint8_t, 3>{0, 0, 170}));
    EXPECT_EQ(first.at(10, 463), (std::array<uint8_t, 3>{0, 0, 170}));
    s.type("a");
    ASSERT_TRUE(s.wait_for_output(shots + "/screen-002.png")) << s.raw();
    simtest::PngPicture second = simtest::read_png(shots + "/screen-002.png");
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.at(10, 463), (std::array<uint8_t, 3>{0, 170, 0}));  // the key's square
    s.type(ESC);
    ASSERT_TRUE(s.wait_for("key 011B")) << s.screen().text();
    EXPECT_NE(s.screen().text().find("key 1E61"), std::string::npos) << s.screen().text();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(fs::exists(shots + "/screen-003.png"));
}

// Esc at the prompt cancels the line as DOS's does: "\" after it, and a
// fresh line below in the prompt's column; the next key is not swallowed
// and what is typed then runs.  Alt with a letter stays a key of its own.
TEST_F(Q7pcTerminalTest, EscAtThePromptCancelsTheLine) {
    PtySession s("--drive C=" + dir_);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("ECHO dropped");
    ASSERT_TRUE(s.wait_for("C:\\>ECHO dropped"));
    s.mark();
    s.type(ESC);
    ASSERT_TRUE(s.wait_for("C:\\>ECHO dropped\\")) << s.screen().text();
    // A pause, so that the Esc stands alone as a user presses it.
    usleep(200000);
    ASSERT_TRUE(s.command("ECHO kept\r", "\nkept")) << s.raw();
    // The next line starts under the first one's text.
    int row = 0;
    while (row < 24 && s.screen().row(row).rfind("C:\\>ECHO dropped\\ ", 0) != 0) ++row;
    ASSERT_LT(row, 24) << s.screen().text();
    EXPECT_EQ(s.screen().row(row + 1).substr(0, 14), "    ECHO kept ") << s.screen().text();
    std::string t = s.screen().text();
    EXPECT_EQ(t.find("\ndropped"), std::string::npos) << t;
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// Keys typed ahead are kept for the next command line, as DOS keeps them
// in the keyboard's buffer: two lines typed at once both run, and so do the
// keys typed after the one a program took before it ended.
TEST_F(Q7pcTerminalTest, KeysTypedAheadReachTheNextCommandLine) {
    PtySession s("--drive C=" + dir_);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("CLS\rECHO after cls\r");
    ASSERT_TRUE(s.wait_for("\nafter cls")) << s.screen().text();
    s.type("PAUSE\r");
    ASSERT_TRUE(s.wait_for("Press any key to continue")) << s.screen().text();
    s.type("xECHO after pause\r");
    ASSERT_TRUE(s.wait_for("\nafter pause")) << s.screen().text();
    // The key PAUSE took is not typed again.
    EXPECT_EQ(s.screen().text().find("xECHO"), std::string::npos) << s.screen().text();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// Ctrl-C in a batch file at a terminal: "Terminate batch job (Y/N)?" waits
// for the user's key; N goes on, Y ends the batch file and the prompt
// comes back.
TEST_F(Q7pcTerminalTest, CtrlCInABatchFileAsksTheUser) {
    file("P.BAT", "@ECHO OFF\r\nECHO one\r\nPAUSE\r\nECHO two\r\nPAUSE\r\nECHO three\r\n");
    PtySession s("--drive C=" + dir_);
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("P\r");
    ASSERT_TRUE(s.wait_for("Press any key to continue"));
    s.type("\x03");
    ASSERT_TRUE(s.wait_for("Terminate batch job (Y/N)?")) << s.screen().text();
    usleep(100000);
    EXPECT_EQ(s.screen().text().find("two"), std::string::npos);  // it waits for the answer
    s.type("n");
    ASSERT_TRUE(s.wait_for("(Y/N)?n")) << s.screen().text();
    s.type(" ");  // PAUSE goes on waiting for its key
    ASSERT_TRUE(s.wait_for("two")) << s.screen().text();
    s.mark();
    s.type("\x03");
    ASSERT_TRUE(s.wait_for_output("Terminate batch job (Y/N)?")) << s.raw();  // the second question
    s.type("y");
    ASSERT_TRUE(s.wait_for("(Y/N)?y")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_output("C:\\>")) << s.raw();
    EXPECT_EQ(s.screen().text().find("three"), std::string::npos) << s.screen().text();
    ASSERT_TRUE(s.command("ECHO back\r", "\nback")) << s.raw();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// Ctrl-C typed while a command runs, between the line editor's reads and
// a program's key reads, is a key for the PC and never the terminal's
// SIGINT (which ended q7pc and the session with it).
TEST_F(Q7pcTerminalTest, CtrlCWhileACommandRunsIsTheSessionsKey) {
    std::string big;
    for (int i = 0; i < 20000; i++) big += "line " + std::to_string(i) + " of a long file\r\n";
    file("BIG.TXT", big);
    PtySession s("--drive C=" + dir_);
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.mark();
    s.type("TYPE BIG.TXT\r");
    ASSERT_TRUE(s.wait_for_output("line 100 ")) << s.raw();
    s.type("\x03");
    s.mark();
    ASSERT_TRUE(s.wait_for_output("C:\\>")) << s.screen().text();
    ASSERT_TRUE(s.command("ECHO still here\r", "\nstill here")) << s.raw();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

// From piped input the question takes the next piped key.
TEST_F(Q7pcTerminalTest, PipedRunsAnswerFromTheNextKey) {
    file("P.BAT", "@ECHO OFF\r\nECHO one\r\nPAUSE\r\nECHO two\r\n");
    Q7pcRun r = run_q7pc("--drive C=" + dir_, "P\n\x03\nN\nP\n\x03\ny\nECHO after\n");
    EXPECT_EQ(r.out,
              "one\nPress any key to continue . . .^C\nTerminate batch job (Y/N)?N\n\ntwo\n"
              "one\nPress any key to continue . . .^C\nTerminate batch job (Y/N)?y\nafter\n");
}

// DOS's "Abort, Retry, Fail?" waits for the user's key at a terminal, and
// takes the next piped key in a piped run; keys that are no answer are
// not taken.
TEST_F(Q7pcTerminalTest, AbortRetryFailWaitsForTheUsersKey) {
    Q7pcRun r = run_q7pc("--drive C=" + dir_ + " --no-disk A", "DIR A:\nx\nr\nF\nECHO after\n");
    EXPECT_EQ(r.out,
              "\n Volume in drive A has no label\n Directory of A:\\\n\n"
              "\nNot ready reading drive A\nAbort, Retry, Fail?R\n"
              "\nNot ready reading drive A\nAbort, Retry, Fail?F\nFile not found\nafter\n");
    PtySession s("--drive C=" + dir_ + " --no-disk A");
    ASSERT_TRUE(s.wait_for("C:\\>"));
    s.type("TYPE A:\\X.TXT\r");
    ASSERT_TRUE(s.wait_for("Abort, Retry, Fail?")) << s.screen().text();
    usleep(100000);
    EXPECT_EQ(s.screen().text().find("File not found"), std::string::npos) << s.screen().text();
    s.type("f");
    ASSERT_TRUE(s.command("", "File not found - A:\\X.TXT")) << s.raw();
    s.type("EXIT\r");
    EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
