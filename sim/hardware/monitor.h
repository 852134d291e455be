// The monitor on the Q7's DDC wires: an I2C EEPROM slave at device address
// A0h (write) / A1h (read) holding the monitor's EDID.
//
// Attached with Q7::attach_monitor(config); a Q7 without one has nothing
// on the wires (nothing pulls, nothing answers), so the lines follow the
// adapter's own drivers.
//
// The wires.  Both lines are open-drain: a line is low while the adapter's
// driver (CR5C bit 5 clock, bit 4 data) or the monitor pulls it, else
// high.  The monitor looks at the lines at every change of either: a data
// change while the clock is high is a start (falling) or a stop (rising)
// condition; otherwise a bit is the data level while the clock is high,
// taken when the clock falls again (a start or stop inside the high time
// cancels it).  When one write changes both drivers, the clock change is
// seen first.
//
// The EEPROM.  A start (or a repeated start) begins a transfer: eight
// bits, most significant first, are the device address; A0h and A1h are
// acknowledged (the monitor pulls the data line low for the ninth clock),
// any other address is ignored until the next start.  After A0h the next
// byte is the offset (acknowledged; the address counter is set to it,
// modulo the content size); bytes written after it are acknowledged and
// dropped (the memory is write-protected).  After A1h the monitor sends
// the byte at the address counter, driving each bit from the clock's fall
// before it, then releases the data line for the master's acknowledge:
// low, the counter moves on (wrapping at the content size) and the next
// byte follows at once; high (no acknowledge), the monitor lets go of the
// bus until the next start.  A stop ends any transfer.  Note that a byte
// being sent keeps the data line low for each 0 bit: a master that
// acknowledges the last byte it wants and then tries to stop finds the
// data line held by the first bit of the next byte, and its next start is
// not seen until that byte has been clocked out or refused.
//
// Content.  128 bytes or a multiple (an EDID with its extension blocks);
// an offset-0 read of 128 bytes gets the base block.  Without content the
// monitor holds default_edid(), a plain analog monitor of the 1990s.
//
// Faults (MonitorConfig):
//   damage         the base block's header (byte 1 is FEh, the checksum
//                  still right) or its checksum (one too many) is wrong
//   stuck_low      the clock line is held low for good
//   stuck_high     the adapter's clock driver is not wired: the clock line
//                  never goes low (the monitor still sees the data line)
//   stretch        after each bit the monitor drives (its acknowledges and
//                  the bits of the bytes it sends) it holds the clock low
//                  from the clock's fall until the adapter has sampled the
//                  lines (read the general input port) that many times
//   answer_bytes   after sending that many data bytes the monitor stops
//                  answering for good: no acknowledge, no data (-1: never)
//   pulls          a misbehaving monitor, for the fuzzer: entry i (from 0)
//                  is what the monitor pulls low besides the EEPROM's own
//                  doing once the adapter has sampled the lines i + 1 times,
//                  so from sample i + 2 on (bit 0 the clock, bit 1 the data
//                  line); nothing more when the entries run out
//
// The trace.  Every condition and bit the monitor sees is recorded (at
// most TRACE_LIMIT entries, later ones dropped): for the tests, which check
// it against the protocol with parse_trace().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The bytes of the project's default monitor: a valid EDID 1.1 block of a
// 14-inch analog colour monitor made in 1996, with DPMS, VGA and SVGA
// timings up to 1024x768 at 60 Hz (and 87 Hz interlaced) and 1280x1024 at
// 60 Hz.  Its maker letters, QZQ, belong to no maker.
std::vector<uint8_t> default_edid();

// The checksum byte (127) of the 128-byte block at `block` set so that the
// block sums to a multiple of 256.
void fix_edid_checksum(uint8_t* block);

struct MonitorConfig {
    enum class Damage : uint8_t { NONE, HEADER, CHECKSUM };
    std::vector<uint8_t> edid;  // empty: default_edid()
    Damage damage = Damage::NONE;
    bool stuck_low = false;
    bool stuck_high = false;
    uint32_t stretch = 0;
    int64_t answer_bytes = -1;
    std::vector<uint8_t> pulls;
};

