// The pakr command: SOURCE [DEST], SOURCE written as an SZDD compressed
// file.  DEST defaults to SOURCE's compressed name beside it (HZTUNE.EXE ->
// HZTUNE.EX_); the header's stored character always comes from SOURCE's name.
//
// The file is written under a temporary name in DEST's directory and renamed
// over DEST only when complete, so a failure never leaves a truncated DEST
// where a good file stood.  DEST gets SOURCE's modification time.
//
// Only a regular file is ever replaced, and only one the user may write: a
// DEST that is a directory, a symbolic link, a FIFO, a socket or a device
// node, or a regular file without write permission, is refused before
// anything is written, and checked again right before the rename (which
// then never takes the place of something that appeared meanwhile).  For
// root, who may write anything, "may write" means that the file has a
// write permission bit at all, as rm and cp understand a read-only file.
//
// Exit codes: 0 done, 1 a file could not be read or written, 2 bad usage.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/pakr/pakr.h"

namespace pakr {

namespace {

const char USAGE[] =
    "usage: pakr SOURCE [DEST]\n"
    "Writes SOURCE as an SZDD compressed file, by default under its compressed\n"
    "name beside it: the extension's last character becomes \"_\" (HZTUNE.EXE ->\n"
    "HZTUNE.EX_), a shorter extension gets \"_\" appended, a name without one \"._\".\n";

// The temporary file while it is being written, for remove_temp().
char g_temp[4096];

// Errors of our own beside the errno values: what DEST is, when it is
// something pakr does not replace.
enum { E_SYMLINK = -1, E_FIFO = -2, E_SOCKET = -3, E_CHARDEV = -4, E_BLOCKDEV = -5, E_OTHER = -6 };

std::string describe(int e) {
    switch (e) {
    case E_SYMLINK: return "a symbolic link, not a regular file";
    case E_FIFO: return "a FIFO, not a regular file";
    case E_SOCKET: return "a socket, not a regular file";
    case E_CHARDEV: return "a character device, not a regular file";
    case E_BLOCKDEV: return "a block device, not a regular file";
    case E_OTHER: return "not a regular file";
    default: return std::strerror(e);
    }
}

int fail(std::FILE* err, const std::string& what, const std::string& name, int e) {
    std::fprintf(err, "pakr: %s %s: %s\n", what.c_str(), name.c_str(), describe(e).c_str());
    return 1;
}

// Reads the whole file; 0 or an errno value.
int read_file(const std::string& path, std::vector<uint8_t>& data, struct stat& st) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        return e;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    if (S_ISREG(st.st_mode)) {
        if (uint64_t(st.st_size) > MAX_INPUT) {
            close(fd);
            return EFBIG;
        }
        data.reserve(size_t(st.st_size));
    }
    uint8_t buf[1 << 16];
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int e = errno;
            close(fd);
            return e;
        }
        if (got == 0) break;
        data.insert(data.end(), buf, buf + got);
        if (data.size() > MAX_INPUT) {
            close(fd);
            return EFBIG;
        }
    }
    close(fd);
    return 0;
}

int write_all(int fd, const uint8_t* p, size_t n) {
    while (n) {
        ssize_t put = write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return ENOSPC;
        p += put;
        n -= size_t(put);
    }
    return 0;
}

