// The graphics layer's font files: registration of any file, selection by
// any option string, and drawing of every glyph of what was accepted on
// the simulated VGA in mode 12h.
//
// Input: one byte n, then n bytes of an option string, then the pen's x
// and y (16 bits each), then the font file.  Checks:
//   - a refused file leaves no font registered and the DOS memory arena as
//     it was; an accepted one registers as many fonts as it says, each
//     with a sane header (a cell height, the default character among the
//     first..last characters, a face name);
//   - each accepted font is found again by its own size without best fit,
//     and with best fit by its face;
//   - every character 01h..FFh drawn in each font, at the input's
//     position and at places on the screen, moves the pen by the text's
//     width and changes no pixel outside the text's cells;
//   - a selection by the input's option string either selects a
//     registered font or none;
//   - unregistering gives every block back.
// Drawing reads the fonts' glyphs from their memory blocks through byte
// views, which fault on any access outside a block.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "sim/hardware/q7.h"
#include "sim/machine.h"
#include "tests/fon_builder.h"

namespace q7fuzz {

namespace {

using Chain = std::vector<std::string>;
Chain chain_of(sim::Machine& m) {
    Chain c;
    for (const sim::McbInfo& b : m.dos().mcb_chain()) {
        char line[48];
        snprintf(line, sizeof line, "%04X %c %04X %04X", b.mcb, b.type, b.owner, b.size);
        c.push_back(line);
    }
    return c;
}

void set_mode_12h() {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x0012;
    pc::intcall(0x10, &r, &r);
}

// Draws `text` at (x, y) on a clear screen and checks that only its cells
// (x .. x + its width - 1 by the font's height) changed, in the pen's
// colour, and that the pen moved by its width.
void draw_checked(sim::Q7& q7, int16_t x, int16_t y, const char* text, int16_t height) {
    int16_t w = gfx::text_width(text);
    gfx::pen.colour = 15;
    gfx::pen.x = x;
    gfx::pen.y = y;
    gfx::out_text(text);
    // A width at the 16-bit limit is a bound, not the width.
    bool exact = w < 0x7FFF;
    int32_t want = (int32_t)x + w > 0x7FFF ? 0x7FFF : x + w;
    if (exact && gfx::pen.x != want) finding("text at %d: the pen went to %d, not %d", x, gfx::pen.x, (int)want);
    if (gfx::pen.y != y) finding("the text moved the pen's y");
    // Display memory of mode 12h: plane i of byte address p at 4p + i, 80
    // bytes a row, bit 7 the leftmost pixel.  Colour 15 sets all four.
    std::vector<uint8_t>& vram = q7.memory();
    const size_t used = 4u * 38400u;
    for (size_t i = 0; i < used; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, &vram[i], 8);
        if (!eight) continue;
        for (size_t p = i / 4; p < i / 4 + 2; p++) {
            uint8_t* planes = &vram[p * 4];
            if (planes[1] != planes[0] || planes[2] != planes[0] || planes[3] != planes[0])
                finding("the text drew another colour than 15 at byte %zu", p);
            int py = (int)(p / 80);
            for (int b = 0; b < 8; b++) {
                if (!(planes[0] & (0x80 >> b))) continue;
                int px = (int)(p % 80) * 8 + b;
                if (px < x || (exact && px >= x + w) || py < y || py >= y + height)
                    finding("text %d wide at %d,%d drew %d,%d outside its cells", w, x, y, px, py);
            }
            std::memset(planes, 0, 4);
        }
    }
}

}  // namespace

