// The Q7 display adapter of the simulated PC: the controller's registers,
// its display memory behind the A000 window, and its video BIOS.  The
// BIOS's code, the mode table and the services of int 10h, is the BIOS
// room's (sim/bios/vga_bios.cpp); it is declared here, with the registers
// and the state it works on.
//
// Attached with Hardware::attach_q7(config).  A machine without one has the
// adapter's ports unmapped (reads FFh, writes vanish), plain memory at A000
// and zero bytes in the ROM area at C000 (no board signature), and a plain
// VGA BIOS on int 10h (sim/bios/text_bios.h): the standard modes, no VBE.
//
// Ports, registers and their bits have the names of pc/vga.h.
//
// CRT controller (3D4h index, 3D5h data).  Reading 3D4h gives the index.  A
// 16-bit write to 3D4h is the index in the low byte and the value in the high
// byte.  Registers 00h..2Ch are plain read/write.  The extended registers,
// 2Dh..FFh, sit behind two locks, CR38 and CR39, which are always writable
// and read back what was written: only while CR38 = 48h and CR39 = A5h do the
// extended registers take writes; while locked a write has no effect and a
// read gives FFh, so a program that forgets to unlock is caught whichever
// way it goes.  The identification registers CR2D, CR2E (extended chip ID),
// CR2F, CR30 (chip ID) and CR36 (configuration straps; bits 7-5 give the
// memory size, 110b = 1 MB, 100b = 2 MB) are read-only and come from the
// configuration.  CR52 and CR5B are the BIOS flag registers: the video BIOS
// reads the refresh rate of the next mode set from them (see
// bios_refresh_rate()).  CR55 bit 2 switches port 3C8h reads to the general
// input port (DDC lines); CR5C is the general output port that drives them.
//
// Banks.  The 64 KB window at A000 shows one 64 KB bank of display memory
// while CR31 bits 0 and 3 are both set; the bank number is CR35 bits 3-0
// (bank bits 3-0) and CR51 bits 3-2 (bank bits 5-4), so up to 64 banks.
// With either CR31 bit clear the window shows bank 0.  Banks past the
// installed memory hold nothing: writes there are dropped (and counted) and
// reads give FFh.  A mode set puts the bank back to 0.
//
// Memory models.  In the 256-colour modes a byte of the window is a pixel,
// linear through the banks; a scan line is `width` bytes.  In the 16-colour
// planar modes (12h, 106h) a byte address covers eight pixels in four
// planes: planar address p = bank * 16 KB + offset (a 64 KB window of planar
// addresses spans four banks of display memory) and plane i of it is display
// memory byte 4p + i.  Text modes keep their characters in ordinary memory
// at B800; their A000 window, like that of the other modes, is linear
// display memory.
//
// The VGA's write path in the planar modes.  A read of the window loads the
// four latches with the byte of each plane and gives the plane that the
// read map select (GR4) names (read mode 0), or the colour compare of GR2
// and GR7 (read mode 1).  A write goes to the planes that the sequencer's
// map mask (SR2) enables; per plane, the data is: write mode 0 the CPU byte
// rotated right by GR3's count, or the set/reset bit (GR0) where enable
// set/reset (GR1) has the plane; write mode 1 the latch itself; write mode 2
// bit i of the CPU byte for plane i; write mode 3 the set/reset bit, under
// the bit mask ANDed with the rotated CPU byte.  Then the logical function
// of GR3 (copy, AND, OR, XOR) with the latch, and the bit mask (GR8): where
// it is 0 the latch goes back unchanged.
//
// What the model does not carry out it refuses: a port write that would set
// the sequencer's reset, clocking, character map or memory mode register, or
// the graphics controller's odd/even, shift-register or miscellaneous
// settings, to anything but the mode's own value; a write to a register
// index the VGA does not have; and, outside the planar modes, a window
// access while the map mask or the graphics controller is not as the mode
// set left it (there the window is plain memory).  Each is a Fault naming
// the register.
//
// Attribute controller (3C0h).  Writes to 3C0h alternate between the index
// (bits 4-0, bit 5 the palette address source) and the data of that
// register; a read of 3DAh puts the flip-flop back to the index.  3C0h reads
// give the index, 3C1h the data.  Registers: 00h-0Fh the palette (six bits,
// written only while bit 5 of the index is 0; a write with it set, which a
// VGA loses, is a Fault), 10h mode control, 11h overscan, 12h colour plane
// enable, 13h horizontal panning, 14h colour select.  In the 16-colour modes
// a pixel value, ANDed with the colour plane enable, picks a palette
// register; its six bits, with bits 5-4 replaced by colour select bits 1-0
// when mode control bit 7 is set, and colour select bits 3-2 as bits 7-6,
// form the DAC entry.  256-colour modes give the pixel to the DAC as it is.
// The DAC's pixel mask applies in both.  While bit 5 of the index is 0 the
// display shows black.  A mode control setting other than the mode's own
// kind (graphics, colour, no blinking, 256-colour or not), or panning in a
// graphics mode, is a Fault.
//
// The counts of window reads and writes (window_counts()) are for
// benchmarks of drawing code; every byte access through the A000 window is
// one, whatever the mode.
//
// A byte view (pc::FarBytes, Hardware::host_pointer) of the window is a raw
// pointer into display memory at the bank selected when the view is made; a
// later bank switch is not followed.  A view of the window in a planar mode,
// or one that runs past the installed memory, faults.  Block copies and
// fills go through the window byte by byte, as string instructions would.
//
// DAC: 3C8h write index, 3C7h read index, 3C9h data (red, green, blue, six
// bits each, index advancing after each triple), 3C6h pixel mask.  Reading
// 3C8h gives the write index (unless CR55 bit 2 is set).  A mode set loads
// the standard colours (sim/bios/vga_bios.cpp): entries 0-63 in the text and
// 16-colour modes, all 256 in the 256-colour modes.  Port 3CDh keeps what is written.  Port 3DAh
// reports vertical retrace (bit 3) from the machine's count of port
// accesses (Hardware::port_accesses(), every port, reads and writes, the
// read of 3DAh included), as if each access took the same bus time: a
// frame is FRAME_ACCESSES of them (about 70 frames a second for a
// microsecond an access), the last RETRACE_ACCESSES of each in retrace.
//
// The DDC lines.  CR5C bit 5 pulls the clock line low, bit 4 the data
// line; with CR55 bit 2 set, port 3C8h reads the lines: bit 0 data, bit 1
// clock (1 high), the other bits 1.  A monitor is attached with
// attach_monitor() (sim/hardware/monitor.h): it sees every change of CR5C, pulls
// the lines itself, and counts each read of the lines as a sample.
// Without one the lines follow CR5C alone.
//
// The video BIOS ROM is 32 KB at C000:0000 (55h AAh, size byte) with the
// board signature at C000:7FF0..7FF3; writes to it are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/types.h"
#include "pc/vga.h"
#include "sim/hardware/events.h"
#include "sim/hardware/monitor.h"

