// q7pc's command line: the help text, --adapter's settings into a
// sim::Q7Config, and the other options into q7pc::Options.
#include "tools/q7pc/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "tools/q7pc/monitor_option.h"

namespace q7pc {

const char USAGE[] =
    "usage: q7pc --drive LETTER=DIR [--drive LETTER=DIR ...] [--adapter ADAPTER] [--monitor MONITOR]\n"
    "            [--mouse on|off] [--window on|off] [--shots DIR] [--trace-text FILE] [--no-disk LETTER]\n"
    "            [--dump-screen[=FILE]]\n"
    "\n"
    "Starts a DOS prompt on the simulated PC with each DIR mounted as a drive\n"
    "(C: is the current drive when mounted, else the first one given).  With\n"
    "other options but no --drive, C: is an empty scratch directory that is\n"
    "gone when q7pc ends; with no argument at all q7pc prints this text.\n"
    "Command lines come from the terminal, or line by line from standard input\n"
    "when it is not a terminal (then no prompt is shown).  Programs that read\n"
    "the console read the same input.  At EXIT or the end of input q7pc ends\n"
    "with the exit code of the last program run.  A fault of the simulated PC\n"
    "(a program's bad memory access, a service the machine lacks) is reported\n"
    "on standard error; the command's errorlevel is then 255.\n"
    "\n"
    "--adapter ADAPTER  the display adapter (default q7-2mb):\n"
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
    "--monitor MONITOR  the monitor on the adapter's DDC wires (default: the\n"
    "                project's own plain analog monitor with a valid EDID):\n"
    "                  none        nothing on the wires\n"
    "                  FILE        a monitor serving the EDID of FILE: binary (128\n"
    "                              bytes or a multiple) or hexadecimal text as\n"
    "                              edid-decode prints it (its output may follow)\n"
    "                or the default monitor (or FILE's) with faults, comma-separated:\n"
    "                  stuck-low   the clock line held low for good\n"
    "                  stuck-high  the clock line never low (driver not wired)\n"
    "                  stretch=N   the clock held for N samples after each of\n"
    "                              the monitor's bits\n"
    "                  damaged=header|checksum  the block's header wrong (its\n"
    "                              sum right), or its checksum off by one\n"
    "                  nak-after=K silent after sending K bytes\n"
    "                e.g. --monitor stretch=20,edid.txt\n"
    "--mouse on|off  a mouse driver at int 33h (default on)\n"
    "--no-disk LETTER  the drive (a floppy drive A: or B:, or a mounted one)\n"
    "                has no disk in it: programs that use it get DOS's\n"
    "                critical error (int 24h, drive not ready)\n"
    "--dump-screen[=FILE]  at the end, write the 80x25 text screen (UTF-8, one\n"
    "                line a row, trailing blanks cut) to FILE, or to standard\n"
    "                output without one\n"
    "--window on|off  show graphics screens in a window (default on; there is\n"
    "                one when DISPLAY is set and SDL can open a window)\n"
    "--shots DIR     where PNG files of the screen go (default build/run/screens\n"
    "                of the build q7pc belongs to)\n"
    "--trace-text FILE  list every text the programs' graphics layer draws,\n"
    "                one line each: x y colour font-height font-width text\n"
    "                (bytes outside 20h..7Eh and \\ written as \\xHH); host code only\n"
    "--code x86|host  x86 (the default): every .EXE and .COM file's own code runs\n"
    "                on the PC's CPU (but COMMAND.COM, the PC's own); host: the\n"
    "                host build of the suite's programs runs, by their names\n"
    "--max-instructions N  a program of x86 code that runs more than N\n"
    "                instructions is stopped with a message (default: no limit)\n"
    "--stats FILE    at the end, one line per program run: its name, exit code,\n"
    "                instructions executed, port accesses and its interrupt\n"
    "                calls by number (int=count ...)\n"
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
    "e.g.  printf 'A:\\\\INSTALL\\n{DOWN}{F1}\\n{ESC}{ESC}\\n' | q7pc --drive A=build/disk --drive C=dir\n"
    "\n"
    "A program that sets a graphics mode (HZTUNE's menus and test pictures) is\n"
    "shown in a window of 640x480 (larger where the display has room; a larger\n"
    "mode scaled to fit): its keys are the PC's keys, its mouse the PC's mouse.\n"
    "Without a window each graphics screen that waits for input is written as\n"
    "a PNG file into the --shots directory and its path shown.  Piped input\n"
    "gives the mouse and snapshots among the keys:\n"
    "  {CLICK x y}   the left button pressed and released at x, y (the mode's\n"
    "                pixels)      {RCLICK x y}  the same with the right button\n"
    "  {MOVE x y}    the mouse moved to x, y\n"
    "  {SHOT name}   the screen, text or graphics, as name.png in the --shots\n"
    "                directory when the program has taken the input before it\n"
    "                (at the prompt: a line of {SHOT name} alone)\n"
    "\n"
    "Ctrl-C is a key of the PC (DOS's Ctrl-C: it ends a program that has no\n"
    "handler of its own; at the prompt it gives \"^C\" and a fresh prompt).\n"
    "Ctrl-\\ ends q7pc itself at once, whatever runs (in the window too, and\n"
    "so does closing the window).\n"
    "\n"
    "The PC starts as DOS does: COMMAND.COM is put on the boot drive (C:, else\n"
    "the first drive) when it is not there, COMSPEC names it, and AUTOEXEC.BAT\n"
    "there runs first.  A program runs when its file is where DOS looks (the\n"
    "path given, the current directory, then PATH).  At the prompt, besides\n"
    "the DOS commands (C:, CD, MD, RD, DIR, COPY, DEL, REN, TYPE, ECHO, SET,\n"
    "PATH, PROMPT, VER, VOL, CLS, PAUSE, EXIT, batch files; > >> < redirection)\n"
    "and the programs, there are the simulated PC's own commands, also in batch\n"
    "files and in every COMMAND.COM:\n"
    "  Q7REGS         the adapter's CR52/CR5B and the refresh rate each\n"
    "                 resolution gets at its next mode set\n"
    "  Q7DDC          HZTUNE's DDC presence test and EDID read against the\n"
    "                 monitor: what they report, the block read and the\n"
    "                 DDC screen's page of it (x y colour text)\n"
    "and those that a resident program (SLEEPON) sees as the hardware's doing:\n"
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

namespace {

bool parse_hex_byte(const std::string& s, uint8_t& out) {
    if (s.empty() || s.size() > 2) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = static_cast<uint8_t>(std::stoul(s, nullptr, 16));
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

}  // namespace

bool parse_adapter(const std::string& text, std::optional<sim::Q7Config>& out, std::string& error) {
    std::vector<std::string> parts = split_items(text);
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

int parse_options(int argc, char** argv, Options& out) {
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::string value;
        if (option_value(argc, argv, i, "--adapter", value)) {
            std::string error;
            if (!parse_adapter(value, out.adapter, error)) {
                std::fprintf(stderr, "q7pc: --adapter: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (option_value(argc, argv, i, "--monitor", value)) {
            std::string error;
            if (!parse_monitor(value, out.monitor, error)) {
                std::fprintf(stderr, "q7pc: --monitor: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (option_value(argc, argv, i, "--no-disk", value)) {
            if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0]))) {
                std::fprintf(stderr, "q7pc: --no-disk wants a drive letter, not '%s'\n", value.c_str());
                return 2;
            }
            out.no_disk.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))));
            continue;
        }
        if (a == "--dump-screen" || a.compare(0, 14, "--dump-screen=") == 0) {
            out.dump_screen = true;
            out.dump_file = a.size() > 14 ? a.substr(14) : "";
            continue;
        }
        if (option_value(argc, argv, i, "--window", value)) {
            if (value != "on" && value != "off") {
                std::fprintf(stderr, "q7pc: --window wants on or off, not '%s'\n", value.c_str());
                return 2;
            }
            out.window = value == "on";
            continue;
        }
        if (option_value(argc, argv, i, "--shots", value)) {
            if (value.empty()) {
                std::fprintf(stderr, "q7pc: --shots wants a directory\n");
                return 2;
            }
            out.shots_dir = value;
            continue;
        }
        if (option_value(argc, argv, i, "--trace-text", value)) {
            if (value.empty()) {
                std::fprintf(stderr, "q7pc: --trace-text wants a file\n");
                return 2;
            }
            out.trace_text = value;
            continue;
        }
        if (option_value(argc, argv, i, "--code", value)) {
            if (value != "x86" && value != "host") {
                std::fprintf(stderr, "q7pc: --code wants x86 or host, not '%s'\n", value.c_str());
                return 2;
            }
            out.x86 = value == "x86";
            continue;
        }
        if (option_value(argc, argv, i, "--max-instructions", value)) {
            char* end = nullptr;
            unsigned long long n = value.empty() || value[0] == '-' ? 0 : std::strtoull(value.c_str(), &end, 10);
            if (!end || *end || n == 0) {
                std::fprintf(stderr, "q7pc: --max-instructions wants a number above 0, not '%s'\n", value.c_str());
                return 2;
            }
            out.max_instructions = n;
            continue;
        }
        if (option_value(argc, argv, i, "--stats", value)) {
            if (value.empty()) {
                std::fprintf(stderr, "q7pc: --stats wants a file\n");
                return 2;
            }
            out.stats_file = value;
            continue;
        }
        if (option_value(argc, argv, i, "--mouse", value)) {
            if (value != "on" && value != "off") {
                std::fprintf(stderr, "q7pc: --mouse wants on or off, not '%s'\n", value.c_str());
                return 2;
            }
            out.mouse = value == "on";
            continue;
        }
        if (!option_value(argc, argv, i, "--drive", value)) {
            std::fprintf(stderr, "q7pc: unknown argument '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
        if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
            std::fprintf(stderr, "q7pc: --drive wants LETTER=DIR, not '%s'\n", value.c_str());
            return 2;
        }
        out.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2));
    }
    return -1;
}

}  // namespace q7pc