// What the monitor saw on the wires.  BIT: the data level during one
// clock high time; `by_monitor` when the monitor itself pulled the data
// line low then.
struct BusEvent {
    enum Kind : uint8_t { START, STOP, BIT };
    Kind kind;
    bool level = false;
    bool by_monitor = false;
};

// One byte of a transfer as the protocol frames it: eight bits, most
// significant first, and the ninth bit; `acked` when the ninth bit was low;
// `from_monitor` when the monitor sent the eight bits.
struct BusByte {
    uint8_t value;
    bool acked;
    bool from_monitor;
    bool acked_by_monitor;
};

// A transfer: from a start to the next start (`repeated` for that one) or
// stop.
struct BusTransfer {
    bool repeated = false;  // begun by a start with no stop before it
    std::vector<BusByte> bytes;
    bool stopped = false;   // ended by a stop
};

// The trace as transfers.  False with `error` set when it breaks the
// protocol: bits outside a transfer, a transfer cut inside a byte (fewer
// than nine bits before the next start or stop, or at the end of the trace
// unless `open_end`), a bit the monitor drove where the master should have.
bool parse_trace(const std::vector<BusEvent>& trace, bool open_end, std::vector<BusTransfer>& out,
                 std::string& error);

class Monitor {
public:
    enum : size_t { TRACE_LIMIT = 1u << 20 };

    explicit Monitor(const MonitorConfig& config);

    const std::vector<uint8_t>& content() const { return content_; }
    const MonitorConfig& config() const { return cfg_; }

    // The adapter's drivers (true pulls the line low), as CR5C sets them.
    void drive(bool clock_low, bool data_low);
    // The levels on the wires (true high).
    bool clock_level() const { return clock_; }
    bool data_level() const { return data_; }
    // The adapter read the lines once (a sample): what a stretch counts.
    void sampled();

    // What the monitor has seen.
    const std::vector<BusEvent>& trace() const { return trace_; }
    // Forgets what was seen, so a test can look at one transaction alone.
    void clear_trace() { trace_.clear(); }
    // Data bytes sent so far, and start conditions seen (repeated ones
    // included).
    uint64_t bytes_sent() const { return bytes_sent_; }
    unsigned starts() const { return starts_; }
    // The address counter.
    uint32_t address() const { return address_; }
    // Samples of the lines so far, and the most taken between two changes
    // of the adapter's drivers (how long a master waited on the lines).
    uint64_t samples() const { return samples_; }
    uint64_t most_samples_between_drives() const { return most_between_; }

private:
    enum class State : uint8_t { IDLE, ADDRESS, OFFSET, WRITE, SEND, MASTER_ACK };
    void update();
    void on_clock_rise();
    void on_clock_fall();
    void on_data_change_while_high(bool rising);
    void record(BusEvent e);
    void load_next_bit();
    bool answering() const { return cfg_.answer_bytes < 0 || static_cast<int64_t>(bytes_sent_) < cfg_.answer_bytes; }

    MonitorConfig cfg_;
    std::vector<uint8_t> content_;
    // The adapter's drivers and the monitor's own pulls.
    bool adapter_clock_low_ = false, adapter_data_low_ = false;
    bool pull_data_ = false;
    uint32_t stretch_left_ = 0;
    // The levels as last seen.
    bool clock_ = true, data_ = true;
    // The bit of the current clock high time: taken at the rise, cancelled
    // by a start or stop, committed at the fall.
    bool bit_pending_ = false, bit_level_ = false, bit_by_monitor_ = false;

    State state_ = State::IDLE;
    uint8_t shift_ = 0;
    int bits_ = 0;  // bits of the current byte so far
    bool ack_phase_ = false;  // the ninth clock of a byte the monitor acknowledges
    uint8_t out_byte_ = 0;
    uint32_t address_ = 0;

    uint64_t samples_ = 0, since_drive_ = 0, most_between_ = 0;
    bool extra_clock_ = false, extra_data_ = false;

    std::vector<BusEvent> trace_;
    uint64_t bytes_sent_ = 0;
    unsigned starts_ = 0;
};

}  // namespace sim
