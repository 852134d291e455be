// Checked access to real-mode memory.
//
// Two rules catch a program that strays: nothing past the first megabyte
// exists (the machine has no high memory area), and an access through a
// segment that starts an allocated DOS memory block must stay inside that
// block, so a program that runs past the end of its buffer faults instead of
// silently overwriting the next memory control block.  Offsets of byte and
// word accesses wrap inside the segment as they do on the CPU.  The blocks
// are those of the chain as it is in memory at the moment of the access;
// the DOS answers for it (the memory watch, sim/hardware/memory_watch.h) and
// is told of every write that may change the chain.
//
// With a Q7 adapter attached, the 64 KB at A0000h belong to the adapter's
// display window and the 32 KB at C0000h are its ROM (sim/hardware/q7.h).
//
// Writes a program makes to display memory (A0000h..BFFFFh: the graphics
// window and the text buffers) are told to the mouse driver, which counts
// those made while its cursor is shown (sim/hardware/mouse.h).
#include <algorithm>
#include <cstring>

#include "sim/hardware/hardware.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"

namespace sim {

void Hardware::check_range(uint16_t seg, uint16_t off, uint32_t len) {
    uint32_t start = (static_cast<uint32_t>(seg) << 4) + off;
    if (start + len > MEMORY_SIZE)
        fault("access to %04X:%04X, %u bytes, runs past the first megabyte", seg, off, len);
    if (watch_) {
        int32_t size = watch_->block_size(seg);
        if (size >= 0 && off + len > static_cast<uint32_t>(size) * 16u)
            fault("access to %04X:%04X, %u bytes, runs past the end of the memory block at %04X "
                  "(%u paragraphs)",
                  seg, off, len, seg, static_cast<unsigned>(size));
    }
}

namespace {
bool overlaps(uint32_t start, uint32_t len, uint32_t at, uint32_t size) {
    return start < at + size && at < start + len;
}
constexpr uint32_t DISPLAY_LINEAR = 0xA0000, DISPLAY_SIZE = 0x20000;
}  // namespace

void Hardware::display_written(uint32_t linear, uint32_t len) {
    if (overlaps(linear, len, DISPLAY_LINEAR, DISPLAY_SIZE)) ++display_changes_;
    if (mouse_ && overlaps(linear, len, DISPLAY_LINEAR, DISPLAY_SIZE)) {
        uint32_t from = std::max(linear, DISPLAY_LINEAR);
        uint32_t to = std::min(linear + len, DISPLAY_LINEAR + DISPLAY_SIZE);
        mouse_->display_written(from, to - from);
    }
}

bool Hardware::plain_memory(uint16_t seg, uint16_t off, uint32_t len) const {
    if (!q7_) return true;
    uint32_t start = (static_cast<uint32_t>(seg) << 4) + off;
    return !overlaps(start, len, Q7::WINDOW_LINEAR, Q7::WINDOW_SIZE) &&
           !overlaps(start, len, Q7::ROM_LINEAR, Q7::ROM_SIZE);
}

uint8_t* Hardware::host_pointer(uint16_t seg, uint16_t off, uint32_t len) {
    if (off + len > 0x10000u)
        fault("view %04X:%04X of %u bytes crosses the end of the segment", seg, off, len);
    check_range(seg, off, len);
    uint32_t start = (static_cast<uint32_t>(seg) << 4) + off;
    if (watch_) watch_->written(start, len);
    code_written(start, len);
    display_written(start, len);
    if (q7_ && overlaps(start, len, Q7::WINDOW_LINEAR, Q7::WINDOW_SIZE)) {
        if (start < Q7::WINDOW_LINEAR || start + len > Q7::WINDOW_LINEAR + Q7::WINDOW_SIZE)
            fault("view %04X:%04X of %u bytes runs across the edge of the display window at A000", seg, off, len);
        return q7_->window_view(static_cast<uint16_t>(start - Q7::WINDOW_LINEAR), len);
    }
    return mem_.data() + start;
}

uint8_t* Hardware::view(uint16_t seg, uint16_t off, uint32_t len) {
    uint8_t* p = host_pointer(seg, off, len);
    if (watch_) watch_->kept((static_cast<uint32_t>(seg) << 4) + off, len);
    return p;
}

uint8_t Hardware::read8(uint16_t seg, uint16_t off) {
    check_range(seg, off, 1);
    uint32_t a = (static_cast<uint32_t>(seg) << 4) + off;
    if (q7_ && a - Q7::WINDOW_LINEAR < Q7::WINDOW_SIZE) return q7_->window_read(static_cast<uint16_t>(a));
    return mem_[a];
}

void Hardware::write8(uint16_t seg, uint16_t off, uint8_t v) {
    check_range(seg, off, 1);
    uint32_t a = (static_cast<uint32_t>(seg) << 4) + off;
    if (a - DISPLAY_LINEAR < DISPLAY_SIZE) display_written(a, 1);
    if (q7_) {
        if (a - Q7::WINDOW_LINEAR < Q7::WINDOW_SIZE) {
            q7_->window_write(static_cast<uint16_t>(a), v);
            return;
        }
        if (a - Q7::ROM_LINEAR < Q7::ROM_SIZE) return;  // ROM
    }
    if (watch_) watch_->written_byte(a);
    code_written(a, 1);
    mem_[a] = v;
}

uint8_t Hardware::bus_read8(uint32_t a) {
    if (q7_ && a - Q7::WINDOW_LINEAR < Q7::WINDOW_SIZE) return q7_->window_read(static_cast<uint16_t>(a));
    return mem_[a];
}

void Hardware::bus_write8(uint32_t a, uint8_t v) {
    if (a - DISPLAY_LINEAR < DISPLAY_SIZE) display_written(a, 1);
    if (q7_) {
        if (a - Q7::WINDOW_LINEAR < Q7::WINDOW_SIZE) {
            q7_->window_write(static_cast<uint16_t>(a), v);
            return;
        }
        if (a - Q7::ROM_LINEAR < Q7::ROM_SIZE) return;  // ROM
    }
    mem_[a] = v;
}

uint16_t Hardware::read16(uint16_t seg, uint16_t off) {
    return static_cast<uint16_t>(read8(seg, off) | read8(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void Hardware::write16(uint16_t seg, uint16_t off, uint16_t v) {
    write8(seg, off, v & 0xFF);
    write8(seg, static_cast<uint16_t>(off + 1), v >> 8);
}

std::string Hardware::read_asciz(uint16_t seg, uint16_t off, size_t max) {
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        uint8_t c = read8(seg, static_cast<uint16_t>(off + i));
        if (!c) return s;
        s += static_cast<char>(c);
    }
    return s;
}

void Hardware::write_asciz(uint16_t seg, uint16_t off, const std::string& s) {
    uint8_t* p = host_pointer(seg, off, static_cast<uint32_t>(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
}

}  // namespace sim
