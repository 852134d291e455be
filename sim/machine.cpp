// Power-on state, the interrupt vector table, ports, drives and the registry
// of programs.
#include "sim/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "sim/dos.h"
#include "sim/environment.h"
#include "sim/keyboard.h"
#include "sim/mouse.h"
#include "sim/q7.h"
#include "sim/text_bios.h"

namespace sim {

namespace {

Machine* g_current = nullptr;

// Built-in services sit in the ROM area, one address per vector; the byte
// there is an IRET, as a real BIOS's dummy handler would be.
constexpr uint16_t ROM_SEG = 0xF000;
constexpr uint16_t ROM_VECTORS = 0xE000;

uint32_t linear(pc::Far f) { return (static_cast<uint32_t>(f.seg) << 4) + f.off; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}

// "A:\DIR\UNPAKR.EXE" or "unpakr" -> "UNPAKR".
std::string base_name(const std::string& path) {
    std::string s = path;
    size_t cut = s.find_last_of("\\/:");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    s = s.substr(0, s.find('.'));
    return upper(s);
}

}  // namespace

void fault(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw Fault(std::string("simulated PC: ") + buf);
}

Machine::Machine() : mem_(MEMORY_SIZE, 0) {
    clock_ = DateTime{1996, 3, 15, 10, 0, 0, 0};
    for (int v = 0; v < 256; ++v) {
        pc::Far at = builtin_vector(static_cast<uint8_t>(v));
        set_vector(static_cast<uint8_t>(v), at);
        mem_[linear(at)] = 0xCF;  // IRET
        uint8_t vec = static_cast<uint8_t>(v);
        set_callback(at, [vec](pc::Regs&) { fault("int %02Xh is not provided by this machine", vec); });
    }
    // Interrupts that a PC leaves to programs to hook: the dummy handler
    // just returns.
    for (uint8_t v : {0x1B, 0x1C, 0x23, 0x28}) set_service(v, [](pc::Regs&) {});
    // The multiplex interrupt with no program on it but the Windows check.
    set_service(0x2F, [this](pc::Regs& r) {
        if (r.ax == 0x1600 && windows_major_) {
            r.al = windows_major_;
            r.ah = windows_minor_;
        }
    });
    // No mouse driver: DOS leaves int 33h on an IRET (see sim/mouse.h).
    set_service(0x33, [](pc::Regs&) {});
    // DOS's own critical-error handler: its message and question on the
    // console, and no one to answer it here: fail the call.
    set_service(0x24, [this](pc::Regs& r) {
        if (!(r.ah & 0x80)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "\r\nNot ready %s drive %c\r\nAbort, Retry, Fail?",
                          (r.ah & 1) ? "writing" : "reading", 'A' + (r.al & 31));
            console_write(buf);
            console_write("F\r\n");
        }
        r.al = 3;
    });
    // BIOS data area: 640 KB of conventional memory.
    write16_bda(pc::BDA_MEMORY_KB, 640);

