// The command interpreter's DOS calls, each in the running process's
// transfer buffer (see sim/shell/dos_calls.h).
#include "sim/shell/dos_calls.h"

#include <algorithm>

#include "sim/machine.h"

namespace sim {

// --- The transfer buffer ------------------------------------------------------------

uint16_t DosCalls::xseg() { return m_.dos().xfer().seg; }

// The sum is cut to 16 bits as real-mode offsets are: with the buffer at offset 80h, place 100h
// gives 180h.
uint16_t DosCalls::xoff(uint16_t at) { return static_cast<uint16_t>(m_.dos().xfer().off + at); }

// Everything starts at zero except DS and ES, which name the transfer buffer's segment, so a
// method need only fill in offsets into it. Calls that work on memory elsewhere must replace DS or
// ES afterwards.
pc::Regs DosCalls::regs() {
    pc::Regs r = {};
    r.ds = r.es = xseg();
    return r;
}

// `r` carries the arguments in and the results out, so a failed call leaves DOS's error code in AX
// for the caller. Some older functions (19h, 0Eh, 2Ah) don't report through carry; their callers
// ignore the result.
bool DosCalls::call(pc::Regs& r) {
    m_.intcall(0x21, r);
    return !(r.flags & pc::FLAG_CF);
}

// Text beyond 250 characters is dropped without notice, which keeps a string and its ending zero
// within 251 bytes.
void DosCalls::put_string(const std::string& s, uint16_t at) { m_.write_asciz(xseg(), xoff(at), s.substr(0, 250)); }

std::string DosCalls::get_string(uint16_t at, size_t max) { return m_.read_asciz(xseg(), xoff(at), max); }

// The path stays in the buffer only until the next string is put there, so make the DOS call
// before preparing another path.
pc::Regs DosCalls::path_regs(const std::string& path) {
    put_string(path);
    pc::Regs r = regs();
    r.dx = xoff(X_PATH);
    return r;
}

// --- Drives and directories ---------------------------------------------------------

uint8_t DosCalls::current_drive() {
    pc::Regs r = regs();
    r.ah = 0x19;
    call(r);
    return r.al;
}

void DosCalls::select_drive(uint8_t drive) {
    pc::Regs r = regs();
    r.ah = 0x0E;
    r.dl = drive;
    call(r);
}

// Function 47h counts drives from 1 (A:), with 0 for the current one, while 19h and 0Eh count A:
// as 0. The text comes back without drive letter or leading backslash, so the root is an empty
// string.
bool DosCalls::current_dir(uint8_t drive, std::string* dir) {
    pc::Regs r = regs();
    r.ah = 0x47;
    r.dl = drive;
    r.si = xoff(X_PATH2);
    if (!call(r)) return false;
    if (dir) *dir = get_string(X_PATH2, 64);
    return true;
}

// Returns 0 for success and otherwise the DOS error code, the reverse sense of mkdir's bool.
uint16_t DosCalls::chdir(const std::string& path) {
    pc::Regs r = path_regs(path);
    r.ah = 0x3B;
    return call(r) ? 0 : r.ax;
}

bool DosCalls::mkdir(const std::string& path) {
    pc::Regs r = path_regs(path);
    r.ah = 0x39;
    return call(r);
}

uint16_t DosCalls::rmdir(const std::string& path) {
    pc::Regs r = path_regs(path);
    r.ah = 0x3A;
    return call(r) ? 0 : r.ax;
}

bool DosCalls::free_space(uint8_t drive, uint64_t* bytes) {
    pc::Regs r = regs();
    r.ah = 0x36;
    r.dl = drive;
    call(r);
    // Function 36h marks a bad drive with FFFFh in AX, not with carry. Otherwise AX is sectors per
    // cluster, BX free clusters and CX bytes per sector: 4 * 1000 * 512 is 2,048,000 bytes. The
    // cast widens the product before it can overflow.
    if (r.ax == 0xFFFF) return false;
    if (bytes) *bytes = static_cast<uint64_t>(r.ax) * r.bx * r.cx;
    return true;
}

// --- Files ----------------------------------------------------------------------------

int DosCalls::open(const std::string& path, uint8_t mode, uint16_t* error) {
    pc::Regs r = path_regs(path);
    r.ah = 0x3D;
    r.al = mode;
    // AX is the handle on success and the error code on failure; -1 can't be mistaken for a 16-bit
    // handle. `error` is left untouched on success.
    if (!call(r)) {
        if (error) *error = r.ax;
        return -1;
    }
    return r.ax;
}

// An existing file of this name is emptied; create_new fails instead, since 5Bh refuses a name
// already there.
int DosCalls::create(const std::string& path, uint16_t* error) {
    pc::Regs r = path_regs(path);
    r.ah = 0x3C;
    r.cx = 0;
    if (!call(r)) {
        if (error) *error = r.ax;
        return -1;
    }
    return r.ax;
}

int DosCalls::create_new(const std::string& path, uint16_t* error) {
    pc::Regs r = path_regs(path);
    r.ah = 0x5B;
    r.cx = 0;
    if (!call(r)) {
        if (error) *error = r.ax;
        return -1;
    }
    return r.ax;
}

void DosCalls::close(int h) {
    // Lets a caller pass on the -1 of a failed open.
    if (h < 0) return;
    pc::Regs r = regs();
    r.ah = 0x3E;
    r.bx = static_cast<uint16_t>(h);
    call(r);
}

// One call gives at most DATA_SIZE bytes, so longer files need a loop. 0 means the end of the file
// and -1 an error; `out` is empty in both cases.
int DosCalls::read(int h, std::string& out, uint16_t n) {
    out.clear();
    if (n > DATA_SIZE) n = DATA_SIZE;
    pc::Regs r = regs();
    r.ah = 0x3F;
    r.bx = static_cast<uint16_t>(h);
    r.cx = n;
    r.dx = xoff(X_DATA);
    if (!call(r)) return -1;
    const uint8_t* p = m_.host_pointer(xseg(), xoff(X_DATA), r.ax);
    out.assign(reinterpret_cast<const char*>(p), r.ax);
    return r.ax;
}

// A full disk shows as a short count with carry clear, hence the comparison with AX. Empty data
// makes no DOS call at all, which matters because a 40h write of zero bytes would cut the file at
// its current position.
bool DosCalls::write(int h, const std::string& data) {
    for (size_t i = 0; i < data.size(); i += DATA_SIZE) {
        std::string part = data.substr(i, DATA_SIZE);
        uint8_t* p = m_.host_pointer(xseg(), xoff(X_DATA), static_cast<uint32_t>(part.size()));
        std::copy(part.begin(), part.end(), p);
        pc::Regs r = regs();
        r.ah = 0x40;
        r.bx = static_cast<uint16_t>(h);
        r.cx = static_cast<uint16_t>(part.size());
        r.dx = xoff(X_DATA);
        if (!call(r) || r.ax != part.size()) return false;
    }
    return true;
}

// Writing to handle 1 makes the text follow redirection. 600 characters go out as 256, 256 and 88.
void DosCalls::print(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 256) {
        std::string part = text.substr(i, 256);
        uint8_t* p = m_.host_pointer(xseg(), xoff(X_OUT), static_cast<uint32_t>(part.size()));
        std::copy(part.begin(), part.end(), p);
        pc::Regs r = regs();
        r.ah = 0x40;
        r.bx = 1;
        r.cx = static_cast<uint16_t>(part.size());
        r.dx = xoff(X_OUT);
        if (!call(r)) return;
    }
}

