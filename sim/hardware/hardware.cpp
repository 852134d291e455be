// Power-on state, the interrupt vector table, ports and devices.
#include "sim/hardware/hardware.h"

#include <cstdarg>
#include <cstdio>

#include "sim/hardware/cpu.h"
#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"

namespace sim {

namespace {

// Built-in services sit in the ROM area, one address per vector; the byte
// there is an IRET, as a real BIOS's dummy handler would be.
constexpr uint16_t ROM_SEG = 0xF000;
constexpr uint16_t ROM_VECTORS = 0xE000;

uint32_t linear(pc::Far f) { return (static_cast<uint32_t>(f.seg) << 4) + f.off; }

}  // namespace

void fault(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw Fault(std::string("simulated PC: ") + buf);
}

Hardware::Hardware() : mem_(MEMORY_SIZE, 0) {
    clock_ = DateTime{1996, 3, 15, 10, 0, 0, 0};
    for (int v = 0; v < 256; ++v) {
        pc::Far at = builtin_vector(static_cast<uint8_t>(v));
        set_vector(static_cast<uint8_t>(v), at);
        mem_[linear(at)] = 0xCF;  // IRET
        uint8_t vec = static_cast<uint8_t>(v);
        set_callback(at, [vec](pc::Regs&) { fault("int %02Xh is not provided by this machine", vec); });
    }
    // Interrupts that the BIOS leaves to programs to hook: the dummy
    // handler just returns.
    for (uint8_t v : {0x1B, 0x1C}) set_service(v, [](pc::Regs&) {});
    // The multiplex interrupt with no program on it but the Windows check.
    set_service(0x2F, [this](pc::Regs& r) {
        if (r.ax == 0x1600 && windows_major_) {
            r.al = windows_major_;
            r.ah = windows_minor_;
        }
    });
    // No mouse driver: DOS leaves int 33h on an IRET (see sim/hardware/mouse.h).
    set_service(0x33, [](pc::Regs&) {});
    // BIOS data area: 640 KB of conventional memory.
    write16_bda(pc::BDA_MEMORY_KB, 640);

    keyboard_ = std::make_unique<Keyboard>(*this);
    install_timer();
}

Hardware::~Hardware() = default;  // after the CPU, which maps mem_

// --- Interrupts ---------------------------------------------------------------

pc::Far Hardware::vector(uint8_t vec) const {
    uint32_t a = vec * 4u;
    return pc::Far{static_cast<uint16_t>(mem_[a] | mem_[a + 1] << 8),
                   static_cast<uint16_t>(mem_[a + 2] | mem_[a + 3] << 8)};
}

void Hardware::set_vector(uint8_t vec, pc::Far to) {
    uint32_t a = vec * 4u;
    mem_[a] = to.off & 0xFF;
    mem_[a + 1] = to.off >> 8;
    mem_[a + 2] = to.seg & 0xFF;
    mem_[a + 3] = to.seg >> 8;
}

pc::Far Hardware::builtin_vector(uint8_t vec) const {
    return pc::Far{static_cast<uint16_t>(ROM_VECTORS + vec * 4u), ROM_SEG};
}

void Hardware::set_service(uint8_t vec, Callback handler) { set_callback(builtin_vector(vec), std::move(handler)); }

void Hardware::set_callback(pc::Far at, Callback handler) {
    uint32_t a = linear(at);
    if (a >= MEMORY_SIZE) fault("a host routine at %04X:%04X lies past the first megabyte", at.seg, at.off);
    callbacks_[a] = std::move(handler);
    callback_bits_[a >> 6] |= 1ull << (a & 63);
}

void Hardware::remove_callback(pc::Far at) {
    uint32_t a = linear(at);
    if (callbacks_.erase(a)) callback_bits_[a >> 6] &= ~(1ull << (a & 63));
}

bool Hardware::has_callback(pc::Far at) const { return callbacks_.count(linear(at)) != 0; }

void Hardware::remove_callbacks(uint32_t from, uint32_t to) {
    if (from >= to) return;
    auto first = callbacks_.lower_bound(from), last = callbacks_.lower_bound(to);
    for (auto it = first; it != last; ++it) callback_bits_[it->first >> 6] &= ~(1ull << (it->first & 63));
    callbacks_.erase(first, last);
}

void Hardware::run_callback(uint32_t at, pc::Regs& r) {
    auto it = callbacks_.find(at);
    if (it == callbacks_.end()) fault("no host routine at linear address %05Xh", at);
    // A copy: the handler may replace itself while it runs.
    Callback cb = it->second;
    cb(r);
}

Cpu& Hardware::cpu() {
    if (!cpu_) cpu_ = std::make_unique<Cpu>(*this);
    return *cpu_;
}

void Hardware::code_written(uint32_t at, uint32_t len) {
    if (cpu_) cpu_->code_written(at, len);
}

void Hardware::set_interrupts_enabled(bool on) {
    if_ = on;
    if (!on) return;
    keyboard_->deliver_pending();
    if (tick_pending_) {
        tick_pending_ = false;
        raise_tick();
    }
}

void Hardware::intcall(uint8_t vec, pc::Regs& r) {
    // Timer ticks that came due before the call are taken first, as a PC
    // takes IRQ 0 before the next instruction.
    run_due_ticks();
    pc::Far to = vector(vec);
    auto it = callbacks_.find(linear(to));
    if (it == callbacks_.end()) {
        if (!cpu_)
            fault("int %02Xh: vector %04X:%04X leads to no handler (no program code has run on this PC)", vec,
                  to.seg, to.off);
        cpu_->call(to, r);
        return;
    }
    // A copy: the handler may replace itself while it runs.
    Callback cb = it->second;
    cb(r);
}

void Hardware::call_far(pc::Far at, pc::Regs& r) {
    auto it = callbacks_.find(linear(at));
    if (it == callbacks_.end()) {
        if (!cpu_) fault("far call to %04X:%04X, where no handler is", at.seg, at.off);
        cpu_->call(at, r);
        return;
    }
    Callback cb = it->second;
    cb(r);
}

// --- Ports ----------------------------------------------------------------------

void Hardware::map_port(uint16_t port, std::function<uint8_t()> in, std::function<void(uint8_t)> out) {
    ports_[port] = {std::move(in), std::move(out)};
}

namespace {
Event port_event(EventKind kind, uint16_t port, uint16_t value, uint8_t bits) {
    Event e;
    e.kind = kind;
    e.port = port;
    e.value = value;
    e.bits = bits;
    return e;
}
}  // namespace

uint8_t Hardware::read_port(uint16_t port) {
    auto it = ports_.find(port);
    return (it == ports_.end() || !it->second.first) ? 0xFF : it->second.first();
}

uint8_t Hardware::port_in(uint16_t port) {
    ++port_accesses_;
    uint8_t v = read_port(port);
    if (log_port_reads_) log_event(port_event(EventKind::PORT_IN, port, v, 8));
    return v;
}

namespace {
// The VGA's registers, from the monochrome CRTC to the colour one.
bool vga_port(uint16_t port) { return port >= 0x3B0 && port <= 0x3DF; }
}  // namespace

void Hardware::port_out(uint16_t port, uint8_t v) {
    ++port_accesses_;
    if (vga_port(port)) ++display_changes_;
    log_event(port_event(EventKind::PORT_OUT, port, v, 8));
    auto it = ports_.find(port);
    if (it != ports_.end() && it->second.second) it->second.second(v);
}

uint16_t Hardware::port_in16(uint16_t port) {
    ++port_accesses_;
    uint8_t lo = read_port(port);
    uint8_t hi = read_port(static_cast<uint16_t>(port + 1));
    uint16_t v = static_cast<uint16_t>(lo | hi << 8);
    if (log_port_reads_) log_event(port_event(EventKind::PORT_IN, port, v, 16));
    return v;
}

void Hardware::port_out16(uint16_t port, uint16_t v) {
    ++port_accesses_;
    if (vga_port(port) || vga_port(static_cast<uint16_t>(port + 1))) ++display_changes_;
    log_event(port_event(EventKind::PORT_OUT, port, v, 16));
    for (int i = 0; i < 2; ++i) {
        auto it = ports_.find(static_cast<uint16_t>(port + i));
        if (it != ports_.end() && it->second.second) it->second.second(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// --- Devices ------------------------------------------------------------------------

Q7& Hardware::attach_q7(const Q7Config& config) {
    if (q7_) fault("a Q7 adapter is attached to this machine already");
    if (cpu_) fault("a Q7 adapter is attached before programs run, not after");
    q7_ = std::make_unique<Q7>(*this, config);
    return *q7_;
}

Mouse& Hardware::attach_mouse(int buttons) {
    if (mouse_) fault("a mouse driver is installed on this machine already");
    if (buttons < 2 || buttons > 3) fault("attach_mouse: a mouse has 2 or 3 buttons, not %d", buttons);
    mouse_ = std::make_unique<Mouse>(*this, buttons);
    Mouse* mouse = mouse_.get();
    set_service(0x33, [mouse](pc::Regs& r) { mouse->service(r); });
    // A loaded driver's entry is code, not the IRET of the dummy handler:
    // programs that look at that byte before they reset the driver see it.
    mem_[linear(builtin_vector(0x33))] = 0xEB;
    return *mouse_;
}

// --- Keyboard and multiplex ---------------------------------------------------------

void Hardware::press(uint8_t scan) { keyboard_->press(scan); }
void Hardware::release(uint8_t scan) { keyboard_->release(scan); }
void Hardware::type_key(uint8_t scan, uint8_t mods) { keyboard_->type_key(scan, mods); }
void Hardware::type_key(const std::string& name) { keyboard_->type_key(name); }
void Hardware::type_text(const std::string& text) { keyboard_->type_text(text); }
std::vector<uint16_t> Hardware::bios_keyboard_buffer() const { return keyboard_->buffer(); }

void Hardware::set_windows_running(bool on, uint8_t major, uint8_t minor) {
    windows_major_ = on ? major : 0;
    windows_minor_ = on ? minor : 0;
    if (on && major == 0) fault("set_windows_running: a running Windows has a major version above 0");
}

}  // namespace sim
