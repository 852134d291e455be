// q7pc's --monitor MONITOR and EDID files (see monitor_option.h).
#include "tools/q7pc/monitor_option.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace q7pc {

namespace {

// Past this an EDID file is no EDID (256 blocks of 128 bytes, as hex text
// with room for the decoder's output after it).
constexpr size_t FILE_LIMIT = 1u << 20;

bool is_hex_token(const std::string& t) {
    if (t.empty() || t.size() % 2) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The bytes of a line when every word of it is hexadecimal digits in
// pairs; false for any other line (and for a blank one).
bool hex_line(const std::string& line, std::vector<uint8_t>& bytes) {
    bytes.clear();
    size_t i = 0;
    bool any = false;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        std::string t = line.substr(i, j - i);
        if (!is_hex_token(t)) return false;
        for (size_t k = 0; k < t.size(); k += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(t.substr(k, 2), nullptr, 16)));
        any = true;
        i = j;
    }
    return any;
}

bool blank(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

bool check_length(size_t n, const char* what, std::string& error) {
    if (n >= 128 && n % 128 == 0) return true;
    error = std::string(what) + " " + std::to_string(n) + " byte" + (n == 1 ? "" : "s") +
            "; an EDID is 128 bytes or a multiple of 128";
    return false;
}

bool decimal(const std::string& s, uint64_t limit, uint64_t& out) {
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return out <= limit;
}

bool regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> split_items(const std::string& text) {
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t j = text.find(',', i);
        parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return parts;
}

bool parse_edid_text(const std::string& text, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    bool started = false;
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        std::string line = text.substr(i, j - i);
        i = j + 1;
        if (hex_line(line, bytes)) {
            started = true;
            out.insert(out.end(), bytes.begin(), bytes.end());
        } else if (started && !blank(line)) {
            break;
        }
    }
    if (!started) {
        error = "no EDID bytes in hexadecimal found";
        return false;
    }
    return check_length(out.size(), "the hexadecimal bytes count", error);
}

bool read_edid_file(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > FILE_LIMIT) {
        error = path + ": " + std::to_string(st.st_size) + " bytes, too large for an EDID file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= FILE_LIMIT) data.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    if (data.size() > FILE_LIMIT) {
        error = path + ": too large for an EDID file";
        return false;
    }
    bool binary = false;
    for (unsigned char c : data)
        if ((c < 0x20 || c > 0x7E) && c != '\n' && c != '\r' && c != '\t') binary = true;
    if (binary) {
        out.assign(data.begin(), data.end());
        if (check_length(out.size(), "a binary EDID file of", error)) return true;
        error = path + ": " + error;
        return false;
    }
    if (parse_edid_text(data, out, error)) return true;
    error = path + ": " + error;
    return false;
}

bool parse_monitor(const std::string& text, std::optional<sim::MonitorConfig>& out, std::string& error) {
    sim::MonitorConfig c;
    if (text == "none") {
        out.reset();
        return true;
    }
    std::vector<std::string> parts;
    if (regular_file(text)) {
        parts.push_back(text);
    } else {
        parts = split_items(text);
    }
    bool file = false;
    for (const std::string& p : parts) {
        size_t eq = p.find('=');
        std::string key = eq == std::string::npos ? p : p.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : p.substr(eq + 1);
        uint64_t n = 0;
        if (p.empty()) {
            error = "an empty item in '" + text + "'";
            return false;
        } else if (p == "none") {
            error = "'none' (no monitor) takes nothing else";
            return false;
        } else if (p == "stuck-low" || p == "stuck-high") {
            (p == "stuck-low" ? c.stuck_low : c.stuck_high) = true;
        } else if (key == "stretch" && eq != std::string::npos) {
            if (!decimal(value, 100000000, n) || n == 0) {
                error = "stretch= wants a number of samples, 1 to 100000000, not '" + value + "'";
                return false;
            }
            c.stretch = static_cast<uint32_t>(n);
        } else if (key == "nak-after" && eq != std::string::npos) {
            if (!decimal(value, 0xFFFFFFFFu, n)) {
                error = "nak-after= wants a number of bytes, not '" + value + "'";
                return false;
            }
            c.answer_bytes = static_cast<int64_t>(n);
        } else if (key == "damaged" && eq != std::string::npos) {
            if (value == "header") {
                c.damage = sim::MonitorConfig::Damage::HEADER;
            } else if (value == "checksum") {
                c.damage = sim::MonitorConfig::Damage::CHECKSUM;
            } else {
                error = "damaged= wants header or checksum, not '" + value + "'";
                return false;
            }
        } else if (regular_file(p) || eq == std::string::npos || p.find('/') != std::string::npos) {
            if (file) {
                error = "one EDID file at most";
                return false;
            }
            if (!read_edid_file(p, c.edid, error)) return false;
            file = true;
        } else {
            error = "unknown monitor setting '" + p +
                    "' (none, stuck-low, stuck-high, stretch=N, damaged=header|checksum, nak-after=K, or a file)";
            return false;
        }
    }
    if (c.stuck_low && c.stuck_high) {
        error = "stuck-low and stuck-high exclude each other";
        return false;
    }
    out = c;
    return true;
}

}  // namespace q7pc
