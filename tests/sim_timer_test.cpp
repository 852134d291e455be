// The timer of the simulated PC (int 08h, the tick count, int 1Ch, the
// clock moving with it) and the multiplex interrupt's Windows check.
#include "sim/hardware/mouse.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimTimerTest : public BarePcTest {
protected:
    // A handler at a low address on `vec` that counts its calls and
    // chains to what the vector held.
    void hook(uint8_t vec, uint16_t off, int& count) {
        pc::Far old = machine().vector(vec);
        pc::Far at{off, 0x0000};
        machine().set_callback(at, [this, old, &count](pc::Regs& r) {
            ++count;
            machine().call_far(old, r);
        });
        machine().set_vector(vec, at);
    }
    sim::DateTime dos_time() {
        pc::Regs r = regs();
        r.ah = 0x2C;
        pc::intcall(0x21, &r, &r);
        sim::DateTime t = machine().clock();
        EXPECT_EQ(t.hour, r.ch);
        EXPECT_EQ(t.minute, r.cl);
        return t;
    }
};

// Each tick goes through int 08h to the BIOS, which counts it and calls
// int 1Ch, both through the vector table.
TEST_F(SimTimerTest, TicksRunThroughTheVectors) {
    int on08 = 0, on1c = 0;
    hook(0x08, 0x600, on08);
    hook(0x1C, 0x610, on1c);
    uint32_t start = machine().bios_tick_count();
    machine().advance_ticks(38220);  // 35 minutes
    EXPECT_EQ(on08, 38220);
    EXPECT_EQ(on1c, 38220);
    EXPECT_EQ(machine().bios_tick_count(), start + 38220);
    EXPECT_EQ(pc::peek32(0x40, 0x6C), start + 38220);
    EXPECT_EQ(machine().ticks(), 38220u);
    machine().advance_minutes(2);
    EXPECT_EQ(on1c, 38220 + 2 * 1092);

    // A handler that does not chain stops the BIOS's count and int 1Ch.
    pc::Far quiet{0x620, 0x0000};
    machine().set_callback(quiet, [](pc::Regs&) {});
    machine().set_vector(0x08, quiet);
    uint32_t now = machine().bios_tick_count();
    machine().advance_ticks(10);
    EXPECT_EQ(machine().bios_tick_count(), now);
    EXPECT_EQ(on1c, 38220 + 2 * 1092);
}

// The count follows the time of day; the clock moves by a 1800B0h-th of a
// day a tick (an hour is 65543.3 ticks); at 1800B0h ticks a day has passed.
TEST_F(SimTimerTest, ClockAndMidnight) {
    machine().set_clock(sim::DateTime{1996, 3, 15, 10, 0, 0, 0});
    EXPECT_EQ(machine().bios_tick_count(), 655433u);  // 10 hours
    machine().advance_ticks(65543);
    sim::DateTime t = dos_time();
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.hundredths, 98);
    machine().advance_ticks(1);
    EXPECT_EQ(dos_time().hour, 11);

    machine().set_clock(sim::DateTime{1999, 12, 31, 23, 59, 59, 99});
    EXPECT_EQ(machine().bios_tick_count(), sim::Machine::TICKS_PER_DAY - 1);
    EXPECT_EQ(pc::peek8(0x40, 0x70), 0);
    machine().advance_ticks(1);
    EXPECT_EQ(machine().bios_tick_count(), 0u);
    EXPECT_EQ(pc::peek8(0x40, 0x70), 1);  // midnight passed
    t = machine().clock();
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);

    // February of a leap year.
    machine().set_clock(sim::DateTime{2000, 2, 28, 23, 59, 59, 99});
    machine().advance_ticks(1);
    EXPECT_EQ(machine().clock().day, 29);
}

// With interrupts off the controller holds one tick, delivered at sti.
TEST_F(SimTimerTest, InterruptFlagHoldsOneTick) {
    int on1c = 0;
    hook(0x1C, 0x600, on1c);
    uint32_t start = machine().bios_tick_count();
    pc::cli();
    machine().advance_ticks(5);
    EXPECT_EQ(on1c, 0);
    pc::sti();
    EXPECT_EQ(on1c, 1);
    EXPECT_EQ(machine().bios_tick_count(), start + 1);
    EXPECT_EQ(machine().ticks(), 5u);
}

// A handler that polls the mouse on every tick, for longer than the
// machine lets a foreground program poll without input, ends normally:
// the handler's polls are not the foreground's.
TEST_F(SimTimerTest, PollsInsideTicksDoNotRunOutTheScript) {
    machine().attach_mouse();
    int polls = 0;
    pc::Far at{0x600, 0x0000};
    machine().set_callback(at, [&](pc::Regs&) {
        pc::Regs r = regs();
        r.ax = 0x0003;
        pc::intcall(0x33, &r, &r);
        ++polls;
    });
    machine().set_vector(0x1C, at);
    machine().advance_ticks(sim::Machine::POLL_LIMIT + 100);
    EXPECT_EQ(polls, static_cast<int>(sim::Machine::POLL_LIMIT + 100));
    // The foreground's own polls still run out.
    EXPECT_THROW(native([] {
                     for (;;) {
                         pc::Regs r = regs();
                         r.ah = 0x0B;
                         pc::intcall(0x21, &r, &r);
                     }
                 }),
                 sim::Fault);
}

TEST_F(SimTimerTest, MultiplexWindowsCheck) {
    auto mux = [](uint16_t ax, uint16_t bx = 0x1234) {
        pc::Regs r = regs();
        r.ax = ax;
        r.bx = bx;
        r.cx = 0x5678;
        r.dx = 0x9ABC;
        pc::intcall(0x2F, &r, &r);
        EXPECT_EQ(r.bx, bx);
        EXPECT_EQ(r.cx, 0x5678);
        EXPECT_EQ(r.dx, 0x9ABC);
        return r.ax;
    };
    EXPECT_EQ(mux(0x1600), 0x1600);  // AL = 00h: no Windows
    machine().set_windows_running(true);
    EXPECT_EQ(mux(0x1600), 0x0A03);  // 3.10
    machine().set_windows_running(true, 4, 0);
    EXPECT_EQ(mux(0x1600), 0x0004);
    // Functions nobody has taken: AL stays as it was.
    for (uint16_t ax : {0x1680, 0x4300, 0xAE00, 0x1100}) EXPECT_EQ(mux(ax), ax);
    machine().set_windows_running(false);
    EXPECT_EQ(mux(0x1600), 0x1600);
    EXPECT_THROW(machine().set_windows_running(true, 0, 0), sim::Fault);
}

}  // namespace
