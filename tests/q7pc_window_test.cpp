// q7pc's window for real: an X server of the test's own (Xvfb, on a free
// display number, its screen kept in a file), q7pc-test started on it, and
// xdotool typing and clicking in the window.  The window opens when the
// program sets its graphics mode, a key and a click made in it reach the
// program, and the window shows exactly the machine's screen (a snapshot
// of the X screen against q7pc's own PNG of it); it goes when the program
// is back in text mode.  Without Xvfb the test is skipped, saying so.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png_read.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using simtest::PngPicture;
using simtest::Q7pcRun;
using simtest::read_png;
using simtest::run_host_command;
using Clock = std::chrono::steady_clock;

// Waits until `done` or the deadline (which only keeps a broken q7pc or X
// server from hanging the suite).
template <class Done>
bool eventually(Done done, int seconds = 20) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        usleep(50 * 1000);
    }
}

// An X server with its screen in a file (XWD format, -fbdir).
class Xvfb {
public:
    explicit Xvfb(const std::string& dir) : dir_(dir) {
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-fbdir", dir.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            why_ = "fork failed";
            close(fds[0]);
            return;
        }
        // The display number, then a line end, once the server listens.
        std::string got;
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (got.find('\n') == std::string::npos && Clock::now() < deadline) {
            struct pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (got.find('\n') == std::string::npos) {
            why_ = "Xvfb did not start (is Debian's xvfb installed?)";
            return;
        }
        display_ = ":" + got.substr(0, got.find('\n'));
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return !display_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }

    // The X screen as 8-bit RGB (width x height), read from the server's
    // XWD file: a big-endian header, the colour map, then the pixels in the
    // byte order the header gives.
    bool screen(uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgb) const {
        std::ifstream f(dir_ + "/Xvfb_screen0", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string d = ss.str();
        if (d.size() < 100) return false;
        auto be32 = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24 |
                   static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8 | static_cast<uint8_t>(d[at + 3]);
        };
        uint32_t header = be32(0), version = be32(4);
        if (version != 7) return false;
        width = be32(16);
        height = be32(20);
        uint32_t byte_order = be32(28), bpp = be32(44), line = be32(48);
        uint32_t masks[3] = {be32(56), be32(60), be32(64)};
        uint32_t colours = be32(76);
        size_t pixels = header + static_cast<size_t>(colours) * 12;
        if (bpp != 32 || d.size() < pixels + static_cast<size_t>(line) * height) return false;
        rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data()) + pixels + static_cast<size_t>(y) * line + x * 4;
                uint32_t v = byte_order == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                                             : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
                for (int k = 0; k < 3; ++k) {
                    uint32_t mask = masks[k], shift = 0;
                    if (!mask) continue;
                    while (!(mask >> shift & 1)) ++shift;
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = static_cast<uint8_t>((v & mask) >> shift);
                }
            }
        return true;
    }

private:
    std::string dir_;
    std::string display_;
    std::string why_;
    pid_t pid_ = -1;
};

