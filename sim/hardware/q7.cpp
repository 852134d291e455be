// The Q7 adapter's registers, display memory and window (see sim/hardware/q7.h);
// the video BIOS is in vga_bios.cpp.
#include "sim/hardware/q7.h"

#include <algorithm>

#include "pc/vga.h"
#include "sim/hardware/hardware.h"
#include "sim/hardware/png.h"

namespace sim {

namespace {

// Per resolution, the refresh rate of each field value; hz 0 where the BIOS
// has no timing for the value.
struct FieldRate {
    int16_t hz;
    bool interlaced;
};
// The first index is the resolution, the second the three-bit field value. All eight columns are
// filled in, so decode_refresh_rate() can index with any field it extracts.
constexpr FieldRate RATE_FIELDS[4][8] = {
    {{60, false}, {72, false}, {75, false}, {0, false}, {0, false}, {0, false}, {0, false}, {0, false}},
    {{56, false}, {60, false}, {72, false}, {75, false}, {0, false}, {0, false}, {0, false}, {0, false}},
    {{43, true}, {0, false}, {60, false}, {70, false}, {75, false}, {0, false}, {0, false}, {0, false}},
    {{43, true}, {0, false}, {45, true}, {0, false}, {60, false}, {72, false}, {75, false}, {0, false}},
};

}  // namespace

// Works on register values alone, so it serves any pair of flag bytes. Resolution 1 straddles the
// registers: its low bit is CR52 bit 7 and its upper two are CR5B bits 1-0. With CR52 = 80h and
// CR5B = 01h the image is 0180h, shifted right by 7 it gives field 3, which is 75 Hz at 800x600.
RefreshRate decode_refresh_rate(uint8_t cr52, uint8_t cr5b, int resolution) {
    // The rate image is CR5B:CR52; each resolution owns three bits of it.
    uint16_t image = static_cast<uint16_t>(cr52 | cr5b << 8);
    static const int shift[4] = {4, 7, 10, 13};
    if (resolution < 0 || resolution > 3) fault("refresh rate of resolution %d: there are resolutions 0..3", resolution);
    int field = (image >> shift[resolution]) & 7;
    const FieldRate& f = RATE_FIELDS[resolution][field];
    RefreshRate r;
    r.field = static_cast<int8_t>(field);
    // A field without a timing still comes back in r.field, with known false and hz 0, so a caller
    // has to look at known before using the rate.
    r.known = f.hz != 0;
    r.hz = f.hz;
    r.interlaced = f.interlaced;
    return r;
}

// The configuration is checked before anything is built from it. Display memory and the
// identification registers are filled in next, and the mode set comes last. mode_ is null until a
// mode is set, and the window, sequencer and attribute code dereferences it.
Q7::Q7(Hardware& m, const Q7Config& config) : m_(m), cfg_(config) {
    // Steps of 64 KB make the memory a whole number of banks, so a bank is either fully present or
    // fully absent.
    if (cfg_.memory_kb < 256 || cfg_.memory_kb > 4096 || cfg_.memory_kb % 64)
        fault("Q7 adapter: %u KB of display memory; give 256..4096 KB in steps of 64 KB", cfg_.memory_kb);
    if (!cfg_.signature.empty() && cfg_.signature.size() != 4)
        fault("Q7 adapter: the board signature has 4 bytes, not %zu", cfg_.signature.size());
    vram_.assign(static_cast<size_t>(cfg_.memory_kb) * 1024, 0);
    cr_[pc::CR2E_EXT_CHIP_ID] = cfg_.ext_chip_id;
    cr_[pc::CR30_CHIP_ID] = cfg_.chip_id;
    cr_[pc::CR36_CONFIG] = cfg_.cr36_value();
    sr_[pc::SEQ_MAP_MASK] = 0x0F;
    gr_[pc::GC_BIT_MASK] = 0xFF;
    write_rom();
    map_ports();
    m_.set_service(0x10, [this](pc::Regs& r) { int10(r); });
    // Power-on: the BIOS has set text mode 03h.
    set_mode(*find_video_mode(0x03, false), false, true);
}

// Fills the ROM image straight in the machine's memory. The size byte counts units of 512 bytes:
// 8000h / 512 = 64, or 40h.
void Q7::write_rom() {
    uint8_t* rom = m_.memory() + ROM_LINEAR;
    std::fill(rom, rom + ROM_SIZE, 0);
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = ROM_SIZE / 512;
    for (size_t i = 0; i < cfg_.signature.size(); ++i)
        rom[pc::BOARD_SIGNATURE_OFF + i] = static_cast<uint8_t>(cfg_.signature[i]);
}

// The handlers capture this, so the adapter must stay at one address while the ports are mapped;
// the class cannot be copied. Index ports only store a number, and the data port handlers act on
// whatever index was stored last.
void Q7::map_ports() {
    m_.map_port(pc::CRTC_INDEX, [this] { return cr_index_; }, [this](uint8_t v) { cr_index_ = v; });
    m_.map_port(pc::CRTC_DATA, [this] { return crtc_data_read(); }, [this](uint8_t v) { crtc_data_write(v); });
    m_.map_port(pc::SEQ_INDEX, [this] { return sr_index_; }, [this](uint8_t v) { sr_index_ = v; });
    m_.map_port(pc::SEQ_DATA, [this] { return sr_[sr_index_]; }, [this](uint8_t v) { seq_data_write(v); });
    // gr_ has 16 entries, so the index is cut to four bits here and the data handlers can use it
    // unchecked. The sequencer index needs no cut, since sr_ has 256 entries.
    m_.map_port(pc::GC_INDEX, [this] { return gr_index_; }, [this](uint8_t v) { gr_index_ = v & 0x0F; });
    m_.map_port(pc::GC_DATA, [this] { return gr_[gr_index_]; }, [this](uint8_t v) { gc_data_write(v); });
    m_.map_port(pc::ATTR_INDEX, [this] { return ar_index_; }, [this](uint8_t v) { attr_write(v); });
    m_.map_port(pc::ATTR_DATA_READ, [this] { return attr_data_read(); }, nullptr);
    m_.map_port(pc::DAC_PIXEL_MASK, [this] { return dac_mask_; }, [this](uint8_t v) { dac_mask_ = v; });
    // Setting either DAC index restarts the colour triple at red. The read and write indexes are
    // separate but share dac_part_, so a half-finished triple does not survive a change of index.
    // Reading this port tells which index was set last: 03h for read, 00h for write.
    m_.map_port(
        pc::DAC_READ_INDEX, [this] { return static_cast<uint8_t>(dac_reading_ ? 0x03 : 0x00); },
        [this](uint8_t v) {
            dac_read_ = v;
            dac_part_ = 0;
            dac_reading_ = true;
        });
    m_.map_port(
        pc::DAC_WRITE_INDEX,
        [this] { return (cr_[pc::CR55_DAC_CONTROL] & pc::CR55_GENERAL_INPUT) ? general_input() : dac_write_; },
        [this](uint8_t v) {
            dac_write_ = v;
            dac_part_ = 0;
            dac_reading_ = false;
        });
    m_.map_port(pc::DAC_DATA, [this] { return dac_data_read(); }, [this](uint8_t v) { dac_data_write(v); });
    m_.map_port(pc::SEGMENT_SELECT, [this] { return port_3cd_; }, [this](uint8_t v) { port_3cd_ = v; });
    m_.map_port(pc::INPUT_STATUS, [this] { return input_status(); }, nullptr);
}

// --- CRT controller ------------------------------------------------------------

bool Q7::is_read_only(uint8_t index) const {
    return index == pc::CR2D_IDENT || index == pc::CR2E_EXT_CHIP_ID || index == pc::CR2F_IDENT ||
           index == pc::CR30_CHIP_ID || index == pc::CR36_CONFIG;
}

// CR38 and CR39 do not count as extended, so they stay readable while locked. The identification
// registers are extended and read FFh until both locks are open.
uint8_t Q7::crtc_data_read() const {
    if (is_extended(cr_index_) && !extended_unlocked()) return 0xFF;
    return cr_[cr_index_];
}

// Logs each write before deciding its fate, so the event log also shows refused ones, with
// accepted false. A refused write changes no register and triggers none of the follow-up work.
void Q7::crtc_data_write(uint8_t v) {
    uint8_t index = cr_index_;
    bool accepted = !is_extended(index) || (extended_unlocked() && !is_read_only(index));
    Event e;
    e.kind = EventKind::CRTC_WRITE;
    e.index = index;
    e.value = v;
    e.accepted = accepted;
    m_.log_event(e);
    if (!accepted) return;
    cr_[index] = v;
    // bank_ is a cached value derived from these three registers; without this call the window
    // would go on showing the old bank.
    if (index == pc::CR31_MEMORY_CONFIG || index == pc::CR35_BANK || index == pc::CR51_BANK_HIGH) update_bank();
    if (index == pc::CR5C_GENERAL_OUTPUT) drive_ddc();
}

// Goes past the locks and the read-only rule and logs no event, but still refreshes the bank and
// the DDC lines, so the state derived from the registers stays in step.
void Q7::set_crtc(uint8_t index, uint8_t v) {
    cr_[index] = v;
    update_bank();
    if (index == pc::CR5C_GENERAL_OUTPUT) drive_ddc();
}

void Q7::update_bank() {
    // Both banking bits must be set, hence the comparison with the whole mask. CR35 gives bank
    // bits 3-0, and CR51 bits 3-2 move up two places to become bits 5-4: CR35 = 05h with CR51 =
    // 04h is 5 + 16 = bank 21.
    if ((cr_[pc::CR31_MEMORY_CONFIG] & pc::CR31_BANKING) == pc::CR31_BANKING)
        bank_ = (cr_[pc::CR35_BANK] & pc::CR35_BANK_MASK) | (cr_[pc::CR51_BANK_HIGH] & pc::CR51_BANK_MASK) << 2;
    else
        bank_ = 0;
}

// --- DDC lines --------------------------------------------------------------------

Monitor& Q7::attach_monitor(const MonitorConfig& config) {
    monitor_ = std::make_unique<Monitor>(config);
    drive_ddc();
    return *monitor_;
}

// CR5C's bits mean "pull low", so a set bit is passed on as true for a pulled line. Without a
// monitor there is nobody to tell, and ddc_lines() works from CR5C itself.
void Q7::drive_ddc() {
    if (monitor_)
        monitor_->drive(cr_[pc::CR5C_GENERAL_OUTPUT] & pc::CR5C_CLOCK_LOW, cr_[pc::CR5C_GENERAL_OUTPUT] & pc::CR5C_DATA_LOW);
}

// A line is low while CR5C or the monitor pulls it.  Bit 0 is the data
// line, bit 1 the clock line.
uint8_t Q7::ddc_lines() const {
    bool clock, data;
    if (monitor_) {
        clock = monitor_->clock_level();
        data = monitor_->data_level();
    } else {
        clock = !(cr_[pc::CR5C_GENERAL_OUTPUT] & pc::CR5C_CLOCK_LOW);
        data = !(cr_[pc::CR5C_GENERAL_OUTPUT] & pc::CR5C_DATA_LOW);
    }
    return static_cast<uint8_t>((clock ? pc::GENERAL_INPUT_CLOCK : 0) | (data ? pc::GENERAL_INPUT_DATA : 0));
}

// A read of the lines: the monitor counts it as a sample after the levels
// are taken.
uint8_t Q7::general_input() {
    // Only bits 1 and 0 carry lines; FCh sets the other six. With both lines high the read gives
    // FFh, with only the clock low FDh.
    uint8_t v = static_cast<uint8_t>(0xFC | ddc_lines());
    if (monitor_) monitor_->sampled();
    return v;
}

// Bit 3 vertical retrace, bit 0 display disabled (retrace, or every other
// access for the horizontal blanking).
uint8_t Q7::input_status() {
    ar_flip_ = false;  // the attribute controller expects an index next
    // The count already includes this read, so subtracting 1 makes the first access position 0.
    // Positions 0 to 13939 are display time and 13940 to 13999 retrace. A program polling for
    // retrace therefore advances the frame by its own reads.
    uint32_t pos = static_cast<uint32_t>((m_.port_accesses() - 1) % FRAME_ACCESSES);
    bool retrace = pos >= FRAME_ACCESSES - RETRACE_ACCESSES;
    return static_cast<uint8_t>((retrace ? pc::STATUS_VRETRACE : 0) |
                                ((retrace || (pos & 1)) ? pc::STATUS_DISPLAY_OFF : 0));
}

// --- Sequencer, graphics controller, attribute controller -------------------------

namespace {

const char* const SEQ_NAMES[] = {"reset", "clocking mode", "map mask", "character map select", "memory mode"};
const char* const GC_NAMES[] = {"set/reset",  "enable set/reset", "colour compare", "data rotate", "read map select",
                                "mode",       "miscellaneous",    "colour don't care", "bit mask"};

}  // namespace

// The map mask is the sequencer's one register that drawing changes; the
// others shape the timing and the memory map, which only a mode set changes
// here.
void Q7::seq_data_write(uint8_t v) {
    uint8_t i = sr_index_;
    if (i == pc::SEQ_MAP_MASK) {
        sr_[i] = v;
        return;
    }
    // This check comes first because sr_mode_ and SEQ_NAMES have only five entries. Rewriting a
    // register with the value the mode set gave it is accepted, so drawing code may restore
    // registers freely.
    if (i >= sr_mode_.size()) fault("sequencer register %02Xh = %02Xh: the VGA has registers 00h-04h", i, v);
    if (v != sr_mode_[i])
        fault("sequencer %s register (SR%u) = %02Xh: the simulated VGA carries out only mode %02Xh's own %02Xh",
              SEQ_NAMES[i], i, v, mode_->number, sr_mode_[i]);
    sr_[i] = v;
}

// gr_index_ can reach 15, while GC_NAMES ends at the bit mask, so the range is checked before the
// name is used. In the mode register only bits 6-4 are compared: where the mode has them clear,
// 0Ah (write mode 2, read mode 1) passes and 10h faults.
void Q7::gc_data_write(uint8_t v) {
    uint8_t i = gr_index_;
    if (i > pc::GC_BIT_MASK) fault("graphics controller register %02Xh = %02Xh: the VGA has registers 00h-08h", i, v);
    // Odd/even addressing and the shift-register modes (bits 6-4 of the
    // mode register) and the memory map (miscellaneous) stay the mode's.
    bool ok = i == pc::GC_MODE ? (v & 0x70) == (gr_mode_[i] & 0x70) : i != pc::GC_MISC || v == gr_mode_[i];
    if (!ok)
        fault("graphics controller %s register (GR%u) = %02Xh: the simulated VGA carries out only mode %02Xh's "
              "own %02Xh there",
              GC_NAMES[i], i, v, mode_->number, gr_mode_[i]);
    gr_[i] = v;
}

// The first write stores the index with bit 5, which also turns the display on or off through
// display_enabled(); the second is the data. The flip-flop carries over between calls, so code
// unsure of its state reads 3DAh first to force an index next.
void Q7::attr_write(uint8_t v) {
    if (!ar_flip_) {
        ar_index_ = v & 0x3F;
        ar_flip_ = true;
        return;
    }
    ar_flip_ = false;
    uint8_t i = ar_index_ & 0x1F;
    const MemoryModel model = mode_->model;
    bool graphics = model == MemoryModel::PLANAR || model == MemoryModel::PACKED8 || model == MemoryModel::CGA;
    if (i <= pc::ATTR_PALETTE_LAST) {
        // Loading the palette thus takes an index with bit 5 clear, which blanks the screen, and a
        // later index write with bit 5 set to show the picture again.
        if (ar_index_ & pc::ATTR_PALETTE_SOURCE)
            fault("attribute palette register %u = %02Xh while the display reads the palette (index bit 5 set): "
                  "a VGA takes palette writes only with bit 5 clear",
                  i, v);
        ar_[i] = v & 0x3F;
        return;
    }
    switch (i) {
    case pc::ATTR_MODE_CONTROL: {
        // Bits 0 graphics, 1 monochrome, 6 256-colour and, in graphics
        // modes, 3 blinking: the mode's kind.  Line graphics, panning
        // compatibility and the palette bits 5-4 select (bit 7) are free,
        // and so is blinking in a text mode (the front end's to show).
        uint8_t bits = model == MemoryModel::TEXT ? 0x43 : 0x4B;
        // Only the bits in the mask are compared. In a 256-colour mode the wanted value is 41h
        // under mask 4Bh: 61h passes, as bit 5 is free, but 49h faults because it turns on
        // blinking.
        uint8_t want = ar_mode_control_kind();
        if ((v & bits) != want)
            fault("attribute mode control = %02Xh: the simulated VGA shows mode %02Xh with bits %02Xh = %02Xh only",
                  v, mode_->number, bits, want);
        break;
    }
    case pc::ATTR_OVERSCAN:
    case pc::ATTR_PLANE_ENABLE:
    case pc::ATTR_COLOUR_SELECT:
        break;
    case pc::ATTR_PANNING:
        // Only the low four bits shift the picture, and in a text mode any value is simply stored.
        if (graphics && (v & 0x0F))
            fault("attribute horizontal panning = %02Xh in graphics mode %02Xh: panning is not modelled", v,
                  mode_->number);
        break;
    default:
        fault("attribute controller register %02Xh = %02Xh: the VGA has registers 00h-14h", i, v);
    }
    ar_[i] = v;
}

// Reading leaves the flip-flop alone, so it does not disturb an index and data pair in progress.
// Indexes 15h to 1Fh, which attr_write() refuses, read FFh.
uint8_t Q7::attr_data_read() const {
    uint8_t i = ar_index_ & 0x1F;
    return i <= pc::ATTR_COLOUR_SELECT ? ar_[i] : 0xFF;
}

// The value must lie within the mask that attr_write() applies, otherwise no write could ever
// match. The planar and CGA modes share the default, the graphics bit alone.
uint8_t Q7::ar_mode_control_kind() const {
    switch (mode_->model) {
    case MemoryModel::TEXT: return 0x00;
    case MemoryModel::PACKED8: return 0x41;
    default: return 0x01;
    }
}

// Outside the planar modes the window is plain memory: the VGA's write
// path would act on it, but the model does not carry that out.
void Q7::check_plain_window(const char* access, uint16_t off) const {
    bool plain = sr_[pc::SEQ_MAP_MASK] == sr_mode_[pc::SEQ_MAP_MASK];
    // The read map and colour compare registers are used by planar_read() alone, so a changed
    // value there does not alter a plain access.
    for (uint8_t i = 0; i <= pc::GC_BIT_MASK; ++i)
        if (i != pc::GC_READ_MAP && i != pc::GC_COLOR_COMPARE && gr_[i] != gr_mode_[i]) plain = false;
    if (!plain)
        fault("%s A000:%04X in mode %02Xh with the map mask or the graphics controller changed (SR2 %02Xh, "
              "GR0-8 %02X %02X %02X %02X %02X %02X %02X %02X %02X): only the planar modes carry them out",
              access, off, mode_->number, sr_[pc::SEQ_MAP_MASK], gr_[0], gr_[1], gr_[2], gr_[3], gr_[4], gr_[5],
              gr_[6], gr_[7], gr_[8]);
}

// Takes a pixel through the attribute palette and the DAC. Example for pixel 5 with all planes
// enabled, palette register 5 = 05h, mode control bit 7 set and colour select 06h: select bits 1-0
// make the entry 25h, and bits 3-2 add 40h, giving DAC entry 65h.
std::array<uint8_t, 3> Q7::rgb_of(uint8_t pixel) const {
    uint8_t index = pixel;
    if (mode_->model != MemoryModel::PACKED8) {
        uint8_t entry = ar_[pixel & ar_[pc::ATTR_PLANE_ENABLE] & 0x0F];
        uint8_t select = ar_[pc::ATTR_COLOUR_SELECT];
        if (ar_[pc::ATTR_MODE_CONTROL] & 0x80) entry = static_cast<uint8_t>((entry & 0x0F) | (select & 0x03) << 4);
        index = static_cast<uint8_t>((entry & 0x3F) | (select & 0x0C) << 4);
    }
    const std::array<uint8_t, 3>& c = dac_[index & dac_mask_];
    // Scales six bits to eight so that both ends are exact: 0 stays 0, 21 becomes 85, 42 becomes
    // 170 and 63 becomes 255.
    return {static_cast<uint8_t>(c[0] * 255 / 63), static_cast<uint8_t>(c[1] * 255 / 63),
            static_cast<uint8_t>(c[2] * 255 / 63)};
}

// --- DAC --------------------------------------------------------------------------

void Q7::dac_data_write(uint8_t v) {
    dac_[dac_write_][dac_part_] = v & 0x3F;
    if (++dac_part_ == 3) {
        dac_part_ = 0;
        ++dac_write_;
    }
}

uint8_t Q7::dac_data_read() {
    uint8_t v = dac_[dac_read_][dac_part_];
    if (++dac_part_ == 3) {
        dac_part_ = 0;
        ++dac_read_;
    }
    return v;
}

// --- Display memory -----------------------------------------------------------------

uint8_t Q7::window_read(uint16_t off) {
    ++window_counts_.reads;
    // A bank counts 16 KB of planar addresses, and each address covers four bytes. Bank 1, offset
    // 0 is planar address 4000h, which is display memory byte 10000h, the same start as bank 1 in
    // a linear mode.
    if (mode_->model == MemoryModel::PLANAR) return planar_read(bank_ * (WINDOW_SIZE / 4) + off);
    check_plain_window("a read of", off);
    uint32_t a = window_base() + off;
    // On a 2 MB board the last bank is 31; bank 32 starts at 200000h, just past the end, and reads
    // FFh.
    return a < vram_.size() ? vram_[a] : 0xFF;
}

// The access is counted before the model is looked at, so writes that fault or are dropped are in
// the count too.
void Q7::window_write(uint16_t off, uint8_t v) {
    ++window_counts_.writes;
    if (mode_->model == MemoryModel::PLANAR) {
        planar_write(bank_ * (WINDOW_SIZE / 4) + off, v);
        return;
    }
    check_plain_window("a write to", off);
    uint32_t a = window_base() + off;
    if (a < vram_.size())
        vram_[a] = v;
    else
        ++dropped_;
}

// Accesses through the returned pointer bypass the counters and check_plain_window(). The pointer
// is good only as long as vram_ keeps its storage.
uint8_t* Q7::window_view(uint16_t off, uint32_t len) {
    if (mode_->model == MemoryModel::PLANAR)
        fault("a byte view of the display window at A000:%04X in planar mode %02Xh: use peek/poke", off,
              mode_->number);
    uint32_t a = window_base() + off;
    if (a + len > vram_.size())
        fault("a byte view of A000:%04X, %u bytes, in bank %u runs past the %u KB of display memory", off, len,
              bank_, memory_size() / 1024);
    return vram_.data() + a;
}

uint8_t Q7::planar_read(uint32_t p) {
    uint32_t base = p * 4;
    if (base + 4 > vram_.size()) return 0xFF;
    // All four latches load whichever read mode is set, since a later planar_write() merges with
    // them. A read past the memory returns earlier and leaves them as they were.
    for (int i = 0; i < 4; ++i) latch_[i] = vram_[base + i];
    if (!(gr_[pc::GC_MODE] & pc::GC_MODE_READ_COMPARE)) return latch_[gr_[pc::GC_READ_MAP] & 3];
    // Read mode 1: 1 where every plane that GR7 cares about matches GR2.
    uint8_t result = 0xFF;
    for (int i = 0; i < 4; ++i) {
        // A plane left out of GR7 cannot clear any bits, so GR7 = 0 gives FFh. With GR7 = 0Fh and
        // GR2 = 05h, only the pixels of colour 5 give a 1.
        if (!(gr_[pc::GC_COLOR_DONT_CARE] & (1 << i))) continue;
        uint8_t want = (gr_[pc::GC_COLOR_COMPARE] & (1 << i)) ? 0xFF : 0x00;
        result &= static_cast<uint8_t>(~(latch_[i] ^ want));
    }
    return result;
}

// Works on eight pixels at a time, one byte per enabled plane. Bits outside the mask come from the
// latches and not from the addressed memory, so a caller who wants to keep neighbouring pixels
// must read the same address first.
void Q7::planar_write(uint32_t p, uint8_t v) {
    uint32_t base = p * 4;
    if (base + 4 > vram_.size()) {
        ++dropped_;
        return;
    }
    uint8_t write_mode = gr_[pc::GC_MODE] & pc::GC_MODE_WRITE_MASK;
    uint8_t function = (gr_[pc::GC_DATA_ROTATE] >> 3) & 3;
    uint8_t mask = gr_[pc::GC_BIT_MASK];
    // Write modes 0 and 3 rotate the CPU byte right first.
    uint8_t count = gr_[pc::GC_DATA_ROTATE] & 7;
    // The bits pushed out on the right come back on the left: 81h with a count of 1 becomes C0h.
    if (write_mode == 0 || write_mode == 3) v = static_cast<uint8_t>(count ? (v >> count | v << (8 - count)) : v);
    for (int i = 0; i < 4; ++i) {
        if (!(map_mask() & (1 << i))) continue;
        uint8_t bit = static_cast<uint8_t>(1 << i);
        uint8_t d, m = mask;
        switch (write_mode) {
        case 1:  // the latches as they are
            // Neither the logical function nor the bit mask applies here, only the map mask. One
            // window read and one write thus copy eight pixels.
            vram_[base + i] = latch_[i];
            continue;
        case 2:  // the value's low bits are the colour
            d = (v & bit) ? 0xFF : 0x00;
            break;
        case 3:  // set/reset colour, the value ANDed into the bit mask
            d = (gr_[pc::GC_SET_RESET] & bit) ? 0xFF : 0x00;
            m = static_cast<uint8_t>(mask & v);
            break;
        default:  // 0: the value, or set/reset where enabled
            d = (gr_[pc::GC_ENABLE_SET_RESET] & bit) ? ((gr_[pc::GC_SET_RESET] & bit) ? 0xFF : 0x00) : v;
            break;
        }
        // Function 0 matches none of these tests and leaves the data as it is.
        if (function == 1) d &= latch_[i];
        if (function == 2) d |= latch_[i];
        if (function == 3) d ^= latch_[i];
        // With data FFh, mask 80h and latch 0Fh the plane receives 8Fh: the leftmost pixel is new
        // and the other seven come from the latch.
        vram_[base + i] = static_cast<uint8_t>((d & m) | (latch_[i] & ~m));
    }
}

// --- Pictures ---------------------------------------------------------------------

uint8_t Q7::pixel(int x, int y) const {
    const VideoMode& md = *mode_;
    if (md.model != MemoryModel::PACKED8 && md.model != MemoryModel::PLANAR)
        fault("pixel(%d, %d): mode %02Xh is not a 16- or 256-colour graphics mode", x, y, md.number);
    if (x < 0 || y < 0 || x >= md.width || y >= md.height)
        fault("pixel(%d, %d) lies off the %ux%u screen", x, y, md.width, md.height);
    if (md.model == MemoryModel::PACKED8) return vram_[static_cast<size_t>(y) * md.width + x];
    // Eight pixels share an address and the leftmost is bit 7. At 640 pixels a line takes 80
    // addresses, so x = 9, y = 1 is address 81, bit 6, held in display memory bytes 324 to 327.
    size_t p = static_cast<size_t>(y) * (md.width / 8) + x / 8;
    int bit = 7 - (x & 7);
    uint8_t colour = 0;
    // Plane i supplies bit i of the colour, the same order in which planar_write() spreads it.
    for (int i = 0; i < 4; ++i) colour |= static_cast<uint8_t>(((vram_[p * 4 + i] >> bit) & 1) << i);
    return colour;
}

std::vector<uint8_t> Q7::picture() const {
    std::vector<uint8_t> out;
    (void)pixel(0, 0);  // faults in a mode without pixels
    out.reserve(static_cast<size_t>(mode_->width) * mode_->height);
    for (int y = 0; y < mode_->height; ++y)
        for (int x = 0; x < mode_->width; ++x) out.push_back(pixel(x, y));
    return out;
}

std::vector<uint8_t> Q7::rgb_picture() const {
    std::vector<uint8_t> pix = picture();
    std::vector<uint8_t> rgb(pix.size() * 3, 0);
    // The buffer starts as zeros, so returning it now gives a black picture of full size.
    // picture() has run by then, so a mode without pixels faults even with the display off.
    if (!display_enabled()) return rgb;
    // Each pixel value's colour once, then the picture through the table.
    std::array<std::array<uint8_t, 3>, 256> colour;
    for (int v = 0; v < 256; ++v) colour[v] = rgb_of(static_cast<uint8_t>(v));
    for (size_t i = 0; i < pix.size(); ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = colour[pix[i]][k];
    return rgb;
}

// The picture is built before the file is opened, so a fault for the mode leaves the file alone.
// No error string is passed, so the caller learns only that writing failed.
bool Q7::write_png(const std::string& path) const {
    return write_png_rgb(path, mode_->width, mode_->height, rgb_picture());
}

}  // namespace sim
