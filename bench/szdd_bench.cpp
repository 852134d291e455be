// SZDD side by side: expansion throughput of UNPAKR on the simulated PC,
// libmspack and Debian's msexpand, and compression size and time of pakr and
// Debian's mscompress, all on the same corpus in one run.
//
//   q7bench CORPUS WORKDIR [EXPAND_RUNS [COMPRESS_RUNS]]
//
// Every expander reads the same file (pakr's output) and each result is
// checked against the corpus before anything is timed.  Times are medians;
// throughput is in MB (10^6 bytes) of expanded output per second of wall
// time, including each tool's own file reading and writing (and, for the
// Debian commands, starting the process).  msexpand gets a sample of the
// corpus (see below).

#include <mspack.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/machine.h"
#include "tools/q7pc/programs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "q7bench: %s\n", msg.c_str());
    std::exit(1);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) die("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

uint64_t file_size(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) die("cannot stat " + path);
    return uint64_t(st.st_size);
}

void check_same(const std::string& path, const std::string& want, const char* who) {
    if (read_file(path) != want) die(std::string(who) + " did not give the corpus back (" + path + ")");
}

// Runs argv with stdin and stdout redirected (empty: inherited); exit code.
int spawn(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!in.empty()) posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    if (!out.empty()) posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int e = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (e != 0) die("cannot start " + argv[0] + ": " + std::strerror(e));
    int status;
    if (waitpid(pid, &status, 0) < 0) die("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

// Median wall time of `runs` calls of fn, in seconds.
double median_time(int runs, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int i = 0; i < runs; i++) {
        auto t0 = Clock::now();
        fn();
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return median(t);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: q7bench CORPUS WORKDIR [EXPAND_RUNS [COMPRESS_RUNS]]\n");
        return 2;
    }
    const std::string corpus_path = argv[1], work = argv[2];
    const int expand_runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int compress_runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const char* self_dir_end = std::strrchr(argv[0], '/');
    const std::string tools = self_dir_end ? std::string(argv[0], size_t(self_dir_end - argv[0])) : ".";

    const std::string corpus = read_file(corpus_path);
    const double mb = double(corpus.size()) / 1e6;
    std::printf("corpus %s: %.1f MB\n\n", corpus_path.c_str(), mb);

    // --- Compression ------------------------------------------------------
    // Both commands read the corpus under the same name, CORPUS.BIN, and
    // write their own output beside it.
    const std::string pk_dir = work + "/pakr", ms_dir = work + "/mscompress";
    for (const auto& d : {pk_dir, ms_dir}) {
        mkdir(d.c_str(), 0755);
        if (spawn({"cp", corpus_path, d + "/CORPUS.BIN"}, "", "") != 0) die("cannot copy the corpus");
    }
    std::fflush(stdout);
    const std::string packed = pk_dir + "/CORPUS.BI_";
    double pk_time = median_time(compress_runs, [&] {
        if (spawn({tools + "/pakr", pk_dir + "/CORPUS.BIN"}, "", "") != 0) die("pakr failed");
    });
    const std::string ms_packed = ms_dir + "/CORPUS.BIN_";
    double ms_time = median_time(compress_runs, [&] {
        unlink(ms_packed.c_str());  // mscompress refuses to replace its output
        if (spawn({"mscompress", ms_dir + "/CORPUS.BIN"}, "", "/dev/null") != 0) die("mscompress failed");
    });
    const uint64_t pk_size = file_size(packed), ms_size = file_size(ms_packed);

    // --- Expansion ----------------------------------------------------------
    const std::string sim_dir = work + "/c";
    mkdir(sim_dir.c_str(), 0755);
    if (spawn({"cp", packed, sim_dir + "/IN.BI_"}, "", "") != 0) die("cannot copy the packed corpus");
    const std::string sim_out = sim_dir + "/OUT.BIN";
    auto sim_expand = [&] {
        sim::Machine m;
        m.mount('C', sim_dir);
        m.set_current_drive('C');
        register_programs(m);
        auto t0 = Clock::now();
        int rc = m.exec("UNPAKR", " C:\\IN.BI_ C:\\OUT.BIN");
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (rc != 0) die("UNPAKR failed: " + m.output());
        return t;
    };
    const std::string lib_out = work + "/mspack.out";
    auto lib_expand = [&] {
        msszdd_decompressor* d = mspack_create_szdd_decompressor(nullptr);
        if (!d) die("libmspack: no decompressor");
        int e = d->decompress(d, packed.c_str(), lib_out.c_str());
        mspack_destroy_szdd_decompressor(d);
        if (e != MSPACK_ERR_OK) die("libmspack failed with error " + std::to_string(e));
    };
    // msexpand reads and writes one byte per system call, about a hundred
    // times slower than the others: it expands a sample of the corpus, four
    // pieces of 1 MB from its quarters, packed by pakr.
    std::string sample;
    for (int q = 0; q < 4; q++) sample += corpus.substr(corpus.size() / 4 * size_t(q), 1000000);
    const double sample_mb = double(sample.size()) / 1e6;
    const std::string sample_path = work + "/SAMPLE.BIN", sample_packed = work + "/SAMPLE.BI_";
    {
        std::ofstream f(sample_path, std::ios::binary | std::ios::trunc);
        f << sample;
        if (!f) die("cannot write " + sample_path);
    }
    if (spawn({tools + "/pakr", sample_path}, "", "") != 0) die("pakr failed on the sample");
    const std::string msx_out = work + "/msexpand.out";
    auto msx_expand = [&] {
        if (spawn({"msexpand"}, sample_packed, msx_out) != 0) die("msexpand failed");
    };
    // One untimed run each, checked.
    sim_expand();
    check_same(sim_out, corpus, "UNPAKR");
    lib_expand();
    check_same(lib_out, corpus, "libmspack");
    msx_expand();
    check_same(msx_out, sample, "msexpand");
    check_same(ms_dir + "/CORPUS.BIN", corpus, "the corpus copy");  // mscompress kept its input

    std::vector<double> sim_t;
    for (int i = 0; i < expand_runs; i++) sim_t.push_back(sim_expand());
    double sim_time = median(sim_t);
    double lib_time = median_time(expand_runs, lib_expand);
    double msx_time = median_time(expand_runs, msx_expand);

    std::printf("Expansion of the pakr file, median of %d runs (MB/s of expanded output)\n", expand_runs);
    std::printf("  %-30s %8.1f MB/s  %7.3f s\n", "UNPAKR on the simulated PC", mb / sim_time, sim_time);
    std::printf("  %-30s %8.1f MB/s  %7.3f s\n", "libmspack", mb / lib_time, lib_time);
    std::printf("  %-30s %8.1f MB/s  %7.3f s for a %.1f MB sample\n", "msexpand", sample_mb / msx_time,
                msx_time, sample_mb);
    std::printf("  ours / libmspack  %6.2f   (target: 5.00 or more)\n", lib_time / sim_time);
    std::printf("  ours / msexpand   %6.2f\n\n", (mb / sim_time) / (sample_mb / msx_time));

    std::printf("Compression, median of %d runs\n", compress_runs);
    std::printf("  %-12s %12llu bytes  %5.1f%% of the input  %7.2f s  %6.1f MB/s\n", "pakr",
                (unsigned long long)pk_size, 100.0 * double(pk_size) / double(corpus.size()), pk_time,
                mb / pk_time);
    std::printf("  %-12s %12llu bytes  %5.1f%% of the input  %7.2f s  %6.1f MB/s\n", "mscompress",
                (unsigned long long)ms_size, 100.0 * double(ms_size) / double(corpus.size()), ms_time,
                mb / ms_time);
    std::printf("  size pakr / mscompress  %.4f   (target: 1 or less)\n", double(pk_size) / double(ms_size));
    std::printf("  time pakr / mscompress  %.4f\n", pk_time / ms_time);
    return 0;
}
