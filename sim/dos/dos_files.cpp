// DOS file and directory services on host directories.
//
// Each process has a job file table of 20 handles in its PSP (PSP:18h, found
// through the far pointer at PSP:34h); each entry names a slot of the system
// file table, shared by every process that inherited the handle.  Slots 0-2
// are the devices CON, AUX and PRN behind the standard handles 0-4.
//
// Attributes: read-only is the host file's write permission (checked by DOS
// itself, so it holds for a root host process too); hidden, system and
// archive live in the machine for as long as it exists, files showing archive
// until a program clears it.  A file written through DOS gets the virtual
// clock's date and time when its last handle is closed, unless 57h/01h set
// one, which is kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "sim/dos/dos.h"

namespace sim {

namespace {

constexpr size_t SFT_SIZE = 40;
constexpr uint16_t JFT_SIZE = 20;

int64_t file_size(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_size : 0;
}

bool host_readonly(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

uint16_t dos_date(const DateTime& t) {
    return static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}
uint16_t dos_time(const DateTime& t) {
    return static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

void set_host_time(const std::string& host_path, uint16_t date, uint16_t time) {
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = from_dos_time(date, time);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    utimensat(AT_FDCWD, host_path.c_str(), ts, 0);
}

}  // namespace

uint8_t Dos::host_attributes(const std::string& host_path) {
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) return 0;
    uint8_t a;
    auto it = attrs_.find(host_path);
    if (S_ISDIR(st.st_mode)) {
        a = ATTR_DIRECTORY | (it != attrs_.end() ? it->second : 0);
    } else {
        a = it != attrs_.end() ? it->second : static_cast<uint8_t>(ATTR_ARCHIVE);
        if (!(st.st_mode & S_IWUSR)) a |= ATTR_READONLY;
    }
    return a;
}

// Returns the slot of a new system file table entry, or -1.
int Dos::new_sft() {
    for (size_t i = 0; i < sft_.size(); ++i)
        if (!sft_[i]) {
            sft_[i] = std::make_unique<SftEntry>();
            return static_cast<int>(i);
        }
    if (sft_.size() >= SFT_SIZE) return -1;
    sft_.push_back(std::make_unique<SftEntry>());
    return static_cast<int>(sft_.size() - 1);
}

int Dos::free_jft_slot(uint16_t psp) {
    for (uint16_t h = 0; h < JFT_SIZE; ++h)
        if (jft_get(psp, h) == 0xFF) return h;
    return -1;
}

Dos::SftEntry* Dos::handle_entry(uint16_t h) {
    uint16_t s = jft_get(current_psp(), h);
    if (s == 0xFF || s >= sft_.size() || !sft_[s]) return nullptr;
    return sft_[s].get();
}

size_t Dos::open_file_count() const {
    size_t n = 0;
    for (const auto& e : sft_)
        if (e && e->device == Device::None) ++n;
    return n;
}

void Dos::sft_release(uint8_t index) {
    if (index >= sft_.size() || !sft_[index]) return;
    SftEntry& e = *sft_[index];
    if (--e.refs > 0 || e.device != Device::None) return;
    if (e.fd >= 0) {
        ::close(e.fd);
        if (e.time_set)
            set_host_time(e.host_path, e.set_date, e.set_time);
        else if (e.written)
            set_host_time(e.host_path, dos_date(m_.clock()), dos_time(m_.clock()));
    }
    sft_[index].reset();
}

void Dos::close_all_handles(uint16_t psp) {
    for (uint16_t h = 0; h < JFT_SIZE; ++h) {
        uint16_t s = jft_get(psp, h);
        if (s == 0xFF) continue;
        jft_set(psp, h, 0xFF);
        sft_release(static_cast<uint8_t>(s));
    }
}

void Dos::init_standard_handles() {
    Device devs[3] = {Device::Con, Device::Aux, Device::Prn};
    for (Device d : devs) {
        int s = new_sft();
        sft_[s]->device = d;
        sft_[s]->mode = 2;
    }
    uint16_t psp = current_psp();
    const uint8_t std_sft[5] = {0, 0, 0, 1, 2};
    for (uint16_t h = 0; h < 5; ++h) {
        jft_set(psp, h, std_sft[h]);
        sft_[std_sft[h]]->refs++;
    }
}

namespace {

// Consume `growth` bytes of the drive's free space; returns how many of them
// fit.
int64_t take_space(int64_t& free_bytes, int64_t growth) {
    if (free_bytes < 0 || growth <= 0) return growth;
    int64_t got = std::min(growth, free_bytes);
    free_bytes -= got;
    return got;
}

}  // namespace

// Open a device or a host file into a new handle.
void Dos::open_into_handle(pc::Regs& r, const Resolved& res, uint8_t mode, int fd) {
    int s = new_sft();
    int h = free_jft_slot(current_psp());
    if (s < 0 || h < 0) {
        if (s >= 0) sft_[s].reset();
        if (fd >= 0) ::close(fd);
        return fail(r, E_TOO_MANY_FILES);
    }
    SftEntry& e = *sft_[s];
    e.refs = 1;
    e.device = res.device;
    e.fd = fd;
    e.mode = mode;
    e.drive = res.drive;
    e.dos_path = res.dos_path;
    e.host_path = res.host;
    jft_set(current_psp(), static_cast<uint16_t>(h), static_cast<uint8_t>(s));
    r.ax = static_cast<uint16_t>(h);
    ok(r);
}

// A device opened by name shares nothing with the standard handles: it is a
// new entry for the same device.
void Dos::create(pc::Regs& r, bool must_be_new) {
    std::string name = m_.read_asciz(r.ds, r.dx);
    Resolved res;
    uint16_t e = resolve(name, res);
    if (e) return fail(r, e);
    if (res.device != Device::None) return open_into_handle(r, res, 2, -1);
    if (res.name.empty() || res.is_dir) return fail(r, E_ACCESS_DENIED);
    if (res.exists && must_be_new) return fail(r, E_FILE_EXISTS);
    if (drives_[res.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    if (res.exists && host_readonly(res.host)) return fail(r, E_ACCESS_DENIED);
    int64_t& free_bytes = drives_[res.drive].free_bytes;
    if (res.exists && free_bytes >= 0) {
        struct stat st;
        if (stat(res.host.c_str(), &st) == 0) free_bytes += st.st_size;
    }
    int fd = ::open(res.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(r, E_ACCESS_DENIED);
    uint8_t attr = r.cx & (ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
    attrs_[res.host] = static_cast<uint8_t>((attr & ~ATTR_READONLY) | ATTR_ARCHIVE);
    if (attr & ATTR_READONLY) fchmod(fd, 0444);
    Resolved opened = res;
    opened.exists = true;
    open_into_handle(r, opened, 2, fd);
    if (r.flags & pc::FLAG_CF) return;
    handle_entry(r.ax)->written = true;
}

// 3Ch: create or truncate DS:DX with attributes CX; AX = handle.
void Dos::dos_3Ch_create(pc::Regs& r) { create(r, false); }

// 5Bh: create DS:DX only when it does not exist yet.
void Dos::dos_5Bh_create_new(pc::Regs& r) { create(r, true); }

// 3Dh: open DS:DX, AL = access (0 read, 1 write, 2 both; sharing bits
// ignored).
void Dos::dos_3Dh_open(pc::Regs& r) {
    uint8_t mode = r.al & 7;
    if (mode > 2) return fail(r, E_INVALID_ACCESS);
    std::string name = m_.read_asciz(r.ds, r.dx);
    Resolved res;
    uint16_t e = resolve(name, res);
    if (e) return fail(r, e);
    if (res.device != Device::None) return open_into_handle(r, res, mode, -1);
    if (res.name.empty() || res.is_dir) return fail(r, E_ACCESS_DENIED);
    if (!res.exists) return fail(r, E_FILE_NOT_FOUND);
    if (mode != 0 && host_readonly(res.host)) return fail(r, E_ACCESS_DENIED);
    int fd = ::open(res.host.c_str(), (mode == 0 ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return fail(r, E_ACCESS_DENIED);
    open_into_handle(r, res, mode, fd);
}

// 3Eh: close BX.
void Dos::dos_3Eh_close(pc::Regs& r) {
    uint16_t s = jft_get(current_psp(), r.bx);
    if (s == 0xFF || !handle_entry(r.bx)) return fail(r, E_INVALID_HANDLE);
    jft_set(current_psp(), r.bx, 0xFF);
    sft_release(static_cast<uint8_t>(s));
    ok(r);
}

// 3Fh: read CX bytes from BX to DS:DX; AX = bytes read.
void Dos::dos_3Fh_read(pc::Regs& r) {
    SftEntry* e = handle_entry(r.bx);
    if (!e) return fail(r, E_INVALID_HANDLE);
    if (e->mode == 1) return fail(r, E_ACCESS_DENIED);
    if (e->device == Device::Con) {
        r.ax = con_read(r.ds, r.dx, r.cx);
        return ok(r);
    }
    if (e->device != Device::None) {
        r.ax = 0;
        return ok(r);
    }
    if (r.cx == 0) {
        r.ax = 0;
        return ok(r);
    }
    int64_t size = file_size(e->fd);
    int64_t avail = std::max<int64_t>(0, std::min<int64_t>(r.cx, size - static_cast<int64_t>(e->pos)));
    if (!fail_reads_path_.empty() && e->dos_path == fail_reads_path_ && avail > 0 &&
        e->pos + static_cast<uint64_t>(avail) > fail_reads_after_)
        return fail(r, E_READ_FAULT);
    uint8_t* dst = m_.host_pointer(r.ds, r.dx, r.cx);
    ssize_t got = avail > 0 ? pread(e->fd, dst, static_cast<size_t>(avail), e->pos) : 0;
    if (got < 0) return fail(r, E_READ_FAULT);
    e->pos += static_cast<uint32_t>(got);
    r.ax = static_cast<uint16_t>(got);
    ok(r);
}

// 40h: write CX bytes from DS:DX to BX; AX = bytes written.  CX = 0 cuts the
// file at the current position.
void Dos::dos_40h_write(pc::Regs& r) {
    SftEntry* e = handle_entry(r.bx);
    if (!e) return fail(r, E_INVALID_HANDLE);
    if (e->mode == 0) return fail(r, E_ACCESS_DENIED);
    if (e->device == Device::Con) {
        check_ctrl_c();
        const uint8_t* src = m_.host_pointer(r.ds, r.dx, r.cx);
        m_.console_write(reinterpret_cast<const char*>(src), r.cx);
        r.ax = r.cx;
        return ok(r);
    }
    if (e->device != Device::None) {
        m_.check_range(r.ds, r.dx, r.cx);
        r.ax = r.cx;
        return ok(r);
    }
    Drive& d = drives_[e->drive];
    if (d.write_protected) return fail(r, E_WRITE_PROTECTED);
    if (fail_next_write_ || (!fail_writes_path_.empty() && e->dos_path == fail_writes_path_)) {
        fail_next_write_ = false;
        return fail(r, E_WRITE_FAULT);
    }
    int64_t size = file_size(e->fd);
    if (r.cx == 0) {
        if (d.free_bytes >= 0) {
            if (e->pos < size)
                d.free_bytes += size - e->pos;
            else
                take_space(d.free_bytes, e->pos - size);
        }
        if (ftruncate(e->fd, e->pos) != 0) return fail(r, E_WRITE_FAULT);
        e->written = true;
        r.ax = 0;
        return ok(r);
    }
    const uint8_t* src = m_.host_pointer(r.ds, r.dx, r.cx);
    int64_t end = static_cast<int64_t>(e->pos) + r.cx;
    int64_t n = r.cx;
    if (end > 0x7FFFFFFF) n = std::max<int64_t>(0, 0x7FFFFFFF - static_cast<int64_t>(e->pos));
    int64_t growth = static_cast<int64_t>(e->pos) + n - size;
    if (growth > 0) {
        int64_t got = take_space(d.free_bytes, growth);
        n -= growth - got;
        if (n < 0) n = 0;
    }
    ssize_t put = n > 0 ? pwrite(e->fd, src, static_cast<size_t>(n), e->pos) : 0;
    if (put < 0) return fail(r, E_WRITE_FAULT);
    e->pos += static_cast<uint32_t>(put);
    e->written = true;
    r.ax = static_cast<uint16_t>(put);
    ok(r);
}

// 42h: move the position of BX by CX:DX from the start (AL=0), the current
// position (1) or the end (2); DX:AX = new position.
void Dos::dos_42h_seek(pc::Regs& r) {
    SftEntry* e = handle_entry(r.bx);
    if (!e) return fail(r, E_INVALID_HANDLE);
    if (r.al > 2) return fail(r, E_INVALID_FUNCTION);
    uint32_t off = static_cast<uint32_t>(r.cx) << 16 | r.dx;
    uint32_t base = 0;
    if (e->device == Device::None) {
        if (r.al == 1) base = e->pos;
        if (r.al == 2) base = static_cast<uint32_t>(file_size(e->fd));
        e->pos = base + off;  // DOS wraps around instead of refusing
    }
    r.ax = e->pos & 0xFFFF;
    r.dx = static_cast<uint16_t>(e->pos >> 16);
    ok(r);
}

// 41h: delete DS:DX.
void Dos::dos_41h_delete(pc::Regs& r) {
    Resolved res;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), res);
    if (e) return fail(r, e);
    if (res.device != Device::None || res.is_dir || res.name.empty()) return fail(r, E_ACCESS_DENIED);
    if (!res.exists) return fail(r, E_FILE_NOT_FOUND);
    if (drives_[res.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    if (host_readonly(res.host)) return fail(r, E_ACCESS_DENIED);
    struct stat st;
    int64_t& free_bytes = drives_[res.drive].free_bytes;
    if (free_bytes >= 0 && stat(res.host.c_str(), &st) == 0) free_bytes += st.st_size;
    if (unlink(res.host.c_str()) != 0) return fail(r, E_ACCESS_DENIED);
    attrs_.erase(res.host);
    ok(r);
}

// 43h: get (AL=0) or set (AL=1) the attributes CX of DS:DX.
void Dos::dos_43h_attributes(pc::Regs& r) {
    Resolved res;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), res);
    if (e) return fail(r, e);
    if (res.name.empty()) return fail(r, E_PATH_NOT_FOUND);
    if (!res.exists) return fail(r, E_FILE_NOT_FOUND);
    if (r.al == 0) {
        r.cx = host_attributes(res.host);
        r.ax = r.cx;
        return ok(r);
    }
    if (r.al != 1) return fail(r, E_INVALID_FUNCTION);
    if (r.cx & (ATTR_VOLUME | ATTR_DIRECTORY | 0xC0)) return fail(r, E_ACCESS_DENIED);
    if (drives_[res.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    attrs_[res.host] = static_cast<uint8_t>(r.cx & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE));
    if (!res.is_dir) {
        struct stat st;
        if (stat(res.host.c_str(), &st) == 0) {
            mode_t mode = st.st_mode & 07777;
            mode = (r.cx & ATTR_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
            chmod(res.host.c_str(), mode);
        }
    }
    ok(r);
}

// 56h: rename DS:DX to ES:DI (files may move between directories of one
// drive; directories only change name).
void Dos::dos_56h_rename(pc::Regs& r) {
    Resolved from, to;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), from);
    if (e) return fail(r, e);
    e = resolve(m_.read_asciz(r.es, r.di), to);
    if (e) return fail(r, e);
    if (from.drive != to.drive) return fail(r, E_NOT_SAME_DEVICE);
    if (from.name.empty() || to.name.empty() || from.device != Device::None || to.device != Device::None)
        return fail(r, E_ACCESS_DENIED);
    if (!from.exists) return fail(r, E_FILE_NOT_FOUND);
    if (to.exists) return fail(r, E_ACCESS_DENIED);
    if (from.is_dir && from.parent_host != to.parent_host) return fail(r, E_ACCESS_DENIED);
    if (drives_[from.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    if (rename(from.host.c_str(), to.host.c_str()) != 0) return fail(r, E_ACCESS_DENIED);
    auto it = attrs_.find(from.host);
    if (it != attrs_.end()) {
        attrs_[to.host] = it->second;
        attrs_.erase(from.host);
    }
    for (auto& s : sft_)
        if (s && s->host_path == from.host) {
            s->host_path = to.host;
            s->dos_path = to.dos_path;
        }
    ok(r);
}

// 57h: date (DX) and time (CX) of the file BX; AL=0 get, AL=1 set.
void Dos::dos_57h_file_time(pc::Regs& r) {
    SftEntry* e = handle_entry(r.bx);
    if (!e) return fail(r, E_INVALID_HANDLE);
    if (r.al == 0) {
        if (e->device != Device::None) {
            r.dx = dos_date(m_.clock());
            r.cx = dos_time(m_.clock());
        } else if (e->time_set) {
            r.dx = e->set_date;
            r.cx = e->set_time;
        } else {
            struct stat st;
            fstat(e->fd, &st);
            to_dos_time(st.st_mtime, r.dx, r.cx);
        }
        return ok(r);
    }
    if (r.al != 1) return fail(r, E_INVALID_FUNCTION);
    if (e->device != Device::None) return ok(r);
    if (drives_[e->drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    e->time_set = true;
    e->set_date = r.dx;
    e->set_time = r.cx;
    set_host_time(e->host_path, r.dx, r.cx);
    ok(r);
}

// 39h: make directory DS:DX.
void Dos::dos_39h_mkdir(pc::Regs& r) {
    Resolved res;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), res);
    if (e) return fail(r, e);
    if (res.name.empty() || res.exists || res.device != Device::None) return fail(r, E_ACCESS_DENIED);
    if (drives_[res.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    if (mkdir(res.host.c_str(), 0755) != 0) return fail(r, E_ACCESS_DENIED);
    ok(r);
}

// 3Ah: remove directory DS:DX (empty, and no drive's current directory).
void Dos::dos_3Ah_rmdir(pc::Regs& r) {
    Resolved res;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), res);
    if (e) return fail(r, e);
    if (res.name.empty()) return fail(r, E_ACCESS_DENIED);
    if (!res.exists || !res.is_dir) return fail(r, E_PATH_NOT_FOUND);
    std::string rel = res.dos_path.substr(3);
    const std::string& cwd = drives_[res.drive].cwd;
    if (cwd == rel) return fail(r, E_CURRENT_DIRECTORY);
    if (drives_[res.drive].write_protected) return fail(r, E_WRITE_PROTECTED);
    if (rmdir(res.host.c_str()) != 0) return fail(r, E_ACCESS_DENIED);
    attrs_.erase(res.host);
    ok(r);
}

// 44h: IOCTL.  00h device information of BX, 01h set it, 08h removable media
// of drive BL, 09h remote drive.
void Dos::dos_44h_ioctl(pc::Regs& r) {
    switch (r.al) {
    case 0x00:
    case 0x01: {
        SftEntry* e = handle_entry(r.bx);
        if (!e) return fail(r, E_INVALID_HANDLE);
        if (r.al == 1) return ok(r);
        switch (e->device) {
        case Device::Con: r.dx = 0x80D3; break;
        case Device::Nul: r.dx = 0x8084; break;
        case Device::Aux:
        case Device::Prn: r.dx = 0x80C0; break;
        case Device::None: r.dx = static_cast<uint16_t>(e->drive | (e->written ? 0 : 0x40)); break;
        }
        r.ax = r.dx;
        return ok(r);
    }
    case 0x08:
    case 0x09: {
        int d = r.bl == 0 ? cur_drive_ : r.bl - 1;
        if (d < 0 || d >= 26 || drives_[d].host.empty()) return fail(r, E_INVALID_DRIVE);
        if (r.al == 8)
            r.ax = d < 2 ? 0 : 1;
        else
            r.dx = 0;
        return ok(r);
    }
    default:
        return fail(r, E_INVALID_FUNCTION);
    }
}

// 45h: duplicate BX.
void Dos::dos_45h_dup(pc::Regs& r) {
    uint16_t s = jft_get(current_psp(), r.bx);
    if (s == 0xFF || !handle_entry(r.bx)) return fail(r, E_INVALID_HANDLE);
    int h = free_jft_slot(current_psp());
    if (h < 0) return fail(r, E_TOO_MANY_FILES);
    jft_set(current_psp(), static_cast<uint16_t>(h), static_cast<uint8_t>(s));
    sft_[s]->refs++;
    r.ax = static_cast<uint16_t>(h);
    ok(r);
}

// 46h: make CX refer to what BX does.
void Dos::dos_46h_force_dup(pc::Regs& r) {
    uint16_t s = jft_get(current_psp(), r.bx);
    if (s == 0xFF || !handle_entry(r.bx) || r.cx >= JFT_SIZE) return fail(r, E_INVALID_HANDLE);
    if (r.cx == r.bx) return ok(r);
    uint16_t old = jft_get(current_psp(), r.cx);
    if (old != 0xFF) sft_release(static_cast<uint8_t>(old));
    jft_set(current_psp(), r.cx, static_cast<uint8_t>(s));
    sft_[s]->refs++;
    ok(r);
}

// 60h: the canonical form of the path DS:SI ("C:\DIR\NAME.EXT") into ES:DI
// (128 bytes); see Dos::canonical.  Errors: 02h for an empty name, a bare
// drive or a directory part that is no DOS name, 03h for a bad drive, a last
// part that is no DOS name or ".." above the root.
void Dos::dos_60h_truename(pc::Regs& r) {
    std::string name;
    uint16_t e = canonical(m_.read_asciz(r.ds, r.si), name);
    if (e) return fail(r, e);
    m_.write_asciz(r.es, r.di, name);
    r.ax = 0;
    ok(r);
}

// 68h: commit file BX (every write reaches the host at once).
void Dos::dos_68h_commit(pc::Regs& r) {
    if (!handle_entry(r.bx)) return fail(r, E_INVALID_HANDLE);
    ok(r);
}

}  // namespace sim