namespace sim {

class Hardware;

// The board maker's signature that the suite's programs look for
// (pc/vga.h).
inline constexpr const char* Q7_DEFAULT_SIGNATURE = Q7_BOARD_SIGNATURE;

struct Q7Config {
    uint8_t chip_id = 0xD1;       // CR30; its high nibble is the chip class
    uint8_t ext_chip_id = 0x00;   // CR2E
    uint32_t memory_kb = 2048;    // installed display memory: 1024 or 2048
    // CR36; unset: derived from memory_kb (1 MB CEh, 2 MB 8Eh).
    std::optional<uint8_t> cr36;
    // The four bytes at C000:7FF0; "" for none (the bytes read 00h).
    std::string signature = Q7_DEFAULT_SIGNATURE;
    // Modes the BIOS sets but reports through 4F01h as not supported by
    // the hardware (mode attributes bit 0 clear), e.g. for a board whose
    // DAC cannot clock them.
    std::vector<uint16_t> unsupported_modes;
    // The monitor's power states as 4F10h/00h reports them in BH (bit 0
    // Stand-by, 1 Suspend, 2 Off); 0: the BIOS has no power management.
    uint8_t power_states = 0x07;

    static Q7Config q7_2mb() { return Q7Config{}; }
    static Q7Config q7_1mb() {
        Q7Config c;
        c.memory_kb = 1024;
        return c;
    }
    static uint8_t cr36_for(uint32_t memory_kb) { return memory_kb <= 1024 ? 0xCE : 0x8E; }
    uint8_t cr36_value() const { return cr36 ? *cr36 : cr36_for(memory_kb); }
};

enum class MemoryModel : uint8_t { TEXT, CGA, PLANAR, PACKED8 };

// One entry of the video BIOS's mode table.
struct VideoMode {
    uint16_t number;       // 00h..13h, or the VBE number
    bool vbe;              // set through 4F02h only
    uint16_t width, height;  // pixels (text modes: the character cell grid times the cell)
    uint8_t bpp;           // bits per pixel (text modes: 4, the attribute colours)
    MemoryModel model;
    int8_t resolution;     // 0..3: the BIOS flag field that sets its refresh rate; -1 none
    uint8_t cols, rows;    // text grid (graphics modes: the BIOS font grid)
    uint8_t bios_number;   // what int 10h 0Fh reports after this mode is set
    uint32_t bytes() const;  // display memory the mode needs
};

// The mode table of the video BIOS; nullptr for a number it lacks.
const VideoMode* find_video_mode(uint16_t number, bool vbe_call);

// A call of VBE 4F10h/01h: the state asked for (BH), whether the BIOS took
// it, the monitor's state afterwards and Hardware::ticks() at the call.
struct PowerCall {
    uint8_t asked;
    bool ok;
    uint8_t state;
    uint64_t tick;
};

// The refresh rate that the flag registers select for resolution 0..3
// (640x480, 800x600, 1024x768, 1280x1024).  Field values: 640x480 0 60 Hz,
// 1 72, 2 75; 800x600 0 56, 1 60, 2 72, 3 75; 1024x768 0 43 Hz interlaced,
// 2 60, 3 70, 4 75; 1280x1024 0 43 Hz interlaced (the BIOS's default timing,
// left for monitors that cannot show 1280x1024 at all), 2 45 Hz interlaced,
// 4 60, 5 72, 6 75.  Other values are not known to the BIOS.
RefreshRate decode_refresh_rate(uint8_t cr52, uint8_t cr5b, int resolution);

class Q7 {
public:
    enum : uint32_t { WINDOW_LINEAR = 0xA0000, WINDOW_SIZE = 0x10000, ROM_LINEAR = 0xC0000, ROM_SIZE = 0x8000 };
    enum : uint32_t { FRAME_ACCESSES = 14000, RETRACE_ACCESSES = 60 };

