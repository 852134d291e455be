// The simulated PC put together (see sim/machine.h): power-on of the BIOS
// and the DOS on the hardware, the current machine, and the shortcuts to the
// DOS.
#include "sim/machine.h"

#include "sim/bios/text_bios.h"

namespace sim {

namespace {

Machine* g_current = nullptr;

}  // namespace

Machine::Machine() {
    textbios::install(*this);
    dos_ = std::make_unique<Dos>(*this);
    g_current = this;
}

Machine::~Machine() {
    dos_.reset();
    if (g_current == this) g_current = nullptr;
}

Machine& Machine::current() {
    if (!g_current) fault("no simulated PC exists (create a sim::Machine first)");
    return *g_current;
}

Machine* Machine::current_or_null() { return g_current; }

// --- Shortcuts to the DOS ------------------------------------------------------------

void Machine::mount(char drive, const std::string& host_dir) { dos_->mount(drive, host_dir); }
void Machine::set_current_drive(char drive) { dos_->set_current_drive(drive); }
void Machine::register_program(const std::string& name, Program entry, bool own) {
    dos_->register_program(name, std::move(entry), own);
}
int Machine::exec(const std::string& path_or_name, const std::string& tail) { return dos_->exec(path_or_name, tail); }
int Machine::run_native(const std::string& prog_path, const std::string& tail, std::function<void()> body) {
    return dos_->run_native(prog_path, tail, std::move(body));
}
const std::vector<ExecRecord>& Machine::execs() const { return dos_->execs(); }
void Machine::clear_execs() { dos_->clear_execs(); }
int Machine::depth() const { return dos_->depth(); }

}  // namespace sim
