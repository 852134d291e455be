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

#include "sim/dos.h"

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

}  // namespace

uint8_t Dos::host_attributes(Machine& m, const std::string& host_path) {
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) return 0;
    uint8_t a;
    auto it = m.attrs_.find(host_path);
    if (S_ISDIR(st.st_mode)) {
        a = ATTR_DIRECTORY | (it != m.attrs_.end() ? it->second : 0);
    } else {
        a = it != m.attrs_.end() ? it->second : static_cast<uint8_t>(ATTR_ARCHIVE);
        if (!(st.st_mode & S_IWUSR)) a |= ATTR_READONLY;
    }
    return a;
}

void Dos::set_host_time(const std::string& host_path, uint16_t date, uint16_t time) {
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = from_dos_time(date, time);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    utimensat(AT_FDCWD, host_path.c_str(), ts, 0);
}

namespace {

// Returns the slot of a new system file table entry, or -1.
int new_sft(std::vector<std::unique_ptr<Machine::SftEntry>>& sft) {
    for (size_t i = 0; i < sft.size(); ++i)
        if (!sft[i]) {
            sft[i] = std::make_unique<Machine::SftEntry>();
            return static_cast<int>(i);
        }
    if (sft.size() >= SFT_SIZE) return -1;
    sft.push_back(std::make_unique<Machine::SftEntry>());
    return static_cast<int>(sft.size() - 1);
}

int free_jft_slot(Machine& m, uint16_t psp) {
    for (uint16_t h = 0; h < JFT_SIZE; ++h)
        if (Dos::jft_get(m, psp, h) == 0xFF) return h;
    return -1;
}

}  // namespace

Machine::SftEntry* Dos::handle_entry(Machine& m, uint16_t h) {
    uint16_t s = jft_get(m, m.current_psp(), h);
    if (s == 0xFF || s >= m.sft_.size() || !m.sft_[s]) return nullptr;
    return m.sft_[s].get();
}

size_t Machine::open_file_count() const {
    size_t n = 0;
    for (const auto& e : sft_)
        if (e && e->device == Device::None) ++n;
    return n;
}

void Dos::sft_release(Machine& m, uint8_t index) {
    if (index >= m.sft_.size() || !m.sft_[index]) return;
    Machine::SftEntry& e = *m.sft_[index];
    if (--e.refs > 0 || e.device != Device::None) return;
    if (e.fd >= 0) {
        ::close(e.fd);
        if (e.time_set)
            set_host_time(e.host_path, e.set_date, e.set_time);
        else if (e.written)
            set_host_time(e.host_path, dos_date(m.clock_), dos_time(m.clock_));
    }
    m.sft_[index].reset();
}

void Dos::close_all_handles(Machine& m, uint16_t psp) {
    for (uint16_t h = 0; h < JFT_SIZE; ++h) {
        uint16_t s = jft_get(m, psp, h);
        if (s == 0xFF) continue;
        jft_set(m, psp, h, 0xFF);
        sft_release(m, static_cast<uint8_t>(s));
    }
}

