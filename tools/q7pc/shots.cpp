// Screens as PNG files (see tools/q7pc/shots.h).
#include "tools/q7pc/shots.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "sim/hardware/png.h"

namespace q7pc {

namespace fs = std::filesystem;

// Writes the PC's screen to PNG files in one directory, which is made on demand. A snapshot takes
// the name the caller gives and leaves the numbering alone. A waiting screen is rendered, compared
// with the last one written that way and numbered on, so the remembered image and next number are
// state kept between calls.
std::string default_screens_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "build/run/screens";
    // The executable's file name and its directory are dropped: /x/build/bin/q7pc gives
    // /x/build/run/screens.
    return (exe.parent_path().parent_path() / "run" / "screens").string();
}

bool ScreenFiles::make_dir(std::string& error) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_)) {
        error = "cannot make the screen directory " + dir_ + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

bool ScreenFiles::write(sim::Machine&, const sim::ScreenImage& img, const std::string& path, std::string& error) {
    if (!make_dir(error)) return false;
    return sim::write_png_rgb(path, img.width, img.height, img.rgb, &error);
}

bool ScreenFiles::snapshot(sim::Machine& m, const std::string& name, std::string& path, std::string& error) {
    if (!sim::screen_shown(m)) {
        error = "this video mode cannot be shown";
        return false;
    }
    path = (fs::path(dir_) / (name + ".png")).string();
    return write(m, sim::render_screen(m), path, error);
}

bool ScreenFiles::waiting(sim::Machine& m, std::string& path, std::string& error) {
    error.clear();
    if (!sim::screen_shown(m)) return false;
    sim::ScreenImage img = sim::render_screen(m);
    if (have_last_ && img == last_) return false;
    if (!make_dir(error)) return false;
    if (next_ == 0) {
        // After the highest number already there: earlier runs' screens stay.
        next_ = 1;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec)) {
            std::string f = e.path().filename().string();
            int n = 0;
            char tail[8] = "";
            // Both fields must match and the tail must be exactly .png, so screen-007.png makes
            // next_ 8 while screen-007.png.old is passed over.
            if (std::sscanf(f.c_str(), "screen-%d%7s", &n, tail) == 2 && std::string(tail) == ".png" && n >= next_)
                next_ = n + 1;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "screen-%03d.png", next_);
    path = (fs::path(dir_) / name).string();
    // The number and the remembered image change only after a successful write, so a failed screen
    // is tried again under the same number.
    if (!write(m, img, path, error)) return false;
    ++next_;
    last_ = std::move(img);
    have_last_ = true;
    return true;
}

}  // namespace q7pc
