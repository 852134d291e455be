// q7pc's window (see tools/q7pc/window.h): SDL2's window surface, drawn
// pixel by pixel from the screen picture with nearest-pixel scaling, so
// that each window pixel is exactly the colour of a screen pixel.
#include "tools/q7pc/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "sim/hardware/mouse.h"
#include "tools/q7pc/window_map.h"

namespace q7pc {

struct Window::State {
    SDL_Window* window = nullptr;
    sim::ScreenImage screen;
    std::string title;
    bool dirty = true;
};

namespace {

bool sdl_started = false;

void stop_sdl() {
    if (sdl_started) SDL_Quit();
    sdl_started = false;
}

}  // namespace

std::unique_ptr<Window> Window::open(std::string& why) {
    why.clear();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        why = "no display (DISPLAY is not set)";
        return nullptr;
    }
    // q7pc keeps its own handling of Ctrl-C and the signals; a click that
    // gives the window the focus is a click of the PC's mouse too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's pixels are written by q7pc itself: the display's own
    // framebuffer, not one through a 3-D renderer (which would make the
    // window again, and could blend the pixels).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Nothing of the desktop's: the screen saver as the user has it, no
    // input method (keys are the PC's, not text).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    if (!sdl_started) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL: ") + SDL_GetError();
            return nullptr;
        }
        sdl_started = true;
        std::atexit(stop_sdl);
        SDL_StopTextInput();
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen")) {
        why = std::string("SDL's video driver '") + (driver ? driver : "") + "' shows nothing";
        return nullptr;
    }
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = window_scale(usable.w, usable.h - 40);
    SDL_Window* w = SDL_CreateWindow("q7pc", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                     480 * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!w) {
        why = std::string("SDL: ") + SDL_GetError();
        return nullptr;
    }
    // The surface made while the window is hidden: it is the window seen
    // from then on.
    if (!SDL_GetWindowSurface(w)) {
        why = std::string("SDL: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        return nullptr;
    }
    std::unique_ptr<Window> win(new Window);
    win->s_ = std::make_unique<State>();
    win->s_->window = w;
    return win;
}

Window::~Window() {
    if (s_ && s_->window) SDL_DestroyWindow(s_->window);
}

void Window::show(const sim::ScreenImage& screen, const std::string& title) {
    if (!shown_) {
        SDL_ShowWindow(s_->window);
        shown_ = true;
        s_->dirty = true;
    }
    if (title != s_->title) {
        SDL_SetWindowTitle(s_->window, title.c_str());
        s_->title = title;
    }
    if (s_->dirty || screen != s_->screen) {
        s_->screen = screen;
        draw();
    }
}

void Window::hide() {
    if (!shown_) return;
    SDL_HideWindow(s_->window);
    shown_ = false;
}

