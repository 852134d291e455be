// Host keys to PC keys, and the screen's place in the window (see
// tools/q7pc/window_map.h).
#include "tools/q7pc/window_map.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "sim/hardware/keyboard.h"

namespace q7pc {

namespace {

namespace key = sim::key;

// One row of the key table. Several host keys may share one PC key, so the pairs can be looked up
// from the SDL side only.
struct KeyPair {
    SDL_Scancode sdl;
    uint8_t pc;
};

// Each SDL scancode stands in one row, so the order of the rows doesn't affect the result. A
// scancode added a second time would be ignored, because the search stops at the first match.
constexpr KeyPair KEYS[] = {
    {SDL_SCANCODE_ESCAPE, key::ESC},
    {SDL_SCANCODE_1, key::D1}, {SDL_SCANCODE_2, key::D2}, {SDL_SCANCODE_3, key::D3}, {SDL_SCANCODE_4, key::D4},
    {SDL_SCANCODE_5, key::D5}, {SDL_SCANCODE_6, key::D6}, {SDL_SCANCODE_7, key::D7}, {SDL_SCANCODE_8, key::D8},
    {SDL_SCANCODE_9, key::D9}, {SDL_SCANCODE_0, key::D0},
    {SDL_SCANCODE_MINUS, key::MINUS}, {SDL_SCANCODE_EQUALS, key::EQUALS},
    {SDL_SCANCODE_BACKSPACE, key::BACKSPACE}, {SDL_SCANCODE_TAB, key::TAB},
    {SDL_SCANCODE_Q, key::Q}, {SDL_SCANCODE_W, key::W}, {SDL_SCANCODE_E, key::E}, {SDL_SCANCODE_R, key::R},
    {SDL_SCANCODE_T, key::T}, {SDL_SCANCODE_Y, key::Y}, {SDL_SCANCODE_U, key::U}, {SDL_SCANCODE_I, key::I},
    {SDL_SCANCODE_O, key::O}, {SDL_SCANCODE_P, key::P},
    {SDL_SCANCODE_LEFTBRACKET, key::LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, key::RBRACKET},
    {SDL_SCANCODE_RETURN, key::ENTER}, {SDL_SCANCODE_KP_ENTER, key::ENTER},
    {SDL_SCANCODE_LCTRL, key::CTRL}, {SDL_SCANCODE_RCTRL, key::CTRL},
    {SDL_SCANCODE_A, key::A}, {SDL_SCANCODE_S, key::S}, {SDL_SCANCODE_D, key::D}, {SDL_SCANCODE_F, key::F},
    {SDL_SCANCODE_G, key::G}, {SDL_SCANCODE_H, key::H}, {SDL_SCANCODE_J, key::J}, {SDL_SCANCODE_K, key::K},
    {SDL_SCANCODE_L, key::L},
    {SDL_SCANCODE_SEMICOLON, key::SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, key::QUOTE},
    {SDL_SCANCODE_GRAVE, key::BACKQUOTE},
    {SDL_SCANCODE_LSHIFT, key::LSHIFT}, {SDL_SCANCODE_BACKSLASH, key::BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, key::BACKSLASH},
    {SDL_SCANCODE_Z, key::Z}, {SDL_SCANCODE_X, key::X}, {SDL_SCANCODE_C, key::C}, {SDL_SCANCODE_V, key::V},
    {SDL_SCANCODE_B, key::B}, {SDL_SCANCODE_N, key::N}, {SDL_SCANCODE_M, key::M},
    {SDL_SCANCODE_COMMA, key::COMMA}, {SDL_SCANCODE_PERIOD, key::PERIOD}, {SDL_SCANCODE_SLASH, key::SLASH},
    {SDL_SCANCODE_KP_DIVIDE, key::SLASH},
    {SDL_SCANCODE_RSHIFT, key::RSHIFT}, {SDL_SCANCODE_KP_MULTIPLY, key::KP_STAR},
    {SDL_SCANCODE_LALT, key::ALT}, {SDL_SCANCODE_RALT, key::ALT},
    {SDL_SCANCODE_SPACE, key::SPACE}, {SDL_SCANCODE_CAPSLOCK, key::CAPSLOCK},
    {SDL_SCANCODE_F1, key::F1}, {SDL_SCANCODE_F2, key::F2}, {SDL_SCANCODE_F3, key::F3}, {SDL_SCANCODE_F4, key::F4},
    {SDL_SCANCODE_F5, key::F5}, {SDL_SCANCODE_F6, key::F6}, {SDL_SCANCODE_F7, key::F7}, {SDL_SCANCODE_F8, key::F8},
    {SDL_SCANCODE_F9, key::F9}, {SDL_SCANCODE_F10, key::F10}, {SDL_SCANCODE_F11, key::F11},
    {SDL_SCANCODE_F12, key::F12},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, key::SCROLLLOCK},
    {SDL_SCANCODE_KP_7, key::HOME}, {SDL_SCANCODE_HOME, key::HOME},
    {SDL_SCANCODE_KP_8, key::UP}, {SDL_SCANCODE_UP, key::UP},
    {SDL_SCANCODE_KP_9, key::PGUP}, {SDL_SCANCODE_PAGEUP, key::PGUP},
    {SDL_SCANCODE_KP_MINUS, key::KP_MINUS},
    {SDL_SCANCODE_KP_4, key::LEFT}, {SDL_SCANCODE_LEFT, key::LEFT},
    {SDL_SCANCODE_KP_5, key::KP5},
    {SDL_SCANCODE_KP_6, key::RIGHT}, {SDL_SCANCODE_RIGHT, key::RIGHT},
    {SDL_SCANCODE_KP_PLUS, key::KP_PLUS},
    {SDL_SCANCODE_KP_1, key::END}, {SDL_SCANCODE_END, key::END},
    {SDL_SCANCODE_KP_2, key::DOWN}, {SDL_SCANCODE_DOWN, key::DOWN},
    {SDL_SCANCODE_KP_3, key::PGDN}, {SDL_SCANCODE_PAGEDOWN, key::PGDN},
    {SDL_SCANCODE_KP_0, key::INS}, {SDL_SCANCODE_INSERT, key::INS},
    {SDL_SCANCODE_KP_PERIOD, key::DEL}, {SDL_SCANCODE_DELETE, key::DEL},
};

}  // namespace

