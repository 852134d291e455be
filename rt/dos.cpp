/*
 * Issues DOS int 21h functions for files, directories, memory blocks and program end. A typical
 * call clears a register set, fills in the function's inputs and hands it to dos(), which turns
 * the carry flag into a result and keeps the error code in last_error. Names, and buffers that
 * near_to_far() cannot translate, pass through the one transfer buffer, so what a call leaves
 * there lasts only until the next user of it.
 */
#include "rt/dos.h"

#include "rt/console.h"
#include "rt/string.h"

namespace rt {

namespace {

uint16_t last_error;

// Calls DOS; on carry records AX as the error code and returns false.
bool dos(pc::Regs& r) {
    pc::intcall(0x21, &r, &r);
    if (r.flags & pc::FLAG_CF) {
        last_error = r.ax;
        return false;
    }
    // Success clears the code, so a caller must read dos_error() before its next call here; open()
    // in rt/io.cpp does so before closing the handle.
    last_error = 0;
    return true;
}

// Places a name into the transfer buffer at `at`; false when it does not fit.
bool put_name(const char* name, uint16_t at, uint16_t room, pc::Far* where) {
    size_t n = strlen(name);
    // The terminator needs a byte too, so the longest name is room - 1 characters. DOS is not
    // asked in this case, hence the error set by hand.
    if (n + 1 > room) {
        last_error = DOSERR_PATH_NOT_FOUND;
        return false;
    }
    pc::Far x = pc::xfer();
    where->seg = x.seg;
    where->off = (uint16_t)(x.off + at);
    pc::copy_to_far(where->seg, where->off, name, (uint16_t)(n + 1));
    return true;
}

// Sets only AX and DS:DX; a caller puts other inputs into r first, as dos_create() does with the
// attribute in CX.
bool name_call(uint8_t ah, uint8_t al, const char* name, pc::Regs& r) {
    pc::Far f;
    if (!put_name(name, 0, pc::XFER_SIZE, &f)) return false;
    r.ah = ah;
    r.al = al;
    r.ds = f.seg;
    r.dx = f.off;
    return dos(r);
}

// The 32-bit result keeps a full count of 65535 apart from -1, which 16 bits could not.
int32_t rw_far(uint8_t ah, int16_t h, uint16_t seg, uint16_t off, uint16_t n) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = ah;
    r.bx = (uint16_t)h;
    r.cx = n;
    r.ds = seg;
    r.dx = off;
    if (!dos(r)) return -1;
    return r.ax;
}

}  // namespace

uint16_t dos_error() { return last_error; }

int16_t dos_open(const char* name, uint8_t mode) {
    pc::Regs r;
    pc::initregs(&r);
    if (!name_call(0x3D, mode, name, r)) return -1;
    return (int16_t)r.ax;
}

int16_t dos_create(const char* name, uint8_t attr) {
    pc::Regs r;
    pc::initregs(&r);
    r.cx = attr;
    if (!name_call(0x3C, 0, name, r)) return -1;
    return (int16_t)r.ax;
}

bool dos_close(int16_t h) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x3E;
    r.bx = (uint16_t)h;
    return dos(r);
}

int32_t dos_read_far(int16_t h, uint16_t seg, uint16_t off, uint16_t n) {
    return rw_far(0x3F, h, seg, off, n);
}

int32_t dos_write_far(int16_t h, uint16_t seg, uint16_t off, uint16_t n) {
    return rw_far(0x40, h, seg, off, n);
}

int32_t dos_read(int16_t h, void* buf, uint16_t n) {
    pc::Far f;
    if (pc::near_to_far(buf, &f)) return rw_far(0x3F, h, f.seg, f.off, n);
    // Near memory DOS cannot see: bounce through the transfer buffer.
    pc::Far x = pc::xfer();
    uint8_t* p = (uint8_t*)buf;
    int32_t total = 0;
    while (n) {
        uint16_t chunk = n < (uint16_t)pc::XFER_SIZE ? n : (uint16_t)pc::XFER_SIZE;
        int32_t got = rw_far(0x3F, h, x.seg, x.off, chunk);
        if (got < 0) return -1;
        pc::copy_from_far(p, x.seg, x.off, (uint16_t)got);
        p += got;
        total += got;
        n = (uint16_t)(n - got);
        // A short count means end of file, or a finished line on a console, where another read
        // would wait for more typing.
        if (got < chunk) break;
    }
    return total;
}

int32_t dos_write(int16_t h, const void* buf, uint16_t n) {
    pc::Far f;
    if (pc::near_to_far(buf, &f)) return rw_far(0x40, h, f.seg, f.off, n);
    pc::Far x = pc::xfer();
    const uint8_t* p = (const uint8_t*)buf;
    int32_t total = 0;
    // Runs once even for n = 0, because a zero-byte write cuts the file at its pointer, which
    // open() relies on for OPEN_TRUNC.
    do {
        uint16_t chunk = n < (uint16_t)pc::XFER_SIZE ? n : (uint16_t)pc::XFER_SIZE;
        pc::copy_to_far(x.seg, x.off, p, chunk);
        int32_t put = rw_far(0x40, h, x.seg, x.off, chunk);
        if (put < 0) return -1;
        p += put;
        total += put;
        n = (uint16_t)(n - put);
        // DOS reports a full disk as a short count without carry, so the caller sees a total below
        // n and a dos_error() of 0.
        if (put < chunk) break;
    } while (n);
    return total;
}

