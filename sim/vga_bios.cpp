// The Q7 adapter's video BIOS (int 10h): a table of modes and a table of
// services, one small handler per function.
//
//   00h      set mode AL (bit 7: keep display memory); a mode the table
//            lacks is ignored, as a VGA BIOS does
//   0Fh      AL = current mode (the BIOS's own number after a VBE mode),
//            AH = text columns, BH = page 0
//   4F02h    set VBE mode BX (bits 13-0 the mode, bit 14 linear frame
//            buffer, bit 15 keep display memory): AX = 004Fh, or 014Fh for
//            a mode the table lacks, a linear frame buffer (this adapter has
//            none) or a mode larger than the display memory
//   4F03h    BX = current mode, AX = 004Fh
// Functions not in the tables return with the registers untouched (for a
// VBE function AL then is not 4Fh: "not supported").
//
// At each mode set of a resolution the BIOS flag registers cover (640x480,
// 800x600, 1024x768 and 1280x1024 VBE modes) the refresh rate comes from
// CR52/CR5B; the event log records it.  Standard VGA modes keep their fixed
// timing.  A mode set clears display memory (and, for text modes, fills the
// B800 buffer with blanks on attribute 07h) unless asked to keep it, puts
// the bank back to 0, the map mask to 0Fh and the graphics controller to
// write mode 0 with bit mask FFh, loads the 16 standard colours into DAC
// entries 0-15 and a grey ramp into 16-31 (the attribute controller is not
// modelled: a 16-colour pixel value is its DAC entry; entries 32-255 keep
// what they held), and stores the mode in the BIOS data area (0040:0049
// mode, 004A columns, 0084 rows - 1).
#include <algorithm>

#include "sim/machine.h"
#include "sim/q7.h"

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

const std::vector<VideoMode>& video_modes() { return MODES; }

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
}

void Q7::vbe(pc::Regs& r) {
    static const Service services[] = {
        {0x02, &Q7::vbe_set_mode},
        {0x03, &Q7::vbe_get_mode},
    };
    for (const Service& s : services)
        if (s.function == r.al) return (this->*s.handler)(r);
}

void Q7::set_mode(const VideoMode& mode, bool vbe, bool clear) {
    mode_ = &mode;
    mode_vbe_ = vbe;
    mode_rate_ = mode.resolution >= 0 ? bios_refresh_rate(mode.resolution) : RefreshRate{};
    uint8_t* mem = m_.memory();
    if (clear) {
        std::fill(vram_.begin(), vram_.end(), 0);
        if (mode.model == M::TEXT)
            for (uint32_t a = 0xB8000; a < 0xC0000; a += 2) {
                mem[a] = ' ';
                mem[a + 1] = 0x07;
            }
    }
    cr_[0x35] &= 0xF0;
    cr_[0x51] &= 0xF3;
    update_bank();
    sr_[2] = 0x0F;
    gr_.fill(0);
    gr_[8] = 0xFF;
    latch_.fill(0);
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) dac_[i][k] = STANDARD_COLOURS[i][k];
        dac_[16 + i] = {GREY_RAMP[i], GREY_RAMP[i], GREY_RAMP[i]};
    }
    // BIOS data area.
    mem[0x449] = mode.bios_number;
    mem[0x44A] = mode.cols;
    mem[0x44B] = 0;
    mem[0x484] = static_cast<uint8_t>(mode.rows - 1);
    for (uint32_t a = 0x450; a < 0x460; ++a) mem[a] = 0;  // cursor positions
    mem[0x462] = 0;                                        // active page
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
    r.bh = 0;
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

}  // namespace sim