    textbios::install(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    install_timer();

    Dos::install(*this);
    g_current = this;
}

Machine::~Machine() {
    for (auto& e : sft_)
        if (e && e->fd >= 0) ::close(e->fd);
    if (g_current == this) g_current = nullptr;
}

Machine& Machine::current() {
    if (!g_current) fault("no simulated PC exists (create a sim::Machine first)");
    return *g_current;
}

Machine* Machine::current_or_null() { return g_current; }

// --- Interrupts ---------------------------------------------------------------

pc::Far Machine::vector(uint8_t vec) const {
    uint32_t a = vec * 4u;
    return pc::Far{static_cast<uint16_t>(mem_[a] | mem_[a + 1] << 8),
                   static_cast<uint16_t>(mem_[a + 2] | mem_[a + 3] << 8)};
}

void Machine::set_vector(uint8_t vec, pc::Far to) {
    uint32_t a = vec * 4u;
    mem_[a] = to.off & 0xFF;
    mem_[a + 1] = to.off >> 8;
    mem_[a + 2] = to.seg & 0xFF;
    mem_[a + 3] = to.seg >> 8;
}

pc::Far Machine::builtin_vector(uint8_t vec) const {
    return pc::Far{static_cast<uint16_t>(ROM_VECTORS + vec * 4u), ROM_SEG};
}

void Machine::set_service(uint8_t vec, Callback handler) { set_callback(builtin_vector(vec), std::move(handler)); }

void Machine::set_callback(pc::Far at, Callback handler) { callbacks_[linear(at)] = std::move(handler); }

void Machine::remove_callback(pc::Far at) { callbacks_.erase(linear(at)); }

bool Machine::has_callback(pc::Far at) const { return callbacks_.count(linear(at)) != 0; }

void Machine::drop_callbacks(uint32_t from, uint32_t to) {
    if (from < to) callbacks_.erase(callbacks_.lower_bound(from), callbacks_.lower_bound(to));
}

void Machine::set_interrupts_enabled(bool on) {
    if_ = on;
    if (!on) return;
    keyboard_->deliver_pending();
    if (tick_pending_) {
        tick_pending_ = false;
        raise_tick();
    }
}

void Machine::intcall(uint8_t vec, pc::Regs& r) {
    pc::Far to = vector(vec);
    auto it = callbacks_.find(linear(to));
    if (it == callbacks_.end())
        fault("int %02Xh: vector %04X:%04X leads to no handler (this machine runs no machine code)", vec,
              to.seg, to.off);
    // A copy: the handler may replace itself while it runs.
    Callback cb = it->second;
    cb(r);
}

void Machine::call_far(pc::Far at, pc::Regs& r) {
    auto it = callbacks_.find(linear(at));
    if (it == callbacks_.end()) fault("far call to %04X:%04X, where no handler is", at.seg, at.off);
    Callback cb = it->second;
    cb(r);
}

void Machine::set_dos_function(uint8_t ah, Callback handler) { dos_fn_[ah] = std::move(handler); }

// --- Ports ----------------------------------------------------------------------

void Machine::map_port(uint16_t port, std::function<uint8_t()> in, std::function<void(uint8_t)> out) {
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

uint8_t Machine::port_in(uint16_t port) {
    auto it = ports_.find(port);
    uint8_t v = (it == ports_.end() || !it->second.first) ? 0xFF : it->second.first();
    if (log_port_reads_) log_event(port_event(EventKind::PORT_IN, port, v, 8));
    return v;
}

void Machine::port_out(uint16_t port, uint8_t v) {
    log_event(port_event(EventKind::PORT_OUT, port, v, 8));
    auto it = ports_.find(port);
    if (it != ports_.end() && it->second.second) it->second.second(v);
}

uint16_t Machine::port_in16(uint16_t port) {
    bool log = log_port_reads_;
    log_port_reads_ = false;
    uint8_t lo = port_in(port);
    uint8_t hi = port_in(static_cast<uint16_t>(port + 1));
    log_port_reads_ = log;
    uint16_t v = static_cast<uint16_t>(lo | hi << 8);
    if (log) log_event(port_event(EventKind::PORT_IN, port, v, 16));
    return v;
}

void Machine::port_out16(uint16_t port, uint16_t v) {
    log_event(port_event(EventKind::PORT_OUT, port, v, 16));
    for (int i = 0; i < 2; ++i) {
        auto it = ports_.find(static_cast<uint16_t>(port + i));
        if (it != ports_.end() && it->second.second) it->second.second(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// --- Devices ------------------------------------------------------------------------

Q7& Machine::attach_q7(const Q7Config& config) {
    if (q7_) fault("a Q7 adapter is attached to this machine already");
    q7_ = std::make_unique<Q7>(*this, config);
    return *q7_;
}

Mouse& Machine::attach_mouse(int buttons) {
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

void Machine::press(uint8_t scan) { keyboard_->press(scan); }
void Machine::release(uint8_t scan) { keyboard_->release(scan); }
void Machine::type_key(uint8_t scan, uint8_t mods) { keyboard_->type_key(scan, mods); }
void Machine::type_key(const std::string& name) { keyboard_->type_key(name); }
void Machine::type_text(const std::string& text) { keyboard_->type_text(text); }
std::vector<uint16_t> Machine::bios_keyboard_buffer() const { return keyboard_->buffer(); }

void Machine::set_windows_running(bool on, uint8_t major, uint8_t minor) {
    windows_major_ = on ? major : 0;
    windows_minor_ = on ? minor : 0;
    if (on && major == 0) fault("set_windows_running: a running Windows has a major version above 0");
}

// --- Drives -----------------------------------------------------------------------

namespace {
int drive_index(char drive) {
    char d = (drive >= 'a' && drive <= 'z') ? drive - 32 : drive;
    if (d < 'A' || d > 'Z') fault("no drive letter '%c'", drive);
    return d - 'A';
}
}  // namespace

void Machine::mount(char drive, const std::string& host_dir) {
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fault("cannot mount %c: on %s: not a directory", drive, host_dir.c_str());
    Drive& d = drives_[drive_index(drive)];
    d.host = host_dir;
    while (d.host.size() > 1 && d.host.back() == '/') d.host.pop_back();
    d.cwd.clear();
}

void Machine::unmount(char drive) { drives_[drive_index(drive)] = Drive(); }

bool Machine::mounted(char drive) const { return !drives_[drive_index(drive)].host.empty(); }

std::string Machine::host_root(char drive) const { return drives_[drive_index(drive)].host; }

void Machine::set_current_drive(char drive) {
    int i = drive_index(drive);
    if (drives_[i].host.empty()) fault("drive %c: is not mounted", drive);
    cur_drive_ = i;
}

std::string Machine::current_dir(char drive) const { return "\\" + drives_[drive_index(drive)].cwd; }

// --- Injectable faults --------------------------------------------------------------

void Machine::set_drive_free_bytes(char drive, int64_t bytes) { drives_[drive_index(drive)].free_bytes = bytes; }

void Machine::set_write_protected(char drive, bool on) { drives_[drive_index(drive)].write_protected = on; }

void Machine::set_drive_ready(char drive, bool ready) { drives_[drive_index(drive)].not_ready = !ready; }

bool Machine::drive_ready(char drive) const { return !drives_[drive_index(drive)].not_ready; }

void Machine::fail_writes_to(const std::string& dos_path) {
    Resolved r;
    if (Dos::resolve(*this, dos_path, r)) fault("fail_writes_to: bad path %s", dos_path.c_str());
    fail_writes_path_ = r.dos_path;
}

void Machine::fail_next_write() { fail_next_write_ = true; }

void Machine::fail_reads_of(const std::string& dos_path, uint32_t after_bytes) {
    Resolved r;
    if (Dos::resolve(*this, dos_path, r)) fault("fail_reads_of: bad path %s", dos_path.c_str());
    fail_reads_path_ = r.dos_path;
    fail_reads_after_ = after_bytes;
}

void Machine::clear_faults() {
    for (Drive& d : drives_) {
        d.free_bytes = -1;
        d.write_protected = false;
        d.not_ready = false;
    }
    fail_writes_path_.clear();
    fail_next_write_ = false;
    fail_reads_path_.clear();
}

void Machine::set_free_paragraphs(int32_t paragraphs) { free_limit_ = paragraphs; }

// --- Environment ------------------------------------------------------------------

// The command interpreter's environment block (its PSP:2Ch).
static uint16_t root_env(const Machine& m) {
    const uint8_t* psp = m.memory() + (static_cast<uint32_t>(m.shell_psp()) << 4);
    return static_cast<uint16_t>(psp[0x2C] | psp[0x2D] << 8);
}

void Machine::set_env(const std::string& name, const std::string& value) {
    if (!env_block_set(*this, root_env(*this), upper(name), value)) fault("out of environment space");
}

std::string Machine::env(const std::string& name) const { return env_block_get(*this, root_env(*this), upper(name)); }

std::vector<std::pair<std::string, std::string>> Machine::env_vars() const {
    return env_block_vars(*this, root_env(*this));
}

// --- Programs --------------------------------------------------------------------

void Machine::register_program(const std::string& name, Program entry) {
    std::string file = upper(name);
    size_t cut = file.find_last_of("\\/:");
    if (cut != std::string::npos) file = file.substr(cut + 1);
    if (file.find('.') == std::string::npos) file += ".EXE";
    programs_[base_name(file)] = Registered{file, std::move(entry)};
}

bool Machine::is_registered(const std::string& name_or_path) const {
    return programs_.count(base_name(name_or_path)) != 0;
}

std::string Machine::registered_file_name(const std::string& name_or_path) const {
    auto it = programs_.find(base_name(name_or_path));
    return it == programs_.end() ? "" : it->second.file;
}

int Machine::exec(const std::string& path_or_name, const std::string& tail) {
    auto it = programs_.find(base_name(path_or_name));
    if (it == programs_.end()) fault("exec %s: no program of that name is registered", path_or_name.c_str());
    std::string path = path_or_name;
    if (path.find_first_of("\\/:") == std::string::npos) {
        std::string dir = current_dir(current_drive());
        path = std::string(1, current_drive()) + ":" + dir + (dir.size() > 1 ? "\\" : "") + it->second.file;
    } else if (path.substr(path.find_last_of("\\/:") + 1).find('.') == std::string::npos) {
        path += it->second.file.substr(it->second.file.find('.'));
    }
    Resolved r;
    if (Dos::resolve(*this, path, r) == 0) path = r.dos_path;
    uint16_t err = 0;
    int code = Dos::run_process(*this, path, it->first, tail, 0, it->second.entry, true, &err);
    if (err) fault("exec %s: DOS error %u", path.c_str(), err);
    return code;
}

int Machine::run_native(const std::string& prog_path, const std::string& tail, std::function<void()> body) {
    uint16_t err = 0;
    int code = Dos::run_process(*this, prog_path, base_name(prog_path), tail, 0, body, false, &err);
    if (err) fault("run_native %s: DOS error %u", prog_path.c_str(), err);
    return code;
}

uint16_t Machine::current_psp() const { return procs_.back()->psp; }

pc::Far Machine::xfer() const { return pc::Far{0x100, procs_.back()->psp}; }

}  // namespace sim
