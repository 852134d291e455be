// What the hardware asks of the operating system that keeps its own
// structures in the machine's memory: on this PC the DOS, whose memory
// control blocks bound the program's accesses (sim/dos/chain_index.h).
// The hardware knows no DOS; the DOS implements this and attaches itself
// with Hardware::set_memory_watch().
//
// Addresses are linear (segment * 16 + offset).  Every call comes from the
// hardware's memory accesses (sim/hardware/memory.cpp), so a watch reads
// memory directly (Hardware::memory()), never through the checked accesses
// that ask it.
#pragma once

#include <cstdint>

namespace sim {

class MemoryWatch {
public:
    // The bounds check: an access through segment `seg` must stay inside
    // the block of this many paragraphs that starts at `seg`; -1 when `seg`
    // starts no block the watch knows of.
    virtual int32_t block_size(uint16_t seg) = 0;
    // Bytes [at, at + len) were written, or may be about to be (a host
    // pointer handed out for use at once); written_byte() for one byte.
    virtual void written(uint32_t at, uint32_t len) = 0;
    virtual void written_byte(uint32_t at) = 0;
    // A host pointer to [at, at + len) is kept by the running program and
    // written through later, unseen (Hardware::view).
    virtual void kept(uint32_t at, uint32_t len) = 0;

protected:
    ~MemoryWatch() = default;
};

}  // namespace sim
