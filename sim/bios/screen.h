// What the simulated PC's display shows, as an RGB picture at the size of
// the current mode: what a front end puts in its window and a snapshot
// writes as a PNG file.
//
// Text modes (00h..03h, 07h) are drawn from the text buffer at B800 (the
// active page, as the BIOS data area describes it) with the console font
// (sim/bios/console_font.h) in cells of 9 x 16 pixels, as a VGA draws them: the
// ninth column is the background, or for the line-drawing characters
// C0h..DFh a copy of the eighth.  The attribute gives 16 foreground and 16
// background colours (blink is off: bit 7 is the bright background).  An
// 80 x 25 screen is 720 x 400 pixels.  The hardware text cursor is not
// drawn (it blinks).
//
// Graphics modes are drawn from the adapter's display memory (sim/hardware/q7.h:
// the 16-colour planar modes and the 256-colour modes, up to 1600 x 1200):
// each pixel value through the palette.  The CGA modes (04h..06h) are not
// shown: Fault.
//
// Colours: a value through the DAC, six bits a component widened to eight
// (v * 255 / 63); without an adapter the text colours are the standard 16.
//
// The mouse cursor is drawn over the picture while the mouse driver shows
// it (never into display memory, see sim/hardware/mouse.h): in a graphics mode an
// arrow whose tip is the mouse position (black outline, white inside), in
// a text mode the cell under the mouse (the driver's 640 x 200 virtual
// screen, 8 x 8 per cell in 80 columns) with its colours inverted
// (attribute XOR 77h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class Hardware;

struct ScreenImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
    std::array<uint8_t, 3> at(uint32_t x, uint32_t y) const {
        size_t o = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[o], rgb[o + 1], rgb[o + 2]};
    }
    bool operator==(const ScreenImage& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
    bool operator!=(const ScreenImage& o) const { return !(*this == o); }
};

// The screen as the display shows it now; with `mouse_cursor`, the mouse
// cursor over it when the driver shows it.  Fault in a mode that is not
// shown (a CGA mode, or a graphics mode without an adapter that holds its
// pixels).
ScreenImage render_screen(Hardware& m, bool mouse_cursor = true);

// Whether render_screen() shows the current mode: false for the modes it
// faults in.
bool screen_shown(Hardware& m);

// True in a graphics mode (what a front end shows in a window rather than
// on a terminal).
bool graphics_mode(Hardware& m);

// The screen as a PNG file (sim/hardware/png.h): false, with the reason in `error`,
// when it cannot be written.
bool write_screen_png(Hardware& m, const std::string& path, std::string* error = nullptr, bool mouse_cursor = true);

// The mouse cursor's arrow: rows of 'X' (outline), 'o' (inside) and '.'
// (the picture shows through), the tip at the top left.
extern const char* const MOUSE_ARROW[];
enum : int { MOUSE_ARROW_WIDTH = 11, MOUSE_ARROW_HEIGHT = 18 };

}  // namespace sim