    Q7(Hardware& m, const Q7Config& config);
    Q7(const Q7&) = delete;
    Q7& operator=(const Q7&) = delete;

    const Q7Config& config() const { return cfg_; }

    // --- Registers as the hardware holds them (no lock rules) ---------------
    uint8_t crtc(uint8_t index) const { return cr_[index]; }
    void set_crtc(uint8_t index, uint8_t v);  // a test's direct poke
    uint8_t crtc_index() const { return cr_index_; }
    bool extended_unlocked() const {
        return cr_[pc::CR38_LOCK1] == pc::CR38_UNLOCK && cr_[pc::CR39_LOCK2] == pc::CR39_UNLOCK;
    }
    uint8_t seq(uint8_t index) const { return sr_[index]; }
    uint8_t map_mask() const { return sr_[pc::SEQ_MAP_MASK] & 0x0F; }
    uint8_t gc(uint8_t index) const { return gr_[index & 0x0F]; }
    std::array<uint8_t, 4> latches() const { return latch_; }
    // The attribute controller: register 00h..14h, the index with the
    // palette address source (bit 5), and whether the next 3C0h write is
    // data.
    uint8_t attr(uint8_t index) const { return ar_[index & 0x1F]; }
    uint8_t attr_index() const { return ar_index_; }
    bool attr_expects_data() const { return ar_flip_; }
    // The display reads the palette (bit 5 of the attribute index); while it
    // does not, the screen is black.
    bool display_enabled() const { return ar_index_ & pc::ATTR_PALETTE_SOURCE; }
    std::array<uint8_t, 3> palette(int entry) const { return dac_[static_cast<uint8_t>(entry)]; }
    // The colour that a pixel value of the current mode shows (a text
    // attribute's colour nibble in a text mode): through the attribute
    // palette (not in 256-colour modes), the DAC's pixel mask and the DAC,
    // eight bits a component.
    std::array<uint8_t, 3> rgb_of(uint8_t pixel) const;
    uint8_t dac_write_index() const { return dac_write_; }
    uint8_t port_3cd() const { return port_3cd_; }

