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

// UTF-8's byte-order mark, EF BB BF, which some editors put at the start
// of a text.
bool starts_with_bom(const std::string& s) { return s.compare(0, 3, "\xEF\xBB\xBF") == 0; }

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

bool whole_blocks(size_t n) { return n >= 128 && n % 128 == 0; }

std::string count_error(size_t n, const char* what) {
    return std::string(what) + " " + std::to_string(n) + " byte" + (n == 1 ? "" : "s") +
           "; an EDID is 128 bytes or a multiple of 128";
}

// The next line of `text` from `at` (without its LF), `at` moved past it.
std::string next_line(const std::string& text, size_t& at) {
    size_t j = text.find('\n', at);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(at, j - at);
    at = j + 1;
    return line;
}

// A line of hexadecimal bytes as an error message shows it: trimmed, quoted,
// a long one cut.
std::string quoted(const std::string& line) {
    size_t a = 0, b = line.size();
    while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
    std::string t = line.substr(a, b - a);
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    return "\"" + t + "\"";
}

// The bytes of one stretch of a text: from its next line of hexadecimal
// bytes on, every such line and the blank lines between them, up to the
// first other line.
struct HexLine {
    size_t number;  // 1 for the text's first line
    std::string text;
    size_t count;  // bytes on it
};
struct Stretch {
    std::vector<uint8_t> bytes;
    std::vector<HexLine> lines;
};

// The next stretch from `at` (line `number`), both moved to the line that
// ended it; false when no line of hexadecimal bytes is left.
bool next_stretch(const std::string& text, size_t& at, size_t& number, Stretch& s) {
    s = Stretch();
    std::vector<uint8_t> bytes;
    while (at < text.size()) {
        size_t line_at = at;
        std::string line = next_line(text, at);
        if (hex_line(line, bytes)) {
            s.lines.push_back({number, line, bytes.size()});
            s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
        } else if (!s.lines.empty() && !blank(line)) {
            at = line_at;
            return true;
        }
        ++number;
    }
    return !s.lines.empty();
}

// When a stretch does not count whole blocks: the line of it to blame, as
// a message, or "".  That is a line without which the rest would be whole
// blocks (a hexadecimal-looking word beside or among the dump's lines):
// the only such line, else the last line or the first when they are such,
// else the shortest such; failing that, the one line that holds another
// number of bytes than all the others, when that number would make whole
// blocks (a byte too many or missing on it).
std::string stray_line(const Stretch& s) {
    size_t n = s.bytes.size(), lines = s.lines.size();
    const HexLine* stray = nullptr;
    size_t strays = 0;
    for (const HexLine& l : s.lines) {
        if (!whole_blocks(n - l.count)) continue;
        if (!stray || l.count < stray->count) stray = &l;
        strays++;
    }
    if (strays > 1) {
        if (whole_blocks(n - s.lines.back().count)) stray = &s.lines.back();
        else if (whole_blocks(n - s.lines.front().count)) stray = &s.lines.front();
    }
    if (stray)
        return "line " + std::to_string(stray->number) + " (" + quoted(stray->text) +
               ") looks like hexadecimal bytes but is no part of the EDID block: " + std::to_string(n) +
               " bytes with it, " + std::to_string(n - stray->count) + " without";
    if (lines >= 3) {
        // The number of bytes all lines but one hold.
        size_t usual = s.lines[0].count == s.lines[1].count ? s.lines[0].count : s.lines[2].count;
        const HexLine* odd = nullptr;
        for (const HexLine& l : s.lines) {
            if (l.count == usual) continue;
            if (odd) return "";
            odd = &l;
        }
        if (odd && whole_blocks(n - odd->count + usual))
            return "line " + std::to_string(odd->number) + " holds " + std::to_string(odd->count) +
                   " hexadecimal byte" + (odd->count == 1 ? "" : "s") + " where the block's other lines hold " +
                   std::to_string(usual) + ": the bytes count " + std::to_string(n) +
                   "; an EDID is 128 bytes or a multiple of 128";
    }
    return "";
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
    size_t at = starts_with_bom(text) ? 3 : 0, number = 1;
    Stretch first;
    if (!next_stretch(text, at, number, first)) {
        error = "no EDID bytes in hexadecimal found";
        return false;
    }
    if (whole_blocks(first.bytes.size())) {
        out = first.bytes;
        return true;
    }
    error = stray_line(first);
    if (!error.empty()) return false;
    // Hexadecimal-looking words apart from the dump, before it: a later
    // stretch that is whole blocks is the dump they stand before.
    Stretch later;
    while (next_stretch(text, at, number, later)) {
        if (!whole_blocks(later.bytes.size())) continue;
        const HexLine& l = first.lines.front();
        size_t n = first.bytes.size();
        error = "line " + std::to_string(l.number) + " (" + quoted(l.text) + ") looks like hexadecimal bytes (" +
                std::to_string(n) + " byte" + (n == 1 ? "" : "s") + " from there) apart from the EDID block of line " +
                std::to_string(later.lines.front().number) + " on; an EDID is 128 bytes or a multiple of 128";
        return false;
    }
    error = count_error(first.bytes.size(), "the hexadecimal bytes count");
    return false;
}