// q7pc-test on the display, its input a pipe the test writes to, its
// output into a file.
class Q7pcOnDisplay {
public:
    Q7pcOnDisplay(const std::string& display, const std::string& args, const std::string& out) : out_(out) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[1]);
            dup2(fds[0], 0);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(o, 2);
            setenv("DISPLAY", display.c_str(), 1);
            // Under the sanitizers: the desktop libraries' own leaks are not
            // q7pc's (tests/lsan-desktop.supp).
            setenv("LSAN_OPTIONS", "suppressions=" Q7_SOURCE_DIR "/tests/lsan-desktop.supp", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            std::string cmd = std::string(Q7_OUT_DIR) + "/q7pc-test --code host " + args;
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        in_ = fds[1];
    }
    ~Q7pcOnDisplay() {
        if (in_ >= 0) close(in_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void type(const std::string& line) {
        ssize_t n = write(in_, line.data(), line.size());
        EXPECT_EQ(n, static_cast<ssize_t>(line.size()));
    }
    // Closes the input and waits for the end; the exit code or -1.
    int finish() {
        close(in_);
        in_ = -1;
        int st = 0;
        bool ended = eventually([&] { return waitpid(pid_, &st, WNOHANG) == pid_; });
        if (!ended) return -1;
        exited_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string output() const {
        std::ifstream f(out_, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

private:
    std::string out_;
    int in_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Fields of `xdotool getwindowgeometry --shell`.
int field(const std::string& shell, const std::string& name) {
    size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

const std::array<uint8_t, 3> YELLOW{255, 255, 85};

class Q7pcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ + "/c");
        fs::create_directories(dir_ + "/fb");
        std::ofstream(dir_ + "/c/INPUTS.EXE");
        x_ = std::make_unique<Xvfb>(dir_ + "/fb");
    }
    void TearDown() override {
        q_.reset();
        x_.reset();
    }
    std::string xdotool(const std::string& args) {
        return run_host_command("DISPLAY=" + x_->display() + " xdotool " + args + " 2>&1").out;
    }
    // q7pc-test on the display running `command`; true once its window is
    // shown and has the keyboard, as a window manager would give it.
    bool start(const std::string& command) {
        q_ = std::make_unique<Q7pcOnDisplay>(x_->display(), "--drive C=" + dir_ + "/c --shots " + dir_ + "/shots",
                                             dir_ + "/out.txt");
        q_->type(command + "\n");
        // The window opens once the program has set its graphics mode.
        std::string found;
        if (!eventually([&] {
                found = xdotool("search --onlyvisible --name '^q7pc'");
                return !found.empty() && found.find_first_not_of("0123456789\n") == std::string::npos;
            }))
            return false;
        window_ = found.substr(0, found.find('\n'));
        return eventually([&] {
            xdotool("windowfocus " + window_);
            std::string focus = xdotool("getwindowfocus");
            return focus.substr(0, focus.find('\n')) == window_;
        });
    }
    // The machine's screen as q7pc writes it at the program's next poll,
    // once `ready` holds for it.
    bool screen_when(const std::function<bool(const PngPicture&)>& ready, PngPicture& png) {
        std::string shot = dir_ + "/shots/win.png";
        return eventually([&] {
            fs::remove(shot);
            q_->type("{SHOT win}\n");
            if (!eventually([&] { return fs::exists(shot); }, 10)) return false;
            png = read_png(shot);
            return png.error.empty() && ready(png);
        });
    }
    // What reached the program, for a message: Esc ends it.
    std::string what_reached() {
        xdotool("key Escape");
        eventually([&] { return q_->output().find("INPUTS:") != std::string::npos; }, 5);
        return q_->output();
    }

    ScratchDir scratch_{"q7win"};
    const std::string dir_ = scratch_.path();
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<Q7pcOnDisplay> q_;
    std::string window_;
};

#define NEED_XVFB() \
    if (!x_->running()) GTEST_SKIP() << "no X server for the window test: " << x_->why()

TEST_F(Q7pcWindowTest, KeysAndClicksInTheWindowReachTheProgramAndItShowsTheScreen) {
    NEED_XVFB();
    ASSERT_TRUE(start("INPUTS")) << q_->output();
    std::string geometry = xdotool("getwindowgeometry --shell " + window_);
    int wx = field(geometry, "X"), wy = field(geometry, "Y");
    EXPECT_EQ(field(geometry, "WIDTH"), 640) << geometry;  // the display has no room for 1280x960
    EXPECT_EQ(field(geometry, "HEIGHT"), 480) << geometry;

    // A click at 100,200 of the window, then keys: 'a' and Shift+B.
    xdotool("mousemove --window " + window_ + " 100 200");
    xdotool("click 1");
    xdotool("key a shift+b");
    // The program has them once it has drawn their marks: both keys'
    // squares along the bottom and the click's mark.
    PngPicture png;
    if (!screen_when(
            [](const PngPicture& p) {
                return p.at(10, 463) != p.at(5, 400) && p.at(20, 463) != p.at(5, 400) && p.at(103, 201) == YELLOW;
            },
            png))
        FAIL() << "the keys and the click did not all reach the program:\n" << what_reached();
    ASSERT_EQ(png.width, 640u);
    ASSERT_EQ(png.height, 480u);
    EXPECT_EQ(png.at(100, 200), (std::array<uint8_t, 3>{0, 0, 0}));  // the arrow's tip where the mouse is

    // The window shows that screen, pixel for pixel.
    int wrong = -1;
    EXPECT_TRUE(eventually([&] {
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rgb;
        if (!x_->screen(w, h, rgb)) return false;
        wrong = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t xx = 0; xx < 640; ++xx) {
                uint32_t sx = static_cast<uint32_t>(wx) + xx, sy = static_cast<uint32_t>(wy) + y;
                if (sx >= w || sy >= h) {
                    ++wrong;
                    continue;
                }
                size_t o = (static_cast<size_t>(sy) * w + sx) * 3;
                if (std::array<uint8_t, 3>{rgb[o], rgb[o + 1], rgb[o + 2]} != png.at(xx, y)) ++wrong;
            }
        return wrong == 0;
    }, 10)) << wrong << " pixels of the window differ from the machine's screen";

    // Esc ends the program: back in text mode, the window goes.
    xdotool("key Escape");
    EXPECT_TRUE(eventually([&] { return q_->output().find("key 011B") != std::string::npos; })) << q_->output();
    EXPECT_TRUE(eventually([&] { return xdotool("search --onlyvisible --name '^q7pc'").empty(); }));
    EXPECT_EQ(q_->finish(), 0) << q_->output();
    std::string out = q_->output();
    EXPECT_NE(out.find("INPUTS:\nleft 100,200 held 1\nkey 1E61\nkey 3042\nkey 011B\n"), std::string::npos) << out;
}

// A program that waits for a key (16h/00h) while the window is shown waits
// for one: a click meanwhile does not end the wait (it is made whole, the
// program not looking at the mouse), a key typed in the window does.
TEST_F(Q7pcWindowTest, AReadThatWaitsForAKeyWaitsForTheWindow) {
    NEED_XVFB();
    ASSERT_TRUE(start("INPUTS /W")) << q_->output();
    xdotool("mousemove --window " + window_ + " 50 60");
    xdotool("click 1");
    xdotool("key a");
    PngPicture png;
    if (!screen_when([](const PngPicture& p) { return p.at(53, 61) == YELLOW; }, png))
        FAIL() << "the click did not reach the program:\n" << what_reached();
    xdotool("key Escape");
    EXPECT_EQ(q_->finish(), 0) << q_->output();
    std::string out = q_->output();
    EXPECT_NE(out.find("INPUTS:\nfirst key 1E61\nleft 50,60 held 0\nkey 011B\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("waits for"), std::string::npos) << out;
}

}  // namespace
