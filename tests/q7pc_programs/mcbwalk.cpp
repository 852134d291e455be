/*
 * Gathers the whole report in memory before the first DOS file call, then appends it in one write
 * and ends through int 21h.
 */
#include "tests/q7pc_programs/mcbwalk.h"

#include <string>

#include "rt/dos.h"
#include "sim/machine.h"

void mcbwalk_main() {
    sim::Machine& m = sim::Machine::current();
    sim::Dos& dos = m.dos();
    uint16_t self = dos.current_psp();
    std::string label;
    // The PSP holds the command tail's length at 80h and its text from 81h, with the blank typed
    // before LABEL still in front.
    for (uint8_t i = 0, n = m.read8(self, 0x80); i < n; i++) label += static_cast<char>(m.read8(self, 0x81 + i));
    size_t a = label.find_first_not_of(' ');
    label = a == std::string::npos ? "" : label.substr(a);
    std::string text;
    // Owner 0 marks a free block, 8 one of DOS's own.
    for (const sim::McbInfo& b : dos.mcb_chain())
        if (b.owner != 0 && b.owner != 8 && b.owner != self)
            text += label + " " + (b.name.empty() ? "-" : b.name) + " " + std::to_string(b.size) + "\r\n";
    text += label + " free " + std::to_string(dos.free_paragraphs_total()) + "\r\n";
    text += label + " intact " + (dos.mcb_chain_intact() ? "yes" : "no") + "\r\n";
    // Opening comes first because creating would empty the file and lose earlier lines.
    int16_t h = rt::dos_open("C:\\MCB.TXT", 2);
    if (h < 0) h = rt::dos_create("C:\\MCB.TXT", 0);
    uint32_t end = 0;
    if (h >= 0 && rt::dos_seek(h, 0, 2, &end)) rt::dos_write(h, text.data(), static_cast<uint16_t>(text.size()));
    if (h >= 0) rt::dos_close(h);
    // Function 4Ch, exit code 0 even if the file could not be opened.
    pc::Regs r = {};
    r.ax = 0x4C00;
    m.intcall(0x21, r);
}