void Dos::init_standard_handles(Machine& m) {
    Device devs[3] = {Device::Con, Device::Aux, Device::Prn};
    for (Device d : devs) {
        int s = new_sft(m.sft_);
        m.sft_[s]->device = d;
        m.sft_[s]->mode = 2;
    }
    uint16_t psp = m.current_psp();
    const uint8_t std_sft[5] = {0, 0, 0, 1, 2};
    for (uint16_t h = 0; h < 5; ++h) {
        jft_set(m, psp, h, std_sft[h]);
        m.sft_[std_sft[h]]->refs++;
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

void Dos::install_files(Machine& m) {
    // Open a device or a host file into a new handle.
    auto open_into_handle = [&m](pc::Regs& r, const Resolved& res, uint8_t mode, int fd) {
        int s = new_sft(m.sft_);
        int h = free_jft_slot(m, m.current_psp());
        if (s < 0 || h < 0) {
            if (s >= 0) m.sft_[s].reset();
            if (fd >= 0) ::close(fd);
            return fail(m, r, E_TOO_MANY_FILES);
        }
        Machine::SftEntry& e = *m.sft_[s];
        e.refs = 1;
        e.device = res.device;
        e.fd = fd;
        e.mode = mode;
        e.drive = res.drive;
        e.dos_path = res.dos_path;
        e.host_path = res.host;
        jft_set(m, m.current_psp(), static_cast<uint16_t>(h), static_cast<uint8_t>(s));
        r.ax = static_cast<uint16_t>(h);
        ok(r);
    };
    // A device opened by name shares nothing with the standard handles: it
    // is a new entry for the same device.
    auto device_entry = [](const Resolved& res) { return res.device != Device::None; };

    auto create = [&m, open_into_handle, device_entry](pc::Regs& r, bool must_be_new) {
        std::string name = m.read_asciz(r.ds, r.dx);
        Resolved res;
        uint16_t e = resolve(m, name, res);
        if (e) return fail(m, r, e);
        if (device_entry(res)) return open_into_handle(r, res, 2, -1);
        if (res.name.empty() || res.is_dir) return fail(m, r, E_ACCESS_DENIED);
        if (res.exists && must_be_new) return fail(m, r, E_FILE_EXISTS);
        if (m.drives_[res.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (res.exists && host_readonly(res.host)) return fail(m, r, E_ACCESS_DENIED);
        int64_t& free_bytes = m.drives_[res.drive].free_bytes;
        if (res.exists && free_bytes >= 0) {
            struct stat st;
            if (stat(res.host.c_str(), &st) == 0) free_bytes += st.st_size;
        }
        int fd = ::open(res.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return fail(m, r, E_ACCESS_DENIED);
        uint8_t attr = r.cx & (ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
        m.attrs_[res.host] = static_cast<uint8_t>((attr & ~ATTR_READONLY) | ATTR_ARCHIVE);
        if (attr & ATTR_READONLY) fchmod(fd, 0444);
        Resolved opened = res;
        opened.exists = true;
        open_into_handle(r, opened, 2, fd);
        if (r.flags & pc::FLAG_CF) return;
        handle_entry(m, r.ax)->written = true;
    };
    // 3Ch: create or truncate DS:DX with attributes CX; AX = handle.
    m.set_dos_function(0x3C, [create](pc::Regs& r) { create(r, false); });
    // 5Bh: create DS:DX only when it does not exist yet.
    m.set_dos_function(0x5B, [create](pc::Regs& r) { create(r, true); });

    // 3Dh: open DS:DX, AL = access (0 read, 1 write, 2 both; sharing bits
    // ignored).
    m.set_dos_function(0x3D, [&m, open_into_handle, device_entry](pc::Regs& r) {
        uint8_t mode = r.al & 7;
        if (mode > 2) return fail(m, r, E_INVALID_ACCESS);
        std::string name = m.read_asciz(r.ds, r.dx);
        Resolved res;
        uint16_t e = resolve(m, name, res);
        if (e) return fail(m, r, e);
        if (device_entry(res)) return open_into_handle(r, res, mode, -1);
        if (res.name.empty() || res.is_dir) return fail(m, r, E_ACCESS_DENIED);
        if (!res.exists) return fail(m, r, E_FILE_NOT_FOUND);
        if (mode != 0 && host_readonly(res.host)) return fail(m, r, E_ACCESS_DENIED);
        int fd = ::open(res.host.c_str(), (mode == 0 ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fd < 0) return fail(m, r, E_ACCESS_DENIED);
        open_into_handle(r, res, mode, fd);
    });

    // 3Eh: close BX.
    m.set_dos_function(0x3E, [&m](pc::Regs& r) {
        uint16_t s = jft_get(m, m.current_psp(), r.bx);
        if (s == 0xFF || !handle_entry(m, r.bx)) return fail(m, r, E_INVALID_HANDLE);
        jft_set(m, m.current_psp(), r.bx, 0xFF);
        sft_release(m, static_cast<uint8_t>(s));
        ok(r);
    });

    // 3Fh: read CX bytes from BX to DS:DX; AX = bytes read.
    m.set_dos_function(0x3F, [&m](pc::Regs& r) {
        Machine::SftEntry* e = handle_entry(m, r.bx);
        if (!e) return fail(m, r, E_INVALID_HANDLE);
        if (e->mode == 1) return fail(m, r, E_ACCESS_DENIED);
        if (e->device == Device::Con) {
            r.ax = con_read(m, r.ds, r.dx, r.cx);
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
        if (!m.fail_reads_path_.empty() && e->dos_path == m.fail_reads_path_ && avail > 0 &&
            e->pos + static_cast<uint64_t>(avail) > m.fail_reads_after_)
            return fail(m, r, E_READ_FAULT);
        uint8_t* dst = m.host_pointer(r.ds, r.dx, r.cx);
        ssize_t got = avail > 0 ? pread(e->fd, dst, static_cast<size_t>(avail), e->pos) : 0;
        if (got < 0) return fail(m, r, E_READ_FAULT);
        e->pos += static_cast<uint32_t>(got);
        r.ax = static_cast<uint16_t>(got);
        ok(r);
    });

    // 40h: write CX bytes from DS:DX to BX; AX = bytes written.  CX = 0 cuts
    // the file at the current position.
    m.set_dos_function(0x40, [&m](pc::Regs& r) {
        Machine::SftEntry* e = handle_entry(m, r.bx);
        if (!e) return fail(m, r, E_INVALID_HANDLE);
        if (e->mode == 0) return fail(m, r, E_ACCESS_DENIED);
        if (e->device == Device::Con) {
            const uint8_t* src = m.host_pointer(r.ds, r.dx, r.cx);
            m.console_write(reinterpret_cast<const char*>(src), r.cx);
            r.ax = r.cx;
            return ok(r);
        }
        if (e->device != Device::None) {
            m.check_range(r.ds, r.dx, r.cx);
            r.ax = r.cx;
            return ok(r);
        }
        Machine::Drive& d = m.drives_[e->drive];
        if (d.write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (m.fail_next_write_ || (!m.fail_writes_path_.empty() && e->dos_path == m.fail_writes_path_)) {
            m.fail_next_write_ = false;
            return fail(m, r, E_WRITE_FAULT);
        }
        int64_t size = file_size(e->fd);
        if (r.cx == 0) {
            if (d.free_bytes >= 0) {
                if (e->pos < size)
                    d.free_bytes += size - e->pos;
                else
                    take_space(d.free_bytes, e->pos - size);
            }
            if (ftruncate(e->fd, e->pos) != 0) return fail(m, r, E_WRITE_FAULT);
            e->written = true;
            r.ax = 0;
            return ok(r);
        }
        const uint8_t* src = m.host_pointer(r.ds, r.dx, r.cx);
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
        if (put < 0) return fail(m, r, E_WRITE_FAULT);
        e->pos += static_cast<uint32_t>(put);
        e->written = true;
        r.ax = static_cast<uint16_t>(put);
        ok(r);
    });

    // 42h: move the position of BX by CX:DX from the start (AL=0), the
    // current position (1) or the end (2); DX:AX = new position.
    m.set_dos_function(0x42, [&m](pc::Regs& r) {
        Machine::SftEntry* e = handle_entry(m, r.bx);
        if (!e) return fail(m, r, E_INVALID_HANDLE);
        if (r.al > 2) return fail(m, r, E_INVALID_FUNCTION);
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
    });

    // 41h: delete DS:DX.
    m.set_dos_function(0x41, [&m](pc::Regs& r) {
        Resolved res;
        uint16_t e = resolve(m, m.read_asciz(r.ds, r.dx), res);
        if (e) return fail(m, r, e);
        if (res.device != Device::None || res.is_dir || res.name.empty()) return fail(m, r, E_ACCESS_DENIED);
        if (!res.exists) return fail(m, r, E_FILE_NOT_FOUND);
        if (m.drives_[res.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (host_readonly(res.host)) return fail(m, r, E_ACCESS_DENIED);
        struct stat st;
        int64_t& free_bytes = m.drives_[res.drive].free_bytes;
        if (free_bytes >= 0 && stat(res.host.c_str(), &st) == 0) free_bytes += st.st_size;
        if (unlink(res.host.c_str()) != 0) return fail(m, r, E_ACCESS_DENIED);
        m.attrs_.erase(res.host);
        ok(r);
    });

    // 43h: get (AL=0) or set (AL=1) the attributes CX of DS:DX.
    m.set_dos_function(0x43, [&m](pc::Regs& r) {
        Resolved res;
        uint16_t e = resolve(m, m.read_asciz(r.ds, r.dx), res);
        if (e) return fail(m, r, e);
        if (res.name.empty()) return fail(m, r, E_PATH_NOT_FOUND);
        if (!res.exists) return fail(m, r, E_FILE_NOT_FOUND);
        if (r.al == 0) {
            r.cx = host_attributes(m, res.host);
            r.ax = r.cx;
            return ok(r);
        }
        if (r.al != 1) return fail(m, r, E_INVALID_FUNCTION);
        if (r.cx & (ATTR_VOLUME | ATTR_DIRECTORY | 0xC0)) return fail(m, r, E_ACCESS_DENIED);
        if (m.drives_[res.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        m.attrs_[res.host] = static_cast<uint8_t>(r.cx & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE));
        if (!res.is_dir) {
            struct stat st;
            if (stat(res.host.c_str(), &st) == 0) {
                mode_t mode = st.st_mode & 07777;
                mode = (r.cx & ATTR_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
                chmod(res.host.c_str(), mode);
            }
        }
        ok(r);
    });

    // 56h: rename DS:DX to ES:DI (files may move between directories of one
    // drive; directories only change name).
    m.set_dos_function(0x56, [&m](pc::Regs& r) {
        Resolved from, to;
        uint16_t e = resolve(m, m.read_asciz(r.ds, r.dx), from);
        if (e) return fail(m, r, e);
        e = resolve(m, m.read_asciz(r.es, r.di), to);
        if (e) return fail(m, r, e);
        if (from.drive != to.drive) return fail(m, r, E_NOT_SAME_DEVICE);
        if (from.name.empty() || to.name.empty() || from.device != Device::None || to.device != Device::None)
            return fail(m, r, E_ACCESS_DENIED);
        if (!from.exists) return fail(m, r, E_FILE_NOT_FOUND);
        if (to.exists) return fail(m, r, E_ACCESS_DENIED);
        if (from.is_dir && from.parent_host != to.parent_host) return fail(m, r, E_ACCESS_DENIED);
        if (m.drives_[from.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (rename(from.host.c_str(), to.host.c_str()) != 0) return fail(m, r, E_ACCESS_DENIED);
        auto it = m.attrs_.find(from.host);
        if (it != m.attrs_.end()) {
            m.attrs_[to.host] = it->second;
            m.attrs_.erase(from.host);
        }
        for (auto& s : m.sft_)
            if (s && s->host_path == from.host) {
                s->host_path = to.host;
                s->dos_path = to.dos_path;
            }
        ok(r);
    });

    // 57h: date (DX) and time (CX) of the file BX; AL=0 get, AL=1 set.
    m.set_dos_function(0x57, [&m](pc::Regs& r) {
        Machine::SftEntry* e = handle_entry(m, r.bx);
        if (!e) return fail(m, r, E_INVALID_HANDLE);
        if (r.al == 0) {
            if (e->device != Device::None) {
                r.dx = dos_date(m.clock_);
                r.cx = dos_time(m.clock_);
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
        if (r.al != 1) return fail(m, r, E_INVALID_FUNCTION);
        if (e->device != Device::None) return ok(r);
        if (m.drives_[e->drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        e->time_set = true;
        e->set_date = r.dx;
        e->set_time = r.cx;
        set_host_time(e->host_path, r.dx, r.cx);
        ok(r);
    });

    // 39h: make directory DS:DX.
    m.set_dos_function(0x39, [&m](pc::Regs& r) {
        Resolved res;
        uint16_t e = resolve(m, m.read_asciz(r.ds, r.dx), res);
        if (e) return fail(m, r, e);
        if (res.name.empty() || res.exists || res.device != Device::None) return fail(m, r, E_ACCESS_DENIED);
        if (m.drives_[res.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (mkdir(res.host.c_str(), 0755) != 0) return fail(m, r, E_ACCESS_DENIED);
        ok(r);
    });

    // 3Ah: remove directory DS:DX (empty, and no drive's current directory).
    m.set_dos_function(0x3A, [&m](pc::Regs& r) {
        Resolved res;
        uint16_t e = resolve(m, m.read_asciz(r.ds, r.dx), res);
        if (e) return fail(m, r, e);
        if (res.name.empty()) return fail(m, r, E_ACCESS_DENIED);
        if (!res.exists || !res.is_dir) return fail(m, r, E_PATH_NOT_FOUND);
        std::string rel = res.dos_path.substr(3);
        const std::string& cwd = m.drives_[res.drive].cwd;
        if (cwd == rel) return fail(m, r, E_CURRENT_DIRECTORY);
        if (m.drives_[res.drive].write_protected) return fail(m, r, E_WRITE_PROTECTED);
        if (rmdir(res.host.c_str()) != 0) return fail(m, r, E_ACCESS_DENIED);
        m.attrs_.erase(res.host);
        ok(r);
    });

    // 3Bh: change the current directory of a drive to DS:DX.
    m.set_dos_function(0x3B, [&m](pc::Regs& r) {
        std::string path = m.read_asciz(r.ds, r.dx);
        // "SUB\" names SUB; "\" and "C:\" stay the root.
        if (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
            !(path.size() == 3 && path[1] == ':'))
            path.pop_back();
        Resolved res;
        uint16_t e = resolve(m, path, res);
        if (e) return fail(m, r, e);
        if (!res.exists || !res.is_dir) return fail(m, r, E_PATH_NOT_FOUND);
        std::string rel = res.name.empty() ? "" : res.dos_path.substr(3);
        if (rel.size() > 63) return fail(m, r, E_PATH_NOT_FOUND);
        m.drives_[res.drive].cwd = rel;
        ok(r);
    });

    // 47h: current directory of drive DL (0 default, 1 A:) into DS:SI, without
    // drive and leading backslash.
    m.set_dos_function(0x47, [&m](pc::Regs& r) {
        int d = r.dl == 0 ? m.cur_drive_ : r.dl - 1;
        if (d < 0 || d >= 26 || m.drives_[d].host.empty()) return fail(m, r, E_INVALID_DRIVE);
        m.write_asciz(r.ds, r.si, m.drives_[d].cwd);
        r.ax = 0x0100;
        ok(r);
    });

    // 0Eh: select drive DL (0 = A:); AL = number of drive letters.
    m.set_dos_function(0x0E, [&m](pc::Regs& r) {
        if (r.dl < 26 && !m.drives_[r.dl].host.empty()) m.cur_drive_ = r.dl;
        int last = 4;
        for (int d = 0; d < 26; ++d)
            if (!m.drives_[d].host.empty()) last = std::max(last, d);
        r.al = static_cast<uint8_t>(last + 1);
    });
    // 19h: AL = current drive (0 = A:).
    m.set_dos_function(0x19, [&m](pc::Regs& r) { r.al = static_cast<uint8_t>(m.cur_drive_); });

    // 36h: free space of drive DL (0 default): AX sectors per cluster, BX
    // free clusters, CX bytes per sector, DX clusters; AX=FFFFh for a bad
    // drive.  A drive without a limit shows 100 MB free.
    m.set_dos_function(0x36, [&m](pc::Regs& r) {
        int d = r.dl == 0 ? m.cur_drive_ : r.dl - 1;
        if (d < 0 || d >= 26 || m.drives_[d].host.empty()) {
            r.ax = 0xFFFF;
            return;
        }
        int64_t free_bytes = m.drives_[d].free_bytes;
        if (free_bytes < 0) {
            r.ax = 8;
            r.bx = 25600;
            r.cx = 512;
            r.dx = 65000;
        } else {
            r.ax = 1;
            r.bx = static_cast<uint16_t>(std::min<int64_t>(free_bytes / 512, 0xFFFF));
            r.cx = 512;
            r.dx = 0xFFFF;
        }
    });

    // 44h: IOCTL.  00h device information of BX, 01h set it, 08h removable
    // media of drive BL, 09h remote drive.
    m.set_dos_function(0x44, [&m](pc::Regs& r) {
        switch (r.al) {
        case 0x00:
        case 0x01: {
            Machine::SftEntry* e = handle_entry(m, r.bx);
            if (!e) return fail(m, r, E_INVALID_HANDLE);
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
            int d = r.bl == 0 ? m.cur_drive_ : r.bl - 1;
            if (d < 0 || d >= 26 || m.drives_[d].host.empty()) return fail(m, r, E_INVALID_DRIVE);
            if (r.al == 8)
                r.ax = d < 2 ? 0 : 1;
            else
                r.dx = 0;
            return ok(r);
        }
        default:
            return fail(m, r, E_INVALID_FUNCTION);
        }
    });

    // 45h: duplicate BX; 46h: make CX refer to what BX does.
    m.set_dos_function(0x45, [&m](pc::Regs& r) {
        uint16_t s = jft_get(m, m.current_psp(), r.bx);
        if (s == 0xFF || !handle_entry(m, r.bx)) return fail(m, r, E_INVALID_HANDLE);
        int h = free_jft_slot(m, m.current_psp());
        if (h < 0) return fail(m, r, E_TOO_MANY_FILES);
        jft_set(m, m.current_psp(), static_cast<uint16_t>(h), static_cast<uint8_t>(s));
        m.sft_[s]->refs++;
        r.ax = static_cast<uint16_t>(h);
        ok(r);
    });
    m.set_dos_function(0x46, [&m](pc::Regs& r) {
        uint16_t s = jft_get(m, m.current_psp(), r.bx);
        if (s == 0xFF || !handle_entry(m, r.bx) || r.cx >= JFT_SIZE) return fail(m, r, E_INVALID_HANDLE);
        if (r.cx == r.bx) return ok(r);
        uint16_t old = jft_get(m, m.current_psp(), r.cx);
        if (old != 0xFF) sft_release(m, static_cast<uint8_t>(old));
        jft_set(m, m.current_psp(), r.cx, static_cast<uint8_t>(s));
        m.sft_[s]->refs++;
        ok(r);
    });
    // 60h: the canonical form of the path DS:SI ("C:\DIR\NAME.EXT") into
    // ES:DI (128 bytes); see Dos::canonical.  Errors: 02h for an empty
    // name, a bare drive or a directory part that is no DOS name, 03h for
    // a bad drive, a last part that is no DOS name or ".." above the root.
    m.set_dos_function(0x60, [&m](pc::Regs& r) {
        std::string name;
        uint16_t e = canonical(m, m.read_asciz(r.ds, r.si), name);
        if (e) return fail(m, r, e);
        m.write_asciz(r.es, r.di, name);
        r.ax = 0;
        ok(r);
    });
    // 68h: commit file BX (every write reaches the host at once).
    m.set_dos_function(0x68, [&m](pc::Regs& r) {
        if (!handle_entry(m, r.bx)) return fail(m, r, E_INVALID_HANDLE);
        ok(r);
    });
}

}  // namespace sim
