// HZTUNE's DDC bus against the simulated monitor: the presence test, the
// EDID read with its retries and checks, clock stretching and its limits,
// the register framing, the bus protocol as the monitor sees it, and the
// start-up's menu item count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hztune/app/hztune.h"
#include "hztune/app/state.h"
#include "hztune/hw/ddc.h"
#include "pc/vga.h"
#include "sim/hardware/monitor.h"
#include "tests/q7_fixture.h"

namespace {

using sim::MonitorConfig;

class DdcTest : public Q7Test {
protected:
    sim::Monitor& monitor(const MonitorConfig& c = MonitorConfig{}) { return q7().attach_monitor(c); }
    // A fresh machine with the fixture's adapter (chip D1, class D0) and a
    // monitor of `c` on its wires: where each case of a table starts.
    sim::Monitor& fresh_monitor(const MonitorConfig& c = MonitorConfig{}) {
        attach_q7(0xD1, 0, false);
        return monitor(c);
    }
    // The project's default monitor serving `edid` (its own block when empty).
    static MonitorConfig serving(const std::vector<uint8_t>& edid) {
        MonitorConfig c;
        c.edid = edid;
        return c;
    }

    // Program code in a fresh process, the DDC globals as HZTUNE starts them.
    void bus(std::function<void()> body) {
        native([&] {
            hztune::reset_ddc_state();
            body();
        });
    }
    // read_edid into the transfer buffer, its 128 bytes (or `count`, when
    // more) back.
    bool read_edid(std::vector<uint8_t>& out, uint16_t count = 128, uint16_t offset = 0,
                   const std::vector<uint8_t>& before = {}) {
        bool ok = false;
        bus([&] {
            pc::Far x = pc::xfer();
            for (size_t i = 0; i < before.size(); i++) pc::poke8(x.seg, (uint16_t)(x.off + i), before[i]);
            ok = hztune::read_edid(offset, x, count);
            out.assign(count > 128 ? count : 128, 0);
            for (size_t i = 0; i < out.size(); i++) out[i] = pc::peek8(x.seg, (uint16_t)(x.off + i));
        });
        return ok;
    }
    bool read_block(std::vector<uint8_t>& out, uint8_t offset, uint16_t count, uint8_t device = 0xA0) {
        bool ok = false;
        bus([&] {
            pc::Far x = pc::xfer();
            ok = hztune::read_block(device, offset, x, count);
            out.assign(count, 0);
            for (size_t i = 0; i < count; i++) out[i] = pc::peek8(x.seg, (uint16_t)(x.off + i));
        });
        return ok;
    }
    bool ddc_present() {
        bool ok = false;
        bus([&] { ok = hztune::ddc_present(); });
        return ok;
    }