bool DosCalls::seek_end(int h, int32_t offset) {
    pc::Regs r = regs();
    r.ax = 0x4202;
    r.bx = static_cast<uint16_t>(h);
    // The signed distance is split over CX:DX: -128 becomes FFFFh and FF80h.
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    return call(r);
}

int DosCalls::dup(uint16_t h) {
    pc::Regs r = regs();
    r.ah = 0x45;
    r.bx = h;
    return call(r) ? r.ax : -1;
}

// DOS closes `to` first if it is open. A copy from dup, taken beforehand, is what allows the old
// target to be put back.
bool DosCalls::force_dup(int h, uint16_t to) {
    pc::Regs r = regs();
    r.ah = 0x46;
    r.bx = static_cast<uint16_t>(h);
    r.cx = to;
    return call(r);
}

bool DosCalls::is_console(uint16_t h) {
    pc::Regs r = regs();
    r.ax = 0x4400;
    r.bx = h;
    // Bit 7 means a device, bits 0 and 1 console input and output; NUL is a device with neither,
    // so it gives false.
    return call(r) && (r.dx & 0x80) && (r.dx & 0x03);
}

// Both values stay in DOS's packed form: 12:30:10 is 63C5h, seconds being stored halved.
bool DosCalls::file_time(int h, uint16_t* date, uint16_t* time) {
    pc::Regs r = regs();
    r.ax = 0x5700;
    r.bx = static_cast<uint16_t>(h);
    if (!call(r)) return false;
    *date = r.dx;
    *time = r.cx;
    return true;
}