    // --- The monitor on the DDC lines (sim/hardware/monitor.h) -----------------
    // One at a time; attaching another replaces it.  nullptr when none.
    Monitor& attach_monitor(const MonitorConfig& config);
    Monitor* monitor() { return monitor_.get(); }
    // The levels of the lines (pc::GENERAL_INPUT_CLOCK, GENERAL_INPUT_DATA),
    // without counting as a sample.
    uint8_t ddc_lines() const;

    // --- BIOS flag registers ------------------------------------------------
    // What the BIOS would apply at the next mode set of resolution 0..3.
    RefreshRate bios_refresh_rate(int resolution) const {
        return decode_refresh_rate(cr_[pc::CR52_BIOS_FLAGS_LOW], cr_[pc::CR5B_BIOS_FLAGS_HIGH], resolution);
    }

    // --- Display memory and the window ---------------------------------------
    uint32_t memory_size() const { return static_cast<uint32_t>(vram_.size()); }
    std::vector<uint8_t>& memory() { return vram_; }
    const std::vector<uint8_t>& memory() const { return vram_; }
    // The bank the window shows (0 while banking is off) and its first byte.
    unsigned bank() const { return bank_; }
    uint32_t window_base() const { return bank_ * WINDOW_SIZE; }
    uint32_t dropped_writes() const { return dropped_; }
    // Byte accesses through the A000 window since power-on or the last
    // clear_window_counts().
    struct WindowCounts {
        uint64_t reads = 0, writes = 0;
    };
    const WindowCounts& window_counts() const { return window_counts_; }
    void clear_window_counts() { window_counts_ = WindowCounts{}; }
    uint8_t window_read(uint16_t off);
    void window_write(uint16_t off, uint8_t v);
    uint8_t* window_view(uint16_t off, uint32_t len);

    // --- Video BIOS state -------------------------------------------------------
    const VideoMode& mode() const { return *mode_; }
    bool mode_set_by_vbe() const { return mode_vbe_; }
    RefreshRate mode_rate() const { return mode_rate_; }
    // Pixel colour (palette index) of the current graphics mode; Fault in a
    // text or CGA mode or off the screen.
    uint8_t pixel(int x, int y) const;
    // Every pixel of the screen, row by row.
    std::vector<uint8_t> picture() const;
    // The screen as the monitor shows it: rgb_of() of every pixel, three
    // bytes each, row by row (all black while the display does not read
    // the palette).  Fault in a text or CGA mode.
    std::vector<uint8_t> rgb_picture() const;
    // rgb_picture() as an RGB PNG; false when the file cannot be written.
    bool write_png(const std::string& path) const;

    // --- BIOS characters in graphics modes (the text services) ----------------
    // Glyph c of the 8x16 console font in character cell (row, col) of the
    // current graphics mode: the glyph's pixels in `colour`, the rest of
    // the cell colour 0; in a 16-colour mode bit 7 of `colour` XORs the
    // glyph's pixels onto the cell instead, leaving the rest.  Cells off
    // the screen are not drawn.  Fault in a mode whose character cell is
    // not 8x16 pixels (the BIOS font of this adapter has that size only).
    void draw_glyph(int row, int col, uint8_t c, uint8_t colour);
    // The character rows top..bottom moved up by n (0 or more than the
    // window: all blank), the rows freed painted colour 0, whole lines.
    void scroll_glyph_rows(int top, int bottom, int n);