void gfx_fonts_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t n = rd.u8();
    std::string options;
    for (uint8_t i = 0; i < n && rd.left(); i++) options += (char)rd.u8();
    int16_t x = (int16_t)rd.u16();
    int16_t y = (int16_t)rd.u16();
    std::string file((const char*)rd.rest(), rd.left());

    Pc pc;
    if (!pc.machine().q7()) pc.machine().attach_q7(sim::Q7Config{});
    pc.put("F.FON", file);
    pc.run([&] {
        sim::Machine& m = pc.machine();
        gfx::reset_fonts();
        set_mode_12h();
        sim::Q7& q7 = *m.q7();
        if (q7.mode().number != 0x12) finding("mode 12h not set");
        Chain before = chain_of(m);
        int16_t r = gfx::register_font_file("C:\\F.FON");
        if (r <= 0) {
            if (r == 0) finding("register_font_file gave 0");
            if (gfx::font_count() != 0) finding("refused with %d, yet %d fonts registered", r, gfx::font_count());
            if (chain_of(m) != before) finding("refused with %d, memory not given back", r);
            if (gfx::select_font(options.c_str()) != 0 || gfx::selected_font() != -1) finding("selected from nothing");
            gfx::out_text("Tms Rmn");
            return;
        }
        if (gfx::font_count() != r) finding("%d registered, font_count %d", r, gfx::font_count());
        std::string all;
        for (int c = 1; c < 256; c++) all += (char)c;
        for (int16_t i = 0; i < r; i++) {
            gfx::FontInfo fi;
            if (!gfx::font_info(i, &fi)) finding("font %d has no information", i);
            if (fi.height <= 0 || fi.first_char > fi.last_char || fi.default_char < fi.first_char ||
                fi.default_char > fi.last_char || std::memchr(fi.face, 0, sizeof fi.face) == nullptr)
                finding("font %d: height %d, characters %02X..%02X default %02X", i, fi.height, fi.first_char,
                        fi.last_char, fi.default_char);
            char exact[48];
            snprintf(exact, sizeof exact, "h%dw%d", fi.height, fi.avg_width);
            if (gfx::select_font(exact) != 1) finding("font %d not found by \"%s\"", i, exact);
            gfx::FontInfo got;
            gfx::font_info(gfx::selected_font(), &got);
            if (got.height != fi.height || got.avg_width != fi.avg_width)
                finding("\"%s\" selected %dx%d", exact, got.height, got.avg_width);
            // A face with a quote in it cannot be named.
            if (!std::strchr(fi.face, '\'')) {
                std::string best = std::string("t'") + fi.face + "'b";
                if (gfx::select_font(best.c_str()) != 1) finding("font %d's face \"%s\" not found", i, fi.face);
            }
            gfx::select_font(exact);
            // Every glyph, at the input's position and where it shows (the
            // first four fonts: a screen is read back after each text).
            if (i < 4) {
                draw_checked(q7, x, y, all.c_str(), fi.height);
                for (int c = 1; c < 256; c += 64)
                    draw_checked(q7, (int16_t)(c - 20), (int16_t)(c + 100), all.c_str() + c - 1, fi.height);
            }
        }
        int16_t s = gfx::select_font(options.c_str());
        if (s == 1 && (gfx::selected_font() < 0 || gfx::selected_font() >= r)) finding("selected font %d", gfx::selected_font());
        if (s == 0 && gfx::selected_font() != -1) finding("a failed selection left font %d", gfx::selected_font());
        gfx::pen.x = x;
        gfx::pen.y = y;
        gfx::out_text(all.c_str());
        gfx::unregister_fonts();
        if (gfx::font_count() != 0 || chain_of(m) != before) finding("unregistering kept memory");
    });
}

void gfx_fonts_seeds(std::vector<std::string>& out) {
    auto glyph = [](std::initializer_list<const char*> rows) {
        fon::Glyph g;
        for (const char* r : rows) g.rows.push_back(r);
        return g;
    };
    auto font = [&](uint16_t version, uint16_t height, uint8_t first, uint8_t last) {
        fon::Font f;
        f.version = version;
        f.face = "Tms Rmn";
        f.height = height;
        f.avg_width = (uint16_t)(height / 2);
        f.ascent = (uint16_t)(height - 1);
        f.first = first;
        f.last = last;
        f.default_char = first;
        std::vector<std::string> wide(height, std::string(13, '.'));
        for (uint16_t r = 0; r < height; r++) wide[r][r % 13] = '#';
        f.glyphs[(uint8_t)(first + 1)] = fon::Glyph{wide};
        if (height == 8)
            f.glyphs[first] = glyph({"#..#", ".##.", "#..#", "....", "####", "#..#", "#..#", "...."});
        return f;
    };
    std::vector<std::string> files = {
        fon::file({fon::fnt(font(0x300, 8, 0x20, 0x7E))}),
        fon::file({fon::fnt(font(0x200, 8, 0x20, 0xFF)), fon::fnt(font(0x300, 15, 0x41, 0x5A))}),
        fon::file({fon::fnt(font(0x200, 26, 0x00, 0x10))}),
        fon::file({}),
    };
    const std::string options[] = {"t'tms rmn'h15w8b", "t'tms rmn'h26w16b", "h12w6", "b", "t'x"};
    const int16_t positions[][2] = {{0, 0}, {-5, 3}, {636, 470}, {100, -4}};
    size_t k = 0;
    for (const std::string& f : files)
        for (const std::string& o : options) {
            const int16_t* p = positions[k++ % 4];
            std::string in(1, (char)o.size());
            in += o;
            in += (char)(p[0] & 0xFF);
            in += (char)((uint16_t)p[0] >> 8);
            in += (char)(p[1] & 0xFF);
            in += (char)((uint16_t)p[1] >> 8);
            out.push_back(in + f);
        }
}

}  // namespace q7fuzz
