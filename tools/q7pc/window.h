// q7pc's window for the PC's graphics screens (SDL2): the screen scaled to
// fit with square pixels (640 x 480 times the largest whole number the
// display has room for), and the keys and the mouse of the window in the
// order they came.  Defined in tools/q7pc/window.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/bios/screen.h"

namespace q7pc {

class Window {
public:
    // A window, hidden until show(); nullptr, with the reason, when there
    // is no display (neither DISPLAY nor WAYLAND_DISPLAY set, or SDL has
    // only a video driver that shows nothing) or SDL cannot open one.
    static std::unique_ptr<Window> open(std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the window with `screen` in it (drawn again only when it
    // changed or the window needs it).
    void show(const sim::ScreenImage& screen, const std::string& title);
    void hide();
    bool shown() const { return shown_; }

    struct Event {
        enum Kind : uint8_t { KEY_DOWN, KEY_UP, MOUSE_MOVE, BUTTON_DOWN, BUTTON_UP, QUIT } kind;
        uint8_t scan = 0;     // KEY_*: the PC key (window_map.h); 0 for one the PC lacks
        bool ctrl = false;    // KEY_DOWN: a Ctrl key is held
        int x = 0, y = 0;     // MOUSE_MOVE, BUTTON_*: the screen pixel under the mouse
        uint8_t button = 0;   // BUTTON_*: sim::MOUSE_LEFT, _RIGHT or _MIDDLE
    };
    // What happened in the window since the last call, waiting up to
    // `timeout_ms` for the first event when there is none.
    std::vector<Event> events(int timeout_ms);

private:
    Window() = default;
    void draw();

    struct State;
    std::unique_ptr<State> s_;
    bool shown_ = false;
};

}  // namespace q7pc
