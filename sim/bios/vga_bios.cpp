// The Q7 adapter's video BIOS (int 10h): a table of modes and a table of
// services, one small handler per function.
//
//   00h      set mode AL (bit 7: keep display memory); a mode the table
//            lacks is ignored, as a VGA BIOS does
//   0Fh      AL = current mode (the BIOS's own number after a VBE mode),
//            AH = text columns, BH = active page
//   4F01h    mode information for mode CX into the 256 bytes at ES:DI,
//            AX = 004Fh (014Fh for a mode the table lacks): the mode
//            attributes (bit 0 the hardware supports the mode: clear for a
//            mode of Q7Config::unsupported_modes or one larger than the
//            display memory; bit 1 the optional fields follow, bit 2 BIOS
//            text output, bit 3 colour, bit 4 graphics), window A readable
//            and writable at A000h (B800h for text modes), 64 KB windows
//            of 64 KB granularity, no window B, no bank function pointer,
//            bytes per scan line, width and height (characters in text
//            modes), the character cell, planes, bits per pixel, one bank,
//            the memory model (0 text, 1 CGA, 3 planar, 4 packed pixel) and
//            the number of image pages less one; the rest is 0
//   4F02h    set VBE mode BX (bits 13-0 the mode, bit 14 linear frame
//            buffer, bit 15 keep display memory): AX = 004Fh, or 014Fh for
//            a mode the table lacks, a linear frame buffer (this adapter has
//            none) or a mode larger than the display memory
//   4F03h    BX = current mode, AX = 004Fh
//   4F10h    display power management, AX = 004Fh: BL = 00h BH = the
//            states the monitor supports (Q7Config::power_states: bit 0
//            Stand-by, 1 Suspend, 2 Off), BL = 10h the version 1.0;
//            BL = 01h put the monitor into state BH (00h On, 01h Stand-by,
//            02h Suspend, 04h Off; 014Fh for another value or a state it
//            does not support); BL = 02h BH = the current state.  With
//            power_states 0 every call gives 014Fh.  Each BL = 01h call is
//            recorded (Q7::power_calls(), EventKind::POWER).
// The text services (cursor, scrolling, characters, teletype, write
// string) are those of sim/bios/text_bios.h.  Functions in neither table return
// with the registers untouched (for a VBE function AL then is not 4Fh:
// "not supported").
//
// At each mode set of a resolution the BIOS flag registers cover (640x480,
// 800x600, 1024x768 and 1280x1024 VBE modes) the refresh rate comes from
// CR52/CR5B; the event log records it.  Standard VGA modes keep their fixed
// timing.  A mode set clears display memory (and, for text modes, fills the
// B800 buffer with blanks on attribute 07h) unless asked to keep it, puts
// the bank back to 0, loads the sequencer, the graphics controller and the
// attribute controller with the mode's values (load_mode_registers: for
// the 16-colour modes map mask 0Fh, write mode 0, read mode 0, bit mask
// FFh, colour don't care 0Fh, the palette 00h-05h, 14h, 07h, 38h-3Fh), the
// latches with 0, the DAC with the standard colours (text and 16-colour
// modes entries 0-63, the 64 colours of those six bits, rgbRGB, as 0, 21
// or 42 and 63 per component; 256-colour modes all 256: the 16 colours, a
// grey ramp, three intensities of a 24-hue wheel at three saturations and
// eight black), and stores the mode in the BIOS data area (0040:0049 mode,
// 004A columns, 004C page size, 0050 cursors at 0,0, 0060 cursor shape
// 0607h in text modes, 0062 page 0, 0084 rows - 1).  The monitor's power
// state is not changed by a mode set.
//
// The text services draw characters in the graphics modes with an 8x16
// cell (12h and the VBE modes) from the console font (sim/bios/console_font.h):
// draw_glyph and scroll_glyph_rows below.
#include <algorithm>
#include <cstring>

#include "pc/bda.h"
#include "pc/vga.h"
#include "sim/bios/console_font.h"
#include "sim/bios/text_bios.h"
#include "sim/hardware/hardware.h"
#include "sim/hardware/q7.h"

