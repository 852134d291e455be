// q7pc's presentation of graphics screens: owns the window (tools/q7pc/window.h),
// opened the first time a program shows a graphics screen when there is a
// display and the window is on, and the screen files (tools/q7pc/shots.h):
// without a window, each graphics screen that waits for input as a PNG
// file, and the snapshots piped input asks for.  Defined in
// tools/q7pc/graphics_view.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/machine.h"
#include "tools/q7pc/program_screen.h"
#include "tools/q7pc/shots.h"
#include "tools/q7pc/terminal_view.h"
#include "tools/q7pc/window.h"

namespace q7pc {

class GraphicsView {
public:
    // `window`: a window may be opened; `shots_dir` the directory of the
    // screen files.  Messages go through `term`.
    GraphicsView(sim::Machine& m, const ProgramScreen& screen, TerminalView& term, bool window,
                 const std::string& shots_dir);
    ~GraphicsView();

    // The window opened, shown and drawn (at most every few milliseconds
    // unless `now`), or hidden while there is no graphics screen.
    void show(bool now);
    void hide();
    // The window is there and shows the PC's screen.
    bool live() const { return window_ && window_->shown(); }
    // What happened in the window since the last look, waiting up to
    // `timeout_ms` for the first event; nothing while it is not live.
    std::vector<Window::Event> events(int timeout_ms);

    // Input was asked for and none came: the graphics screen as a file,
    // when no window shows it.
    void waiting();
    // {SHOT name}: the screen, text or graphics, as name.png.
    void snapshot(const std::string& name);

private:
    sim::Machine& m_;
    const ProgramScreen& screen_;
    TerminalView& term_;
    const bool window_on_;
    ScreenFiles files_;
    std::unique_ptr<Window> window_;
    bool window_tried_ = false;
    std::chrono::steady_clock::time_point last_show_{};
};

}  // namespace q7pc
