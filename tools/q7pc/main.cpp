// q7pc: a DOS prompt on the simulated PC, with drives on host directories.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/cp437.h"
#include "sim/events.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/mouse.h"
#include "sim/q7.h"
#include "sim/shell.h"
#include "sim/text_bios.h"
#include "tools/q7pc/programs.h"
#include "tools/q7pc/terminal.h"

namespace {

const char USAGE[] =
    "usage: q7pc --drive LETTER=DIR [--drive LETTER=DIR ...] [--adapter SPEC] [--mouse on|off]\n"
    "\n"
    "Starts a DOS prompt on the simulated PC with each DIR mounted as a drive\n"
    "(C: is the current drive when mounted, else the first one given).\n"
    "Command lines come from the terminal, or line by line from standard input\n"
    "when it is not a terminal (then no prompt is shown).  Programs that read\n"
    "the console read the same input.  At EXIT or the end of input q7pc ends\n"
    "with the exit code of the last program run.  A fault of the simulated PC\n"
    "(a program's bad memory access, a service the machine lacks) is reported\n"
    "on standard error; the command's errorlevel is then 255.\n"
    "\n"
    "--adapter SPEC  the display adapter (default q7-2mb):\n"
    "                  q7-2mb  Q7 board, 2 MB of display memory, board signature\n"
    "                  q7-1mb  the same with 1 MB\n"
    "                  none    no display adapter (and no video BIOS)\n"
    "                or a preset (default q7-2mb) followed by, or replaced by,\n"
    "                comma-separated settings:\n"
    "                  chip=XX  chip ID CR30 (hex)     ext=XX  extended chip ID CR2E\n"
    "                  mem=1|2  MB of display memory   cr36=XX configuration CR36\n"
    "                  sig=ABCD board signature at C000:7FF0, sig=none for none\n"
    "                  nohw=XXX[+XXX...] VBE modes the BIOS sets but reports as\n"
    "                           not supported by the hardware (hex)\n"
    "                  power=X  monitor power states, 4F10h's BH (hex digit:\n"
    "                           1 Stand-by, 2 Suspend, 4 Off; 0 none; default 7)\n"
    "                e.g. --adapter chip=E1,ext=11  or  --adapter q7-1mb,sig=none\n"
    "--mouse on|off  a mouse driver at int 33h (default on)\n"
    "--no-disk LETTER  the drive (a floppy drive A: or B:, or a mounted one)\n"
    "                has no disk in it: programs that use it get DOS's\n"
    "                critical error (int 24h, drive not ready)\n"
    "--dump-screen[=FILE]  at the end, write the 80x25 text screen (UTF-8, one\n"
    "                line a row, trailing blanks cut) to FILE, or to standard\n"
    "                output without one\n"
    "\n"
    "A program that sets a text mode and draws its own screen (INSTALL) is shown\n"
    "on a terminal as its 80x25 screen in colour, and reads the terminal's keys\n"
    "(arrows, F1..F12, Home, End, Ins, Del, PgUp, PgDn, Esc, Enter, Backspace,\n"
    "Ctrl with a letter, Alt with a letter as Esc and the letter); back at the\n"
    "prompt the terminal is in line mode again.  From piped input such a\n"
    "program reads each line as keys, without a key for the line end, with\n"
    "{NAME} for a key by name: {UP} {DOWN} {LEFT} {RIGHT} {F1}..{F12} {ESC}\n"
    "{ENTER} {TAB} {BS} {HOME} {END} {INS} {DEL} {PGUP} {PGDN} {CTRL-D}\n"
    "{ALT-P} (any name KEY takes, CTRL-/ALT-/SHIFT- in front), {{ for \"{\".\n"
    "e.g.  printf 'INSTALL\\n{DOWN}{F1}\\n{ESC}{ESC}\\n' | q7pc --drive C=dir\n"
    "\n"
    "At the prompt, besides the DOS commands (CD, C:, DIR, TYPE, ECHO, CLS, SET, EXIT,\n"
    "batch files, COMMAND.COM)\n"
    "and the programs:\n"
    "  Q7REGS         the adapter's CR52/CR5B and the refresh rate each\n"
    "                 resolution gets at its next mode set\n"
    "and the simulated PC's own commands, which a resident program (SLEEPON)\n"
    "sees as the hardware's doing:\n"
    "  WAIT n         let n minutes pass (1092 timer ticks each; WAIT nS seconds,\n"
    "                 WAIT nT ticks; at most a day), then show the clock, the\n"
    "                 display power calls made meanwhile and the monitor's state\n"
    "  DPMS           every display power call (VBE 4F10h) so far and the\n"
    "                 monitor's state\n"
    "  KEY k [k ...]  press and release keys through int 09h: a letter or digit,\n"
    "                 a sign (+ - = ...), ESC ENTER TAB BACKSPACE SPACE UP DOWN\n"
    "                 LEFT RIGHT HOME END PGUP PGDN INS DEL F1..F12 KP+ KP-, with\n"
    "                 SHIFT+ CTRL+ ALT+ in front (KEY ALT+P); \"text\" types text.\n"
    "                 Keys left in the BIOS keyboard buffer are shown; the next\n"
    "                 program that reads the keyboard gets them.  KEY alone\n"
    "                 shows the buffer.\n"
    "  SCREEN         the 80x25 text screen as it is now, and the cursor\n"
    "Command lines and DOS output appear on the simulated screen as on a PC;\n"
    "these four commands do not.\n";

// Console bytes (code page 437, CR LF line ends) as UTF-8 text with LF line
// ends; a CR that is not followed by LF is kept, so "\r" progress lines work.
class TerminalSink {
public:
    void write(const char* p, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (pending_cr_) {
                pending_cr_ = false;
                if (c != '\n') out += '\r';
            }
            if (c == '\r') {
                pending_cr_ = true;
                continue;
            }
            sim::append_utf8(out, sim::cp437_to_unicode(c, false));
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    void finish() {
        if (pending_cr_) std::fputc('\r', stdout);
        pending_cr_ = false;
        std::fflush(stdout);
    }

private:
    bool pending_cr_ = false;
};

bool parse_hex_byte(const std::string& s, uint8_t& out) {
    if (s.empty() || s.size() > 2) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = static_cast<uint8_t>(std::stoul(s, nullptr, 16));
    return true;
}

// "q7-2mb", "q7-1mb", "none", or settings after (or instead of) a preset.
// False with `error` set on a bad spec.
bool parse_adapter(const std::string& spec, std::optional<sim::Q7Config>& out, std::string& error) {
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t j = spec.find(',', i);
        parts.push_back(spec.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    sim::Q7Config c = sim::Q7Config::q7_2mb();
    size_t first = 0;
    if (parts[0] == "none") {
        if (parts.size() > 1) {
            error = "'none' takes no settings";
            return false;
        }
        out.reset();
        return true;
    }
    if (parts[0] == "q7-2mb" || parts[0] == "q7-1mb") {
        if (parts[0] == "q7-1mb") c = sim::Q7Config::q7_1mb();
        first = 1;
    }
    for (size_t k = first; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        size_t eq = p.find('=');
        std::string key = eq == std::string::npos ? p : p.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : p.substr(eq + 1);
        uint8_t byte = 0;
        if (eq == std::string::npos) {
            error = "unknown adapter '" + p + "' (q7-2mb, q7-1mb, none, or KEY=VALUE settings)";
            return false;
        } else if (key == "chip" || key == "ext" || key == "cr36") {
            if (!parse_hex_byte(value, byte)) {
                error = key + "= wants a hexadecimal byte, not '" + value + "'";
                return false;
            }
            if (key == "chip") c.chip_id = byte;
            if (key == "ext") c.ext_chip_id = byte;
            if (key == "cr36") c.cr36 = byte;
        } else if (key == "nohw") {
            c.unsupported_modes.clear();
            size_t at = 0;
            for (;;) {
                size_t plus = value.find('+', at);
                std::string m = value.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
                if (m.empty() || m.size() > 3 || m.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    error = "nohw= wants hexadecimal mode numbers joined by '+', not '" + value + "'";
                    return false;
                }
                c.unsupported_modes.push_back(static_cast<uint16_t>(std::stoul(m, nullptr, 16)));
                if (plus == std::string::npos) break;
                at = plus + 1;
            }
        } else if (key == "power") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '7') {
                error = "power= wants a hexadecimal digit 0..7, not '" + value + "'";
                return false;
            }
            c.power_states = static_cast<uint8_t>(value[0] - '0');
        } else if (key == "mem") {
            if (value != "1" && value != "2") {
                error = "mem= wants 1 or 2 (MB), not '" + value + "'";
                return false;
            }
            c.memory_kb = value == "1" ? 1024 : 2048;
        } else if (key == "sig") {
            if (value == "none") {
                c.signature.clear();
            } else if (value.size() == 4) {
                c.signature = value;
            } else {
                error = "sig= wants four characters or 'none', not '" + value + "'";
                return false;
            }
        } else {
            error = "unknown adapter setting '" + key + "' (chip, ext, mem, cr36, sig, nohw, power)";
            return false;
        }
    }
    out = c;
    return true;
}

// "--name VALUE" or "--name=VALUE": true and the value when argv[i] is one.
bool option_value(int argc, char** argv, int& i, const std::string& name, std::string& value) {
    std::string a = argv[i];
    if (a == name && i + 1 < argc) {
        value = argv[++i];
        return true;
    }
    if (a.compare(0, name.size() + 1, name + "=") == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

// --- The simulated PC's own commands -------------------------------------------------

void say(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "5:00" for a number of ticks (1092 a minute).
std::string minutes(uint64_t ticks) {
    char buf[32];
    uint64_t sec = ticks * 10 / 182;
    std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(sec / 60),
                  static_cast<unsigned long long>(sec % 60));
    return buf;
}

std::string clock_text(const sim::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

void show_monitor(sim::Machine& m) {
    if (sim::Q7* q7 = m.q7()) say("Monitor: " + sim::power_state_name(q7->power_state()) + "\n");
}

// Power calls from index `from` on, with the time since `since`.
void show_power_calls(sim::Machine& m, size_t from, uint64_t since, const char* label) {
    sim::Q7* q7 = m.q7();
    if (!q7) return;
    const auto& calls = q7->power_calls();
    for (size_t i = from; i < calls.size(); ++i) {
        const sim::PowerCall& c = calls[i];
        std::string what = c.ok ? "power " + sim::power_state_name(c.asked) : "refused";
        char buf[96];
        std::snprintf(buf, sizeof buf, "  %s %6s (tick %llu)  %02Xh %s\n", label, minutes(c.tick - since).c_str(),
                      static_cast<unsigned long long>(c.tick), c.asked, what.c_str());
        say(buf);
    }
}

void cmd_wait(sim::Machine& m, const std::string& arg) {
    std::string a = upper(arg);
    char unit = 'M';
    if (!a.empty() && (a.back() == 'T' || a.back() == 'S' || a.back() == 'M')) {
        unit = a.back();
        a.pop_back();
    }
    if (a.empty() || a.size() > 9 || a.find_first_not_of("0123456789") != std::string::npos) {
        say("WAIT wants a number of minutes (WAIT 5), seconds (WAIT 30S) or ticks (WAIT 100T)\n");
        return;
    }
    uint64_t n = std::stoull(a);
    uint64_t ticks = unit == 'T' ? n : unit == 'S' ? n * 182 / 10 : n * sim::Machine::TICKS_PER_MINUTE;
    if (ticks > sim::Machine::TICKS_PER_DAY) {
        say("WAIT: at most a day (1573040 ticks) at a time\n");
        return;
    }
    size_t before = m.q7() ? m.q7()->power_calls().size() : 0;
    uint64_t start = m.ticks();
    m.advance_ticks(ticks);
    char buf[96];
    std::snprintf(buf, sizeof buf, "Waited %s (%llu ticks); the clock shows %s.\n", minutes(ticks).c_str(),
                  static_cast<unsigned long long>(ticks), clock_text(m.clock()).c_str());
    say(buf);
    show_power_calls(m, before, start, "after");
    show_monitor(m);
}

void cmd_dpms(sim::Machine& m) {
    sim::Q7* q7 = m.q7();
    if (!q7) {
        say("No display adapter with VBE power management in this PC\n");
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "Display power calls (VBE 4F10h): %zu\n", q7->power_calls().size());
    say(buf);
    show_power_calls(m, 0, 0, "at");
    show_monitor(m);
}

void show_keyboard_buffer(sim::Machine& m, bool always) {
    std::vector<uint16_t> keys = m.bios_keyboard_buffer();
    if (keys.empty() && !always) return;
    std::string s = "Keyboard buffer:";
    if (keys.empty()) s += " empty";
    for (uint16_t k : keys) s += " " + sim::Keyboard::describe(k);
    say(s + "\n");
}

void cmd_key(sim::Machine& m, const std::string& arg) {
    // Words and quoted texts, checked before anything is typed.
    std::vector<std::pair<bool, std::string>> items;  // (text?, word)
    size_t i = 0;
    while (i < arg.size()) {
        if (arg[i] == ' ' || arg[i] == '\t') {
            ++i;
            continue;
        }
        if (arg[i] == '"') {
            size_t end = arg.find('"', i + 1);
            if (end == std::string::npos) {
                say("KEY: the text after \" has no closing \"\n");
                return;
            }
            items.emplace_back(true, arg.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = arg.find_first_of(" \t", i);
        items.emplace_back(false, arg.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? arg.size() : end;
    }
    std::vector<sim::KeyStroke> strokes;
    for (auto& it : items) {
        if (it.first) {
            for (unsigned char c : it.second) {
                sim::KeyStroke k;
                if (!sim::Keyboard::stroke_for_char(c, k)) {
                    say("KEY: no key types '" + std::string(1, static_cast<char>(c)) + "'\n");
                    return;
                }
                strokes.push_back(k);
            }
        } else {
            sim::KeyStroke k;
            if (!sim::Keyboard::parse(it.second, k)) {
                say("KEY: no key is called '" + it.second + "' (see q7pc --help)\n");
                return;
            }
            strokes.push_back(k);
        }
    }
    for (const sim::KeyStroke& k : strokes) m.keyboard().type(k);
    show_keyboard_buffer(m, strokes.empty());
}

void cmd_screen(sim::Machine& m) {
    int cols = m.screen_cols();
    std::string rule = "+" + std::string(static_cast<size_t>(cols), '-') + "+\n";
    std::string out = rule;
    for (int r = 0; r < m.screen_rows(); ++r) {
        out += "|";
        for (unsigned char c : m.screen_bytes(r)) sim::append_utf8(out, sim::cp437_to_unicode(c, true));
        out += "|\n";
    }
    out += rule;
    sim::CursorPos c = m.cursor();
    char buf[80];
    std::snprintf(buf, sizeof buf, "Cursor at row %d, column %d%s\n", c.row, c.col,
                  c.row >= m.screen_rows() ? " (below the screen)" : "");
    say(out + buf);
}

// True when `line` is one of the simulated PC's own commands (done then).
bool machine_command(sim::Machine& m, const std::string& line) {
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return false;
    size_t b = line.find_first_of(" \t", a);
    std::string word = upper(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    std::string arg = b == std::string::npos ? "" : line.substr(b);
    size_t from = arg.find_first_not_of(" \t"), to = arg.find_last_not_of(" \t");
    arg = from == std::string::npos ? "" : arg.substr(from, to + 1 - from);
    if (word == "WAIT") cmd_wait(m, arg);
    else if (word == "DPMS") cmd_dpms(m);
    else if (word == "KEY") cmd_key(m, arg);
    else if (word == "SCREEN") cmd_screen(m);
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<char, std::string>> drives;
    std::optional<sim::Q7Config> adapter = sim::Q7Config::q7_2mb();
    bool mouse = true;
    bool dump_screen = false;
    std::vector<char> no_disk;
    std::string dump_file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::string spec;
        if (option_value(argc, argv, i, "--adapter", spec)) {
            std::string error;
            if (!parse_adapter(spec, adapter, error)) {
                std::fprintf(stderr, "q7pc: --adapter: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (option_value(argc, argv, i, "--no-disk", spec)) {
            if (spec.size() != 1 || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
                std::fprintf(stderr, "q7pc: --no-disk wants a drive letter, not '%s'\n", spec.c_str());
                return 2;
            }
            no_disk.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0]))));
            continue;
        }
        if (a == "--dump-screen" || a.compare(0, 14, "--dump-screen=") == 0) {
            dump_screen = true;
            dump_file = a.size() > 14 ? a.substr(14) : "";
            continue;
        }
        if (option_value(argc, argv, i, "--mouse", spec)) {
            if (spec != "on" && spec != "off") {
                std::fprintf(stderr, "q7pc: --mouse wants on or off, not '%s'\n", spec.c_str());
                return 2;
            }
            mouse = spec == "on";
            continue;
        }
        if (!option_value(argc, argv, i, "--drive", spec)) {
            std::fprintf(stderr, "q7pc: unknown argument '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
        if (spec.size() < 3 || spec[1] != '=' || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
            std::fprintf(stderr, "q7pc: --drive wants LETTER=DIR, not '%s'\n", spec.c_str());
            return 2;
        }
        drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0]))), spec.substr(2));
    }
    if (drives.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    sim::Machine machine;
    char start = drives.front().first;
    try {
        for (auto& d : drives) {
            machine.mount(d.first, d.second);
            if (d.first == 'C') start = 'C';
        }
        machine.set_current_drive(start);
        for (char d : no_disk) machine.set_drive_ready(d, false);
    } catch (const sim::Fault& f) {
        std::fprintf(stderr, "q7pc: %s\n", f.what());
        return 2;
    }
    register_programs(machine);
    if (adapter) machine.attach_q7(*adapter);
    if (mouse) machine.attach_mouse();

    TerminalSink sink;
    bool interactive = isatty(0) != 0;
    bool on_terminal = interactive && isatty(1) != 0;
    // A program shows its own screen from its first mode set on, while it
    // stays in a text mode.
    uint32_t mode_sets_at_prompt = machine.mode_sets();
    auto screen_mode = [&]() {
        return machine.depth() > 0 && machine.mode_sets() != mode_sets_at_prompt && sim::textbios::text_mode(machine);
    };
    q7pc::RawTerminal raw(0);
    q7pc::Renderer renderer;
    auto leave_screen = [&]() {
        if (!raw.active()) return;
        say("\x1b[0m\x1b[" + std::to_string(machine.screen_rows()) + ";1H");
        raw.leave();
        renderer.invalidate();
    };
    bool piped_eof = false;
    machine.set_output_sink([&](const char* p, size_t n) {
        // On the terminal a program's own screen shows its output.
        if (on_terminal && raw.active()) return;
        sink.write(p, n);
    });
    machine.set_input_wanted([&](bool wait) {
        if (!screen_mode()) {
            leave_screen();
            return;
        }
        if (on_terminal) {
            if (!raw.active()) {
                sink.finish();
                raw.enter();
                renderer.invalidate();
            }
            say(renderer.render(q7pc::Screen::of(machine)));
            std::string keys = raw.read_keys(wait ? -1 : 20);
            if (!keys.empty()) machine.feed_input(keys);
            // The user is there; a program that polls is no script run dry.
            machine.input_activity();
            return;
        }
        if (interactive) return;  // a terminal but output elsewhere: lines as typed
        // Piped: each line is keys, the line end none.
        std::string line;
        while (!piped_eof) {
            if (!std::getline(std::cin, line)) {
                piped_eof = true;
                break;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string bytes, error;
            if (!q7pc::decode_brace_keys(line, bytes, error)) {
                sink.finish();
                std::fprintf(stderr, "q7pc: %s in the keys \"%s\"\n", error.c_str(), line.c_str());
                continue;
            }
            if (bytes.empty()) continue;
            machine.feed_input(bytes);
            break;
        }
    });
    machine.set_line_source([](std::string& line) {
        if (!std::getline(std::cin, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    });

    sim::Shell shell(machine);
    int last = 0;
    for (;;) {
        if (interactive) {
            sink.finish();
            std::string p = shell.prompt();
            std::fwrite(p.data(), 1, p.size(), stdout);
            std::fflush(stdout);
        }
        std::string line;
        if (!std::getline(std::cin, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            if (machine_command(machine, line)) continue;
            // The command line on the simulated screen, as COMMAND.COM
            // echoes it, and the blank line before the next prompt.
            machine.screen_write(shell.prompt() + line + "\r\n");
            mode_sets_at_prompt = machine.mode_sets();
            bool go_on = shell.run_line(line);
            leave_screen();
            machine.screen_write("\r\n");
            if (!go_on) break;
            last = shell.errorlevel();
        } catch (const sim::Fault& f) {
            leave_screen();
            sink.finish();
            std::fprintf(stderr, "q7pc: %s\n", f.what());
            last = 255;
            shell.set_errorlevel(255);
        }
        if (interactive) sink.write("\r\n", 2);
    }
    sink.finish();
    if (interactive) std::fputc('\n', stdout);
    if (dump_screen) {
        std::string text = machine.screen_text();
        if (dump_file.empty()) {
            say(text);
        } else {
            FILE* f = std::fopen(dump_file.c_str(), "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "q7pc: cannot write the screen to %s\n", dump_file.c_str());
                return 2;
            }
        }
    }
    return last;
}
