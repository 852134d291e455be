// The graphics layer's traffic per primitive on the simulated VGA: display
// memory writes and reads (the latch loads) and port writes, each against
// the least that drawing those pixels in one colour takes
// (tests/gfx_reference.h): one write per byte with a lit pixel, one read
// per byte lit only in part; as port writes, for a shape drawn through
// set/reset and the bit mask register, set/reset and enable set/reset, the
// bit mask once per distinct partial mask and once back to FFh, enable
// set/reset off; for a glyph run, whose bytes come one at a time through
// draw_bits, the three of write mode 3 (set/reset, the write mode, the
// write mode back).  The pixels are checked against the reference too.
// Exit status 1 when a primitive's pixels are wrong.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "sim/bios/console_font.h"
#include "sim/hardware/q7.h"
#include "sim/machine.h"
#include "tests/gfx_reference.h"

namespace {

struct Primitive {
    const char* name;
    std::function<void()> draw;
    gfxref::Pixels pixels;
    gfxref::Cost least;
};

gfxref::Cost measure(sim::Machine& m, const std::function<void()>& draw) {
    m.q7()->clear_window_counts();
    m.clear_events();
    draw();
    gfxref::Cost c;
    c.writes = m.q7()->window_counts().writes;
    c.reads = m.q7()->window_counts().reads;
    for (const sim::Event& e : m.events())
        if (e.kind == sim::EventKind::PORT_OUT) c.ports++;
    return c;
}

std::string pair(uint64_t got, uint64_t least) {
    return std::to_string(got) + " / " + std::to_string(least);
}

}  // namespace

int main() {
    sim::Machine m;
    m.attach_q7(sim::Q7Config::q7_2mb());
    gfx::reset_state();
    gfx::set_video_mode(gfx::MODE_640x480x16);

    auto line = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        return [=] {
            gfx::move_to(x1, y1);
            gfx::line_to(x2, y2);
        };
    };
    // The glyph run: "Tms Rmn 15" in the console font at an x that splits
    // every glyph row over two bytes.
    const sim::ConsoleFont& font = sim::ConsoleFont::standard();
    const std::string text = "Tms Rmn 15";
    const int16_t gx = 101, gy = 300;
    const gfxref::GlyphRun glyphs = gfxref::glyph_run(font, text, gx, gy);

    std::vector<Primitive> prims = {
        {"full-screen fill", [] { gfx::rectangle(gfx::FILL, 0, 0, 639, 479); }, gfxref::fill(0, 0, 639, 479), {}},
        {"ragged filled rectangle", [] { gfx::rectangle(gfx::FILL, 13, 20, 421, 250); },
         gfxref::fill(13, 20, 421, 250), {}},
        {"outlined rectangle", [] { gfx::rectangle(gfx::OUTLINE, 13, 20, 421, 250); },
         gfxref::outline(13, 20, 421, 250), {}},
        {"horizontal line", line(5, 100, 634, 100), gfxref::line(5, 100, 634, 100), {}},
        {"vertical line", line(77, 0, 77, 479), gfxref::line(77, 0, 77, 479), {}},
        {"shallow diagonal line", line(0, 10, 639, 300), gfxref::line(0, 10, 639, 300), {}},
        {"steep diagonal line", line(20, 479, 300, 0), gfxref::line(20, 479, 300, 0), {}},
        {"glyph run (draw_bits)",
         [&] {
             gfx::begin_draw(14);
             for (int row = 0; row < 16; row++)
                 for (size_t i = 0; i < text.size(); i++)
                     gfx::draw_bits(static_cast<int16_t>(gx + 8 * i), static_cast<int16_t>(gy + row),
                                    font.glyph(static_cast<uint8_t>(text[i]))[row]);
             gfx::end_draw();
         },
         glyphs.pixels, gfxref::minimum_byte_by_byte(glyphs.masks)},
    };

    std::printf("gfx: display memory and port traffic per primitive, measured / the least for its way of writing\n");
    std::printf("(shapes: write mode 0, set/reset and the bit mask; glyph bytes: write mode 3)\n");
    std::printf("%-26s %-17s %-13s %-13s %s\n", "primitive", "writes", "reads", "port writes", "");
    bool all_least = true, pixels_ok = true;
    for (Primitive& p : prims) {
        if (p.name != std::string("glyph run (draw_bits)")) p.least = gfxref::minimum(p.pixels);
        std::fill(m.q7()->memory().begin(), m.q7()->memory().end(), 0);
        gfx::set_colour(14);
        gfxref::Cost got = measure(m, p.draw);
        std::vector<uint8_t> pic = m.q7()->picture();
        bool right = true;
        for (int y = 0; y < gfxref::H; y++)
            for (int x = 0; x < gfxref::W; x++)
                if ((pic[static_cast<size_t>(y) * gfxref::W + x] == 14) != p.pixels.at(x, y)) right = false;
        bool least = got == p.least;
        all_least = all_least && least;
        pixels_ok = pixels_ok && right;
        std::printf("%-26s %-17s %-13s %-13s %s%s\n", p.name, pair(got.writes, p.least.writes).c_str(),
                    pair(got.reads, p.least.reads).c_str(), pair(got.ports, p.least.ports).c_str(),
                    least ? "at the minimum" : "ABOVE the minimum", right ? "" : ", PIXELS WRONG");
    }
    std::printf("target: every primitive at the minimum: %s\n", all_least ? "met" : "NOT met");
    return pixels_ok ? 0 : 1;
}
