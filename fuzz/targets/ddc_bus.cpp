// HZTUNE's DDC bus against a monitor whose behaviour comes from the input:
// byte 0 picks the call and the monitor's faults, bytes 1-2 a count, byte
// 3 an offset, byte 4 the clock stretch, bytes 5-6 after how many bytes
// the monitor falls silent; then, when byte 0 says so, bytes over the
// start of the EDID (header and checksum as they come); the rest is what
// the monitor pulls low on top of its own doing, one byte a sample of the
// lines (bit 0 clock, bit 1 data): acknowledges where none are due, clocks
// held, levels flipping.  Checks:
//   - no wait on the lines lasts past the limits (10 samples, then 65535
//     more, and the one sample a bit that follows), and the whole call
//     ends within the port accesses those limits allow; read_edid within
//     its budget besides, whatever the monitor does;
//   - the program's own count of its bus accesses is the machine's;
//   - read_block and read_edid write only the count's bytes of their
//     buffer (the block's guard bytes stay), and read nothing outside it;
//   - the CRTC index and both locks are as they were, and both line
//     drivers are released;
//   - with nothing in the way, read_edid gives the monitor's block.

#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "hztune/hw/ddc.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "sim/dos/dos.h"
#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

enum Call { READ_BLOCK, READ_EDID, DDC_PRESENT, CALLS };

// The most a call may take: each line change is a framed read and write
// (at most 28 accesses) and each release of the clock waits 65545 samples
// at most (19 accesses each); `changes` line changes, of which `releases`
// release the clock, plus `samples` single samples and `frames` frames.
uint64_t limit(uint64_t changes, uint64_t releases, uint64_t samples, uint64_t frames) {
    return changes * 28 + releases * 65545ull * 19 + samples * 19 + frames * sim::Q7::FRAME_ACCESSES;
}

// Line changes, clock releases and single samples of one read_block of
// `count` bytes, at most: two starts (4, 1), the release between them (2,
// 1), three bytes sent (8 x 3 + 3, 8 + 1, 1), `count` bytes received
// (1 + 8 x 3 + 5, 8 + 1, 8), the stop (3, 1).
void read_block_cost(uint64_t count, uint64_t& changes, uint64_t& releases, uint64_t& samples) {
    changes = 2 * 4 + 2 + 3 * (8 * 3 + 3) + count * (1 + 8 * 3 + 5) + 3;
    releases = 2 * 1 + 1 + 3 * (8 + 1) + count * (8 + 1) + 1;
    samples = 3 + count * 8;
}

}  // namespace