    // The adapter's CR5C writes that pulled the data line low while the
    // clock line was released: start conditions as the adapter makes them,
    // whether or not anything on the wires sees them.
    int master_starts() {
        int n = 0;
        uint8_t cr5c = 0;
        for (const sim::Event& e : machine().events()) {
            if (e.kind != sim::EventKind::CRTC_WRITE || e.index != pc::CR5C_GENERAL_OUTPUT || !e.accepted) continue;
            uint8_t v = (uint8_t)e.value;
            if (!(cr5c & pc::CR5C_DATA_LOW) && (v & pc::CR5C_DATA_LOW) && !(v & pc::CR5C_CLOCK_LOW)) n++;
            cr5c = v;
        }
        return n;
    }
    // Any access to the DDC's registers or lines: CR5C or CR55 selected,
    // the general input port or the retrace status read.
    int ddc_touches() {
        int n = 0;
        for (const sim::Event& e : machine().events()) {
            if (e.kind == sim::EventKind::PORT_OUT && e.port == pc::CRTC_INDEX) {
                uint8_t index = (uint8_t)(e.bits == 16 ? e.value & 0xFF : e.value);
                if (index == pc::CR5C_GENERAL_OUTPUT || index == pc::CR55_DAC_CONTROL) n++;
            }
            if (e.kind == sim::EventKind::PORT_IN && (e.port == pc::DAC_WRITE_INDEX || e.port == pc::INPUT_STATUS)) n++;
        }
        return n;
    }
    std::vector<uint8_t> block0() { return std::vector<uint8_t>(q7().monitor()->content().begin(), q7().monitor()->content().begin() + 128); }
};

std::vector<uint8_t> with_extension(uint8_t first_byte) {
    std::vector<uint8_t> e = sim::default_edid();
    e[126] = 1;
    sim::fix_edid_checksum(e.data());
    std::vector<uint8_t> ext(128, 0);
    ext[0] = first_byte;
    for (int i = 1; i < 127; i++) ext[i] = (uint8_t)(i * 7);
    sim::fix_edid_checksum(ext.data());
    e.insert(e.end(), ext.begin(), ext.end());
    return e;
}

// --- The presence test ------------------------------------------------------------

TEST_F(DdcTest, AChipNotOfClassD0TouchesNoDdcRegister) {
    struct {
        int chip, ext;
        bool d0;
    } cases[] = {
        {0x90, 0x00, false}, {0xA1, 0x00, false}, {0xC0, 0x00, false}, {0xE1, 0x11, false},
        {0xF0, 0x00, false}, {0x00, 0x00, false}, {0xD0, 0x00, true},  {0xDF, 0x00, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.chip);
        attach_q7(c.chip, c.ext, false);
        monitor();
        machine().set_log_port_reads(true);
        machine().clear_events();
        EXPECT_EQ(ddc_present(), c.d0);
        if (c.d0) {
            EXPECT_GT(ddc_touches(), 0);
        } else {
            EXPECT_EQ(ddc_touches(), 0);
            EXPECT_TRUE(q7().monitor()->trace().empty());
        }
        EXPECT_TRUE(locked());
    }
}

TEST_F(DdcTest, PresenceByTheClockLine) {
    // ddc_present probes up to ten times, each across two retrace starts;
    // the first probe that passes ends it.
    struct {
        const char* what;
        bool attach;
        MonitorConfig config;
        bool present;
        int probes;
    } cases[] = {
        {"a monitor", true, MonitorConfig{}, true, 1},
        {"no monitor: the clock still follows the driver", false, MonitorConfig{}, true, 1},
        {"clock stuck low", true, [] { MonitorConfig c; c.stuck_low = true; return c; }(), false, 10},
        {"clock stuck high", true, [] { MonitorConfig c; c.stuck_high = true; return c; }(), false, 10},
        {"a stretching monitor: nothing to stretch in a probe", true,
         [] { MonitorConfig c; c.stretch = 100000; return c; }(), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach_q7(0xD1, 0, false);
        if (c.attach) monitor(c.config);
        write_crtc(0x5C, 0x8B);  // other bits of the output port
        machine().clear_events();
        uint64_t before = machine().port_accesses();
        EXPECT_EQ(ddc_present(), c.present);
        EXPECT_EQ(master_starts(), c.probes);
        // Two frames a probe (the first one's wait for the first retrace
        // start is part of a frame).
        double frames = double(machine().port_accesses() - before) / sim::Q7::FRAME_ACCESSES;
        EXPECT_GT(frames, 2 * c.probes - 1) << frames;
        EXPECT_LT(frames, 2 * c.probes + 0.1) << frames;
        if (c.attach && c.config.stuck_high) {
            EXPECT_EQ(q7().monitor()->starts(), 10u);
        }
        // Both drivers are off afterwards, however the probe ended (a probe
        // that found the clock high where it drove it low too), and the
        // other bits as they were.
        EXPECT_EQ(crtc(0x5C), 0x8B);
        EXPECT_TRUE(locked());
    }
}

TEST_F(DdcTest, TheProbeDoesNotWaitForAStretchedClock) {
    // A monitor in the middle of a transfer stretches the clock after its
    // acknowledge; the probe samples the clock twice only (stretch wait
    // off) and finds it held low.
    for (bool stretching : {false, true}) {
        SCOPED_TRACE(stretching);
        MonitorConfig c;
        c.stretch = stretching ? 1000 : 0;
        fresh_monitor(c);
        bool probe = true;
        int16_t wait_after = 0;
        int samples = -1;
        bus([&] {
            hztune::bus_start();
            EXPECT_TRUE(hztune::send_byte(0xA0));
            machine().set_log_port_reads(true);
            machine().clear_events();
            probe = hztune::probe_bus();
            samples = 0;
            for (const sim::Event& e : machine().events())
                if (e.kind == sim::EventKind::PORT_IN && e.port == pc::DAC_WRITE_INDEX) samples++;
            wait_after = hztune::stretch_wait;
        });
        EXPECT_EQ(probe, !stretching);
        EXPECT_EQ(samples, 2);
        EXPECT_EQ(wait_after, 1);
    }
}

// --- Reading the EDID ---------------------------------------------------------------

TEST_F(DdcTest, ReadEdidGetsTheMonitorsBlock) {
    struct {
        const char* what;
        std::vector<uint8_t> edid;
        uint16_t count;
    } cases[] = {
        {"the default monitor", {}, 128},
        {"a block with an extension: the base block", with_extension(0x02), 128},
        {"a block with an extension, whole", with_extension(0x02), 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Monitor& m = fresh_monitor(serving(c.edid));
        std::vector<uint8_t> got;
        EXPECT_TRUE(read_edid(got, c.count));
        EXPECT_EQ(got, std::vector<uint8_t>(m.content().begin(), m.content().begin() + c.count));
        EXPECT_TRUE(locked());
    }
}

TEST_F(DdcTest, DamagedOrSilentMonitorsAreTriedTwentyTimes) {
    // Each attempt is a whole read the monitor sees: the last byte is not
    // acknowledged, so the monitor lets go of the data line and the stop
    // frees the bus for the next start, whatever the byte after the block
    // holds (byte 0 again, 00h, for a 128-byte monitor; an extension whose
    // first byte has its top bit set would let go of the line anyway).
    struct {
        const char* what;
        MonitorConfig::Damage damage;
        int64_t answer;
        bool ok;
        uint64_t bytes;
    } cases[] = {
        {"checksum off by one", MonitorConfig::Damage::CHECKSUM, -1, false, 20 * 128},
        {"header wrong, sum right", MonitorConfig::Damage::HEADER, -1, false, 20 * 128},
        {"good block", MonitorConfig::Damage::NONE, -1, true, 128},
        {"silent after 100 bytes", MonitorConfig::Damage::NONE, 100, false, 100},
    };
    for (bool extension : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (extension ? ", with an extension" : ""));
            MonitorConfig mc;
            if (extension) mc.edid = with_extension(0xF0);
            mc.damage = c.damage;
            mc.answer_bytes = c.answer;
            sim::Monitor& m = fresh_monitor(mc);
            std::vector<uint8_t> got;
            EXPECT_EQ(read_edid(got), c.ok);
            EXPECT_EQ(m.bytes_sent(), c.bytes);
            // Each attempt is one read_block with two starts (offset, then the
            // read); a silent monitor refuses the address after the first, so
            // that each later attempt ends there, after one.
            unsigned attempts = c.ok ? 1 : 20;
            if (c.answer >= 0) {
                EXPECT_EQ(m.starts(), 2 + (attempts - 1));
            } else {
                EXPECT_EQ(m.starts(), attempts * 2);
            }
            if (c.damage != MonitorConfig::Damage::NONE) {
                EXPECT_EQ(got, std::vector<uint8_t>(m.content().begin(), m.content().begin() + 128));
            }
            if (c.answer >= 0) {
                // The bytes after the monitor fell silent read as released lines.
                for (int i = 100; i < 128; i++) EXPECT_EQ(got[i], 0xFF) << i;
                EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 100),
                          std::vector<uint8_t>(m.content().begin(), m.content().begin() + 100));
            }
            // Every transfer ends in a stop, or in the repeated start of the
            // read that follows its offset.
            std::vector<sim::BusTransfer> t;
            std::string error;
            ASSERT_TRUE(sim::parse_trace(m.trace(), false, t, error)) << error;
            ASSERT_EQ(t.size(), m.starts());
            for (size_t i = 0; i < t.size(); i++)
                EXPECT_TRUE(t[i].stopped || (i + 1 < t.size() && t[i + 1].repeated)) << "transfer " << i;
            EXPECT_TRUE(t.back().stopped);
        }
    }
}