// Whether an existing DEST (lstat gave `st`) may be replaced: 0, an errno
// value or one of the E_ codes above.
int replaceable(const std::string& dest, const struct stat& st) {
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: break;
    case S_IFDIR: return EISDIR;
    case S_IFLNK: return E_SYMLINK;
    case S_IFIFO: return E_FIFO;
    case S_IFSOCK: return E_SOCKET;
    case S_IFCHR: return E_CHARDEV;
    case S_IFBLK: return E_BLOCKDEV;
    default: return E_OTHER;
    }
    if (geteuid() == 0) return (st.st_mode & 0222) ? 0 : EACCES;
    return faccessat(AT_FDCWD, dest.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// What DEST is now: 0 when it may be written (it does not exist, or it is
// a regular file that may be replaced); `exists` tells which.
int check_dest(const std::string& dest, bool& exists) {
    struct stat st;
    exists = false;
    if (lstat(dest.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    exists = true;
    return replaceable(dest, st);
}

// Moves the finished temporary file to DEST, which is checked once more
// first.  Where DEST does not exist the move is one that refuses to replace
// anything (renameat2's RENAME_NOREPLACE, or a hard link on file systems
// without it), so that whatever appears there meanwhile is checked too.
int move_into_place(const char* temp, const std::string& dest) {
    for (int tries = 0; tries < 3; tries++) {
        bool exists;
        if (int e = check_dest(dest, exists)) return e;
        if (exists) return rename(temp, dest.c_str()) == 0 ? 0 : errno;
        if (renameat2(AT_FDCWD, temp, AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        if (link(temp, dest.c_str()) == 0) {
            unlink(temp);
            return 0;
        }
        if (errno == EEXIST) continue;
        // Neither way exists here: the check above is all there is.
        return rename(temp, dest.c_str()) == 0 ? 0 : errno;
    }
    return EEXIST;
}

// Writes DEST through a temporary file; 0, an errno value or an E_ code.
int write_file(const std::string& dest, const std::vector<uint8_t>& data, const struct stat& src) {
    bool exists;
    if (int e = check_dest(dest, exists)) return e;
    std::string tmpl = dest + ".pakr-XXXXXX";
    if (tmpl.size() >= sizeof g_temp) return ENAMETOOLONG;
    std::memcpy(g_temp, tmpl.c_str(), tmpl.size() + 1);
    int fd = mkstemp(g_temp);
    if (fd < 0) {
        g_temp[0] = 0;
        return errno;
    }
    mode_t mask = umask(0);
    umask(mask);
    int e = write_all(fd, data.data(), data.size());
    if (!e && fchmod(fd, 0666 & ~mask) != 0) e = errno;
    if (!e) {
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        futimens(fd, times);  // only the date is lost if this fails
    }
    if (!e && fsync(fd) != 0) e = errno;
    if (close(fd) != 0 && !e) e = errno;
    if (!e) e = move_into_place(g_temp, dest);
    if (e) unlink(g_temp);
    g_temp[0] = 0;
    return e;
}

}  // namespace

void remove_temp() {
    if (g_temp[0]) unlink(g_temp);
}

int command(int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::fputs(USAGE, out);
        return 0;
    }
    if (argc < 2 || argc > 3 || !argv[1][0] || (argc == 3 && !argv[2][0])) {
        std::fputs(USAGE, err);
        return 2;
    }
    const std::string source = argv[1];
    const CompressedName cn = compressed_name(source);
    const std::string dest = argc == 3 ? std::string(argv[2]) : cn.name;

    std::vector<uint8_t> data;
    struct stat src_st;
    if (int e = read_file(source, data, src_st)) {
        if (e == EFBIG) {
            std::fprintf(err, "pakr: cannot read %s: larger than the 4 GB an SZDD file can hold\n", source.c_str());
            return 1;
        }
        return fail(err, "cannot read", source, e);
    }
    struct stat dst_st;
    if (dest == source ||
        (stat(dest.c_str(), &dst_st) == 0 && dst_st.st_dev == src_st.st_dev && dst_st.st_ino == src_st.st_ino)) {
        std::fprintf(err, "pakr: %s: the destination is the source itself; give another DEST\n", source.c_str());
        return 1;
    }
    // Refused before the work of compressing.
    bool exists;
    if (int e = check_dest(dest, exists)) return fail(err, "cannot write", dest, e);

    std::vector<uint8_t> packed;
    compress(data.data(), data.size(), packed, cn.stored_char);
    std::vector<uint8_t>().swap(data);

    if (int e = write_file(dest, packed, src_st)) return fail(err, "cannot write", dest, e);
    return 0;
}

}  // namespace pakr
