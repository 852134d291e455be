// HZTUNE's EDID read against the monitors q7pc's --monitor describes: for
// each, the port accesses read_edid spends and what it reports (and what
// the start-up's ddc_present says of the same monitor, which decides
// whether HZTUNE offers the DDC screen at all).  The bus is paced by its
// port accesses alone, each about a microsecond on a PC of the adapter's
// time, so the count is how long the user looks at a blank screen.
// read_edid is called whatever ddc_present says: a monitor may fail the
// presence test at start-up and hold the bus later.
//
//   q7ddcbench [MONITOR ...]   (default: the cases below)
//
// Each line: the --monitor text, ddc_present's and read_edid's answers and
// read_edid's port accesses.  Exit status 1 when a case spends more than
// read_edid's budget.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hztune/hw/ddc.h"
#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"
#include "tools/q7pc/monitor_option.h"

namespace {

const char* const CASES[] = {
    "default",
    "none",
    "stuck-low",
    "stuck-high",
    "stretch=300",
    "stretch=1000",
    "stretch=65535",
    "stretch=65536",
    "damaged=header",
    "damaged=checksum",
    "nak-after=0",
    "nak-after=100",
    "nak-after=128",
    "stretch=300,damaged=checksum",
    "stretch=1000,damaged=checksum",
    "stretch=65535,damaged=checksum",
    "nak-after=100,damaged=checksum",
};

// 1234567 as "1,234,567".
std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

struct Result {
    bool present = false, read = false;
    uint64_t read_accesses = 0;
};

bool run_case(const std::string& text, Result& r, std::string& error) {
    std::optional<sim::MonitorConfig> config;
    if (text != "default" && !q7pc::parse_monitor(text, config, error)) return false;
    if (text == "default") config = sim::MonitorConfig{};
    sim::Machine m;
    m.set_event_logging(false);
    sim::Q7& q7 = m.attach_q7(sim::Q7Config::q7_2mb());
    if (config) q7.attach_monitor(*config);
    m.run_native("C:\\DDCBENCH.EXE", "", [&] {
        hztune::reset_ddc_state();
        r.present = hztune::ddc_present();
        pc::Far buf = pc::xfer();
        uint64_t before = m.port_accesses();
        r.read = hztune::read_edid(0, buf, hztune::DDC_EDID_LENGTH);
        r.read_accesses = m.port_accesses() - before;
    });
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; i++) cases.push_back(argv[i]);
    if (cases.empty()) cases.assign(std::begin(CASES), std::end(CASES));
    std::printf("DDC: read_edid against each --monitor case, in port accesses (~1 us each)\n");
    std::printf("  %-32s %-12s %-10s %15s\n", "--monitor", "ddc_present", "read_edid", "port accesses");
    int status = 0;
    for (const std::string& c : cases) {
        Result r;
        std::string error;
        if (!run_case(c, r, error)) {
            std::fprintf(stderr, "q7ddcbench: %s: %s\n", c.c_str(), error.c_str());
            return 2;
        }
        bool over = r.read_accesses > hztune::DDC_READ_BUDGET;
        std::printf("  %-32s %-12s %-10s %15s%s\n", c.c_str(), r.present ? "yes" : "no", r.read ? "yes" : "no",
                    grouped(r.read_accesses).c_str(), over ? "  OVER THE BUDGET" : "");
        std::fflush(stdout);
        if (over) status = 1;
    }
    std::printf("  read_edid's budget: %s port accesses; %s\n", grouped(hztune::DDC_READ_BUDGET).c_str(),
                status ? "a case spent more" : "every case within it");
    return status;
}
