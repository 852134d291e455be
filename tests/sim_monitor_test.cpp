// The simulated monitor on the DDC wires, driven through the adapter's
// registers the way a program does (CR5C out, CR55 bit 2 and 3C8h in), and
// the display's frames counted in port accesses.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"
#include "sim/machine.h"
#include "tests/q7_fixture.h"

namespace {

class SimMonitorTest : public BareQ7Test {
protected:
    // The adapter's drivers straight into CR5C (true pulls low).
    void drive(bool clock_low, bool data_low) {
        q7().set_crtc(0x5C, (uint8_t)((clock_low ? 0x20 : 0) | (data_low ? 0x10 : 0)));
    }
    // The lines as a program reads them: CR55 bit 2 on, 3C8h, off again.
    uint8_t sample() {
        pc::outw(0x3D4, 0x4838);
        pc::outw(0x3D4, 0xA539);
        pc::outb(0x3D4, 0x55);
        pc::outb(0x3D5, 0x04);
        uint8_t v = pc::inb(0x3C8);
        pc::outb(0x3D5, 0x00);
        return v;
    }
    // Start, the byte's bits, a ninth clock with the data released; the
    // monitor's level on the ninth clock.
    bool start_and_send(uint8_t b) {
        drive(false, false);
        drive(false, true);  // start
        drive(true, true);
        for (int i = 7; i >= 0; i--) {
            bool bit = (b >> i) & 1;
            drive(true, !bit);
            drive(false, !bit);
            drive(true, !bit);
        }
        drive(true, false);
        drive(false, false);
        bool ack = !(q7().ddc_lines() & 1);
        drive(true, false);
        return ack;
    }
};

TEST_F(SimMonitorTest, LinesAreWiredAndOfEachSide) {
    // Each row: the monitor's fault, then the levels (clock, data) for each
    // of the four driver settings (none, data, clock, both pulled).
    struct {
        const char* what;
        bool attach;
        sim::MonitorConfig config;
        uint8_t lines[4];
    } cases[] = {
        {"no monitor", false, {}, {3, 2, 1, 0}},
        {"a monitor at rest", true, {}, {3, 2, 1, 0}},
        {"clock stuck low", true, [] { sim::MonitorConfig c; c.stuck_low = true; return c; }(), {1, 0, 1, 0}},
        {"clock stuck high", true, [] { sim::MonitorConfig c; c.stuck_high = true; return c; }(), {3, 2, 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach_q7(sim::Q7Config{});
        if (c.attach) q7().attach_monitor(c.config);
        for (int d = 0; d < 4; d++) {
            drive(d & 2, d & 1);
            EXPECT_EQ(sample() & 3, c.lines[d]) << d;
            EXPECT_EQ(sample() & 0xFC, 0xFC);
        }
    }
    // Without CR55 bit 2, 3C8h is the DAC's write index again.
    pc::outb(0x3C8, 0x42);
    EXPECT_EQ(pc::inb(0x3C8), 0x42);
}

TEST_F(SimMonitorTest, AStuckHighClockShowsOnlyConditions) {
    sim::MonitorConfig c;
    c.stuck_high = true;
    sim::Monitor& mon = q7().attach_monitor(c);
    EXPECT_FALSE(start_and_send(0xA0));
    ASSERT_FALSE(mon.trace().empty());
    for (const sim::BusEvent& e : mon.trace()) EXPECT_NE(e.kind, sim::BusEvent::BIT);
}

TEST_F(SimMonitorTest, TheMonitorAnswersItsAddressesUntilItFallsSilent) {
    struct {
        int64_t answer;
        bool first, second;
    } cases[] = {{-1, true, true}, {0, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        attach_q7(sim::Q7Config{});
        sim::MonitorConfig mc;
        mc.answer_bytes = c.answer;
        sim::Monitor& mon = q7().attach_monitor(mc);
        EXPECT_EQ(start_and_send(0xA1), c.first);
        // One byte read and acknowledged by the master: after it a
        // monitor with one byte to give is silent.
        for (int i = 0; i < 8; i++) {
            drive(false, false);
            drive(true, false);
        }
        drive(true, true);   // the master's acknowledge
        drive(false, true);
        drive(true, true);
        drive(true, false);
        EXPECT_EQ(mon.bytes_sent(), c.first ? 1u : 0u);
        // A stop (byte 1, FFh, leaves the data line free).
        drive(true, true);
        drive(false, true);
        drive(false, false);
        EXPECT_EQ(mon.trace().back().kind, sim::BusEvent::STOP);
        EXPECT_EQ(start_and_send(0xA0), c.second);
    }
}

TEST_F(SimMonitorTest, ContentIsBlocksOf128) {
    sim::MonitorConfig c;
    c.edid.assign(100, 0);
    EXPECT_THROW(q7().attach_monitor(c), sim::Fault);
    c.edid = sim::default_edid();
    sim::Monitor& mon = q7().attach_monitor(c);
    EXPECT_EQ(mon.content(), sim::default_edid());
    unsigned sum = 0;
    for (uint8_t v : mon.content()) sum += v;
    EXPECT_EQ(sum % 256, 0u);
    // The damages: only the header, or only the sum.
    struct {
        sim::MonitorConfig::Damage damage;
        bool header, sum;
    } damages[] = {{sim::MonitorConfig::Damage::HEADER, false, true},
                   {sim::MonitorConfig::Damage::CHECKSUM, true, false}};
    for (const auto& d : damages) {
        sim::MonitorConfig dc;
        dc.damage = d.damage;
        sim::Monitor& dm = q7().attach_monitor(dc);
        const std::vector<uint8_t>& b = dm.content();
        const uint8_t header[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
        EXPECT_EQ(std::equal(header, header + 8, b.begin()), d.header);
        unsigned s = 0;
        for (uint8_t v : b) s += v;
        EXPECT_EQ(s % 256 == 0, d.sum);
    }
}

TEST_F(SimMonitorTest, TheDefaultMonitorsFields) {
    // The fields HZTUNE shows, from the bytes: maker letters QZQ, product
    // 1812, serial 67500, week 23 of 1996, version 1.1, 28 x 21 cm,
    // gamma 2.50, all three power-saving states.
    std::vector<uint8_t> e = sim::default_edid();
    uint16_t w = (uint16_t)(e[8] << 8 | e[9]);
    std::string letters = {(char)(((w >> 10) & 31) + 64), (char)(((w >> 5) & 31) + 64), (char)((w & 31) + 64)};
    EXPECT_EQ(letters, "QZQ");
    EXPECT_EQ(e[10] | e[11] << 8, 1812);
    EXPECT_EQ((uint32_t)(e[12] | e[13] << 8 | e[14] << 16 | (uint32_t)e[15] << 24), 67500u);
    EXPECT_EQ(e[16], 23);
    EXPECT_EQ(e[17] + 1990, 1996);
    EXPECT_EQ(e[18], 1);
    EXPECT_EQ(e[19], 1);
    EXPECT_EQ(e[21], 28);
    EXPECT_EQ(e[22], 21);
    EXPECT_EQ(e[23] + 100, 250);
    EXPECT_EQ(e[24] & 0xE0, 0xE0);
}

TEST_F(SimMonitorTest, RetraceComesFromEveryPortAccess) {
    // The first access of a frame's retrace, and the one before it: the
    // frame position of an access is its number (counting from 0) modulo
    // the frame.  Whatever the accesses before it are, they count one each.
    const uint32_t F = sim::Q7::FRAME_ACCESSES, R = sim::Q7::RETRACE_ACCESSES;
    struct {
        const char* what;
        std::function<void()> access;
    } fillers[] = {
        {"writes to an unmapped port", [] { pc::outb(0x80, 0); }},
        {"reads of the sequencer", [] { pc::inb(0x3C5); }},
        {"16-bit writes", [] { pc::outw(0x3C4, 0x0F02); }},
        {"16-bit reads", [] { pc::inw(0x3CC); }},
        {"status reads", [] { pc::inb(0x3DA); }},
    };
    for (const auto& f : fillers) {
        SCOPED_TRACE(f.what);
        attach_q7(sim::Q7Config{});
        for (uint32_t frame = 0; frame < 2; frame++) {
            // Up to the access before the one that is one short of retrace.
            while (machine().port_accesses() % F != F - R - 1) f.access();
            EXPECT_EQ(pc::inb(0x3DA) & 0x08, 0) << "frame " << frame;
            EXPECT_EQ(pc::inb(0x3DA) & 0x08, 0x08) << "frame " << frame;
            while (machine().port_accesses() % F != F - 1) f.access();
            EXPECT_EQ(pc::inb(0x3DA) & 0x08, 0x08) << "the frame's last access";
            EXPECT_EQ(pc::inb(0x3DA) & 0x08, 0) << "the next frame's first";
        }
    }
}

}  // namespace
