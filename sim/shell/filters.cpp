// DOS's filters MORE, FIND and SORT as programs of the simulated PC, and
// their files on the boot drive.  Each reads standard input (or, FIND and
// SORT, the files named) and writes standard output through int 21h, as
// DOS's own do, so that they work at the end of a pipe or with < and >.
//
//   MORE              standard input a screenful at a time: after each page
//                     (the screen's rows less one, long lines counted as the
//                     rows they take, tabs to the next eighth column) it
//                     shows "-- More --" and waits for a key from the
//                     keyboard; Ctrl-C ends it.
//   FIND [/V] [/C] [/N] [/I] "string" [file ...]
//                     the lines holding the string (/V those without it), /C
//                     their count only, /N each with its line number in
//                     brackets, /I with case ignored; "" in the string stands
//                     for a quote.  Of each file a heading "---------- NAME"
//                     first (with /C the count after it); a wildcard names
//                     every file it matches.  Exit code 0 when a line was
//                     found, 1 when none, 2 for an error.
//   SORT [/R] [/+n] [file]
//                     the lines in order, capitals and small letters alike,
//                     from column n (1 the first), /R in reverse.
// Text ends at the first Ctrl+Z.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/shell/shell.h"

namespace sim {

namespace {

std::string command_tail(Machine& m) {
    uint16_t psp = m.dos().current_psp();
    std::string tail;
    uint8_t len = m.read8(psp, 0x80);
    for (uint8_t i = 0; i < len && i < 127; ++i) tail += static_cast<char>(m.read8(psp, static_cast<uint16_t>(0x81 + i)));
    return tail;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// All of handle `h` up to a Ctrl+Z; false after a read error.
bool read_all(DosCalls& dos, int h, std::string& out) {
    std::string chunk;
    for (;;) {
        int n = dos.read(h, chunk);
        if (n < 0) return false;
        if (n == 0) break;
        size_t z = chunk.find('\x1A');
        if (z != std::string::npos) {
            out += chunk.substr(0, z);
            break;
        }
        out += chunk;
    }
    return true;
}

// The lines of a text, without their line ends (CR LF, LF or CR).
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        cur += c;
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void finish(DosCalls& dos, uint8_t code) { dos.end_program(code); }

// --- MORE ------------------------------------------------------------------------------

void more_main() {
    Machine& m = Machine::current();
    DosCalls dos(m);
    const int rows = m.screen_rows() - 1, cols = m.screen_cols();
    int row = 0, col = 0;
    std::string out, chunk;
    auto new_row = [&] {
        col = 0;
        if (++row < rows) return;
        dos.print(out);
        out.clear();
        dos.print("-- More --");
        uint8_t scan = 0;
        dos.read_key(&scan);
        dos.print("\r\n");
        row = 0;
    };
    for (bool end = false; !end;) {
        int n = dos.read(0, chunk);
        if (n <= 0) break;
        for (char c : chunk) {
            if (c == '\x1A') {
                end = true;
                break;
            }
            if (c == '\n') {
                out += c;
                new_row();
                continue;
            }
            if (c == '\r') {
                out += c;
                col = 0;
                continue;
            }
            int width = c == '\t' ? 8 - col % 8 : 1;
            if (col + width > cols) {
                out += "\r\n";
                new_row();
                if (c == '\t') width = 8;
            }
            out += c;
            col += width;
            if (col >= cols && c != '\t') {
                // The cursor wraps by itself at the last column.
                new_row();
            }
        }
        if (out.size() > 512) {
            dos.print(out);
            out.clear();
        }
    }
    dos.print(out);
    finish(dos, 0);
}

// --- FIND ------------------------------------------------------------------------------

void find_main() {
    Machine& m = Machine::current();
    DosCalls dos(m);
    std::string tail = command_tail(m);
    bool invert = false, count = false, numbers = false, nocase = false, have_string = false;
    std::string needle;
    std::vector<std::string> files;
    for (size_t i = 0; i < tail.size();) {
        char c = tail[i];
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            ++i;
            continue;
        }
        if (c == '/') {
            char s = i + 1 < tail.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i + 1]))) : 0;
            size_t end = i + 2;
            bool alone = end >= tail.size() || std::string(" \t/,;").find(tail[end]) != std::string::npos;
            if (!alone || std::string("VCNI").find(s) == std::string::npos || s == 0) {
                dos.print("FIND: Invalid switch\r\n");
                finish(dos, 2);
            }
            if (s == 'V') invert = true;
            if (s == 'C') count = true;
            if (s == 'N') numbers = true;
            if (s == 'I') nocase = true;
            i = end;
            continue;
        }
        if (c == '"' && !have_string) {
            size_t k = i + 1;
            bool closed = false;
            while (k < tail.size()) {
                if (tail[k] == '"') {
                    if (k + 1 < tail.size() && tail[k + 1] == '"') {
                        needle += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                needle += tail[k++];
            }
            if (!closed) {
                dos.print("FIND: Parameter format not correct\r\n");
                finish(dos, 2);
            }
            have_string = true;
            i = k;
            continue;
        }
        if (!have_string) {
            dos.print("FIND: Parameter format not correct\r\n");
            finish(dos, 2);
        }
        size_t end = tail.find_first_of(" \t,;/", i);
        files.push_back(tail.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? tail.size() : end;
    }
    if (!have_string) {
        dos.print("FIND: Required parameter missing\r\n");
        finish(dos, 2);
    }
    const std::string key = nocase ? upper(needle) : needle;
    bool any = false, error = false;
    // The lines of one text that FIND shows; `heading` "" for standard input.
    auto search = [&](const std::string& text, const std::string& heading) {
        unsigned n = 0, k = 0;
        std::string out;
        if (!heading.empty() && !count) out += "\r\n---------- " + heading + "\r\n";
        for (const std::string& l : lines_of(text)) {
            ++k;
            bool has = (nocase ? upper(l) : l).find(key) != std::string::npos;
            if (has == invert) continue;
            ++n;
            if (count) continue;
            if (numbers) out += "[" + std::to_string(k) + "]";
            out += l + "\r\n";
        }
        if (count) out += (heading.empty() ? "" : "\r\n---------- " + heading + ": ") + std::to_string(n) + "\r\n";
        if (n) any = true;
        dos.print(out);
    };
    if (files.empty()) {
        std::string text;
        read_all(dos, 0, text);
        search(text, "");
    }
    for (const std::string& f : files) {
        std::vector<std::string> names;
        if (f.find_first_of("*?") != std::string::npos) {
            size_t cut = f.find_last_of("\\/:");
            std::string dir = cut == std::string::npos ? "" : f.substr(0, cut + 1);
            for (const DosCalls::Found& e : dos.find_all(f, 0)) names.push_back(upper(dir) + e.name);
        } else {
            names.push_back(upper(f));
        }
        if (names.empty()) {
            dos.print("File not found - " + upper(f) + "\r\n");
            error = true;
        }
        for (const std::string& name : names) {
            int h = dos.open(name, 0);
            if (h < 0) {
                dos.print("File not found - " + name + "\r\n");
                error = true;
                continue;
            }
            std::string text;
            bool ok = read_all(dos, h, text);
            dos.close(h);
            if (!ok) {
                dos.print("Read error in " + name + "\r\n");
                error = true;
                continue;
            }
            search(text, name);
        }
    }
    finish(dos, error && !any ? 2 : any ? 0 : 1);
}

// --- SORT ------------------------------------------------------------------------------

void sort_main() {
    Machine& m = Machine::current();
    DosCalls dos(m);
    std::string tail = command_tail(m);
    bool reverse = false;
    size_t column = 1;
    std::string file;
    for (size_t i = 0; i < tail.size();) {
        if (tail[i] == ' ' || tail[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = tail.find_first_of(" \t", i + 1);
        std::string w = tail.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? tail.size() : end;
        std::string u = upper(w);
        if (u == "/R") {
            reverse = true;
        } else if (u.size() > 2 && u.compare(0, 2, "/+") == 0 &&
                   u.find_first_not_of("0123456789", 2) == std::string::npos && u.size() < 8 && std::stoi(u.substr(2)) > 0) {
            column = static_cast<size_t>(std::stoi(u.substr(2)));
        } else if (u[0] == '/' || !file.empty()) {
            dos.print(u[0] == '/' ? "SORT: Invalid switch\r\n" : "SORT: Too many parameters\r\n");
            finish(dos, 1);
        } else {
            file = w;
        }
    }
    std::string text;
    if (file.empty()) {
        read_all(dos, 0, text);
    } else {
        int h = dos.open(file, 0);
        if (h < 0) {
            dos.print("File not found - " + upper(file) + "\r\n");
            finish(dos, 1);
        }
        read_all(dos, h, text);
        dos.close(h);
    }
    std::vector<std::string> lines = lines_of(text);
    auto key = [column](const std::string& l) { return l.size() >= column ? upper(l.substr(column - 1)) : std::string(); };
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
        return reverse ? key(b) < key(a) : key(a) < key(b);
    });
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    dos.print(out);
    finish(dos, 0);
}

struct Filter {
    const char* file;
    void (*main)();
    const char* what;
};

const Filter FILTERS[] = {
    {"MORE.COM", more_main, "MORE, the page-at-a-time filter"},
    {"FIND.EXE", find_main, "FIND, the filter of lines holding a text"},
    {"SORT.EXE", sort_main, "SORT, the filter that sorts lines"},
};

}  // namespace

