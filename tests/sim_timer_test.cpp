// The timer of the simulated PC (int 08h, the tick count, int 1Ch, the
// clock moving with it) and the multiplex interrupt's Windows check.
#include "sim/hardware/keyboard.h"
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

// A timer clock whose ticks the test makes due.
class CountedClock : public sim::TimerClock {
public:
    explicit CountedClock(uint64_t& due) : due_(due) {}
    uint64_t ticks_due() override { return due_; }
    int ms_to_next_tick() override { return -1; }

private:
    uint64_t& due_;
};

// The ticks a timer clock makes due are raised at the next interrupt call
// (before it) or run_due_ticks(), each once; those due when the clock is
// attached are not the machine's; with interrupts off one waits for sti
// and the rest are lost, as advance_ticks() has it.
TEST_F(SimTimerTest, ATimerClocksTicksComeAtTheNextInterruptCall) {
    int on1c = 0;
    hook(0x1C, 0x610, on1c);
    uint64_t due = 500;
    machine().set_timer_clock(std::make_unique<CountedClock>(due));
    EXPECT_EQ(machine().ms_to_next_tick(), -1);
    uint64_t start = machine().ticks();
    pc::Regs r = regs();
    r.ah = 0x2C;
    pc::intcall(0x21, &r, &r);
    EXPECT_EQ(on1c, 0);
    due += 3;
    int seen_in_call = -1;
    pc::Far probe{0x630, 0x0000};
    machine().set_callback(probe, [&](pc::Regs&) { seen_in_call = on1c; });
    machine().set_vector(0x60, probe);
    r = regs();
    pc::intcall(0x60, &r, &r);
    EXPECT_EQ(seen_in_call, 3);  // raised before the call's handler ran
    machine().run_due_ticks();
    EXPECT_EQ(on1c, 3);
    due += 1092;
    machine().run_due_ticks();
    EXPECT_EQ(on1c, 3 + 1092);
    EXPECT_EQ(machine().ticks(), start + 3 + 1092);
    EXPECT_EQ(dos_time().minute, 1);  // 10:00 and a minute of ticks

    machine().set_interrupts_enabled(false);
    due += 5;
    machine().run_due_ticks();
    EXPECT_EQ(on1c, 3 + 1092);
    machine().set_interrupts_enabled(true);
    EXPECT_EQ(on1c, 3 + 1092 + 1);

    // WAIT's ticks still come on top of the clock's.
    machine().advance_ticks(2);
    EXPECT_EQ(on1c, 3 + 1092 + 1 + 2);
    machine().set_timer_clock(nullptr);
    due += 100;
    machine().run_due_ticks();
    EXPECT_EQ(on1c, 3 + 1092 + 1 + 2);
}

// A resident timer handler that looks at the keyboard and the mouse sees
// them as they are: the front end's input sources are not asked from inside a tick
// (they may be waiting for the user at that moment), and the buttons the
// user holds stay held.
TEST_F(SimTimerTest, HandlersInATickAskNoHand) {
    sim::Mouse& ms = machine().attach_mouse();
    int keyboard_asked = 0, mouse_asked = 0;
    machine().keyboard().set_input_source([&](bool) { ++keyboard_asked; });
    ms.set_input_source([&] {
        ++mouse_asked;
        return false;
    });
    ms.set_buttons(1);
    uint16_t buttons_in_tick = 0xFFFF;
    pc::Far at{0x640, 0x0000};
    pc::Far old = machine().vector(0x1C);
    machine().set_callback(at, [&, old](pc::Regs& r) {
        EXPECT_TRUE(machine().in_tick());
        pc::Regs k = regs();
        k.ah = 0x01;
        pc::intcall(0x16, &k, &k);
        pc::Regs q = mouse(0x0003);
        buttons_in_tick = q.bx;
        machine().call_far(old, r);
    });
    machine().set_vector(0x1C, at);
    machine().advance_ticks(1);
    EXPECT_EQ(keyboard_asked, 0);
    EXPECT_EQ(mouse_asked, 0);
    EXPECT_EQ(buttons_in_tick, 1);
    EXPECT_FALSE(machine().in_tick());
    // Outside a tick the input sources are asked as before.
    pc::Regs k = regs();
    k.ah = 0x01;
    pc::intcall(0x16, &k, &k);
    EXPECT_EQ(keyboard_asked, 1);
    mouse(0x0003);
    EXPECT_EQ(mouse_asked, 1);
    machine().keyboard().set_input_source(nullptr);
    ms.set_input_source(nullptr);
}

// The host's clock: its ticks never go back, and the wait it gives for the
// next one is never longer than a tick (54.9 ms) of its rate.
TEST(HostTimerClock, WaitsAtMostATickOfItsRate) {
    struct Case {
        unsigned rate;
        int most_ms;
    } cases[] = {{1, 55}, {30, 2}, {1000, 1}};
    for (const Case& c : cases) {
        sim::HostTimerClock clock(c.rate);
        uint64_t last = clock.ticks_due();
        for (int i = 0; i < 200; ++i) {
            int ms = clock.ms_to_next_tick();
            EXPECT_GE(ms, 0) << c.rate;
            EXPECT_LE(ms, c.most_ms) << c.rate;
            uint64_t now = clock.ticks_due();
            EXPECT_GE(now, last) << c.rate;
            last = now;
        }
    }
}

}  // namespace
