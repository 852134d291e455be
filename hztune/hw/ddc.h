// The display data channel: the monitor's two-wire serial bus (clock and
// data, open-drain lines that float high unless a side pulls them low),
// driven by software because the Q7 has no bus engine.  CR5C bits 5 and 4
// pull the clock and data lines low; the lines' levels are read back from
// port 3C8h while CR55 bit 2 is set (the general input port, bit 1 clock,
// bit 0 data).  Every register access keeps the CRTC index and both lock
// registers as it found them.
//
// The bus is paced by the port accesses alone (no timer): a line change is
// a framed read and a framed write of CR5C, and each release of the clock
// waits while the monitor holds the clock low (clock stretching), first
// for up to 10 samples of the lines, then, once it has seen it low, up to
// 65535 more before giving up (the bus timeout flag).
//
// The EDID is read DDC2B-style: start, device address A0h, the offset,
// a repeated start, A1h, then the data bytes, every byte acknowledged on
// a ninth clock, the last one included.
//
// Defined in ddc.cpp.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

namespace hztune {

enum : uint8_t {
    DDC_EDID_DEVICE = 0xA0,  // the monitor's EDID memory: A0h to write, A1h to read
    DDC_READ = 0x01,         // ORed into the device address for a read
};
enum : uint16_t { DDC_EDID_LENGTH = 128 };  // one EDID block
enum : uint16_t {
    DDC_QUICK_SAMPLES = 10,       // clock samples before a stretch is assumed
    DDC_STRETCH_SAMPLES = 65535,  // further samples while the monitor holds the clock
    DDC_PROBES = 10,              // probes before ddc_present gives up
    DDC_READ_ATTEMPTS = 20,       // block reads before read_edid gives up
};

// How many times the saved CRTC index is written back to 3D4h after each
// CR5C write (a short pause for the lines to settle); 0 or less: not at
// all.  1, and never changed by the program.
extern int16_t bus_delay_count;
// Set by wait_clock_high when the clock stayed low too long; cleared at
// the start of each wait_clock_high.
extern int16_t bus_timeout_flag;
// 0 switches wait_clock_high off (probe_bus runs so and sets it back to 1).
extern int16_t stretch_wait;

// The three globals to their start values (1, 0, 1).
void reset_ddc_state();

// True when the chip is of class D0h and the bus answers probe_bus (up to
// ten tries).  Any other chip: false, and neither CR5C nor the bus is
// touched.
bool ddc_present();
// Up to twenty reads of `count` bytes from `offset` of the monitor's EDID
// memory into `buffer` (real-mode memory: pc::xfer(), a DOS block, or on
// DOS the program's own data through pc::near_to_far); true at the first
// read whose first 128 bytes pass edid_valid.  The buffer holds at least
// 128 bytes whatever the count: edid_valid looks at 128.
bool read_edid(uint16_t offset, pc::Far buffer, uint16_t count);
// True when the clock line goes low when driven and high when released,
// checked across two vertical-retrace starts.
bool probe_bus();
// One read of `count` bytes: true when every byte was acknowledged and
// read without a timeout.
bool read_block(uint8_t device, uint8_t offset, pc::Far buffer, uint16_t count);
// The next byte from the device, acknowledged; 0 on a timeout (then not
// acknowledged).
uint8_t receive_byte();
// Eight bits, most significant first; true when the device acknowledged.
bool send_byte(uint8_t b);
void bus_start();
void bus_release();
void send_ack();
// True for an acknowledge (data line low on the ninth clock).
bool read_ack();
// Nonzero: release the line (high); 0: pull it low.  Releasing the clock
// waits for it to go high (wait_clock_high).
void set_clock(int16_t level);
void set_data(int16_t level);
// The general input port: pc::GENERAL_INPUT_CLOCK and GENERAL_INPUT_DATA.
uint8_t line_inputs();
// True when the clock line is high (at once when stretch_wait is 0).
bool wait_clock_high();
// True when the 128 bytes at `block` start with 00h FFh FFh FFh FFh FFh
// FFh 00h and sum to a multiple of 256.
bool edid_valid(pc::Far block);

}  // namespace hztune