bool edid_file_is_text(const std::string& data) {
    if (starts_with_bom(data)) return true;
    size_t at = 0;
    std::vector<uint8_t> bytes;
    bool plain = true;
    while (at < data.size()) {
        std::string line = next_line(data, at);
        if (line.find('\0') != std::string::npos) return false;
        if (hex_line(line, bytes)) return true;
        for (unsigned char c : line)
            if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\t') plain = false;
    }
    return plain;
}

bool read_edid_data(const std::string& data, std::vector<uint8_t>& out, std::string& error) {
    if (edid_file_is_text(data)) return parse_edid_text(data, out, error);
    out.assign(data.begin(), data.end());
    if (whole_blocks(out.size())) return true;
    error = count_error(out.size(), "a binary EDID file of");
    return false;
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
    if (read_edid_data(data, out, error)) return true;
    error = path + ": " + error;
    return false;
}

// --- The words ----------------------------------------------------------------

namespace {

bool monitor_none(const std::string&, std::optional<sim::MonitorConfig>& m, std::string&) {
    m.reset();
    return true;
}

bool monitor_file(const std::string& path, std::optional<sim::MonitorConfig>& m, std::string& error) {
    if (!m->edid.empty()) {
        error = "one EDID file at most";
        return false;
    }
    return read_edid_file(path, m->edid, error);
}

bool monitor_stuck_low(const std::string&, std::optional<sim::MonitorConfig>& m, std::string&) {
    m->stuck_low = true;
    return true;
}

bool monitor_stuck_high(const std::string&, std::optional<sim::MonitorConfig>& m, std::string&) {
    m->stuck_high = true;
    return true;
}

bool monitor_stretch(const std::string& value, std::optional<sim::MonitorConfig>& m, std::string& error) {
    uint64_t n = 0;
    if (!decimal(value, 100000000, n) || n == 0) {
        error = "stretch= wants a number of samples, 1 to 100000000, not '" + value + "'";
        return false;
    }
    m->stretch = static_cast<uint32_t>(n);
    return true;
}

bool monitor_damaged(const std::string& value, std::optional<sim::MonitorConfig>& m, std::string& error) {
    if (value == "header") {
        m->damage = sim::MonitorConfig::Damage::HEADER;
    } else if (value == "checksum") {
        m->damage = sim::MonitorConfig::Damage::CHECKSUM;
    } else {
        error = "damaged= wants header or checksum, not '" + value + "'";
        return false;
    }
    return true;
}

bool monitor_nak_after(const std::string& value, std::optional<sim::MonitorConfig>& m, std::string& error) {
    uint64_t n = 0;
    if (!decimal(value, 0xFFFFFFFFu, n)) {
        error = "nak-after= wants a number of bytes, not '" + value + "'";
        return false;
    }
    m->answer_bytes = static_cast<int64_t>(n);
    return true;
}

const MonitorWord ROWS[] = {
    {MonitorWord::ALONE, "none", "none", "nothing on the wires", monitor_none},
    {MonitorWord::FILE, "FILE", "FILE",
     "a monitor serving the EDID of FILE: binary (128 bytes or a multiple) or hexadecimal text as edid-decode "
     "prints it (its output may follow)",
     monitor_file},
    {MonitorWord::FAULT, "stuck-low", "stuck-low", "the clock line held low for good", monitor_stuck_low},
    {MonitorWord::FAULT, "stuck-high", "stuck-high", "the clock line never low (driver not wired)",
     monitor_stuck_high},
    {MonitorWord::FAULT, "stretch", "stretch=N", "the clock held for N samples after each of the monitor's bits",
     monitor_stretch},
    {MonitorWord::FAULT, "damaged", "damaged=header|checksum",
     "the block's header wrong (its sum right), or its checksum off by one", monitor_damaged},
    {MonitorWord::FAULT, "nak-after", "nak-after=K", "silent after sending K bytes", monitor_nak_after},
};

}  // namespace

