// The host's monotonic clock as the timer's crystal (see
// sim/hardware/timer_clock.h).
#include "sim/hardware/timer_clock.h"

namespace sim {

namespace {

// The timer chip's input clock and its divisor for the BIOS's rate.
constexpr uint64_t CRYSTAL_HZ = 1193182, DIVISOR = 65536;

// Nanoseconds to the start of tick n (n * 65536 / 1193182 s), exact in
// 128 bits for any run a host will see.
uint64_t tick_start_ns(uint64_t n) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(n) * DIVISOR * 1000000000u / CRYSTAL_HZ);
}

}  // namespace

HostTimerClock::HostTimerClock(unsigned rate) : start_(Steady::now()), rate_(rate ? rate : 1) {}

uint64_t HostTimerClock::scaled_ns() const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - start_).count();
    return static_cast<uint64_t>(ns < 0 ? 0 : ns) * rate_;
}

uint64_t HostTimerClock::ticks_due() {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(scaled_ns()) * CRYSTAL_HZ /
                                 (DIVISOR * 1000000000u));
}

int HostTimerClock::ms_to_next_tick() {
    uint64_t now = scaled_ns();
    uint64_t next = tick_start_ns(ticks_due() + 1);
    if (next <= now) return 0;
    // Host milliseconds, rounded up so the wake finds the tick due.
    uint64_t host_ns = (next - now + rate_ - 1) / rate_;
    return static_cast<int>((host_ns + 999999) / 1000000);
}

}  // namespace sim