TEST_F(DdcTest, NoMonitorGivesNoAcknowledge) {
    std::vector<uint8_t> got;
    EXPECT_FALSE(read_edid(got));
    // Every attempt ends at the unanswered address.
    EXPECT_EQ(master_starts(), 20);
    std::vector<uint8_t> block;
    EXPECT_FALSE(read_block(block, 0, 8));
}

TEST_F(DdcTest, AReadEndsWithoutAnAcknowledgeAndWithAStop) {
    // The last byte of a read is not acknowledged, so the monitor sends no
    // more and lets go of the data line, and the stop that follows leaves
    // the bus free: the next read's first attempt is whole.  A 128-byte
    // monitor would go on with byte 0 (00h), and one with an extension
    // with its byte 128 (02h here): both start with a 0 bit, which would
    // hold the data line low.
    struct {
        const char* what;
        std::vector<uint8_t> edid;
    } cases[] = {{"128 bytes", {}}, {"an extension after the block", with_extension(0x02)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Monitor& m = fresh_monitor(serving(c.edid));
        for (int read = 0; read < 3; read++) {
            SCOPED_TRACE(read);
            m.clear_trace();
            unsigned starts = m.starts();
            uint64_t sent = m.bytes_sent();
            std::vector<uint8_t> got;
            EXPECT_TRUE(read_edid(got));
            EXPECT_EQ(got, block0());
            EXPECT_EQ(m.starts(), starts + 2);  // one attempt: the offset, then the read
            EXPECT_EQ(m.bytes_sent(), sent + 128);
            EXPECT_EQ(q7().ddc_lines(), pc::GENERAL_INPUT_CLOCK | pc::GENERAL_INPUT_DATA);
            EXPECT_EQ(crtc(0x5C) & 0x30, 0);
            const auto& trace = m.trace();
            ASSERT_GE(trace.size(), 2u);
            EXPECT_EQ(trace.back().kind, sim::BusEvent::STOP);
            // The ninth bit of the last byte: high, the master's own.
            const sim::BusEvent& nak = trace[trace.size() - 2];
            EXPECT_EQ(nak.kind, sim::BusEvent::BIT);
            EXPECT_TRUE(nak.level);
            EXPECT_FALSE(nak.by_monitor);
        }
    }
}

TEST_F(DdcTest, EdidValidLooksAtHeaderAndSumOnly) {
    std::vector<uint8_t> good = sim::default_edid();
    auto sum_fixed = [](std::vector<uint8_t> b) {
        sim::fix_edid_checksum(b.data());
        return b;
    };
    struct {
        const char* what;
        std::vector<uint8_t> block;
        bool valid;
    } cases[] = {
        {"the default block", good, true},
        {"any content with the right header and sum", sum_fixed([] {
             std::vector<uint8_t> b(128, 0xA5);
             const uint8_t h[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
             for (int i = 0; i < 8; i++) b[i] = h[i];
             return b;
         }()),
         true},
        {"FFh wherever the header allows: a sum of 7D00h", [] {
             std::vector<uint8_t> b(128, 0xFF);
             b[0] = 0;
             b[7] = 0;
             b[127] = (uint8_t)(0x100 - (125 * 0xFF) % 256);  // 125 x FFh = 7C83h, and 7Dh
             return b;
         }(),
         true},
        {"checksum one too many", [&] {
             std::vector<uint8_t> b = good;
             b[127]++;
             return b;
         }(),
         false},
        {"checksum one too few", [&] {
             std::vector<uint8_t> b = good;
             b[127]--;
             return b;
         }(),
         false},
        {"header byte 0 is 01h, sum right", [&] {
             std::vector<uint8_t> b = good;
             b[0] = 1;
             return sum_fixed(b);
         }(),
         false},
        {"header byte 7 is FFh, sum right", [&] {
             std::vector<uint8_t> b = good;
             b[7] = 0xFF;
             return sum_fixed(b);
         }(),
         false},
        {"header byte 3 is FEh, sum right", [&] {
             std::vector<uint8_t> b = good;
             b[3] = 0xFE;
             return sum_fixed(b);
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned sum = 0;
        for (uint8_t v : c.block) sum += v;
        if (c.valid) {
            ASSERT_EQ(sum % 256, 0u);
        }
        bool valid = false;
        bus([&] {
            pc::Far x = pc::xfer();
            for (size_t i = 0; i < 128; i++) pc::poke8(x.seg, (uint16_t)(x.off + i), c.block[i]);
            // Bytes past the block do not count.
            pc::poke8(x.seg, (uint16_t)(x.off + 128), 0x55);
            valid = hztune::edid_valid(x);
        });
        EXPECT_EQ(valid, c.valid);
    }
}

TEST_F(DdcTest, ACountBelow128StillChecks128Bytes) {
    // 16 bytes read; the other 112 are what the buffer held before, and
    // stay so: the read writes no byte past its count.  Each attempt reads
    // the same 16 bytes: the 16th is not acknowledged, so the monitor does
    // not go on with byte 16.
    std::vector<uint8_t> good = sim::default_edid();
    struct {
        const char* what;
        std::vector<uint8_t> before;
        bool ok;
    } cases[] = {
        {"the rest of the block left from an earlier read", good, true},
        {"zeros", std::vector<uint8_t>(128, 0), false},
        {"the block with its checksum off", [&] {
             std::vector<uint8_t> b = good;
             b[127]++;
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Monitor& m = fresh_monitor();
        std::vector<uint8_t> got;
        EXPECT_EQ(read_edid(got, 16, 0, c.before), c.ok);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 16),
                  std::vector<uint8_t>(good.begin(), good.begin() + 16));
        EXPECT_EQ(m.bytes_sent(), c.ok ? 16u : 20 * 16u);  // or tried twenty times
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 16, got.end()),
                  std::vector<uint8_t>(c.before.begin() + 16, c.before.end()));
    }
}

// --- Clock stretching ------------------------------------------------------------------

TEST_F(DdcTest, StretchingWithinTheSampleLimitsIsWaitedFor) {
    // The first ten samples, the ones after the first low one, and the
    // read goes on unchanged (at 300 samples a bit the whole block takes
    // 6.0 million port accesses, within read_edid's budget).
    for (uint32_t n : {1u, 9u, 10u, 11u, 300u}) {
        SCOPED_TRACE(n);
        MonitorConfig c;
        c.stretch = n;
        fresh_monitor(c);
        std::vector<uint8_t> got;
        EXPECT_TRUE(read_edid(got));
        EXPECT_EQ(got, block0());
    }
}

TEST_F(DdcTest, TheStretchLimitIs65535SamplesAfterTheFirstLowOne) {
    // The monitor's acknowledge of the address is its first bit: from the
    // clock's fall after it, the clock stays low for `n` samples.  The
    // release of the clock that follows samples it until it is high, at
    // most once and then 65535 times more.
    struct {
        uint32_t n;
        int16_t timeout;
        uint64_t samples;
        bool held;  // the clock still low after the wait
    } cases[] = {
        {65535, 0, 65536, false},
        {65536, 1, 65536, false},  // let go at the very last sample, too late
        {65537, 1, 65536, true},
        {10, 0, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        MonitorConfig mc;
        mc.stretch = c.n;
        fresh_monitor(mc);
        int16_t timeout = -1;
        uint64_t accesses = 0;
        bus([&] {
            hztune::bus_start();
            EXPECT_TRUE(hztune::send_byte(0xA0));
            uint64_t before = machine().port_accesses();
            hztune::set_clock(1);
            accesses = machine().port_accesses() - before;
            timeout = hztune::bus_timeout_flag;
        });
        EXPECT_EQ(timeout, c.timeout);
        // The framed read and write of CR5C, then 19 accesses a sample.
        EXPECT_EQ(accesses, 28 + 19 * c.samples);
        EXPECT_EQ((q7().ddc_lines() & pc::GENERAL_INPUT_CLOCK) == 0, c.held);
    }
}

TEST_F(DdcTest, AClockHeldLowDuringTheFirstTenSamples) {
    // The clock is pulled low by the monitor from the `at`-th sample of the
    // wait for `held` samples.  A low one among the first ten starts the
    // long wait, which ends at the first high sample; a low one after the
    // tenth is never seen.
    struct {
        int at, held;
        uint64_t samples;
    } cases[] = {{2, 3, 5}, {10, 3, 13}, {11, 3, 10}, {9, 1, 10}, {10, 1, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.held);
        MonitorConfig mc;
        // Entry i is what the monitor pulls from sample i + 2 on.
        mc.pulls.assign(c.at - 2, 0);
        mc.pulls.insert(mc.pulls.end(), c.held, 1);
        sim::Monitor& m = fresh_monitor(mc);
        uint64_t accesses = 0;
        int16_t timeout = -1;
        bus([&] {
            uint64_t before = machine().port_accesses();
            hztune::set_clock(1);
            accesses = machine().port_accesses() - before;
            timeout = hztune::bus_timeout_flag;
        });
        EXPECT_EQ(m.samples(), c.samples);
        EXPECT_EQ(accesses, 28 + 19 * c.samples);
        EXPECT_EQ(timeout, 0);
    }
}

TEST_F(DdcTest, AStretchBeyondTheLimitEndsTheRead) {
    MonitorConfig c;
    c.stretch = 70000;
    monitor(c);
    std::vector<uint8_t> got;
    EXPECT_FALSE(read_block(got, 0, 128));
    // The read gave up at the first byte it waited for.
    EXPECT_EQ(q7().monitor()->bytes_sent(), 0u);
}

TEST_F(DdcTest, WaitClockHighWithTheStretchWaitOff) {
    MonitorConfig c;
    c.stuck_low = true;
    monitor(c);
    struct {
        int16_t wait;
        bool high;
        int16_t timeout;
    } cases[] = {{0, true, 0}, {1, false, 1}};
    for (const auto& w : cases) {
        bool high = false;
        int16_t timeout = -1;
        bus([&] {
            hztune::bus_timeout_flag = 1;
            hztune::stretch_wait = w.wait;
            high = hztune::wait_clock_high();
            timeout = hztune::bus_timeout_flag;
        });
        EXPECT_EQ(high, w.high);
        EXPECT_EQ(timeout, w.timeout);
    }
}

// --- Clock timeouts and read_edid's budget -------------------------------------------------

// A line change with the bus delay count at 1, and a wait on a clock held
// low from its first sample on past the limit (that sample and 65535
// more), in port accesses.
const uint64_t LINE_CHANGE = 28, HELD_WAIT = (1 + 65535) * 19;

TEST_F(DdcTest, AClockTimeoutEndsEachStepAtOnce) {
    // The monitor acknowledges its address and then holds the clock for
    // longer than the wait allows.  Each step that releases the clock
    // stops at the timeout: no sample, no further line change, nothing
    // more waited for; a byte being received comes back as 0 and is not
    // acknowledged.  The stop that ends an attempt then only lets go of
    // the data line.
    struct {
        const char* what;
        std::function<bool()> step;
        uint64_t changes;  // line changes the step makes, the release of the clock included
    } cases[] = {
        {"set_clock", [] { return hztune::set_clock(1); }, 1},
        {"bus_start", [] { return hztune::bus_start(); }, 2},
        {"send_byte", [] { return hztune::send_byte(0x55); }, 2},
        {"read_ack", [] { return hztune::read_ack(); }, 2},
        {"bus_release (the data line released after the wait)", [] { return hztune::bus_release(); }, 2},
        {"send_ack, acknowledging", [] { return hztune::send_ack(true); }, 3},
        {"send_ack, not acknowledging", [] { return hztune::send_ack(false); }, 2},
        {"receive_byte, to be acknowledged", [] { return hztune::receive_byte(true) != 0; }, 3},
        {"receive_byte, the last", [] { return hztune::receive_byte(false) != 0; }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorConfig mc;
        mc.stretch = 70000;
        sim::Monitor& m = fresh_monitor(mc);
        bool result = true;
        int16_t timeout = -1;
        uint64_t step = 0, stop = 0;
        size_t trace = 0;
        bus([&] {
            hztune::bus_start();
            EXPECT_TRUE(hztune::send_byte(0xA0));
            trace = m.trace().size();
            uint64_t before = machine().port_accesses();
            result = c.step();
            timeout = hztune::bus_timeout_flag;
            uint64_t after = machine().port_accesses();
            hztune::bus_stop();
            step = after - before;
            stop = machine().port_accesses() - after;
        });
        EXPECT_FALSE(result);
        EXPECT_EQ(timeout, 1);
        EXPECT_EQ(step, c.changes * LINE_CHANGE + HELD_WAIT);
        EXPECT_EQ(stop, LINE_CHANGE);
        EXPECT_EQ(m.trace().size(), trace);  // the clock never rose again: no bit
        EXPECT_EQ(crtc(0x5C) & 0x30, 0);     // both drivers off
    }
}

TEST_F(DdcTest, AClockTimeoutEndsTheRead) {
    // A monitor that holds the clock holds the bus: the attempt ends at
    // the timeout and read_edid tries no more.  That is at most one
    // attempt's work (a whole one is about 355,000 port accesses) and one
    // wait; for a clock stuck low, the release of the lines before the
    // first attempt and its wait.
    auto held_from = [](size_t sample) {
        // Entry i pulls from sample i + 2 on; the clock let go 70000
        // samples later, beyond any wait.
        MonitorConfig c;
        c.pulls.assign(sample - 2, 0);
        c.pulls.insert(c.pulls.end(), 70000, 1);
        return c;
    };
    struct {
        const char* what;
        MonitorConfig config;
        int starts;  // made by the adapter
        uint64_t most;
    } cases[] = {
        {"stuck low: even the first release of the clock times out",
         [] { MonitorConfig c; c.stuck_low = true; return c; }(), 0, 2 * LINE_CHANGE + HELD_WAIT},
        {"a stretch beyond the limit after the address's acknowledge",
         [] { MonitorConfig c; c.stretch = 65536; return c; }(), 1, 400000 + 10 * 19 + HELD_WAIT},
        {"the clock held for good in the middle of the block", held_from(5000), 2, 400000 + 10 * 19 + HELD_WAIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_monitor(c.config);
        machine().clear_events();
        uint64_t before = machine().port_accesses();
        std::vector<uint8_t> got;
        EXPECT_FALSE(read_edid(got));
        uint64_t spent = machine().port_accesses() - before;
        EXPECT_EQ(master_starts(), c.starts);
        EXPECT_LE(spent, c.most);
        EXPECT_GE(spent, HELD_WAIT);
        EXPECT_EQ(crtc(0x5C) & 0x30, 0);
    }
}

TEST_F(DdcTest, ReadEdidStaysWithinItsBudget) {
    // Whatever the monitor does, read_edid spends at most 8 million port
    // accesses (8 s at 1 us each).  Damaged blocks of a monitor that does
    // not stretch the clock keep their twenty attempts within it; a monitor
    // too slow to give a whole block within it is given up on, the old-
    // monitor notice's case.
    auto with = [](uint32_t stretch, MonitorConfig::Damage damage) {
        MonitorConfig c;
        c.stretch = stretch;
        c.damage = damage;
        return c;
    };
    using D = MonitorConfig::Damage;
    struct {
        const char* what;
        MonitorConfig config;
        bool ok;
        int attempts;  // -1: cut by the budget, fewer than 20
    } cases[] = {
        {"a healthy monitor", with(0, D::NONE), true, 1},
        {"checksum off", with(0, D::CHECKSUM), false, 20},
        {"header wrong", with(0, D::HEADER), false, 20},
        {"stretch 300: a block in 6.0 million", with(300, D::NONE), true, 1},
        {"stretch 1000: a block would take 20 million", with(1000, D::NONE), false, -1},
        {"stretch 65535: a block would take 1.28 billion", with(65535, D::NONE), false, -1},
        {"stretch 300, checksum off", with(300, D::CHECKSUM), false, -1},
        {"stretch 1000, checksum off", with(1000, D::CHECKSUM), false, -1},
        {"stretch 65535, checksum off", with(65535, D::CHECKSUM), false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Monitor& m = fresh_monitor(c.config);
        uint64_t before = machine().port_accesses();
        std::vector<uint8_t> got;
        EXPECT_EQ(read_edid(got), c.ok);
        uint64_t spent = machine().port_accesses() - before;
        EXPECT_LE(spent, hztune::DDC_READ_BUDGET);
        if (c.attempts > 0) {
            EXPECT_EQ(m.starts(), 2u * c.attempts);
            EXPECT_LT(spent, hztune::DDC_READ_BUDGET - 1000);
        } else {
            // Up to the point where a wait is not begun any more.
            EXPECT_GE(spent, hztune::DDC_READ_BUDGET - 1000);
            EXPECT_LT(m.starts(), 2u * 20);
        }
        if (c.ok) {
            EXPECT_EQ(got, block0());
        }
        EXPECT_EQ(crtc(0x5C) & 0x30, 0);
    }
}

TEST_F(DdcTest, TheProgramCountsItsOwnBusAccesses) {
    // On DOS nothing counts port accesses for the program, so it counts
    // its own: each framed access of CR5C and each sample at its fixed
    // cost.  The count matches the machine's for every bus delay count,
    // and read_edid's budget holds with it; read_edid starts it afresh.
    struct {
        const char* what;
        MonitorConfig config;
    } monitors[] = {
        {"a healthy monitor", MonitorConfig{}},
        {"checksum off", [] { MonitorConfig c; c.damage = MonitorConfig::Damage::CHECKSUM; return c; }()},
        {"stretch 20", [] { MonitorConfig c; c.stretch = 20; return c; }()},
        {"stretch 1000: cut by the budget", [] { MonitorConfig c; c.stretch = 1000; return c; }()},
        {"stuck low", [] { MonitorConfig c; c.stuck_low = true; return c; }()},
    };
    for (int16_t delay : {1, 0, 4}) {
        for (const auto& mon : monitors) {
            SCOPED_TRACE(testing::Message() << mon.what << ", bus delay count " << delay);
            fresh_monitor(mon.config);
            uint64_t read = 0, counted = 0, block = 0, block_counted = 0;
            bus([&] {
                hztune::bus_delay_count = delay;
                hztune::bus_spent = 5000000;  // what an earlier run left
                pc::Far x = pc::xfer();
                uint64_t before = machine().port_accesses();
                hztune::read_edid(0, x, 128);
                read = machine().port_accesses() - before;
                counted = hztune::bus_spent;
                before = machine().port_accesses();
                hztune::read_block(hztune::DDC_EDID_DEVICE, 0, x, 16);
                block = machine().port_accesses() - before;
                block_counted = hztune::bus_spent - counted;
            });
            EXPECT_EQ(counted, read);
            EXPECT_LE(read, hztune::DDC_READ_BUDGET);
            EXPECT_EQ(block_counted, block);
        }
    }
}

// --- Framing ---------------------------------------------------------------------------

TEST_F(DdcTest, LineChangesKeepTheIndexTheLocksAndTheOtherBits) {
    struct {
        uint8_t lock1, lock2, index;
    } frames[] = {{0x00, 0x00, 0x11}, {0x48, 0xA5, 0x5C}, {0x48, 0x00, 0x55}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << std::hex << int(f.lock1) << " " << int(f.lock2) << " " << int(f.index));
        fresh_monitor();
        write_crtc(0x5C, 0x8B);  // other bits of the output port
        write_crtc(0x55, 0x41);
        write_crtc(0x38, f.lock1);
        write_crtc(0x39, f.lock2);
        pc::outb(0x3D4, f.index);
        pc::outb(0x3C8, 0x37);
        uint8_t lines = 0;
        bus([&] {
            hztune::set_clock(0);
            hztune::set_data(0);
            lines = hztune::line_inputs();
        });
        EXPECT_EQ(crtc(0x5C), 0x8B | 0x30);
        EXPECT_EQ(lines & 3, 0);
        EXPECT_EQ(crtc(0x55), 0x41);
        EXPECT_EQ(crtc(0x38), f.lock1);
        EXPECT_EQ(crtc(0x39), f.lock2);
        EXPECT_EQ(q7().crtc_index(), f.index);
        EXPECT_EQ(pc::inb(0x3C8), 0x37);  // the DAC's index, the input port switched off again
        bus([&] {
            hztune::set_data(1);
            hztune::set_clock(1);
            lines = hztune::line_inputs();
        });
        EXPECT_EQ(crtc(0x5C), 0x8B & ~0x30);
        EXPECT_EQ(lines & 3, 3);
    }
}

TEST_F(DdcTest, EachLineChangeCostsAFramedReadAndWrite) {
    // A framed read of CR5C is 14 port accesses; the write is 13 and the
    // kept index written back bus_delay_count times.  Releasing the clock
    // adds ten samples of the lines, 19 accesses each.
    struct {
        int16_t delay;
        int index_writes;
    } cases[] = {{1, 1}, {0, 0}, {-3, 0}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        uint64_t data = 0, clock_low = 0, clock_high = 0, sample = 0;
        int writebacks = -1;
        bus([&] {
            hztune::bus_delay_count = c.delay;
            pc::outb(pc::CRTC_INDEX, 0x11);
            machine().clear_events();
            uint64_t a = machine().port_accesses();
            hztune::set_data(0);
            uint64_t b = machine().port_accesses();
            // The framed read puts the index back once, the write as often
            // as the delay count says.
            writebacks = -1;
            for (const sim::Event& ev : machine().events())
                if (ev.kind == sim::EventKind::PORT_OUT && ev.port == pc::CRTC_INDEX && ev.value == 0x11) writebacks++;
            hztune::set_clock(0);
            uint64_t d = machine().port_accesses();
            hztune::set_clock(1);
            uint64_t e = machine().port_accesses();
            hztune::line_inputs();
            uint64_t f = machine().port_accesses();
            data = b - a;
            clock_low = d - b;
            clock_high = e - d;
            sample = f - e;
        });
        EXPECT_EQ(data, 27u + c.index_writes);
        EXPECT_EQ(clock_low, 27u + c.index_writes);
        EXPECT_EQ(sample, 19u);
        EXPECT_EQ(clock_high, 27u + c.index_writes + 10 * 19);
        EXPECT_EQ(writebacks, c.index_writes);
    }
}

// --- The protocol on the wires -----------------------------------------------------------

TEST_F(DdcTest, OneByteOnTheWiresAsTheMonitorSeesIt) {
    // Start, eight bits most significant first, the ninth clock with the
    // monitor's acknowledge for its own address only, then a stop made by
    // hand (the bus has no stop of its own).
    struct {
        uint8_t byte;
        bool acked;
    } cases[] = {{0xA0, true}, {0x55, false}, {0xA2, false}, {0x20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.byte));
        sim::Monitor& m = fresh_monitor();
        bool ack = false;
        bus([&] {
            hztune::bus_start();
            ack = hztune::send_byte(c.byte);
            hztune::set_data(0);
            hztune::set_clock(1);
            hztune::set_data(1);
        });
        EXPECT_EQ(ack, c.acked);
        const auto& t = m.trace();
        ASSERT_EQ(t.size(), 11u);
        EXPECT_EQ(t[0].kind, sim::BusEvent::START);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(t[1 + i].kind, sim::BusEvent::BIT);
            EXPECT_EQ(t[1 + i].level, ((c.byte >> (7 - i)) & 1) != 0) << "bit " << 7 - i;
            EXPECT_FALSE(t[1 + i].by_monitor);
        }
        EXPECT_EQ(t[9].kind, sim::BusEvent::BIT);
        EXPECT_EQ(t[9].level, !c.acked);
        EXPECT_EQ(t[9].by_monitor, c.acked);
        EXPECT_EQ(t[10].kind, sim::BusEvent::STOP);
        std::vector<sim::BusTransfer> transfers;
        std::string error;
        ASSERT_TRUE(sim::parse_trace(t, false, transfers, error)) << error;
        ASSERT_EQ(transfers.size(), 1u);
        EXPECT_FALSE(transfers[0].repeated);
        EXPECT_TRUE(transfers[0].stopped);
        ASSERT_EQ(transfers[0].bytes.size(), 1u);
        EXPECT_EQ(transfers[0].bytes[0].value, c.byte);
        EXPECT_EQ(transfers[0].bytes[0].acked, c.acked);
        EXPECT_EQ(transfers[0].bytes[0].acked_by_monitor, c.acked);
    }
}

TEST_F(DdcTest, ABlockReadIsOffsetThenRepeatedStartAndRead) {
    for (uint8_t offset : {0, 0x70}) {
        SCOPED_TRACE(int(offset));
        sim::Monitor& m = fresh_monitor(serving(with_extension(0xF0)));
        std::vector<uint8_t> got;
        ASSERT_TRUE(read_block(got, offset, 20));
        std::vector<sim::BusTransfer> t;
        std::string error;
        ASSERT_TRUE(sim::parse_trace(m.trace(), false, t, error)) << error;
        ASSERT_EQ(t.size(), 2u);
        EXPECT_FALSE(t[0].repeated);
        EXPECT_FALSE(t[0].stopped);
        ASSERT_EQ(t[0].bytes.size(), 2u);
        EXPECT_EQ(t[0].bytes[0].value, 0xA0);
        EXPECT_TRUE(t[0].bytes[0].acked_by_monitor);
        EXPECT_EQ(t[0].bytes[1].value, offset);
        EXPECT_TRUE(t[0].bytes[1].acked_by_monitor);
        EXPECT_TRUE(t[1].repeated);
        ASSERT_EQ(t[1].bytes.size(), 21u);
        EXPECT_EQ(t[1].bytes[0].value, 0xA1);
        EXPECT_TRUE(t[1].bytes[0].acked_by_monitor);
        for (int i = 0; i < 20; i++) {
            const sim::BusByte& b = t[1].bytes[1 + i];
            EXPECT_TRUE(b.from_monitor);
            EXPECT_EQ(b.value, m.content()[offset + i]);
            EXPECT_EQ(got[i], b.value);
            // Every byte acknowledged by the master but the last, which
            // ends the read.
            EXPECT_EQ(b.acked, i < 19);
            EXPECT_FALSE(b.acked_by_monitor);
        }
        EXPECT_TRUE(t[1].stopped);
        EXPECT_EQ(m.trace().back().kind, sim::BusEvent::STOP);
    }
}

TEST(BusTrace, TheProtocolCheckFindsBrokenTraces) {
    using E = sim::BusEvent;
    auto bits = [](uint8_t v, bool ack_by_monitor) {
        std::vector<E> out;
        for (int i = 7; i >= 0; i--) out.push_back(E{E::BIT, ((v >> i) & 1) != 0, false});
        out.push_back(E{E::BIT, !ack_by_monitor, ack_by_monitor});
        return out;
    };
    auto cat = [](std::vector<std::vector<E>> parts) {
        std::vector<E> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    std::vector<E> start = {E{E::START}}, stop = {E{E::STOP}};
    std::vector<E> one_bit = {E{E::BIT, true, false}};
    std::vector<E> monitor_bit = {E{E::BIT, false, true}};
    struct {
        const char* what;
        std::vector<E> trace;
        bool open_end;
        bool ok;
        size_t transfers;
    } cases[] = {
        {"a byte", cat({start, bits(0xA0, true), stop}), false, true, 1},
        {"a repeated start", cat({start, bits(0xA0, true), start, bits(0xA1, true), stop}), false, true, 2},
        {"a stop on a free bus", cat({stop, start, bits(0xA0, true), stop}), false, true, 1},
        {"a bit outside a transfer", cat({one_bit, start, stop}), false, false, 0},
        {"a byte cut by a start", cat({start, one_bit, start, stop}), false, false, 0},
        {"a byte cut by a stop", cat({start, bits(0xA0, true), one_bit, one_bit, stop}), false, false, 0},
        {"a byte cut at the end", cat({start, bits(0xA0, true), one_bit}), false, false, 0},
        {"the same, the end left open", cat({start, bits(0xA0, true), one_bit}), true, true, 1},
        {"the monitor in a byte of the master's", cat({start, monitor_bit, bits(0x40, true)}), true, false, 0},
        {"the monitor acknowledging its own byte", cat({start, bits(0xA1, true), bits(0x12, true)}), true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sim::BusTransfer> t;
        std::string error;
        EXPECT_EQ(sim::parse_trace(c.trace, c.open_end, t, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(t.size(), c.transfers);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// --- The monitor's memory --------------------------------------------------------------

TEST_F(DdcTest, OffsetsAutoIncrementAndWrap) {
    struct {
        const char* what;
        std::vector<uint8_t> edid;
        uint8_t offset;
        uint16_t count;
    } cases[] = {
        {"128 bytes from 120: wraps at 128", {}, 120, 16},
        {"an offset past 128 on a 128-byte monitor", {}, 200, 8},
        {"256 bytes from 250: wraps at 256", with_extension(0x02), 250, 12},
        {"256 bytes from 0", with_extension(0x02), 0, 256},
        {"twice round", {}, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Monitor& m = fresh_monitor(serving(c.edid));
        std::vector<uint8_t> got;
        ASSERT_TRUE(read_block(got, c.offset, c.count));
        size_t size = m.content().size();
        for (size_t i = 0; i < c.count; i++) EXPECT_EQ(got[i], m.content()[(c.offset + i) % size]) << i;
    }
}

TEST_F(DdcTest, OtherDeviceAddressesAreNotAnswered) {
    monitor();
    std::vector<uint8_t> got;
    for (uint8_t device : {0xA2, 0x60, 0x50}) EXPECT_FALSE(read_block(got, 0, 4, device)) << int(device);
    EXPECT_EQ(q7().monitor()->bytes_sent(), 0u);
    EXPECT_TRUE(read_block(got, 0, 4, 0xA0));
}

// --- Start-up -------------------------------------------------------------------------------

class DdcStartupTest : public DdcTest {
protected:
    void SetUp() override {
        DdcTest::SetUp();
        mkdir_host("UTIL");
        put("UTIL/HZTUNE.INI", "fonts");
        put("UTIL/HZTUNE.CFG", "[Monitor]\r\nType=2\r\n[Init]\r\nIsInit=1\r\n");
    }
    int hztune(const std::string& tail = "") { return run("C:\\UTIL\\HZTUNE.EXE", tail); }
    // Where in the event log the first selection of `index` lies; -1 none.
    long first_select(uint8_t index) {
        const auto& ev = machine().events();
        for (size_t i = 0; i < ev.size(); i++)
            if (ev[i].kind == sim::EventKind::PORT_OUT && ev[i].port == pc::CRTC_INDEX && ev[i].bits == 8 &&
                ev[i].value == index)
                return (long)i;
        return -1;
    }
};

TEST_F(DdcStartupTest, TheDdcTestSetsTheMenuItemCountInBothRuns) {
    struct {
        const char* what;
        bool attach;
        MonitorConfig config;
        int16_t count;
    } cases[] = {
        {"a monitor", true, MonitorConfig{}, 5},
        {"no monitor", false, MonitorConfig{}, 5},
        {"clock stuck low", true, [] { MonitorConfig c; c.stuck_low = true; return c; }(), 4},
        {"clock stuck high", true, [] { MonitorConfig c; c.stuck_high = true; return c; }(), 4},
    };
    for (const auto& c : cases) {
        for (const char* tail : {"", "/C"}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << tail);
            attach_q7(0xD1, 0, false);
            if (c.attach) monitor(c.config);
            machine().clear_events();
            if (std::string(tail) == "/C") machine().feed_input("\x1b");  // Esc leaves the menus
            EXPECT_EQ(hztune(tail), 0);
            EXPECT_EQ(hztune::app.menu_count, c.count);
            EXPECT_STREQ(hztune::menu_label(3), c.count == 5 ? "DDC    " : "Exit");
            EXPECT_STREQ(hztune::menu_label(4), "Exit   ");
            // After the options and before the memory class and the profile.
            long ddc = first_select(pc::CR5C_GENERAL_OUTPUT), mem = first_select(pc::CR36_CONFIG);
            EXPECT_GE(ddc, 0);
            EXPECT_GT(mem, ddc);
            EXPECT_NE(output().find("Set the refresh rate completely !"), std::string::npos);
        }
    }
}

TEST_F(DdcStartupTest, NoDdcTestBeforeTheCardCheckAndTheOptions) {
    struct {
        int chip;
        const char* tail;
    } cases[] = {{0xD1, "/?"}, {0xD1, "/X"}, {0xE1, ""}, {0xC1, "/C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.chip << " " << c.tail);
        attach_q7(c.chip, 0x11, false);
        monitor();
        machine().set_log_port_reads(true);
        machine().clear_events();
        EXPECT_EQ(hztune(c.tail), 0);
        EXPECT_EQ(ddc_touches(), 0);
    }
}

}  // namespace
