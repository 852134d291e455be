// The PC's screen as PNG files in q7pc's screen directory: the snapshots
// piped input asks for ({SHOT name}) and, without a window, each graphics
// screen that waits for input.  Defined in tools/q7pc/shots.cpp.
#pragma once

#include <string>

#include "sim/bios/screen.h"
#include "sim/machine.h"

namespace q7pc {

// build/run/screens beside the build q7pc belongs to (the directory above
// the executable's, then run/screens).
std::string default_screens_dir();

class ScreenFiles {
public:
    explicit ScreenFiles(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }

    // The screen as it is now (the mouse cursor over it when shown) as
    // DIR/name.png.  True with its path, false with the reason in `error`.
    bool snapshot(sim::Machine& m, const std::string& name, std::string& path, std::string& error);

    // A screen that waits for input, as DIR/screen-NNN.png (NNN the first
    // number no file of the directory has): written only when it differs
    // from the one written last this way.  True with its path when one was
    // written; false with `error` empty when the screen was written
    // already, set when it could not be written.
    bool waiting(sim::Machine& m, std::string& path, std::string& error);

private:
    bool make_dir(std::string& error);
    bool write(sim::Machine& m, const sim::ScreenImage& img, const std::string& path, std::string& error);

    std::string dir_;
    bool have_last_ = false;
    sim::ScreenImage last_;
    int next_ = 0;  // 0: not looked for yet
};

}  // namespace q7pc
