// pakr SOURCE [DEST]: writes SOURCE as an SZDD compressed file.  DEST
// defaults to SOURCE's compressed name beside it (HZTUNE.EXE -> HZTUNE.EX_);
// the header's stored character always comes from SOURCE's name.
//
// The file is written under a temporary name in DEST's directory and renamed
// over DEST only when complete, so a failure never leaves a truncated DEST
// where a good file stood.  DEST gets SOURCE's modification time.
//
// Exit codes: 0 done, 1 a file could not be read or written, 2 bad usage.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/pakr/pakr.h"

namespace {

const char USAGE[] =
    "usage: pakr SOURCE [DEST]\n"
    "Writes SOURCE as an SZDD compressed file, by default under its compressed\n"
    "name beside it: the extension's last character becomes \"_\" (HZTUNE.EXE ->\n"
    "HZTUNE.EX_), a shorter extension gets \"_\" appended, a name without one \"._\".\n";

// The temporary file, removed when a signal ends the program mid-write.
char g_temp[4096];

void remove_temp_and_die(int sig) {
    if (g_temp[0]) unlink(g_temp);
    signal(sig, SIG_DFL);
    raise(sig);
}

int fail(const std::string& what, const std::string& name, int err) {
    std::fprintf(stderr, "pakr: %s %s: %s\n", what.c_str(), name.c_str(), std::strerror(err));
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
        if (uint64_t(st.st_size) > pakr::MAX_INPUT) {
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
        if (data.size() > pakr::MAX_INPUT) {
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

// Writes DEST through a temporary file; 0 or an errno value.
int write_file(const std::string& dest, const std::vector<uint8_t>& data, const struct stat& src) {
    struct stat st;
    if (stat(dest.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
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
    if (!e && rename(g_temp, dest.c_str()) != 0) e = errno;
    if (e) unlink(g_temp);
    g_temp[0] = 0;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2 || argc > 3 || !argv[1][0] || (argc == 3 && !argv[2][0])) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string source = argv[1];
    const pakr::CompressedName cn = pakr::compressed_name(source);
    const std::string dest = argc == 3 ? std::string(argv[2]) : cn.name;

    std::vector<uint8_t> data;
    struct stat src_st;
    if (int e = read_file(source, data, src_st)) {
        if (e == EFBIG) {
            std::fprintf(stderr, "pakr: cannot read %s: larger than the 4 GB an SZDD file can hold\n",
                         source.c_str());
            return 1;
        }
        return fail("cannot read", source, e);
    }
    struct stat dst_st;
    if (dest == source ||
        (stat(dest.c_str(), &dst_st) == 0 && dst_st.st_dev == src_st.st_dev &&
         dst_st.st_ino == src_st.st_ino)) {
        std::fprintf(stderr, "pakr: %s: the destination is the source itself; give another DEST\n",
                     source.c_str());
        return 1;
    }

    std::vector<uint8_t> out;
    pakr::compress(data.data(), data.size(), out, cn.stored_char);
    std::vector<uint8_t>().swap(data);

    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, remove_temp_and_die);
    if (int e = write_file(dest, out, src_st)) return fail("cannot write", dest, e);
    return 0;
}
