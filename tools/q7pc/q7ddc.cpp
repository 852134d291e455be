// Q7DDC (see q7ddc.h): HZTUNE's own DDC calls, on the simulated PC.
#include "tools/q7pc/q7ddc.h"

#include <string>

#include "hztune/hw/ddc.h"
#include "hztune/hw/ddc_page.h"
#include "pc/pc.h"
#include "rt/printf.h"
#include "sim/machine.h"

namespace q7pc {

namespace {

uint64_t accesses() { return sim::Machine::current().port_accesses(); }

const char* yes_no(bool b) { return b ? "yes" : "no"; }

// A count of port accesses in full: 64 bits, which the program's printf
// (32-bit numbers at most) does not take.
std::string count(uint64_t n) { return std::to_string(n); }

}  // namespace

int q7ddc_main(int, char**) {
    hztune::reset_ddc_state();
    uint64_t before = accesses();
    bool present = hztune::ddc_present();
    rt::printf("ddc_present: %s (%s port accesses)\n", yes_no(present), count(accesses() - before).c_str());
    if (!present) {
        rt::printf("read_edid: not called (HZTUNE's menu has no DDC item then)\n");
        return 1;
    }
    pc::Far buf = pc::xfer();
    pc::fill_far(buf.seg, buf.off, 0, hztune::DDC_EDID_LENGTH);
    before = accesses();
    bool ok = hztune::read_edid(0, buf, hztune::DDC_EDID_LENGTH);
    uint64_t spent = accesses() - before;
    // Out of the transfer buffer before printing (which goes through it).
    uint8_t block[hztune::DDC_EDID_LENGTH];
    pc::copy_from_far(block, buf.seg, buf.off, hztune::DDC_EDID_LENGTH);
    rt::printf("read_edid: %s (%s port accesses)\n", yes_no(ok), count(spent).c_str());
    rt::printf("EDID block (%u bytes):\n", (uint32_t)hztune::DDC_EDID_LENGTH);
    for (uint16_t i = 0; i < hztune::DDC_EDID_LENGTH; i++)
        rt::printf("%02x%c", (uint32_t)block[i], (i % 16 == 15) ? '\n' : ' ');
    // What the DDC screen draws: the page of the block, or the old-monitor
    // notice when read_edid failed.
    if (ok) hztune::build_ddc_page(&hztune::ddc_page, block);
    else hztune::build_old_monitor_notice(&hztune::ddc_page);
    rt::printf("DDC page (x y colour text):\n");
    char line[96];
    for (int16_t i = 0; i < hztune::ddc_page.count; i++) {
        hztune::format_page_line(&hztune::ddc_page, i, line, sizeof line);
        rt::printf("%s\n", line);
    }
    return ok ? 0 : 1;
}

}  // namespace q7pc
