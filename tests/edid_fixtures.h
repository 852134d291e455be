// EDIDs of real monitors (tests/data/edid/) and what Debian's edid-decode
// reads in them: the reading stored in each file, and the one the installed
// /usr/bin/edid-decode prints for the same bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"

namespace edidtest {

inline std::string fixture_dir() { return std::string(Q7_SOURCE_DIR) + "/tests/data/edid"; }

// The fixture files by name, sorted.
inline std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fixture_dir(), ec))
        if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;  // every block of the file (128 or a multiple)
    std::string reading;         // what follows the hex block
    const uint8_t* block() const { return bytes.data(); }
};

// The hex block under "edid-decode (hex):" up to the "----" line, and the
// reading after it.
inline Fixture load_fixture(const std::string& name) {
    Fixture fx;
    fx.name = name;
    std::string text = read_file(fixture_dir() + "/" + name);
    size_t at = text.find("edid-decode (hex):");
    if (at == std::string::npos) return fx;
    std::istringstream in(text.substr(at));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.rfind("----", 0) == 0) break;
        std::istringstream words(line);
        std::string w;
        while (words >> w) fx.bytes.push_back((uint8_t)std::stoul(w, nullptr, 16));
    }
    std::stringstream rest;
    rest << in.rdbuf();
    fx.reading = rest.str();
    return fx;
}

// Test names for the fixture files: the part of the name before its first
// '-', other characters than letters and digits made '_', and the index.
inline std::string fixture_test_name(const ::testing::TestParamInfo<std::string>& p) {
    std::string n = p.param.substr(0, p.param.find('-'));
    for (char& c : n)
        if (!isalnum((unsigned char)c)) c = '_';
    return n + "_" + std::to_string(p.index);
}

// The established timings as the page names them, in the order it lists
// them: group, byte of the block, bit in that byte, text.
struct EstablishedRow {
    int group, byte, bit;
    const char* text;
};
inline const EstablishedRow ESTABLISHED[] = {
    {1, 35, 4, "640x480@67Hz"},   {1, 36, 5, "832x624@75Hz"},   {1, 37, 7, "1152x870@75Hz"},
    {2, 35, 7, "720x400@70Hz"},   {2, 35, 6, "720x400@88Hz"},   {3, 35, 5, "640x480@60Hz"},
    {3, 35, 3, "640x480@72Hz"},   {3, 35, 2, "640x480@75Hz"},   {3, 35, 1, "800x600@56Hz"},
    {3, 35, 0, "800x600@60Hz"},   {3, 36, 7, "800x600@72Hz"},   {3, 36, 6, "800x600@75Hz"},
    {3, 36, 4, "1024x768@87Hz"},  {3, 36, 3, "1024x768@60Hz"},  {3, 36, 2, "1024x768@70Hz"},
    {3, 36, 1, "1024x768@75Hz"},  {3, 36, 0, "1280x1024@75Hz"},
};

// A timing line of edid-decode: "  DMT 0x04:   640x480    59.940476 Hz ...".
struct Timing {
    int w, h;
    double hz;
};

// The fields of the base block that edid-decode's reading gives.
struct Reading {
    std::string error;  // what could not be read; "" when everything was
    std::string manufacturer;
    long model = -1;
    enum { SERIAL_ABSENT, SERIAL_HIDDEN, SERIAL_VALUE } serial_kind = SERIAL_ABSENT;
    uint32_t serial = 0;
    int week = -1;  // -1: "Made in: YEAR" (week 0) or "Model year: YEAR" (week FFh)
    int year = -1;
    bool model_year = false;
    int version = -1, revision = -1;
    bool image_variable = false;
    int image_w = -1, image_h = -1;
    std::string gamma;  // "2.20"; "" with gamma_in_extension
    bool gamma_in_extension = false;
    bool has_dpms = false;
    std::vector<std::string> dpms;  // "Standby", "Suspend", "Off"
    std::vector<Timing> established, standard;
};

inline std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \r");
    return s.substr(a, b - a + 1);
}

inline size_t indent(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? s.size() : a;
}

