// q7pc's graphics screens in the window or in PNG files (see
// tools/q7pc/graphics_view.h).
#include "tools/q7pc/graphics_view.h"

#include <cstdlib>

#include "sim/bios/console_font.h"
#include "sim/bios/screen.h"
#include "sim/hardware/q7.h"
#include "sim/hardware/mouse.h"

namespace q7pc {

namespace {

// A monitor in Stand-by, Suspend or Off: black, with one line in the
// middle naming the state in grey, drawn in the console font.
sim::ScreenImage dark_screen(uint32_t width, uint32_t height, uint8_t state) {
    sim::ScreenImage img;
    img.width = width;
    img.height = height;
    img.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    std::string line = "Monitor: " + sim::power_state_name(state);
    const sim::ConsoleFont& font = sim::ConsoleFont::standard();
    uint32_t w = static_cast<uint32_t>(line.size()) * sim::ConsoleFont::WIDTH;
    uint32_t x0 = width > w ? (width - w) / 2 : 0, y0 = height > 16 ? (height - 16) / 2 : 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const uint8_t* g = font.glyph(static_cast<uint8_t>(line[i]));
        for (uint32_t y = 0; y < sim::ConsoleFont::HEIGHT && y0 + y < height; ++y)
            for (uint32_t x = 0; x < sim::ConsoleFont::WIDTH; ++x) {
                uint32_t px = x0 + static_cast<uint32_t>(i) * sim::ConsoleFont::WIDTH + x;
                if (px >= width || !(g[y] & (0x80 >> x))) continue;
                size_t o = (static_cast<size_t>(y0 + y) * width + px) * 3;
                img.rgb[o] = img.rgb[o + 1] = img.rgb[o + 2] = 0xAA;
            }
    }
    return img;
}

}  // namespace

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
        window_tried_ = true;
        std::string why;
        window_ = Window::open(why);
        const char* display = std::getenv("DISPLAY");
        if (!window_ && display && *display)
            term_.note("q7pc: no window for the graphics screen (" + why + "); screens that wait for input go to " +
                       files_.dir());
    }
    if (!window_) return;
    Shown seen = now_shown();
    if (window_->shown() && have_shown_ && seen == shown_) return;
    std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    if (!now && window_->shown() && t - last_show_ < std::chrono::milliseconds(20)) return;
    sim::ScreenImage img = sim::render_screen(m_);
    if (sim::Q7* q7 = m_.q7())
        if (q7->power_state() != 0) img = dark_screen(img.width, img.height, q7->power_state());
    window_->show(img, "q7pc: the PC's screen (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")");
    last_show_ = t;
    shown_ = seen;
    have_shown_ = true;
}

GraphicsView::Shown GraphicsView::now_shown() const {
    Shown s;
    s.changes = m_.display_changes();
    if (const sim::Mouse* ms = m_.mouse()) {
        s.mouse_x = ms->x();
        s.mouse_y = ms->y();
        s.mouse_shown = ms->cursor_shown();
    }
    return s;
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