namespace sim {

namespace {

using M = MemoryModel;

// number, vbe, width, height, bpp, model, resolution, cols, rows, BIOS number
const std::vector<VideoMode> MODES = {
    {0x00, false, 360, 400, 4, M::TEXT, -1, 40, 25, 0x00},
    {0x01, false, 360, 400, 4, M::TEXT, -1, 40, 25, 0x01},
    {0x02, false, 720, 400, 4, M::TEXT, -1, 80, 25, 0x02},
    {0x03, false, 720, 400, 4, M::TEXT, -1, 80, 25, 0x03},
    {0x04, false, 320, 200, 2, M::CGA, -1, 40, 25, 0x04},
    {0x05, false, 320, 200, 2, M::CGA, -1, 40, 25, 0x05},
    {0x06, false, 640, 200, 1, M::CGA, -1, 80, 25, 0x06},
    {0x0D, false, 320, 200, 4, M::PLANAR, -1, 40, 25, 0x0D},
    {0x0E, false, 640, 200, 4, M::PLANAR, -1, 80, 25, 0x0E},
    {0x10, false, 640, 350, 4, M::PLANAR, -1, 80, 25, 0x10},
    {0x11, false, 640, 480, 1, M::PLANAR, -1, 80, 30, 0x11},
    {0x12, false, 640, 480, 4, M::PLANAR, -1, 80, 30, 0x12},
    {0x13, false, 320, 200, 8, M::PACKED8, -1, 40, 25, 0x13},
    {0x101, true, 640, 480, 8, M::PACKED8, 0, 80, 30, 0x61},
    {0x103, true, 800, 600, 8, M::PACKED8, 1, 100, 37, 0x63},
    {0x105, true, 1024, 768, 8, M::PACKED8, 2, 128, 48, 0x65},
    {0x106, true, 1280, 1024, 4, M::PLANAR, 3, 160, 64, 0x66},
    {0x107, true, 1280, 1024, 8, M::PACKED8, 3, 160, 64, 0x67},
    {0x207, true, 1152, 864, 8, M::PACKED8, -1, 144, 54, 0x6B},
    {0x120, true, 1600, 1200, 8, M::PACKED8, -1, 200, 75, 0x6C},
};

// The standard 16 colours and the grey ramp, six bits per component.
constexpr uint8_t STANDARD_COLOURS[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr uint8_t GREY_RAMP[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The colour wheel of the 256-colour table: per intensity (high, medium,
// low) and saturation (high, moderate, low) five component levels, from
// which 24 hues go round blue, magenta, red, yellow, green, cyan.
constexpr uint8_t WHEEL_LEVELS[3][3][5] = {
    {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
};
// Hue h of the wheel: the level index of red, green and blue.
constexpr uint8_t WHEEL_HUES[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

// The attribute palette of the text and 16-colour modes: colour 6 is brown
// (14h), 8-15 the bright colours (38h-3Fh).
constexpr uint8_t EGA_PALETTE[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Per memory model: sequencer 00h-04h, graphics controller 00h-08h, and the
// attribute controller's mode control, colour plane enable and panning.
struct ModeRegisters {
    uint8_t sr[5];
    uint8_t gr[9];
    uint8_t mode_control, plane_enable, panning;
};
constexpr ModeRegisters TEXT_REGISTERS = {
    {0x03, 0x00, 0x03, 0x00, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}, 0x0C, 0x0F, 0x08};
constexpr ModeRegisters CGA_REGISTERS = {
    {0x03, 0x09, 0x03, 0x00, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF}, 0x01, 0x03, 0x00};
constexpr ModeRegisters PLANAR_REGISTERS = {
    {0x03, 0x01, 0x0F, 0x00, 0x06}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF}, 0x01, 0x0F, 0x00};
constexpr ModeRegisters PACKED8_REGISTERS = {
    {0x03, 0x01, 0x0F, 0x00, 0x0E}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF}, 0x41, 0x0F, 0x00};

struct Service {
    uint8_t function;
    void (Q7::*handler)(pc::Regs&);
};

}  // namespace

uint32_t VideoMode::bytes() const {
    switch (model) {
    case M::TEXT: return 0;  // the characters live at B800
    case M::CGA: return 16384;
    case M::PLANAR: return static_cast<uint32_t>(width / 8) * height * 4;
    case M::PACKED8: return static_cast<uint32_t>(width) * height;
    }
    return 0;
}

const VideoMode* find_video_mode(uint16_t number, bool vbe_call) {
    for (const VideoMode& md : MODES)
        if (md.number == number && (vbe_call || !md.vbe)) return &md;
    return nullptr;
}

void Q7::int10(pc::Regs& r) {
    static const Service services[] = {
        {0x00, &Q7::bios_set_mode},
        {0x0F, &Q7::bios_get_mode},
        {0x4F, &Q7::vbe},
    };
    for (const Service& s : services)
        if (s.function == r.ah) return (this->*s.handler)(r);
    textbios::service(m_, r);
}

void Q7::vbe(pc::Regs& r) {
    static const Service services[] = {
        {0x01, &Q7::vbe_mode_info},
        {0x02, &Q7::vbe_set_mode},
        {0x03, &Q7::vbe_get_mode},
        {0x10, &Q7::vbe_power},
    };
    for (const Service& s : services)
        if (s.function == r.al) return (this->*s.handler)(r);
}

void Q7::set_mode(const VideoMode& mode, bool vbe, bool clear) {
    mode_ = &mode;
    mode_vbe_ = vbe;
    mode_rate_ = mode.resolution >= 0 ? bios_refresh_rate(mode.resolution) : RefreshRate{};
    if (clear) std::fill(vram_.begin(), vram_.end(), 0);
    cr_[pc::CR35_BANK] &= ~pc::CR35_BANK_MASK;
    cr_[pc::CR51_BANK_HIGH] &= ~pc::CR51_BANK_MASK;
    update_bank();
    load_mode_registers(mode);
    latch_.fill(0);
    dac_mask_ = 0xFF;
    if (mode.model == M::PACKED8) {
        for (int i = 0; i < 16; ++i) {
            for (int k = 0; k < 3; ++k) dac_[i][k] = STANDARD_COLOURS[i][k];
            dac_[16 + i] = {GREY_RAMP[i], GREY_RAMP[i], GREY_RAMP[i]};
        }
        for (int intensity = 0; intensity < 3; ++intensity)
            for (int saturation = 0; saturation < 3; ++saturation)
                for (int hue = 0; hue < 24; ++hue) {
                    const uint8_t* level = WHEEL_LEVELS[intensity][saturation];
                    dac_[32 + intensity * 72 + saturation * 24 + hue] = {
                        level[WHEEL_HUES[hue][0]], level[WHEEL_HUES[hue][1]], level[WHEEL_HUES[hue][2]]};
                }
        for (int i = 248; i < 256; ++i) dac_[i] = {0, 0, 0};
    } else {
        // rgbRGB: the capital bits two thirds, the small ones one third.
        for (int i = 0; i < 64; ++i)
            dac_[i] = {static_cast<uint8_t>((i >> 2 & 1) * 42 + (i >> 5 & 1) * 21),
                       static_cast<uint8_t>((i >> 1 & 1) * 42 + (i >> 4 & 1) * 21),
                       static_cast<uint8_t>((i & 1) * 42 + (i >> 3 & 1) * 21)};
    }
    textbios::mode_set(m_, mode.bios_number, mode.cols, mode.rows, mode.model == M::TEXT, !clear);
}

void Q7::load_mode_registers(const VideoMode& mode) {
    const ModeRegisters* r = &PLANAR_REGISTERS;
    switch (mode.model) {
    case M::TEXT: r = &TEXT_REGISTERS; break;
    case M::CGA: r = &CGA_REGISTERS; break;
    case M::PLANAR: r = &PLANAR_REGISTERS; break;
    case M::PACKED8: r = &PACKED8_REGISTERS; break;
    }
    for (size_t i = 0; i < sr_mode_.size(); ++i) sr_[i] = sr_mode_[i] = r->sr[i];
    gr_.fill(0);
    gr_mode_.fill(0);
    for (size_t i = 0; i < 9; ++i) gr_[i] = gr_mode_[i] = r->gr[i];
    ar_.fill(0);
    for (int i = 0; i < 16; ++i) ar_[i] = mode.model == M::PACKED8 ? static_cast<uint8_t>(i) : EGA_PALETTE[i];
    ar_[pc::ATTR_MODE_CONTROL] = r->mode_control;
    ar_[pc::ATTR_PLANE_ENABLE] = r->plane_enable;
    ar_[pc::ATTR_PANNING] = r->panning;
    ar_index_ = pc::ATTR_PALETTE_SOURCE;
    ar_flip_ = false;
}

// --- Characters in graphics modes --------------------------------------------------

namespace {

// Where the pixels of a graphics mode live in display memory: a pixel row
// is `row_bytes` bytes; planar modes keep plane i of byte address p at
// 4p + i.
uint32_t row_bytes(const VideoMode& md) {
    return md.model == M::PLANAR ? static_cast<uint32_t>(md.width / 8) * 4 : md.width;
}

void check_glyph_mode(const VideoMode& md, const char* what) {
    bool graphics = md.model == M::PLANAR || md.model == M::PACKED8;
    if (!graphics || md.height / md.rows != ConsoleFont::HEIGHT)
        fault("%s in mode %02Xh: the simulated BIOS draws characters in the graphics modes with 8x16 cells only",
              what, md.number);
}

}  // namespace

void Q7::draw_glyph(int row, int col, uint8_t c, uint8_t colour) {
    const VideoMode& md = *mode_;
    check_glyph_mode(md, "a BIOS character");
    if (row < 0 || col < 0 || row >= md.rows || col >= md.cols) return;
    const uint8_t* glyph = ConsoleFont::standard().glyph(c);
    uint32_t pitch = row_bytes(md);
    for (int r = 0; r < ConsoleFont::HEIGHT; ++r) {
        uint32_t y = static_cast<uint32_t>(row) * ConsoleFont::HEIGHT + r;
        uint8_t bits = glyph[r];
        if (md.model == M::PLANAR) {
            uint32_t at = y * pitch + static_cast<uint32_t>(col) * 4;
            for (int plane = 0; plane < 4; ++plane) {
                uint8_t lit = (colour >> plane & 1) ? bits : 0;
                uint8_t& b = vram_[at + plane];
                b = (colour & 0x80) ? static_cast<uint8_t>(b ^ lit) : lit;
            }
        } else {
            uint32_t at = y * pitch + static_cast<uint32_t>(col) * ConsoleFont::WIDTH;
            for (int x = 0; x < ConsoleFont::WIDTH; ++x)
                vram_[at + x] = (bits & (0x80 >> x)) ? colour : 0;
        }
    }
}

void Q7::scroll_glyph_rows(int top, int bottom, int n) {
    const VideoMode& md = *mode_;
    check_glyph_mode(md, "a BIOS scroll");
    bottom = std::min(bottom, md.rows - 1);
    if (top < 0 || top > bottom) return;
    int height = bottom - top + 1;
    if (n <= 0 || n > height) n = height;
    uint32_t line = row_bytes(md) * ConsoleFont::HEIGHT;  // one character row
    uint8_t* base = vram_.data() + static_cast<uint32_t>(top) * line;
    std::memmove(base, base + static_cast<uint32_t>(n) * line, static_cast<uint32_t>(height - n) * line);
    std::memset(base + static_cast<uint32_t>(height - n) * line, 0, static_cast<uint32_t>(n) * line);
}

void Q7::log_mode_set(uint16_t number, bool vbe, const VideoMode* mode, bool ok) {
    Event e;
    e.kind = EventKind::MODE_SET;
    e.mode = number;
    e.vbe = vbe;
    e.ok = ok;
    if (ok && mode) {
        e.width = mode->width;
        e.height = mode->height;
        e.bpp = mode->bpp;
        e.rate = mode_rate_;
    }
    m_.log_event(e);
}

void Q7::bios_set_mode(pc::Regs& r) {
    uint8_t number = r.al & 0x7F;
    const VideoMode* mode = find_video_mode(number, false);
    if (!mode) {
        log_mode_set(number, false, nullptr, false);
        return;
    }
    set_mode(*mode, false, !(r.al & 0x80));
    log_mode_set(number, false, mode, true);
}

void Q7::bios_get_mode(pc::Regs& r) {
    r.al = mode_->bios_number;
    r.ah = mode_->cols;
    r.bh = m_.memory()[pc::BDA_LINEAR + pc::BDA_ACTIVE_PAGE];
}

void Q7::vbe_set_mode(pc::Regs& r) {
    uint16_t number = r.bx & 0x3FFF;
    const VideoMode* mode = find_video_mode(number, true);
    if (!mode || (r.bx & 0x4000) || mode->bytes() > memory_size()) {
        r.ax = 0x014F;
        log_mode_set(number, true, nullptr, false);
        return;
    }
    set_mode(*mode, true, !(r.bx & 0x8000));
    r.ax = 0x004F;
    log_mode_set(number, true, mode, true);
}

void Q7::vbe_get_mode(pc::Regs& r) {
    r.bx = mode_->number;
    r.ax = 0x004F;
}

bool Q7::hardware_supports(const VideoMode& mode) const {
    if (mode.bytes() > memory_size()) return false;
    return std::find(cfg_.unsupported_modes.begin(), cfg_.unsupported_modes.end(), mode.number) ==
           cfg_.unsupported_modes.end();
}

void Q7::vbe_mode_info(pc::Regs& r) {
    const VideoMode* mode = find_video_mode(r.cx & 0x3FFF, true);
    if (!mode) {
        r.ax = 0x014F;
        return;
    }
    uint8_t b[256] = {};
    auto put16 = [&b](int at, uint16_t v) {
        b[at] = v & 0xFF;
        b[at + 1] = v >> 8;
    };
    bool text = mode->model == M::TEXT;
    uint16_t attrs = 0x0002 | 0x0004 | 0x0008;  // optional fields, BIOS text output, colour
    if (hardware_supports(*mode)) attrs |= 0x0001;
    if (!text) attrs |= 0x0010;
    put16(0x00, attrs);
    b[0x02] = 0x07;           // window A exists, readable, writable
    b[0x03] = 0x00;           // no window B
    put16(0x04, 64);          // granularity, KB
    put16(0x06, 64);          // size, KB
    put16(0x08, text ? 0xB800 : 0xA000);
    put16(0x0A, 0);
    // 0x0C: no far pointer to a bank function (banks through CR35/CR51)
    uint16_t pitch = 0;
    switch (mode->model) {
    case M::TEXT: pitch = static_cast<uint16_t>(mode->cols * 2); break;
    case M::CGA: pitch = static_cast<uint16_t>(mode->width * mode->bpp / 8); break;
    case M::PLANAR: pitch = static_cast<uint16_t>(mode->width / 8); break;
    case M::PACKED8: pitch = mode->width; break;
    }
    put16(0x10, pitch);
    put16(0x12, text ? mode->cols : mode->width);
    put16(0x14, text ? mode->rows : mode->height);
    b[0x16] = 8;                                                  // character cell width
    b[0x17] = static_cast<uint8_t>(mode->height / mode->rows);    // and height
    b[0x18] = mode->model == M::PLANAR ? 4 : 1;                   // planes
    b[0x19] = mode->model == M::PLANAR ? 4 : mode->bpp;           // bits per pixel
    b[0x1A] = 1;                                                  // banks
    static const uint8_t models[] = {0x00, 0x01, 0x03, 0x04};      // TEXT, CGA, PLANAR, PACKED8
    b[0x1B] = models[static_cast<int>(mode->model)];
    b[0x1C] = 0;                                                  // bank size
    uint32_t bytes = text ? static_cast<uint32_t>(mode->cols) * mode->rows * 2 : mode->bytes();
    uint32_t room = text ? 0x8000 : memory_size();
    b[0x1D] = static_cast<uint8_t>(bytes && room >= bytes ? std::min<uint32_t>(room / bytes - 1, 255) : 0);
    b[0x1E] = 1;                                                  // reserved, 1 in VBE 1.2
    for (int i = 0; i < 256; ++i) m_.write8(r.es, static_cast<uint16_t>(r.di + i), b[i]);
    r.ax = 0x004F;
}

void Q7::vbe_power(pc::Regs& r) {
    uint8_t states = cfg_.power_states & 0x07;
    if (!states || r.bl > 0x02) {
        if (r.bl == 0x01) record_power(r.bh, false);
        r.ax = 0x014F;
        return;
    }
    switch (r.bl) {
    case 0x00:
        r.bh = states;
        r.bl = 0x10;
        r.ax = 0x004F;
        break;
    case 0x01: {
        bool ok = r.bh == 0x00 || ((r.bh == 0x01 || r.bh == 0x02 || r.bh == 0x04) && (states & r.bh));
        if (ok) power_state_ = r.bh;
        record_power(r.bh, ok);
        r.ax = ok ? 0x004F : 0x014F;
        break;
    }
    case 0x02:
        r.bh = power_state_;
        r.ax = 0x004F;
        break;
    }
}

void Q7::record_power(uint8_t asked, bool ok) {
    power_calls_.push_back(PowerCall{asked, ok, power_state_, m_.ticks()});
    Event e;
    e.kind = EventKind::POWER;
    e.ok = ok;
    e.power_asked = asked;
    e.power_state = power_state_;
    m_.log_event(e);
}

}  // namespace sim