void DosCalls::set_file_time(int h, uint16_t date, uint16_t time) {
    pc::Regs r = regs();
    r.ax = 0x5701;
    r.bx = static_cast<uint16_t>(h);
    r.cx = time;
    r.dx = date;
    call(r);
}

bool DosCalls::attributes(const std::string& path, uint16_t* attrs) {
    pc::Regs r = path_regs(path);
    r.ax = 0x4300;
    if (!call(r)) return false;
    *attrs = r.cx;
    return true;
}

bool DosCalls::delete_file(const std::string& path) {
    pc::Regs r = path_regs(path);
    r.ah = 0x41;
    return call(r);
}

bool DosCalls::rename(const std::string& from, const std::string& to) {
    // The new name needs the second path area, because path_regs fills the first one with the old
    // name.
    put_string(to, X_PATH2);
    pc::Regs r = path_regs(from);
    r.ah = 0x56;
    r.di = xoff(X_PATH2);
    return call(r);
}

std::string DosCalls::truename(const std::string& path) {
    put_string(path);
    pc::Regs r = regs();
    r.ah = 0x60;
    r.si = xoff(X_PATH);
    r.di = xoff(X_PATH2);
    if (!call(r)) return "";
    return get_string(X_PATH2, 128);
}

std::vector<DosCalls::Found> DosCalls::find_all(const std::string& pattern, uint16_t attrs) {
    std::vector<Found> out;
    // The process's own DTA is remembered here and set again after the search, or its later file
    // calls would write into the transfer buffer.
    pc::Regs r = regs();
    r.ah = 0x2F;
    call(r);
    pc::Far old_dta{r.bx, r.es};
    r = regs();
    r.ah = 0x1A;
    r.dx = xoff(X_DTA);
    call(r);
    r = path_regs(pattern);
    r.ah = 0x4E;
    r.cx = attrs;
    bool found = call(r);
    // The limit bounds the list at 4096 entries.
    while (found && out.size() < 4096) {
        const uint8_t* d = m_.host_pointer(xseg(), xoff(X_DTA), 43);
        Found f;
        f.attr = d[0x15];
        f.time = static_cast<uint16_t>(d[0x16] | d[0x17] << 8);
        f.date = static_cast<uint16_t>(d[0x18] | d[0x19] << 8);
        f.size = d[0x1A] | d[0x1B] << 8 | d[0x1C] << 16 | static_cast<uint32_t>(d[0x1D]) << 24;
        f.name = std::string(reinterpret_cast<const char*>(d + 0x1E));
        out.push_back(f);
        // Function 4Fh takes no pattern: it goes on from the search state DOS keeps at the start
        // of the DTA, so nothing may overwrite X_DTA inside this loop.
        r = regs();
        r.ah = 0x4F;
        found = call(r);
    }
    r = regs();
    r.ah = 0x1A;
    r.ds = old_dta.seg;
    r.dx = old_dta.off;
    call(r);
    return out;
}

// --- The keyboard ---------------------------------------------------------------------

