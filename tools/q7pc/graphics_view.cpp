// q7pc's graphics screens in the window or in PNG files (see
// tools/q7pc/graphics_view.h).
#include "tools/q7pc/graphics_view.h"

#include <cstdlib>

#include "sim/bios/screen.h"

namespace q7pc {

// Shows the PC's graphics screen in a window that show() opens on first need, or else as files.
// While the window is live, waiting() writes nothing and events() has input to give; otherwise it
// is the other way round. snapshot() writes its file in either case.
GraphicsView::GraphicsView(sim::Machine& m, const ProgramScreen& screen, TerminalView& term, bool window,
                           const std::string& shots_dir)
    : m_(m),
      screen_(screen),
      term_(term),
      window_on_(window),
      files_(shots_dir.empty() ? default_screens_dir() : shots_dir) {}

GraphicsView::~GraphicsView() = default;

void GraphicsView::show(bool now) {
    if (!screen_.graphics()) {
        if (live()) window_->hide();
        return;
    }
    if (!window_ && !window_tried_ && window_on_) {
        // Set before the attempt, so a failed open is neither retried nor noted again at later
        // calls.
        window_tried_ = true;
        std::string why;
        window_ = Window::open(why);
        // With DISPLAY unset or empty the failure goes unreported.
        const char* display = std::getenv("DISPLAY");
        if (!window_ && display && *display)
            term_.note("q7pc: no window for the graphics screen (" + why + "); screens that wait for input go to " +
                       files_.dir());
    }
    if (!window_) return;
    std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    // A redraw 15 ms after the last is dropped, one at 20 ms is drawn; a hidden window is drawn at
    // once.
    if (!now && window_->shown() && t - last_show_ < std::chrono::milliseconds(20)) return;
    sim::ScreenImage img = sim::render_screen(m_);
    window_->show(img, "q7pc: the PC's screen (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")");
    last_show_ = t;
}

void GraphicsView::hide() {
    if (window_) window_->hide();
}

std::vector<Window::Event> GraphicsView::events(int timeout_ms) {
    if (!live()) return {};
    return window_->events(timeout_ms);
}

void GraphicsView::waiting() {
    if (live() || !screen_.graphics()) return;
    std::string path, error;
    if (files_.waiting(m_, path, error))
        term_.note("q7pc: the screen waiting for input is " + path);
    else if (!error.empty())
        term_.note("q7pc: " + error);
}

void GraphicsView::snapshot(const std::string& name) {
    std::string path, error;
    if (files_.snapshot(m_, name, path, error))
        term_.note("q7pc: screen written to " + path);
    else
        term_.note("q7pc: {SHOT " + name + "}: " + error);
}

}  // namespace q7pc