void Window::draw() {
    s_->dirty = false;
    SDL_Surface* surface = SDL_GetWindowSurface(s_->window);
    const sim::ScreenImage& img = s_->screen;
    if (!surface || img.width == 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    int iw = static_cast<int>(img.width), ih = static_cast<int>(img.height);
    Fit f = fit_screen(surface->w, surface->h, iw, ih);
    const SDL_PixelFormat* fmt = surface->format;
    uint32_t black = SDL_MapRGB(fmt, 0, 0, 0);
    int bpp = fmt->BytesPerPixel;
    // One row of window pixels per screen row, copied for the window rows
    // that show the same screen row.
    std::vector<uint32_t> columns(static_cast<size_t>(surface->w));
    for (int wx = 0; wx < surface->w; ++wx)
        columns[static_cast<size_t>(wx)] =
            wx >= f.x && wx < f.x + f.w ? static_cast<uint32_t>(screen_column(f, iw, wx)) : UINT32_MAX;
    std::vector<uint32_t> row(static_cast<size_t>(surface->w));
    int last = -1;
    for (int wy = 0; wy < surface->h; ++wy) {
        int sy = wy >= f.y && wy < f.y + f.h ? screen_row(f, ih, wy) : -1;
        if (sy != last || sy < 0) {
            for (int wx = 0; wx < surface->w; ++wx) {
                uint32_t sx = columns[static_cast<size_t>(wx)];
                if (sy < 0 || sx == UINT32_MAX) {
                    row[static_cast<size_t>(wx)] = black;
                    continue;
                }
                std::array<uint8_t, 3> c = img.at(sx, static_cast<uint32_t>(sy));
                row[static_cast<size_t>(wx)] = SDL_MapRGB(fmt, c[0], c[1], c[2]);
            }
            last = sy;
        }
        uint8_t* out = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(wy) * surface->pitch;
        for (int wx = 0; wx < surface->w; ++wx) {
            uint32_t v = row[static_cast<size_t>(wx)];
            switch (bpp) {
            case 4: std::memcpy(out + wx * 4, &v, 4); break;
            case 3:
                out[wx * 3] = static_cast<uint8_t>(v);
                out[wx * 3 + 1] = static_cast<uint8_t>(v >> 8);
                out[wx * 3 + 2] = static_cast<uint8_t>(v >> 16);
                break;
            case 2: {
                uint16_t h = static_cast<uint16_t>(v);
                std::memcpy(out + wx * 2, &h, 2);
                break;
            }
            default: out[wx] = static_cast<uint8_t>(v); break;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(s_->window);
}

std::vector<Window::Event> Window::events(int timeout_ms) {
    std::vector<Event> out;
    SDL_Event e;
    bool got = timeout_ms > 0 ? SDL_WaitEventTimeout(&e, timeout_ms) != 0 : SDL_PollEvent(&e) != 0;
    auto where = [&](int wx, int wy, Event& ev) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s_->window, &w, &h);
        int iw = static_cast<int>(s_->screen.width), ih = static_cast<int>(s_->screen.height);
        if (iw == 0) return;
        // Window coordinates may differ from the surface's pixels on a
        // scaled display: through the window's size.
        SDL_Surface* surface = SDL_GetWindowSurface(s_->window);
        if (surface && w > 0 && h > 0) {
            wx = static_cast<int>(static_cast<int64_t>(wx) * surface->w / w);
            wy = static_cast<int>(static_cast<int64_t>(wy) * surface->h / h);
            w = surface->w;
            h = surface->h;
        }
        window_to_screen(fit_screen(w, h, iw, ih), iw, ih, wx, wy, ev.x, ev.y);
    };
    auto button_of = [](uint8_t b) -> uint8_t {
        switch (b) {
        case SDL_BUTTON_LEFT: return sim::MOUSE_LEFT;
        case SDL_BUTTON_RIGHT: return sim::MOUSE_RIGHT;
        case SDL_BUTTON_MIDDLE: return sim::MOUSE_MIDDLE;
        default: return 0;
        }
    };
    while (got) {
        Event ev{};
        switch (e.type) {
        case SDL_QUIT:
            ev.kind = Event::QUIT;
            out.push_back(ev);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                ev.kind = Event::QUIT;
                out.push_back(ev);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       e.window.event == SDL_WINDOWEVENT_RESIZED) {
                s_->dirty = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.kind = e.type == SDL_KEYDOWN ? Event::KEY_DOWN : Event::KEY_UP;
            ev.scan = pc_key(e.key.keysym.scancode);
            ev.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            out.push_back(ev);
            break;
        case SDL_MOUSEMOTION:
            ev.kind = Event::MOUSE_MOVE;
            where(e.motion.x, e.motion.y, ev);
            out.push_back(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? Event::BUTTON_DOWN : Event::BUTTON_UP;
            ev.button = button_of(e.button.button);
            where(e.button.x, e.button.y, ev);
            if (ev.button) out.push_back(ev);
            break;
        default:
            break;
        }
        got = SDL_PollEvent(&e) != 0;
    }
    if (s_->dirty && shown_) draw();
    return out;
}

}  // namespace q7pc
