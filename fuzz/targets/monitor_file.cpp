// The monitor files of q7pc --monitor FILE: the input is the file, any
// bytes, read as the EDID it serves (read_edid_data, and read_edid_file and
// parse_monitor on the same bytes in a scratch file).  Checks:
//   - an EDID read is 128 bytes or a multiple of 128; a refusal says why;
//   - the kind: text when it starts with UTF-8's byte-order mark, when a
//     line of hexadecimal bytes comes before any NUL byte, or when it is
//     printable ASCII, tabs and line ends only; binary when it starts with
//     a NUL byte (as a binary EDID's header does);
//   - a binary file is served exactly as it is when it is whole blocks,
//     else refused as binary; a text gives what parse_edid_text gives;
//   - the bytes of a text are its hexadecimal digits from its first line of
//     hexadecimal bytes on, in order;
//   - a line a message names is in the text and reads as hexadecimal bytes;
//     a refused text that would read without a word of a few hexadecimal
//     bytes has a message that names a line;
//   - a text reads the same with a byte-order mark put before it, and an
//     EDID read from it stays the same with a decoding of any bytes after a
//     "----" line put after it;
//   - the file and the --monitor value naming it give what the bytes give,
//     the messages naming the file.

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "sim/hardware/monitor.h"
#include "tools/q7pc/monitor_option.h"

namespace q7fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

const std::string BOM = "\xEF\xBB\xBF";

bool whole_blocks(size_t n) { return n >= 128 && n % 128 == 0; }

bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Every word of the line hexadecimal digits in pairs, and one word at least.
bool hex_line(const std::string& line) {
    bool any = false;
    size_t run = 0;
    for (unsigned char c : line + " ") {
        if (std::isspace(c)) {
            if (run % 2) return false;
            any = any || run;
            run = 0;
        } else if (std::isxdigit(c)) {
            run++;
        } else {
            return false;
        }
    }
    return any;
}

std::string hex_of(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02x", v);
        s += buf;
    }
    return s;
}

// The line number after "line " in a message, or 0.
size_t named_line(const std::string& error) {
    size_t at = error.find("line ");
    if (at == std::string::npos) return 0;
    size_t n = 0, i = at + 5;
    while (i < error.size() && std::isdigit((unsigned char)error[i]) && n < 100000000) n = n * 10 + (error[i++] - '0');
    return n;
}

struct Read {
    bool ok;
    Bytes bytes;
    std::string error;
};

Read read_data(const std::string& data) {
    Read r;
    r.ok = q7pc::read_edid_data(data, r.bytes, r.error);
    return r;
}

// One file for this process, in the fuzz scratch place; removed at exit.
std::string g_file;
void remove_file() { unlink(g_file.c_str()); }
const std::string& scratch_file() {
    if (g_file.empty()) {
        std::string base = getenv("Q7_FUZZ_TMP") ? getenv("Q7_FUZZ_TMP") : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/q7mon-XXXXXX";
        int fd = mkstemp(&tmpl[0]);
        if (fd < 0) {
            perror(tmpl.c_str());
            abort();
        }
        close(fd);
        g_file = tmpl;
        atexit(remove_file);
    }
    return g_file;
}

void check_file(const std::string& data, const Read& want) {
    const std::string& path = scratch_file();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0)
        finding("the scratch file %s cannot be written", path.c_str());
    Read got;
    got.ok = q7pc::read_edid_file(path, got.bytes, got.error);
    if (got.ok != want.ok || (want.ok && got.bytes != want.bytes))
        finding("the file reads otherwise than its bytes: %s", got.error.c_str());
    if (!want.ok && got.error != path + ": " + want.error)
        finding("the file's message \"%s\" against \"%s\"", got.error.c_str(), want.error.c_str());
    std::optional<sim::MonitorConfig> m;
    std::string error;
    bool ok = q7pc::parse_monitor(path, m, error);
    if (ok != want.ok) finding("--monitor FILE %s where the file %s", ok ? "is taken" : "is refused", want.ok ? "reads" : "does not");
    if (ok && (!m || m->edid != want.bytes)) finding("--monitor FILE serves other bytes than the file holds");
    if (!ok && error != got.error) finding("--monitor FILE says \"%s\"", error.c_str());
}

}  // namespace

