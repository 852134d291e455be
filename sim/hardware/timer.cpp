// The timer: the BIOS's int 08h handler, the tick count in the BIOS data
// area and the virtual clock that moves with it (see sim/hardware/hardware.h).
#include "sim/hardware/hardware.h"

namespace sim {

namespace {

// The fields of the BIOS data area (pc/bda.h) as linear addresses.
enum : uint32_t { TICKS = pc::BDA_LINEAR + pc::BDA_TICKS, MIDNIGHT = pc::BDA_LINEAR + pc::BDA_MIDNIGHT };
// A tick is 65536 periods of the timer chip's 1.19318 MHz clock; the BIOS
// counts 1800B0h of them to a day.
constexpr uint32_t HUNDREDTHS_PER_DAY = 8640000;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

void add_hundredths(DateTime& t, uint32_t n) {
    uint64_t h = t.hundredths + n;
    t.hundredths = static_cast<int>(h % 100);
    uint64_t s = t.second + h / 100;
    t.second = static_cast<int>(s % 60);
    uint64_t mi = t.minute + s / 60;
    t.minute = static_cast<int>(mi % 60);
    uint64_t hr = t.hour + mi / 60;
    t.hour = static_cast<int>(hr % 24);
    for (uint64_t d = hr / 24; d > 0; --d)
        if (++t.day > days_in_month(t.year, t.month)) {
            t.day = 1;
            if (++t.month > 12) {
                t.month = 1;
                ++t.year;
            }
        }
}

// The tick count of a time of day.
uint32_t ticks_of(const DateTime& t) {
    uint64_t hundredths = ((t.hour * 60ull + t.minute) * 60 + t.second) * 100 + t.hundredths;
    return static_cast<uint32_t>(hundredths * Hardware::TICKS_PER_DAY / HUNDREDTHS_PER_DAY);
}

}  // namespace

void Hardware::install_timer() {
    set_service(0x08, [this](pc::Regs&) { bios_tick(); });
    set_clock(clock_);
}

void Hardware::set_clock(const DateTime& t) {
    clock_ = t;
    uint32_t n = ticks_of(t) % TICKS_PER_DAY;
    for (int i = 0; i < 4; ++i) mem_[TICKS + i] = static_cast<uint8_t>(n >> (8 * i));
    tick_fraction_ = 0;
}

uint32_t Hardware::bios_tick_count() const {
    return static_cast<uint32_t>(mem_[TICKS] | mem_[TICKS + 1] << 8 | mem_[TICKS + 2] << 16 |
                                 static_cast<uint32_t>(mem_[TICKS + 3]) << 24);
}

void Hardware::bios_tick() {
    uint32_t n = bios_tick_count() + 1;
    if (n >= TICKS_PER_DAY) {
        n = 0;
        mem_[MIDNIGHT] = 1;
    }
    for (int i = 0; i < 4; ++i) mem_[TICKS + i] = static_cast<uint8_t>(n >> (8 * i));
    // The clock in hundredths, the remainder carried to the next tick.
    tick_fraction_ += HUNDREDTHS_PER_DAY;
    add_hundredths(clock_, tick_fraction_ / TICKS_PER_DAY);
    tick_fraction_ %= TICKS_PER_DAY;
    pc::Regs r = {};
    intcall(0x1C, r);
}

void Hardware::raise_tick() {
    uint32_t polls = idle_polls_;
    pc::Regs r = {};
    intcall(0x08, r);
    idle_polls_ = polls;
}

void Hardware::advance_ticks(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        ++ticks_;
        // With interrupts off the controller holds one tick; more are lost.
        if (!if_)
            tick_pending_ = true;
        else
            raise_tick();
    }
}

}  // namespace sim
