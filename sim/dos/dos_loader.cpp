// DOS's loader for x86 code: 4Bh/00h reads an MZ or COM file into a new
// process and runs its code on the CPU (sim/hardware/cpu.h).
//
// As DOS does it: the environment block and the PSP as for every process
// (dos_process.cpp); the program's block holds the PSP and then the load
// image.  An MZ file asks for its image plus e_minalloc paragraphs at
// least and e_maxalloc at most; DOS gives e_maxalloc when that fits, else
// the largest free block if the minimum fits (with FFFFh, the usual value,
// all free memory: the program gives back what it does not need with 4Ah).
// The relocation table's words get the load segment added; SS:SP and CS:IP
// come from the header relative to it; DS = ES = the PSP.  A COM file gets
// the largest block, is read to PSP:0100 and starts there with CS = DS =
// ES = SS = the PSP and SP at the top of its 64 KB (or of the block, when
// that is smaller) with a zero word pushed, so that a RET reaches PSP:0000's
// INT 20h.
//
// A file that is no image of either kind, or that does not fit the memory,
// fails the call with DOS's error (0Bh bad format, 08h not enough memory)
// and nothing runs.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "sim/dos/dos.h"
#include "sim/hardware/cpu.h"

namespace sim {

namespace {

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

constexpr uint16_t PSP_PARAS = 0x10;

struct Image {
    bool mz = false;
    size_t start = 0, size = 0;  // the load image in the file
    uint16_t min_paras = 0, max_paras = 0;  // the program's block, PSP included
    uint16_t cs = 0, ip = 0, ss = 0, sp = 0;  // MZ: relative to the load segment
    std::vector<std::pair<uint16_t, uint16_t>> relocations;  // offset, segment
};

// The header of an MZ file, or the whole of a COM file; false when the
// bytes are neither.
bool parse_image(const std::vector<uint8_t>& f, Image& im) {
    if (f.size() >= 0x1C && ((f[0] == 'M' && f[1] == 'Z') || (f[0] == 'Z' && f[1] == 'M'))) {
        im.mz = true;
        uint16_t last = get16(f, 2), pages = get16(f, 4), nrel = get16(f, 6), hdr = get16(f, 8);
        uint32_t total = pages * 512u - (last ? 512u - last : 0);
        if (pages == 0 || last >= 512 || total > f.size() || hdr * 16u > total) return false;
        im.start = hdr * 16u;
        im.size = total - im.start;
        uint32_t load_paras = static_cast<uint32_t>((im.size + 15) / 16);
        uint32_t min = PSP_PARAS + load_paras + get16(f, 0x0A);
        uint32_t max = PSP_PARAS + load_paras + get16(f, 0x0C);
        if (min > 0xFFFF) return false;
        im.min_paras = static_cast<uint16_t>(min);
        im.max_paras = static_cast<uint16_t>(std::min<uint32_t>(std::max(max, min), 0xFFFF));
        im.ss = get16(f, 0x0E);
        im.sp = get16(f, 0x10);
        im.ip = get16(f, 0x14);
        im.cs = get16(f, 0x16);
        uint16_t table = get16(f, 0x18);
        if (table + nrel * 4u > f.size()) return false;
        for (uint16_t i = 0; i < nrel; ++i)
            im.relocations.push_back({get16(f, table + 4u * i), get16(f, table + 4u * i + 2)});
        return true;
    }
    if (f.size() > 0xFF00 - 2) return false;
    im.start = 0;
    im.size = f.size();
    im.min_paras = static_cast<uint16_t>(PSP_PARAS + (f.size() + 15) / 16 + 1);
    im.max_paras = 0xFFFF;
    return true;
}

}  // namespace

int Dos::exec_image(const Resolved& res, const std::string& name, const std::string& tail, uint16_t env_from,
                    uint16_t* error) {
    std::ifstream in(res.host, std::ios::binary);
    if (!in) {
        *error = E_FILE_NOT_FOUND;
        return -1;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image im;
    if (!parse_image(file, im)) {
        *error = E_BAD_FORMAT;
        return -1;
    }
    std::string program = res.name;
    Program body = [this, &file, &im, program] {
        uint16_t psp = current_psp();
        execs_[proc().exec_index].x86 = true;
        uint32_t block = static_cast<uint32_t>(std::max<int32_t>(allocated_block_size(psp), 0)) * 16;
        uint16_t load = static_cast<uint16_t>(psp + PSP_PARAS);
        uint8_t* mem = m_.memory();
        uint32_t base = static_cast<uint32_t>(load) << 4;
        std::copy(file.begin() + static_cast<std::ptrdiff_t>(im.start),
                  file.begin() + static_cast<std::ptrdiff_t>(im.start + im.size), mem + base);
        Cpu::Entry e{};
        if (im.mz) {
            for (auto& rel : im.relocations) {
                uint32_t a = ((static_cast<uint32_t>(rel.second + load) << 4) + rel.first) & 0xFFFFF;
                uint16_t w = static_cast<uint16_t>((mem[a] | mem[(a + 1) & 0xFFFFF] << 8) + load);
                mem[a] = w & 0xFF;
                mem[(a + 1) & 0xFFFFF] = static_cast<uint8_t>(w >> 8);
            }
            e.cs = static_cast<uint16_t>(im.cs + load);
            e.ip = im.ip;
            e.ss = static_cast<uint16_t>(im.ss + load);
            e.sp = im.sp;
        } else {
            e.cs = e.ss = psp;
            e.ip = 0x100;
            uint32_t top = std::min<uint32_t>(block, 0x10000) - 2;
            e.sp = static_cast<uint16_t>(top & ~1u);
            mem[(static_cast<uint32_t>(psp) << 4) + e.sp] = 0;
            mem[(static_cast<uint32_t>(psp) << 4) + e.sp + 1] = 0;
        }
        e.ds = e.es = psp;
        m_.memory_written(static_cast<uint32_t>(psp) << 4, block);
        m_.code_written(static_cast<uint32_t>(psp) << 4, block);
        m_.cpu().run_program(program, e);
    };
    int code = run_process(res.dos_path, name, tail, env_from, body, true, error, im.min_paras, im.max_paras);
    return code;
}

}  // namespace sim