// Reads the "Block 0, Base EDID:" section (up to its "Checksum:" line).
inline Reading parse_reading(const std::string& text) {
    Reading r;
    std::istringstream in(text);
    std::string line;
    bool in_base = false;
    std::vector<Timing>* list = nullptr;
    const std::regex timing_re(R"(^\s+[^:]*:\s+(\d+)x(\d+)i?\s+([0-9.]+) Hz)");
    const std::regex made_re(R"(^Made in: week (\d+) of (\d+)$)");
    const std::regex year_re(R"(^(Made in|Model year): (\d+)$)");
    const std::regex version_re(R"(^EDID Structure Version & Revision: (\d+)\.(\d+)$)");
    const std::regex size_re(R"(^Maximum image size: (\d+) cm x (\d+) cm$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!in_base) {
            in_base = line == "Block 0, Base EDID:";
            continue;
        }
        if (line.rfind("Checksum:", 0) == 0 || line.rfind("----", 0) == 0 || line.rfind("Block ", 0) == 0) break;
        std::string t = trim(line);
        if (indent(line) == 2) {
            list = nullptr;
            if (t.rfind("Established Timings I & II:", 0) == 0) list = &r.established;
            if (t.rfind("Standard Timings:", 0) == 0) list = &r.standard;
            if (std::regex_match(t, m, version_re)) r.version = std::stoi(m[1]), r.revision = std::stoi(m[2]);
            continue;
        }
        if (list && std::regex_search(line, m, timing_re)) {
            list->push_back({std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3])});
            continue;
        }
        if (list) {
            r.error += "timing line not understood: " + t + "\n";
            continue;
        }
        if (t.rfind("Manufacturer: ", 0) == 0) r.manufacturer = t.substr(14);
        else if (t.rfind("Model: ", 0) == 0) r.model = std::stol(t.substr(7));
        else if (t == "Serial Number: ...") r.serial_kind = Reading::SERIAL_HIDDEN;
        else if (t.rfind("Serial Number: ", 0) == 0) {
            r.serial_kind = Reading::SERIAL_VALUE;
            r.serial = (uint32_t)std::stoul(t.substr(15));
        } else if (std::regex_match(t, m, made_re)) {
            r.week = std::stoi(m[1]), r.year = std::stoi(m[2]);
        } else if (std::regex_match(t, m, year_re)) {
            r.year = std::stoi(m[2]), r.model_year = m[1] == "Model year";
        } else if (std::regex_match(t, m, size_re)) {
            r.image_w = std::stoi(m[1]), r.image_h = std::stoi(m[2]);
        } else if (t == "Image size is variable") {
            r.image_variable = true;
        } else if (t.rfind("Aspect ratio", 0) == 0) {
            r.error += "image size given as an aspect ratio: " + t + "\n";
        } else if (t.rfind("Gamma: ", 0) == 0) {
            r.gamma = t.substr(7);
        } else if (t == "Gamma is defined in an extension block") {
            r.gamma_in_extension = true;
        } else if (t.rfind("DPMS levels:", 0) == 0) {
            r.has_dpms = true;
            std::istringstream words(t.substr(12));
            std::string w;
            while (words >> w) r.dpms.push_back(w);
        }
    }
    if (!in_base) r.error += "no \"Block 0, Base EDID:\" section\n";
    if (r.manufacturer.empty()) r.error += "no manufacturer\n";
    if (r.model < 0) r.error += "no model\n";
    if (r.year < 0) r.error += "no date\n";
    if (r.version < 0) r.error += "no version\n";
    if (!r.image_variable && r.image_w < 0) r.error += "no image size\n";
    if (r.gamma.empty() && !r.gamma_in_extension) r.error += "no gamma\n";
    return r;
}

inline const char* const EDID_DECODE = "/usr/bin/edid-decode";

// What the installed edid-decode prints for `bytes` (given as a binary
// file).  Fails the calling test when the tool is not there: it is one of
// the packages scripts/install-deps.sh installs.
inline std::string run_edid_decode(const std::vector<uint8_t>& bytes) {
    if (access(EDID_DECODE, X_OK) != 0) {
        ADD_FAILURE() << EDID_DECODE << " is missing: install the Debian package edid-decode "
                      << "(scripts/install-deps.sh lists it)";
        return "";
    }
    ScratchDir scratch("q7edid");
    std::string file = scratch.write("edid.bin", std::string(bytes.begin(), bytes.end()));
    std::string out;
    FILE* p = popen((std::string(EDID_DECODE) + " " + file + " 2>&1").c_str(), "r");
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace edidtest