void ddc_bus_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t how = rd.u8();
    uint16_t count = rd.u16();
    uint8_t offset = rd.u8();
    uint8_t stretch = rd.u8();
    uint16_t answer = rd.u16();

    Call call = (Call)((how & 3) % CALLS);
    sim::MonitorConfig mc;
    mc.stuck_high = (how & 0x0C) == 0x04;
    mc.damage = (how & 0x0C) == 0x08 ? sim::MonitorConfig::Damage::CHECKSUM : sim::MonitorConfig::Damage::NONE;
    bool silent_after = (how & 0x10) != 0;
    if (silent_after) mc.answer_bytes = answer % 300;
    // A long stretch costs its samples on every bit the monitor drives:
    // long ones (around the limit) only for one read_block of no bytes
    // (the three acknowledges of its addresses).
    bool long_stretch = (how & 0x60) == 0x60;
    if (long_stretch) {
        mc.stretch = 65530u + (stretch & 15);
        call = READ_BLOCK;
        count = 0;
    } else {
        mc.stretch = (how & 0x20) ? stretch % 16 : 0;
        count %= call == READ_EDID ? 200 : 300;
    }
    mc.edid = sim::default_edid();
    if (how & 0x80) {
        for (size_t i = 0; i < 128 && rd.left(); i++) mc.edid[i] = rd.u8();
    }
    mc.pulls.assign(rd.rest(), rd.rest() + rd.left());
    bool clean = mc.pulls.empty() && !mc.stuck_high && mc.damage == sim::MonitorConfig::Damage::NONE &&
                 !silent_after && !long_stretch;

    // A machine of its own, the adapter as at power-on: the frame phase
    // and the adapter's registers must not carry over from the last input
    // (the harness's Pc keeps its machine).
    sim::Machine machine;
    machine.set_event_logging(false);
    sim::Q7& q7 = machine.attach_q7(sim::Q7Config{});
    sim::Monitor& mon = q7.attach_monitor(mc);
    const std::vector<uint8_t> content = mon.content();
    auto body = [&] {
        hztune::reset_ddc_state();
        uint16_t room = count > 128 ? count : 128;
        const uint16_t guard = 32;
        Block buf((uint16_t)((room + guard + 15) / 16));
        if (!buf.ok()) finding("no memory for the buffer");
        pc::fill_far(buf.seg(), 0, 0xA5, (uint16_t)(room + guard));
        pc::outb(pc::CRTC_INDEX, 0x13);
        uint64_t before = machine.port_accesses();
        bool ok = false;
        uint64_t changes = 0, releases = 0, samples = 0, frames = 0;
        pc::Far at = {0, buf.seg()};
        switch (call) {
        case READ_BLOCK:
            ok = hztune::read_block(hztune::DDC_EDID_DEVICE, offset, at, count);
            read_block_cost(count, changes, releases, samples);
            break;
        case READ_EDID:
            ok = hztune::read_edid(offset, at, count);
            read_block_cost(count, changes, releases, samples);
            changes = changes * 20 + 2;
            releases = releases * 20 + 1;
            samples *= 20;
            break;
        case DDC_PRESENT:
        case CALLS:
            ok = hztune::ddc_present();
            changes = 10 * 10 + 1;  // the probes, and CR30's framed read
            releases = 0;           // the probe does not wait on the clock
            samples = 10 * 2;
            frames = 10 * 2 + 2;
            break;
        }
        uint64_t spent = machine.port_accesses() - before;
        if (spent > limit(changes, releases, samples, frames))
            finding("the call took %llu port accesses, more than the limits allow", (unsigned long long)spent);
        if (call == READ_EDID && spent > hztune::DDC_READ_BUDGET)
            finding("read_edid took %llu port accesses, more than its budget", (unsigned long long)spent);
        // The bus's accesses are all there is to the reads (the probe also
        // waits on the retrace, which the bus count leaves out).
        if (call != DDC_PRESENT && hztune::bus_spent != spent)
            finding("the program counted %lu bus accesses, the machine %llu", (unsigned long)hztune::bus_spent,
                    (unsigned long long)spent);
        if (mon.most_samples_between_drives() > 65546)
            finding("%llu samples of the lines in one wait", (unsigned long long)mon.most_samples_between_drives());
        uint16_t written = call == DDC_PRESENT ? 0 : count;
        for (uint16_t i = written; i < room + guard; i++)
            if (pc::peek8(buf.seg(), i) != 0xA5) finding("byte %u of a %u-byte read was written", i, count);
        if (pc::inb(pc::CRTC_INDEX) != 0x13) finding("the CRTC index was not put back");
        if (q7.crtc(pc::CR38_LOCK1) != 0 || q7.crtc(pc::CR39_LOCK2) != 0) finding("the locks were left open");
        if (q7.crtc(pc::CR5C_GENERAL_OUTPUT) & pc::CR5C_DATA_LOW) finding("the data line was left pulled low");
        if (q7.crtc(pc::CR5C_GENERAL_OUTPUT) & pc::CR5C_CLOCK_LOW) finding("the clock line was left pulled low");
        if (clean && call == READ_EDID && count >= 128 && offset == 0) {
            bool valid = hztune::edid_valid(at);
            unsigned sum = 0;
            for (int i = 0; i < 128; i++) sum += content[i];
            bool content_valid = sum % 256 == 0 && content[0] == 0 && content[7] == 0 && content[1] == 0xFF &&
                                 content[2] == 0xFF && content[3] == 0xFF && content[4] == 0xFF &&
                                 content[5] == 0xFF && content[6] == 0xFF;
            if (ok != content_valid || valid != content_valid) finding("read_edid gave %d for a block valid %d", ok, content_valid);
            for (int i = 0; ok && i < 128; i++)
                if (pc::peek8(buf.seg(), (uint16_t)i) != content[i]) finding("byte %d read wrong", i);
        }
    };
    try {
        machine.run_native("C:\\FUZZ.EXE", "", body);
    } catch (const sim::Fault& f) {
        finding("simulated PC fault: %s", f.what());
    }
    if (!machine.dos().mcb_chain_intact()) finding("DOS memory chain damaged after the run");
}

void ddc_bus_seeds(std::vector<std::string>& out) {
    auto seed = [&](uint8_t how, uint16_t count, uint8_t offset, uint8_t stretch, uint16_t answer,
                    const std::string& rest) {
        std::string s;
        s += (char)how;
        s += (char)(count & 0xFF);
        s += (char)(count >> 8);
        s += (char)offset;
        s += (char)stretch;
        s += (char)(answer & 0xFF);
        s += (char)(answer >> 8);
        out.push_back(s + rest);
    };
    seed(0x60, 0, 0, 5, 0, "");  // a stretch about the limit
    for (uint8_t call = 0; call < 3; call++) {
        seed(call, 128, 0, 0, 0, "");
        seed((uint8_t)(call | 0x04), 16, 0, 0, 0, "");             // clock stuck high
        seed((uint8_t)(call | 0x08), 128, 0, 0, 0, "");            // checksum off
        seed((uint8_t)(call | 0x10), 128, 0, 0, 60, "");           // silent after 60 bytes
        seed((uint8_t)(call | 0x20), 130, 120, 11, 0, "");         // stretch 11, offset 120
        seed(call, 128, 0, 0, 0, std::string(40, '\x01'));        // the clock held for 40 samples
        seed(call, 64, 0, 0, 0, std::string(300, '\x02') + "\x03\x00\x01\x02");
        seed((uint8_t)(call | 0x80), 128, 0, 0, 0, std::string(8, '\xFF'));
    }
}

}  // namespace q7fuzz