void monitor_file_run(const uint8_t* data, size_t size) {
    const std::string file((const char*)data, size);
    const Read r = read_data(file);
    if (r.ok && !whole_blocks(r.bytes.size())) finding("an EDID of %zu bytes", r.bytes.size());
    if (!r.ok && r.error.empty()) finding("refused without a reason");

    // Text: a byte-order mark first, a line of hexadecimal bytes before any
    // NUL byte, or printable ASCII, tabs and line ends only.
    bool text = q7pc::edid_file_is_text(file);
    bool plain = true, hex_first = false;
    for (const std::string& line : lines_of(file)) {
        if (line.find('\0') != std::string::npos) {
            plain = false;
            break;
        }
        if (hex_line(line)) {
            hex_first = true;
            break;
        }
        for (unsigned char c : line)
            if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\t') plain = false;
    }
    if (text != (starts_with(file, BOM) || hex_first || plain))
        finding("a file judged %s", text ? "text" : "binary");
    if (size && data[0] == 0 && text) finding("a file that starts with a NUL byte is text");

    if (!text) {
        if (r.ok != whole_blocks(size)) finding("a binary file of %zu bytes %s", size, r.ok ? "taken" : "refused");
        if (r.ok && r.bytes != Bytes(data, data + size)) finding("a binary file served otherwise than it is");
        if (!r.ok && r.error.find("binary") == std::string::npos) finding("a binary file refused as \"%s\"", r.error.c_str());
        check_file(file, r);
        return;
    }

    Read t;
    t.ok = q7pc::parse_edid_text(file, t.bytes, t.error);
    if (t.ok != r.ok || t.bytes != r.bytes || (!t.ok && t.error != r.error)) finding("a text read otherwise than parse_edid_text reads it");

    std::string body = starts_with(file, BOM) ? file.substr(BOM.size()) : file;
    std::vector<std::string> lines = lines_of(body);
    size_t first = 0;
    while (first < lines.size() && !hex_line(lines[first])) first++;
    if (r.ok) {
        if (first == lines.size()) finding("an EDID read from a text without a line of hexadecimal bytes");
        std::string digits;
        for (size_t i = first; i < lines.size() && digits.size() < 2 * r.bytes.size(); i++)
            for (unsigned char c : lines[i])
                if (std::isxdigit(c)) digits += (char)std::tolower(c);
        if (digits.compare(0, 2 * r.bytes.size(), hex_of(r.bytes)) != 0)
            finding("the bytes read are not the text's hexadecimal digits from line %zu on", first + 1);
    } else if (size_t n = named_line(r.error)) {
        if (n > lines.size() || !hex_line(lines[n - 1]))
            finding("the message names line %zu, which holds no hexadecimal bytes: %s", n, r.error.c_str());
    }
    if (!r.ok && first == lines.size() && r.error.find("no EDID bytes") == std::string::npos)
        finding("a text without hexadecimal lines refused as \"%s\"", r.error.c_str());
    if (!r.ok && !named_line(r.error)) {
        // A word of a few hexadecimal bytes without which the text would
        // read is named by its line.
        int tried = 0;
        for (size_t i = first; i < lines.size() && tried < 32; i++) {
            std::string line = lines[i];
            size_t digits = 0;
            for (unsigned char c : line) digits += std::isxdigit(c) != 0;
            if (!hex_line(line) || digits > 16) continue;
            tried++;
            std::string without = starts_with(file, BOM) ? BOM : "";
            for (size_t k = 0; k < lines.size(); k++)
                if (k != i) without += lines[k] + "\n";
            Bytes b;
            std::string e;
            if (q7pc::parse_edid_text(without, b, e))
                finding("without line %zu the text reads, yet the message names no line: %s", i + 1, r.error.c_str());
        }
    }

    if (!starts_with(file, BOM)) {
        Read marked = read_data(BOM + file);
        if (marked.ok != r.ok || marked.bytes != r.bytes || marked.error != r.error)
            finding("a byte-order mark changes what the text gives");
    }
    if (r.ok) {
        std::string decoded = file + "\n----------------\n\nBlock 0\n" + std::string("\x00\x01\xC3\x97\xFF ab\n", 9);
        Read more = read_data(decoded);
        if (!more.ok || more.bytes != r.bytes) finding("a decoding after the bytes changes what the text gives");
    }
    check_file(file, r);
}

void monitor_file_seeds(std::vector<std::string>& out) {
    Bytes edid = sim::default_edid();
    std::string binary(edid.begin(), edid.end());
    std::string dump;
    char buf[4];
    for (size_t i = 0; i < edid.size(); i++) {
        std::snprintf(buf, sizeof buf, "%02x", edid[i]);
        dump += buf;
        dump += i % 16 == 15 ? "\n" : " ";
    }
    std::string decoded = "edid-decode (hex):\n\n" + dump + "\n----------------\n\nBlock 0, Base EDID:\n  Manufacturer: QZQ\n";
    out.push_back(binary);
    out.push_back(binary + binary);
    out.push_back(dump);
    out.push_back(decoded);
    out.push_back(BOM + decoded);
    out.push_back(decoded + "  Maximum image size: 28 cm \xC3\x97 21 cm\n");
    out.push_back("2021\n" + decoded);
    out.push_back(dump + "ab\n");
    out.push_back(dump.substr(0, dump.size() - 1) + " 77\n");
    out.push_back(dump + "\n" + dump);
    out.push_back(std::string(128, '\0'));
    out.push_back(std::string(128, '\xFF'));
    out.push_back(binary.substr(0, 100));
    out.push_back("");
    out.push_back("no EDID here\n");
}

}  // namespace q7fuzz