uint8_t DosCalls::read_key(uint8_t* scan, bool raw) {
    // Function 08h checks for Ctrl-C, which leads to int 23h; 07h hands it over as a plain
    // character.
    const uint8_t fn = raw ? 0x07 : 0x08;
    pc::Regs r = regs();
    r.ah = fn;
    call(r);
    uint8_t c = r.al;
    // An extended key arrives as 0 and then its scan code (F1: 0, 3Bh). The second read is made
    // even when `scan` is null, or the code would pass for the next key typed.
    if (c == 0) {
        r = regs();
        r.ah = fn;
        call(r);
        if (scan) *scan = r.al;
    }
    return c;
}

// --- Processes and memory -------------------------------------------------------------

// The tail at X_TAIL (length byte, the characters, 0Dh), two empty FCBs
// (one, named twice) and the parameter block at X_PARAMS that points at
// them and the environment.
uint16_t DosCalls::exec(const std::string& path, const std::string& tail, uint16_t env) {
    // 126 characters, the length byte and the closing 0Dh fill the 128 bytes exactly. The length
    // leaves out the 0Dh: " /W" is stored as 3, the three characters, 0Dh.
    std::string t = tail.substr(0, 126);
    put_string(path, X_PATH);
    uint16_t seg = xseg();
    uint8_t* tp = m_.host_pointer(seg, xoff(X_TAIL), 128);
    tp[0] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), tp + 1);
    tp[1 + t.size()] = 0x0D;
    uint8_t* fcb = m_.host_pointer(seg, xoff(X_FCB), 16);
    fcb[0] = 0;
    for (int i = 1; i < 12; ++i) fcb[i] = ' ';
    for (int i = 12; i < 16; ++i) fcb[i] = 0;
    // The environment segment comes first, then three far pointers, each offset before segment. An
    // `env` of 0 gives the child a copy of the caller's environment.
    uint16_t params[7] = {env, xoff(X_TAIL), seg, xoff(X_FCB), seg, xoff(X_FCB), seg};
    for (int i = 0; i < 7; ++i) m_.write16(seg, static_cast<uint16_t>(xoff(X_PARAMS) + 2 * i), params[i]);
    pc::Regs r = regs();
    r.ax = 0x4B00;
    r.dx = xoff(X_PATH);
    r.bx = xoff(X_PARAMS);
    return call(r) ? 0 : r.ax;
}

// Meaningful only after a successful exec, and once: DOS forgets the code when it is read. How the
// program ended, in AH, is dropped.
uint8_t DosCalls::exit_code() {
    pc::Regs r = regs();
    r.ah = 0x4D;
    call(r);
    return r.al;
}

void DosCalls::end_program(uint8_t code) {
    pc::Regs r = regs();
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    call(r);
}

void DosCalls::set_vector(uint8_t vec, pc::Far to) {
    pc::Regs r = regs();
    r.ah = 0x25;
    r.al = vec;
    // Function 25h takes the handler's address in DS:DX, so DS must leave the transfer buffer
    // here.
    r.ds = to.seg;
    r.dx = to.off;
    call(r);
}

// Sizes are in paragraphs of 16 bytes, so 1024 bytes is 64. `seg` is written only on success, and
// the block is given back with free_memory.
bool DosCalls::allocate_memory(uint16_t paras, uint16_t* seg) {
    pc::Regs r = regs();
    r.ah = 0x48;
    r.bx = paras;
    if (!call(r)) return false;
    *seg = r.ax;
    return true;
}

void DosCalls::free_memory(uint16_t seg) {
    pc::Regs r = regs();
    r.ah = 0x49;
    r.es = seg;
    call(r);
}

// --- Version and clock ----------------------------------------------------------------

DosCalls::Version DosCalls::version() {
    pc::Regs r = regs();
    r.ax = 0x3000;
    call(r);
    return Version{r.al, r.ah};
}

DosCalls::Date DosCalls::date() {
    pc::Regs r = regs();
    r.ah = 0x2A;
    call(r);
    // The braces fill the struct by position: year, month, day, then weekday with Sunday as 0.
    return Date{r.cx, r.dh, r.dl, r.al};
}

DosCalls::Time DosCalls::time() {
    pc::Regs r = regs();
    r.ah = 0x2C;
    call(r);
    return Time{r.ch, r.cl, r.dh, r.dl};
}

}  // namespace sim
