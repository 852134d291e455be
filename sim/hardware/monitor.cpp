// The monitor on the DDC wires (see sim/hardware/monitor.h).
#include "sim/hardware/monitor.h"

#include <cstring>

#include "sim/hardware/hardware.h"

namespace sim {

std::vector<uint8_t> default_edid() {
    static const uint8_t block[128] = {
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,  // header
        0x47, 0x51,                                      // maker letters QZQ (17, 26, 17)
        0x14, 0x07,                                      // product code 1812
        0xAC, 0x07, 0x01, 0x00,                          // serial number 67500
        23, 6,                                           // week 23 of 1996
        1, 1,                                            // EDID 1.1
        0x08,                                            // analog, 0.7 V, separate syncs
        28, 21,                                          // 28 cm x 21 cm
        150,                                             // gamma 2.50
        0xEA,  // stand-by, suspend, active off; RGB colour; first detailed timing preferred
        0xEE, 0x95, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54,  // chromaticity
        // Established timings: 720x400@70, 640x480@60/72/75, 800x600@56/60/72/75,
        // 1024x768@87 interlaced and @60.
        0xAF, 0xD8, 0x00,
        0x61, 0x4A,  // standard timing 1024x768@70
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        // Detailed timing: 1024x768 at 60 Hz, 65 MHz, 280 mm x 210 mm, negative syncs.
        0x64, 0x19, 0x00, 0x40, 0x41, 0x00, 0x26, 0x30, 0x18, 0x88, 0x36, 0x00, 0x18, 0xD2, 0x10, 0x00, 0x00,
        0x18,
        // Range limits: 50-90 Hz, 30-57 kHz, 80 MHz.
        0x00, 0x00, 0x00, 0xFD, 0x00, 0x32, 0x5A, 0x1E, 0x39, 0x08, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20,
        0x20,
        // Monitor name "Q7 View 14".
        0x00, 0x00, 0x00, 0xFC, 0x00, 'Q', '7', ' ', 'V', 'i', 'e', 'w', ' ', '1', '4', 0x0A, 0x20, 0x20,
        // Serial number text "9623-067500".
        0x00, 0x00, 0x00, 0xFF, 0x00, '9', '6', '2', '3', '-', '0', '6', '7', '5', '0', '0', 0x0A, 0x20,
        0x00,  // no extension blocks
        0x00,  // checksum, set below
    };
    std::vector<uint8_t> v(block, block + sizeof block);
    fix_edid_checksum(v.data());
    return v;
}

void fix_edid_checksum(uint8_t* block) {
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += block[i];
    block[127] = static_cast<uint8_t>(-sum & 0xFF);
}

Monitor::Monitor(const MonitorConfig& config) : cfg_(config), content_(config.edid) {
    if (content_.empty()) content_ = default_edid();
    if (content_.size() % 128 != 0)
        fault("monitor: the EDID has %zu bytes; it has 128 or a multiple of 128", content_.size());
    switch (cfg_.damage) {
    case MonitorConfig::Damage::NONE: break;
    case MonitorConfig::Damage::HEADER:
        // A header byte wrong, the sum still a multiple of 256: only the
        // header test can catch it.
        content_[1] = 0xFE;
        fix_edid_checksum(content_.data());
        break;
    case MonitorConfig::Damage::CHECKSUM:
        fix_edid_checksum(content_.data());
        content_[127] = static_cast<uint8_t>(content_[127] + 1);
        break;
    }
    update();
}

void Monitor::drive(bool clock_low, bool data_low) {
    adapter_clock_low_ = clock_low;
    adapter_data_low_ = data_low;
    since_drive_ = 0;
    update();
}

void Monitor::sampled() {
    ++samples_;
    if (++since_drive_ > most_between_) most_between_ = since_drive_;
    bool changed = false;
    if (samples_ <= cfg_.pulls.size()) {
        uint8_t p = cfg_.pulls[samples_ - 1];
        extra_clock_ = p & 1;
        extra_data_ = (p & 2) != 0;
        changed = true;
    } else if (extra_clock_ || extra_data_) {
        extra_clock_ = extra_data_ = false;
        changed = true;
    }
    if (stretch_left_ > 0 && --stretch_left_ == 0) changed = true;
    if (changed) update();
}

void Monitor::record(BusEvent e) {
    if (trace_.size() < TRACE_LIMIT) trace_.push_back(e);
}

// The wires from every side's drivers; each change is looked at, the
// clock's first.  The monitor's own responses change its data pull only
// while the clock is low and its clock pull only at a fall, so they make
// no condition of their own; the loop takes them in.
void Monitor::update() {
    for (;;) {
        bool clock = !cfg_.stuck_low && !cfg_.stuck_high ? !adapter_clock_low_ && stretch_left_ == 0 && !extra_clock_
                                                          : !cfg_.stuck_low;
        bool data = !adapter_data_low_ && !pull_data_ && !extra_data_;
        if (clock != clock_) {
            clock_ = clock;
            if (clock) on_clock_rise();
            else on_clock_fall();
            continue;
        }
        if (data != data_) {
            data_ = data;
            if (clock_) on_data_change_while_high(data);
            continue;
        }
        return;
    }
}

void Monitor::on_clock_rise() {
    bit_pending_ = true;
    bit_level_ = data_;
    bit_by_monitor_ = pull_data_;
}

void Monitor::on_data_change_while_high(bool rising) {
    bit_pending_ = false;
    pull_data_ = false;
    ack_phase_ = false;
    bits_ = 0;
    shift_ = 0;
    if (rising) {
        record(BusEvent{BusEvent::STOP});
        state_ = State::IDLE;
        return;
    }
    record(BusEvent{BusEvent::START});
    ++starts_;
    state_ = answering() ? State::ADDRESS : State::IDLE;
}

void Monitor::load_next_bit() { pull_data_ = !(out_byte_ & (0x80 >> bits_)); }

// A clock high time ends: its bit counts now.
void Monitor::on_clock_fall() {
    if (!bit_pending_) return;
    bit_pending_ = false;
    bool level = bit_level_;
    record(BusEvent{BusEvent::BIT, level, bit_by_monitor_});
    bool stretch = false;
    switch (state_) {
    case State::IDLE: break;
    case State::ADDRESS:
    case State::OFFSET:
    case State::WRITE:
        if (ack_phase_) {
            // The acknowledge given, the line is let go.
            ack_phase_ = false;
            pull_data_ = false;
            bits_ = 0;
            stretch = true;
            break;
        }
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level ? 1 : 0));
        if (++bits_ < 8) break;
        if (state_ == State::ADDRESS) {
            if (shift_ == 0xA0) {
                state_ = State::OFFSET;
            } else if (shift_ == 0xA1) {
                state_ = State::SEND;
            } else {
                state_ = State::IDLE;  // another device's address
                break;
            }
        } else if (state_ == State::OFFSET) {
            address_ = shift_ % content_.size();
            state_ = State::WRITE;
        }
        // Bytes written after the offset are taken and dropped.
        shift_ = 0;
        ack_phase_ = true;
        pull_data_ = true;
        break;
    case State::SEND:
        if (ack_phase_) {
            // The acknowledge of the read address given: the first byte's
            // first bit goes out at once.
            ack_phase_ = false;
            bits_ = 0;
            out_byte_ = content_[address_];
            load_next_bit();
            stretch = true;
            break;
        }
        stretch = true;
        if (++bits_ < 8) {
            load_next_bit();
            break;
        }
        // The byte is out: the line is let go for the master's acknowledge.
        pull_data_ = false;
        ++bytes_sent_;
        address_ = static_cast<uint32_t>((address_ + 1) % content_.size());
        state_ = State::MASTER_ACK;
        break;
    case State::MASTER_ACK:
        if (level || !answering()) {
            state_ = State::IDLE;  // no acknowledge (or no more answers): wait for a start
            break;
        }
        state_ = State::SEND;
        bits_ = 0;
        out_byte_ = content_[address_];
        load_next_bit();
        break;
    }
    if (stretch && cfg_.stretch > 0) stretch_left_ = cfg_.stretch;
}

