// What drives the timer: the one place the machine's ticks come from.
//
// The PC's timer chip divides a 1.19318 MHz crystal by 65536 and raises
// IRQ 0 (int 08h) about 18.2 times a second.  Here the crystal is a
// TimerClock: the machine asks it how many ticks it has made due and raises
// the ones it has not raised yet (Hardware::run_due_ticks(), at each
// interrupt call and while a front end waits for its user).  Without one the
// timer moves only when told to (Hardware::advance_ticks(): a script's WAIT),
// which keeps scripted runs the same from run to run.
//
// Clocks of the host's time (a user at a terminal or a window) say how long
// the host may sleep before the next tick is due, so a front end that waits
// for a key wakes for it and no sooner; a clock of counted work (executed
// instructions, say) moves only while the machine works, and waiting gains
// it nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

class TimerClock {
public:
    virtual ~TimerClock() = default;
    // Ticks made due since the clock started; never fewer than before.
    virtual uint64_t ticks_due() = 0;
    // Milliseconds of host time until the next tick is due (0 when one is
    // due now), or -1 when host time does not move this clock.
    virtual int ms_to_next_tick() = 0;
};

// The host's monotonic clock, `rate` times as fast as it runs (1: real
// time; more for tests that would otherwise wait for minutes), ticking at
// the timer chip's 1193182/65536 Hz.
class HostTimerClock : public TimerClock {
public:
    explicit HostTimerClock(unsigned rate = 1);
    uint64_t ticks_due() override;
    int ms_to_next_tick() override;

private:
    using Steady = std::chrono::steady_clock;
    // Host nanoseconds since the start, times the rate.
    uint64_t scaled_ns() const;

    Steady::time_point start_;
    unsigned rate_;
};

}  // namespace sim