// Searches KEYS from the top. Window::events queues a key event even when the result is 0, so its
// readers must expect that value.
uint8_t pc_key(int sdl_scancode) {
    for (const KeyPair& k : KEYS)
        if (k.sdl == sdl_scancode) return k.pc;
    return 0;
}

// Compares the two aspect ratios by cross-multiplying, which avoids fractions. A 320 x 200 screen
// in a 1000 x 600 window: 1000 * 200 is more than 600 * 320, so the height is filled, the width is
// 600 * 320 / 200 = 960, and x is 20.
Fit fit_screen(int ww, int wh, int iw, int ih) {
    Fit f;
    // An empty fit has zero width and height. The screen_column and screen_row functions divide by
    // these, so callers must not use them with such a fit.
    if (ww <= 0 || wh <= 0 || iw <= 0 || ih <= 0) return f;
    // The larger of the two that fits: full width or full height.
    if (static_cast<int64_t>(ww) * ih <= static_cast<int64_t>(wh) * iw) {
        f.w = ww;
        // The product is taken in 64 bits so that it can't overflow an int. The minimum of 1 keeps
        // a very narrow window from rounding the height down to 0.
        f.h = std::max(1, static_cast<int>(static_cast<int64_t>(ww) * ih / iw));
    } else {
        f.h = wh;
        f.w = std::max(1, static_cast<int>(static_cast<int64_t>(wh) * iw / ih));
    }
    // An odd spare pixel goes to the right or bottom border, since the halves round down.
    f.x = (ww - f.w) / 2;
    f.y = (wh - f.h) / 2;
    return f;
}

void window_to_screen(const Fit& f, int iw, int ih, int wx, int wy, int& x, int& y) {
    // Without this, std::clamp would get an upper bound below its lower one, and the mapping would
    // divide by zero.
    if (f.w <= 0 || f.h <= 0) {
        x = y = 0;
        return;
    }
    // x and y first hold the offset inside the fit, limited to its edges. The origin is added back
    // below because screen_column and screen_row subtract it. With x = 20, w = 960 and 320
    // columns, wx = 990 is limited to 959 and gives column 319.
    x = std::clamp(wx - f.x, 0, f.w - 1);
    y = std::clamp(wy - f.y, 0, f.h - 1);
    x = screen_column(f, iw, x + f.x);
    y = screen_row(f, ih, y + f.y);
}

// For 1920 x 1040 the quotients are 3 and 2, so the scale is 2. A display smaller than 640 x 480
// still gets 1, and the window is then larger than the room given.
int window_scale(int dw, int dh) {
    int k = std::min(dw / 640, dh / 480);
    return k < 1 ? 1 : k;
}

}  // namespace q7pc