// --- The protocol, as the trace shows it -----------------------------------------

bool parse_trace(const std::vector<BusEvent>& trace, bool open_end, std::vector<BusTransfer>& out,
                 std::string& error) {
    out.clear();
    bool open = false;
    std::vector<BusEvent> bits;
    bool reading = false;  // the address asked for a read and was acknowledged
    auto cut = [&](const char* where) {
        error = "a byte cut after " + std::to_string(bits.size()) + " bits " + where + " (transfer " +
                std::to_string(out.size()) + ")";
        return false;
    };
    for (const BusEvent& e : trace) {
        switch (e.kind) {
        case BusEvent::START:
            if (open && !bits.empty()) return cut("by a start");
            out.push_back(BusTransfer{});
            out.back().repeated = open;
            open = true;
            reading = false;
            break;
        case BusEvent::STOP:
            if (!open) break;  // the bus was free already
            if (!bits.empty()) return cut("by a stop");
            out.back().stopped = true;
            open = false;
            break;
        case BusEvent::BIT: {
            if (!open) {
                error = "a clock pulse outside any transfer (after transfer " + std::to_string(out.size()) + ")";
                return false;
            }
            bits.push_back(e);
            if (bits.size() < 9) break;
            BusTransfer& t = out.back();
            bool from_monitor = reading && !t.bytes.empty();
            BusByte b{0, !bits[8].level, from_monitor, bits[8].by_monitor};
            for (int i = 0; i < 8; ++i) {
                b.value = static_cast<uint8_t>(b.value << 1 | (bits[i].level ? 1 : 0));
                if (!from_monitor && bits[i].by_monitor) {
                    error = "the monitor pulled bit " + std::to_string(7 - i) + " of a byte the master sent (transfer " +
                            std::to_string(out.size() - 1) + ", byte " + std::to_string(t.bytes.size()) + ")";
                    return false;
                }
            }
            if (from_monitor && bits[8].by_monitor) {
                error = "the monitor acknowledged its own byte (transfer " + std::to_string(out.size() - 1) + ")";
                return false;
            }
            if (t.bytes.empty()) reading = (b.value & 1) && b.acked;
            t.bytes.push_back(b);
            bits.clear();
            break;
        }
        }
    }
    if (open && !bits.empty() && !open_end) return cut("at the end");
    return true;
}

}  // namespace sim