bool dos_seek(int16_t h, int32_t offset, uint8_t origin, uint32_t* pos) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x42;
    r.al = origin;
    r.bx = (uint16_t)h;
    // CX:DX holds the signed offset: -2 goes out as FFFFh:FFFEh. The new position comes back in
    // DX:AX.
    r.cx = (uint16_t)((uint32_t)offset >> 16);
    r.dx = (uint16_t)offset;
    if (!dos(r)) return false;
    if (pos) *pos = ((uint32_t)r.dx << 16) | r.ax;
    return true;
}

bool dos_is_device(int16_t h) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x4400;
    r.bx = (uint16_t)h;
    return dos(r) && (r.dx & 0x80);
}

bool dos_get_ftime(int16_t h, uint16_t* date, uint16_t* time) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x5700;
    r.bx = (uint16_t)h;
    if (!dos(r)) return false;
    *date = r.dx;
    *time = r.cx;
    return true;
}

bool dos_set_ftime(int16_t h, uint16_t date, uint16_t time) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x5701;
    r.bx = (uint16_t)h;
    r.cx = time;
    r.dx = date;
    return dos(r);
}

bool dos_delete(const char* name) {
    pc::Regs r;
    pc::initregs(&r);
    return name_call(0x41, 0, name, r);
}

bool dos_rename(const char* from, const char* to) {
    pc::Regs r;
    pc::initregs(&r);
    pc::Far a, b;
    // Both names must be in place for the one call, so each gets half of the buffer and may take
    // half - 1 characters.
    const uint16_t half = pc::XFER_SIZE / 2;
    if (!put_name(from, 0, half, &a) || !put_name(to, half, half, &b)) return false;
    r.ah = 0x56;
    r.ds = a.seg;
    r.dx = a.off;
    r.es = b.seg;
    r.di = b.off;
    return dos(r);
}

int16_t dos_get_attr(const char* name) {
    pc::Regs r;
    pc::initregs(&r);
    if (!name_call(0x43, 0, name, r)) return -1;
    return (int16_t)r.cx;
}

bool dos_truename(const char* name, char* out, size_t size) {
    enum : uint16_t { NAME_ROOM = 128 };
    pc::Far in, x = pc::xfer();
    const uint16_t half = pc::XFER_SIZE / 2;
    if (!put_name(name, 0, half, &in)) return false;
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x60;
    r.ds = in.seg;
    r.si = in.off;
    r.es = x.seg;
    r.di = (uint16_t)(x.off + half);
    if (!dos(r)) return false;
    char tmp[NAME_ROOM + 1];
    pc::copy_from_far(tmp, x.seg, (uint16_t)(x.off + half), NAME_ROOM);
    tmp[NAME_ROOM] = 0;
    // strlcpy() returns the full length: a 12-character name needs size 13. The DOS call succeeded
    // and cleared the error, so it is set here.
    if (strlcpy(out, tmp, size) >= size) {
        last_error = DOSERR_PATH_NOT_FOUND;
        return false;
    }
    return true;
}

bool dos_mkdir(const char* name) {
    pc::Regs r;
    pc::initregs(&r);
    return name_call(0x39, 0, name, r);
}

bool dos_rmdir(const char* name) {
    pc::Regs r;
    pc::initregs(&r);
    return name_call(0x3A, 0, name, r);
}

bool dos_chdir(const char* name) {
    pc::Regs r;
    pc::initregs(&r);
    return name_call(0x3B, 0, name, r);
}

// Drive 0 means the default drive here but A: in dos_get_drive(), so a number from there needs 1
// added.
bool dos_getcwd(uint8_t drive, char* buf, size_t size) {
    char tmp[68];
    pc::Regs r;
    pc::initregs(&r);
    pc::Far x = pc::xfer();
    r.ah = 0x47;
    r.dl = drive;
    r.ds = x.seg;
    r.si = x.off;
    if (!dos(r)) return false;
    pc::copy_from_far(tmp, x.seg, x.off, 64);
    tmp[64] = 0;
    strlcpy(buf, tmp, size);
    return true;
}

uint8_t dos_get_drive() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x19;
    dos(r);
    return r.al;
}

void dos_set_drive(uint8_t drive) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x0E;
    r.dl = drive;
    dos(r);
}

bool dos_alloc(uint16_t paragraphs, uint16_t* seg, uint16_t* largest) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x48;
    r.bx = paragraphs;
    if (!dos(r)) {
        // DOS leaves the size of the largest free block in BX on failure, so asking for FFFFh
        // paragraphs, more than it can give, is a way to measure free memory.
        if (largest) *largest = r.bx;
        return false;
    }
    *seg = r.ax;
    return true;
}

bool dos_free(uint16_t seg) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x49;
    r.es = seg;
    return dos(r);
}

uint16_t dos_psp() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x62;
    dos(r);
    return r.bx;
}

// Whatever the path to the end, Ctrl-C handling goes back to what the
// program found (rt/console.h).
void exit(int code) {
    restore_break();
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x4C;
    // Only the low byte reaches the parent: exit(256) reports 0.
    r.al = (uint8_t)code;
    pc::intcall(0x21, &r, &r);
    for (;;) {}
}

}  // namespace rt
