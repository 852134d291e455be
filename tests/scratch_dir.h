// A scratch directory for a test: made fresh under /tmp when the object is,
// removed with everything in it when the object goes.  A fixture holds one
// for the test's life; a test body holds one for a drive of its own or a
// file that a command reads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

class ScratchDir {
public:
    // /tmp/PREFIX-XXXXXX; the prefix says whose it is when one is left over.
    // A directory that cannot be made fails the test that wanted it (the
    // exception is the test's failure).
    explicit ScratchDir(const std::string& prefix = "q7test") {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(&tmpl[0])) throw std::runtime_error("no scratch directory " + tmpl);
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // The host path of `rel` inside it.
    std::string at(const std::string& rel) const { return path_ + "/" + rel; }
    // Writes `data` to `rel` (its directories made as needed); the path.
    std::string write(const std::string& rel, const std::string& data) const {
        std::string p = at(rel);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << data;
        return p;
    }

private:
    std::string path_;
};