const Table<MonitorWord> MONITOR_WORDS = table(ROWS);

void monitor_help(std::string& out) {
    for (const MonitorWord& w : MONITOR_WORDS)
        if (w.kind != MonitorWord::FAULT) help_row(out, 4, w.syntax, w.help);
    help_text(out, 2, 2, "or the default monitor (or FILE's) with faults, comma-separated:");
    for (const MonitorWord& w : MONITOR_WORDS)
        if (w.kind == MonitorWord::FAULT) help_row(out, 4, w.syntax, w.help);
    help_text(out, 2, 2, "e.g. --monitor stretch=20,edid.txt");
}

bool parse_monitor(const std::string& text, std::optional<sim::MonitorConfig>& out, std::string& error) {
    std::optional<sim::MonitorConfig> m = sim::MonitorConfig{};
    std::vector<std::string> parts;
    if (regular_file(text)) {
        parts.push_back(text);
    } else {
        parts = split_items(text);
    }
    for (const std::string& p : parts) {
        if (p.empty()) {
            error = "an empty item in '" + text + "'";
            return false;
        }
        size_t eq = p.find('=');
        std::string key = eq == std::string::npos ? p : p.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : p.substr(eq + 1);
        // A word by its name (with a value after '=' when its syntax has
        // one); else a file, when the item names one or cannot be a word.
        const MonitorWord* word = nullptr;
        for (const MonitorWord& w : MONITOR_WORDS) {
            bool valued = std::strchr(w.syntax, '=') != nullptr;
            if (w.kind != MonitorWord::FILE && key == w.name && valued == (eq != std::string::npos)) word = &w;
        }
        if (!word && (regular_file(p) || eq == std::string::npos || p.find('/') != std::string::npos)) {
            for (const MonitorWord& w : MONITOR_WORDS)
                if (w.kind == MonitorWord::FILE) word = &w;
            value = p;
        }
        if (!word) {
            std::string words;
            for (const MonitorWord& w : MONITOR_WORDS)
                if (w.kind != MonitorWord::FILE) words += std::string(w.syntax) + ", ";
            error = "unknown monitor setting '" + p + "' (" + words + "or a file)";
            return false;
        }
        if (word->kind == MonitorWord::ALONE && parts.size() > 1) {
            error = "'" + p + "' (no monitor) takes nothing else";
            return false;
        }
        if (!word->apply(value, m, error)) return false;
    }
    if (m && m->stuck_low && m->stuck_high) {
        error = "stuck-low and stuck-high exclude each other";
        return false;
    }
    out = m;
    return true;
}

}  // namespace q7pc