    // Whether 4F01h reports `mode` as supported by the hardware.
    bool hardware_supports(const VideoMode& mode) const;

    // --- The monitor's power state (VBE 4F10h) ---------------------------------
    // 00h On, 01h Stand-by, 02h Suspend, 04h Off (power_state_name()).
    uint8_t power_state() const { return power_state_; }
    // Every 4F10h/01h call in order, refused ones included.
    const std::vector<PowerCall>& power_calls() const { return power_calls_; }
    void clear_power_calls() { power_calls_.clear(); }

    // The int 10h service (sim/bios/vga_bios.cpp).
    void int10(pc::Regs& r);

private:
    void map_ports();
    void crtc_data_write(uint8_t v);
    uint8_t crtc_data_read() const;
    bool is_extended(uint8_t index) const {
        return index >= pc::CR_FIRST_EXTENDED && index != pc::CR38_LOCK1 && index != pc::CR39_LOCK2;
    }
    bool is_read_only(uint8_t index) const;
    void update_bank();
    uint8_t general_input();
    void drive_ddc();
    uint8_t input_status();
    uint8_t dac_data_read();
    void dac_data_write(uint8_t v);
    uint8_t planar_read(uint32_t p);
    void planar_write(uint32_t p, uint8_t v);
    // The VGA registers (sequencer, graphics and attribute controllers).
    void seq_data_write(uint8_t v);
    void gc_data_write(uint8_t v);
    void attr_write(uint8_t v);
    uint8_t attr_data_read() const;
    uint8_t ar_mode_control_kind() const;
    void check_plain_window(const char* access, uint16_t off) const;
    void load_mode_registers(const VideoMode& mode);
    void write_rom();

    // sim/bios/vga_bios.cpp
    void set_mode(const VideoMode& mode, bool vbe, bool clear);
    void bios_set_mode(pc::Regs& r);
    void bios_get_mode(pc::Regs& r);
    void vbe(pc::Regs& r);
    void vbe_set_mode(pc::Regs& r);
    void vbe_get_mode(pc::Regs& r);
    void vbe_mode_info(pc::Regs& r);
    void vbe_power(pc::Regs& r);
    void record_power(uint8_t asked, bool ok);
    void log_mode_set(uint16_t number, bool vbe, const VideoMode* mode, bool ok);

    Hardware& m_;
    Q7Config cfg_;
    std::array<uint8_t, 256> cr_{};
    uint8_t cr_index_ = 0;
    std::array<uint8_t, 256> sr_{};
    uint8_t sr_index_ = 0;
    std::array<uint8_t, 16> gr_{};
    uint8_t gr_index_ = 0;
    std::array<uint8_t, 4> latch_{};
    // The register values the mode set left, for the checks above.
    std::array<uint8_t, 5> sr_mode_{};
    std::array<uint8_t, 16> gr_mode_{};
    std::array<uint8_t, 32> ar_{};
    uint8_t ar_index_ = 0;
    bool ar_flip_ = false;
    WindowCounts window_counts_;
    std::array<std::array<uint8_t, 3>, 256> dac_{};
    uint8_t dac_write_ = 0, dac_read_ = 0, dac_part_ = 0, dac_mask_ = 0xFF;
    bool dac_reading_ = false;
    uint8_t port_3cd_ = 0;
    std::unique_ptr<Monitor> monitor_;
    std::vector<uint8_t> vram_;
    unsigned bank_ = 0;
    uint32_t dropped_ = 0;
    const VideoMode* mode_ = nullptr;
    bool mode_vbe_ = false;
    RefreshRate mode_rate_;
    uint8_t power_state_ = 0x00;
    std::vector<PowerCall> power_calls_;
};

}  // namespace sim