void register_filters(Machine& m) {
    for (const Filter& f : FILTERS) m.register_program(f.file, f.main);
}

bool install_filter_files(Machine& m, char drive, std::string* error) {
    DosCalls dos(m);
    for (const Filter& f : FILTERS) {
        std::string path = std::string(1, drive) + ":\\" + f.file;
        uint16_t attrs = 0;
        if (dos.attributes(path, &attrs)) continue;
        // As COMMAND.COM's file: a .COM program that, run on a real PC,
        // says what it is and ends (MOV DX,108h; MOV AH,9; INT 21h; RET).
        std::string image = std::string("\xBA\x08\x01\xB4\x09\xCD\x21\xC3", 8) + f.what +
                            " of the Q7 simulated PC; it runs there only.\r\n$";
        uint16_t code = 0;
        int h = dos.create_new(path, &code);
        if (h < 0) {
            if (error) *error = "cannot put " + std::string(f.file) + " on " + std::string(1, drive) + ": (DOS error " + std::to_string(code) + ")";
            return false;
        }
        bool written = dos.write(h, image);
        dos.close(h);
        if (!written) {
            dos.delete_file(path);
            if (error) *error = "cannot write " + std::string(f.file) + " on " + std::string(1, drive) + ":";
            return false;
        }
    }
    return true;
}

}  // namespace sim
