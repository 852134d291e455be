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
// 65535 more before giving up (the bus timeout flag).  The program counts
// its own bus accesses (bus_spent), since nothing else on a PC counts them
// for it: read_edid stops once it has spent DDC_READ_BUDGET, about eight
// seconds at a microsecond an access, whatever the monitor does.
//
// The EDID is read DDC2B-style: start, device address A0h, the offset,
// a repeated start, A1h, then the data bytes, each acknowledged on a ninth
// clock but the last, which is not, so that the monitor's memory lets go
// of the data line instead of sending the next byte; then a stop (the
// data line rising while the clock is high) leaves the bus free.
//
// A clock timeout anywhere ends the attempt at once: the monitor holds the
// bus, and every later bit would only wait for it again.  Only the data
// line is let go then (the clock's driver is off already).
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
// The most port accesses read_edid spends, its attempts together: 8 s at
// 1 us an access.  Twenty whole reads of a monitor that does not stretch
// the clock take about 7.1 million.
enum : uint32_t { DDC_READ_BUDGET = 8000000 };

// How many times the saved CRTC index is written back to 3D4h after each
// CR5C write (a short pause for the lines to settle); 0 or less: not at
// all.  1, and never changed by the program.
extern int16_t bus_delay_count;
// Set by wait_clock_high when the clock stayed low too long, or when
// read_edid's budget is spent; cleared at the start of each
// wait_clock_high.
extern int16_t bus_timeout_flag;
// 0 switches wait_clock_high off (probe_bus runs so and sets it back to 1).
extern int16_t stretch_wait;
// Port accesses of the bus so far, at their fixed costs: each line change
// (a framed read and write of CR5C, 27, and one more for each time the
// index is written back) and each sample of the lines (19).  read_edid
// starts it at 0.
extern uint32_t bus_spent;

// The globals to their start values (1, 0, 1, 0).
void reset_ddc_state();

// True when the chip is of class D0h and the bus answers probe_bus (up to
// ten tries).  Any other chip: false, and neither CR5C nor the bus is
// touched.
bool ddc_present();
// Up to twenty reads of `count` bytes from `offset` of the monitor's EDID
// memory into `buffer` (real-mode memory: pc::xfer(), a DOS block, or on
// DOS the program's own data through pc::near_to_far); true at the first
// read whose first 128 bytes pass edid_valid.  The buffer holds at least
// 128 bytes whatever the count: edid_valid looks at 128.  A read ended by
// a clock timeout ends them all, and so does the budget.
bool read_edid(uint16_t offset, pc::Far buffer, uint16_t count);
// True when the clock line goes low when driven and high when released,
// checked across two vertical-retrace starts.  Both lines are released
// afterwards, whatever it found.
bool probe_bus();
// One read of `count` bytes, ended by a stop whatever happens (but for a
// timeout): true when every address byte was acknowledged and every byte
// read without a timeout.
bool read_block(uint8_t device, uint8_t offset, pc::Far buffer, uint16_t count);
// The next byte from the device, acknowledged when `ack` (more bytes are
// wanted), else not; 0 on a timeout, returned at once (no acknowledge).
uint8_t receive_byte(bool ack);
// Eight bits, most significant first; true when the device acknowledged,
// false at once on a timeout.
bool send_byte(uint8_t b);
// The rest of these are false on a timeout (stopping there).  A start
// condition: the data line falling while the clock is high.
bool bus_start();
// Both lines released, the clock first (no condition when the data line
// is high already: the repeated start of a read follows it).
bool bus_release();
// A stop, the clock being low: the data line low, the clock released, the
// data line released.  After a timeout only the data line is released.
void bus_stop();
// The ninth clock of a byte received: the data line low for an
// acknowledge, released for none.
bool send_ack(bool ack);
// True for an acknowledge (data line low on the ninth clock).
bool read_ack();
// Nonzero: release the line (high); 0: pull it low.  Releasing the clock
// waits for it to go high (wait_clock_high): false when it did not.
bool set_clock(int16_t level);
void set_data(int16_t level);
// The general input port: pc::GENERAL_INPUT_CLOCK and GENERAL_INPUT_DATA.
uint8_t line_inputs();
// True when the clock line is high (at once when stretch_wait is 0);
// false, with the bus timeout flag set, when it stays low too long or
// bus_spent has nearly reached DDC_READ_BUDGET.
bool wait_clock_high();
// True when the 128 bytes at `block` start with 00h FFh FFh FFh FFh FFh
// FFh 00h and sum to a multiple of 256.
bool edid_valid(pc::Far block);

}  // namespace hztune
