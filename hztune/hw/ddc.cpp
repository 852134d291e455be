#include "hztune/hw/ddc.h"

#include "hztune/hw/card.h"
#include "hztune/hw/regs.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "pc/vga_io.h"

namespace hztune {

int16_t bus_delay_count = 1;
int16_t bus_timeout_flag = 0;
int16_t stretch_wait = 1;
uint32_t bus_spent = 0;

void reset_ddc_state() {
    bus_delay_count = 1;
    bus_timeout_flag = 0;
    stretch_wait = 1;
    bus_spent = 0;
}

namespace {

// What the bus's register frames cost in port accesses: the framed read of
// CR5C (index, both locks kept, unlock, CR5C, locks and index put back),
// its framed write without the index written back, and one sample of the
// general input port.
enum : uint16_t { OUTPUT_READ_COST = 14, OUTPUT_WRITE_COST = 13, SAMPLE_COST = 19 };
// read_edid gives up this far short of its budget: a wait that begins
// just short of it may still take its ten quick samples, the bus goes on
// to the next release of the clock, and the attempt ends by letting go of
// the data line.
enum : uint32_t { GIVE_UP_AT = DDC_READ_BUDGET - 1000 };

// CR5C through the same frame as read_ext_reg (index and locks kept), the
// kept index then written back bus_delay_count times: the repeated writes
// are the pause that lets a line settle before anyone samples it.
void write_output_port(uint8_t value) {
    ExtFrame f;
    open_ext_frame(&f);
    pc::crtc_write(pc::CR5C_GENERAL_OUTPUT, value);
    close_ext_frame(&f, bus_delay_count);
    if (bus_delay_count > 0) bus_spent += (uint16_t)bus_delay_count;
}

// One line driver of CR5C: released (bit clear) for a nonzero level,
// pulling low (bit set) for 0; the other bits as read.
void set_driver(uint8_t bit, int16_t level) {
    uint8_t v = read_ext_reg(pc::CR5C_GENERAL_OUTPUT);
    if (level) v = (uint8_t)(v & ~bit);
    else v = (uint8_t)(v | bit);
    bus_spent += OUTPUT_READ_COST + OUTPUT_WRITE_COST;
    write_output_port(v);
}

bool data_high() { return (line_inputs() & pc::GENERAL_INPUT_DATA) != 0; }
bool clock_high() { return (line_inputs() & pc::GENERAL_INPUT_CLOCK) != 0; }

// Port 3DAh until bit 3 reads 0, then until it reads 1: the start of the
// next vertical retrace.
void wait_retrace_start() {
    while (pc::inb(pc::INPUT_STATUS) & pc::STATUS_VRETRACE) {
    }
    while (!(pc::inb(pc::INPUT_STATUS) & pc::STATUS_VRETRACE)) {
    }
}

}  // namespace

uint8_t line_inputs() {
    ExtFrame f;
    open_ext_frame(&f);
    uint8_t control = pc::crtc_read(pc::CR55_DAC_CONTROL);
    pc::crtc_write(pc::CR55_DAC_CONTROL, (uint8_t)(control | pc::CR55_GENERAL_INPUT));
    uint8_t lines = pc::inb(pc::DAC_WRITE_INDEX);
    pc::crtc_write(pc::CR55_DAC_CONTROL, control);
    close_ext_frame(&f, 1);
    bus_spent += SAMPLE_COST;
    return lines;
}

bool wait_clock_high() {
    bus_timeout_flag = 0;
    if (stretch_wait == 0) return true;
    if (bus_spent < GIVE_UP_AT) {
        uint16_t i = 0;
        for (; i < DDC_QUICK_SAMPLES; i++)
            if (!clock_high()) break;
        if (i == DDC_QUICK_SAMPLES) return true;
        // The monitor holds the clock: it is let go when it is ready.
        for (uint32_t n = 0; n < DDC_STRETCH_SAMPLES && bus_spent < GIVE_UP_AT; n++)
            if (clock_high()) return true;
    }
    bus_timeout_flag = 1;
    return false;
}

bool set_clock(int16_t level) {
    set_driver(pc::CR5C_CLOCK_LOW, level);
    return !level || wait_clock_high();
}

void set_data(int16_t level) { set_driver(pc::CR5C_DATA_LOW, level); }

bool bus_start() {
    set_data(1);
    if (!set_clock(1)) return false;
    set_data(0);
    set_clock(0);
    return true;
}

bool bus_release() {
    bool high = set_clock(1);
    set_data(1);
    return high;
}

void bus_stop() {
    if (!bus_timeout_flag) {
        set_data(0);
        set_clock(1);
    }
    set_data(1);
}

bool read_ack() {
    set_data(1);
    if (!set_clock(1)) return false;
    bool low = !data_high();
    set_clock(0);
    return low;
}

bool send_ack(bool ack) {
    set_data(1);
    if (ack) set_data(0);
    if (!set_clock(1)) return false;
    set_clock(0);
    set_data(1);
    return true;
}

bool send_byte(uint8_t b) {
    for (uint8_t mask = 0x80; mask; mask = (uint8_t)(mask >> 1)) {
        set_data((b & mask) ? 1 : 0);
        if (!set_clock(1)) return false;
        set_clock(0);
    }
    return read_ack();
}

uint8_t receive_byte(bool ack) {
    uint8_t b = 0;
    set_clock(0);
    for (int16_t bit = 0; bit < 8; bit++) {
        set_data(1);
        if (!set_clock(1)) return 0;
        b = (uint8_t)(b << 1 | (data_high() ? 1 : 0));
        set_clock(0);
    }
    if (!send_ack(ack)) return 0;
    return b;
}

bool read_block(uint8_t device, uint8_t offset, pc::Far buffer, uint16_t count) {
    bool ok = bus_start() && send_byte(device) && send_byte(offset) && bus_release() && bus_start() &&
              send_byte((uint8_t)(device | DDC_READ));
    // Every byte acknowledged but the last: the monitor then lets go of
    // the data line instead of sending the next byte, so the stop can be
    // made.
    for (uint16_t i = 0; ok && i < count; i++) {
        pc::poke8(buffer.seg, (uint16_t)(buffer.off + i), receive_byte(i + 1 < count));
        ok = !bus_timeout_flag;
    }
    bus_stop();
    return ok && !bus_timeout_flag;
}

bool edid_valid(pc::Far block) {
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (uint16_t i = 0; i < 8; i++)
        if (pc::peek8(block.seg, (uint16_t)(block.off + i)) != header[i]) return false;
    uint16_t sum = 0;
    for (uint16_t i = 0; i < DDC_EDID_LENGTH; i++) sum = (uint16_t)(sum + pc::peek8(block.seg, (uint16_t)(block.off + i)));
    return (sum & 0xFF) == 0;
}

bool read_edid(uint16_t offset, pc::Far buffer, uint16_t count) {
    bus_spent = 0;
    bus_release();
    // A timeout means the monitor holds the bus (or the budget is spent):
    // another attempt would only wait again.
    for (int16_t attempt = 0; attempt < DDC_READ_ATTEMPTS && !bus_timeout_flag; attempt++)
        if (read_block(DDC_EDID_DEVICE, (uint8_t)offset, buffer, count) && edid_valid(buffer)) return true;
    return false;
}

bool probe_bus() {
    stretch_wait = 0;
    set_clock(1);
    set_data(1);
    wait_retrace_start();
    set_data(1);
    set_clock(1);
    set_data(0);
    set_clock(0);
    wait_retrace_start();
    set_clock(1);
    set_data(1);
    set_clock(0);
    // Low now when the clock follows its driver; high again once let go.
    bool result = !clock_high();
    set_clock(1);
    if (result) result = clock_high();
    stretch_wait = 1;
    return result;
}

bool ddc_present() {
    if ((read_ext_reg(pc::CR30_CHIP_ID) & pc::CHIP_CLASS_MASK) != CHIP_D0) return false;
    for (int16_t i = 0; i < DDC_PROBES; i++)
        if (probe_bus()) return true;
    return false;
}

}  // namespace hztune
