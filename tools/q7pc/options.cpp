// q7pc's command line: the table of its options, the table of --adapter's
// words, --help made from them (with --monitor's words and the machine
// commands), and the options parsed into q7pc::Options.
#include "tools/q7pc/options.h"

#include <cctype>
#include <cstdio>
#include <vector>
#include <cstdlib>

#include "tools/q7pc/commands.h"
#include "tools/q7pc/monitor_option.h"

namespace q7pc {

namespace {

// --- --adapter's words --------------------------------------------------------

bool parse_hex_byte(const std::string& s, uint8_t& out) {
    // The length and digit checks come before std::stoul, which would otherwise throw on text
    // without digits and accept a sign, leading blanks or "0x". "5" gives 05h and "e1" gives E1h;
    // on failure `out` is left as it was.
    if (s.empty() || s.size() > 2) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = static_cast<uint8_t>(std::stoul(s, nullptr, 16));
    return true;
}

// `key` serves only the message; the caller has already matched the word.
bool hex_byte_setting(const char* key, const std::string& value, uint8_t& out, std::string& error) {
    if (parse_hex_byte(value, out)) return true;
    error = std::string(key) + "= wants a hexadecimal byte, not '" + value + "'";
    return false;
}

bool adapter_q7_2mb(const std::string&, std::optional<sim::Q7Config>& a, std::string&) {
    a = sim::Q7Config::q7_2mb();
    return true;
}

bool adapter_q7_1mb(const std::string&, std::optional<sim::Q7Config>& a, std::string&) {
    a = sim::Q7Config::q7_1mb();
    return true;
}

// An empty optional stands for no adapter. parse_adapter() refuses any further item after this,
// which is what lets the setting functions below use `a->` without a test.
bool adapter_none(const std::string&, std::optional<sim::Q7Config>& a, std::string&) {
    a.reset();
    return true;
}

// Needs a configuration in `a`: parse_adapter() starts from the q7-2mb preset and stops before a
// setting could follow "none".
bool adapter_chip(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    return hex_byte_setting("chip", value, a->chip_id, error);
}

bool adapter_ext(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    return hex_byte_setting("ext", value, a->ext_chip_id, error);
}

bool adapter_cr36(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    uint8_t byte = 0;
    if (!hex_byte_setting("cr36", value, byte, error)) return false;
    a->cr36 = byte;
    return true;
}

bool adapter_mem(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    if (value != "1" && value != "2") {
        error = "mem= wants 1 or 2 (MB), not '" + value + "'";
        return false;
    }
    // The setting is in MB, the field in KB: "1" gives 1024, "2" gives 2048.
    a->memory_kb = value == "1" ? 1024 : 2048;
    return true;
}

bool adapter_sig(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    // Tested before the length, as "none" has four characters too and would otherwise be stored as
    // a signature. The comparison is exact, so "NONE" is a signature. One with a comma cannot be
    // given, because the comma has already split the items.
    if (value == "none") {
        a->signature.clear();
    } else if (value.size() == 4) {
        a->signature = value;
    } else {
        error = "sig= wants four characters or 'none', not '" + value + "'";
        return false;
    }
    return true;
}

// Splits the value at each '+'. For "101+103" the first round has plus = 3 and stores 101h, then
// at = 4 finds no further '+', stores 103h and ends the loop. An empty piece ("", "101+", "+101")
// is refused.
bool adapter_nohw(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    // The list given replaces the one in the configuration, so a second nohw= does not add to the
    // first. A bad piece further on leaves the list half filled, which does no harm because
    // parse_adapter() then drops its working copy.
    a->unsupported_modes.clear();
    size_t at = 0;
    for (;;) {
        size_t plus = value.find('+', at);
        std::string m = value.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        if (m.empty() || m.size() > 3 || m.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "nohw= wants hexadecimal mode numbers joined by '+', not '" + value + "'";
            return false;
        }
        // At most three hexadecimal digits were let through, so the largest value is FFFh and the
        // cast loses nothing.
        a->unsupported_modes.push_back(static_cast<uint16_t>(std::stoul(m, nullptr, 16)));
        if (plus == std::string::npos) break;
        at = plus + 1;
    }
    return true;
}

bool adapter_power(const std::string& value, std::optional<sim::Q7Config>& a, std::string& error) {
    if (value.size() != 1 || value[0] < '0' || value[0] > '7') {
        error = "power= wants a hexadecimal digit 0..7, not '" + value + "'";
        return false;
    }
    // The digit is a sum of the states in the help row: "5" is Stand-by (1) and Off (4) without
    // Suspend. Only 0..7 pass, so subtracting '0' is the whole conversion.
    a->power_states = static_cast<uint8_t>(value[0] - '0');
    return true;
}

// `name` is what parse_adapter() compares with the text before '=', while `syntax` is only shown.
// The order of the rows is the order in --help and in the error messages that list the words. A
// new word needs just a row here and its function, with kind SETTING if it takes a value.
const AdapterWord ADAPTER_ROWS[] = {
    {AdapterWord::PRESET, "q7-2mb", "q7-2mb", "Q7 board, 2 MB of display memory, board signature", adapter_q7_2mb},
    {AdapterWord::PRESET, "q7-1mb", "q7-1mb", "the same with 1 MB", adapter_q7_1mb},
    {AdapterWord::PRESET, "none", "none", "no display adapter (and no video BIOS)", adapter_none},
    {AdapterWord::SETTING, "chip", "chip=XX", "chip ID CR30 (hex)", adapter_chip},
    {AdapterWord::SETTING, "ext", "ext=XX", "extended chip ID CR2E", adapter_ext},
    {AdapterWord::SETTING, "mem", "mem=1|2", "MB of display memory", adapter_mem},
    {AdapterWord::SETTING, "cr36", "cr36=XX", "configuration CR36", adapter_cr36},
    {AdapterWord::SETTING, "sig", "sig=ABCD", "board signature at C000:7FF0, sig=none for none", adapter_sig},
    {AdapterWord::SETTING, "nohw", "nohw=XXX[+XXX...]",
     "VBE modes the BIOS sets but reports as not supported by the hardware (hex)", adapter_nohw},
    {AdapterWord::SETTING, "power", "power=X",
     "monitor power states, 4F10h's BH (hex digit: 1 Stand-by, 2 Suspend, 4 Off; 0 none; default 7)",
     adapter_power},
};

void adapter_help(std::string& out) {
    // The rows are walked twice, presets and then settings, so that the sentence between the two
    // groups stands in its place however the rows are mixed.
    for (const AdapterWord& w : ADAPTER_ROWS)
        if (w.kind == AdapterWord::PRESET) help_row(out, 4, w.syntax, w.help);
    help_text(out, 2, 2, "or a preset (default q7-2mb) followed by, or replaced by, comma-separated settings:");
    for (const AdapterWord& w : ADAPTER_ROWS)
        if (w.kind == AdapterWord::SETTING) help_row(out, 4, w.syntax, w.help);
    help_text(out, 2, 2, "e.g. --adapter chip=E1,ext=11  or  --adapter q7-1mb,sig=none");
}

// --- The options ----------------------------------------------------------------

bool on_off(const char* name, const std::string& value, bool& out, std::string& error) {
    // Only the exact lower-case words pass; `out` keeps its default on anything else.
    if (value != "on" && value != "off") {
        error = std::string(name) + " wants on or off, not '" + value + "'";
        return false;
    }
    out = value == "on";
    return true;
}

bool take_drive(const std::string& value, Options& out, std::string& error) {
    // The least size of 3 means that DIR is not empty: "c=x" is the shortest form and is stored as
    // drive 'C' with directory "x". The size is tested first, so value[0] and value[1] exist. Only
    // the form is checked here, not whether the directory exists.
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "--drive wants LETTER=DIR, not '" + value + "'";
        return false;
    }
    out.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2));
    return true;
}

bool take_adapter(const std::string& value, Options& out, std::string& error) {
    // parse_adapter() writes out.adapter only when the whole text is good. Its messages do not
    // name the option, so the name is put in front here.
    if (parse_adapter(value, out.adapter, error)) return true;
    error = "--adapter: " + error;
    return false;
}

bool take_monitor(const std::string& value, Options& out, std::string& error) {
    if (parse_monitor(value, out.monitor, error)) return true;
    error = "--monitor: " + error;
    return false;
}

bool take_mouse(const std::string& value, Options& out, std::string& error) {
    return on_off("--mouse", value, out.mouse, error);
}

bool take_no_disk(const std::string& value, Options& out, std::string& error) {
    // Just the letter, without a colon: "A" passes and "A:" does not. It is stored in upper case,
    // as --drive stores its letters.
    if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "--no-disk wants a drive letter, not '" + value + "'";
        return false;
    }
    out.no_disk.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))));
    return true;
}

bool take_dump_screen(const std::string& value, Options& out, std::string&) {
    // A flag apart from the file name is needed because an empty name is a valid choice here:
    // --dump-screen without =FILE means standard output.
    out.dump_screen = true;
    out.dump_file = value;
    return true;
}

bool take_window(const std::string& value, Options& out, std::string& error) {
    return on_off("--window", value, out.window, error);
}

bool take_shots(const std::string& value, Options& out, std::string& error) {
    // An empty value can arrive as "--shots=" or as an empty argument, so it is refused here;
    // --trace-text and --stats do the same.
    if (value.empty()) {
        error = "--shots wants a directory";
        return false;
    }
    out.shots_dir = value;
    return true;
}

bool take_trace_text(const std::string& value, Options& out, std::string& error) {
    if (value.empty()) {
        error = "--trace-text wants a file";
        return false;
    }
    out.trace_text = value;
    return true;
}

bool take_clock(const std::string& value, Options& out, std::string& error) {
    // Parsed into a local first, so out.clock is set only by a complete, valid date.
    sim::DateTime t{};
    if (!parse_clock(value, t)) {
        error = "--clock wants YYYY-MM-DDTHH:MM (a year 1980..2099), not '" + value + "'";
        return false;
    }
    out.clock = t;
    return true;
}

bool take_clock_rate(const std::string& value, Options& out, std::string& error) {
    // The order matters: std::stoul throws on empty text and on numbers out of range, and the
    // tests before it leave one to four digits. The last test refuses zero in any spelling, such
    // as "0000".
    if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(value) == 0) {
        error = "--clock-rate wants a whole number 1..9999, not '" + value + "'";
        return false;
    }
    out.clock_rate = static_cast<unsigned>(std::stoul(value));
    return true;
}

bool take_code(const std::string& value, Options& out, std::string& error) {
    if (value != "x86" && value != "host") {
        error = "--code wants x86 or host, not '" + value + "'";
        return false;
    }
    out.x86 = value == "x86";
    return true;
}

bool take_max_instructions(const std::string& value, Options& out, std::string& error) {
    char* end = nullptr;
    // strtoull accepts a minus sign and wraps the number round to a huge one, so a leading '-' is
    // caught beforehand. In that case, and for an empty value, strtoull is not called and `end`
    // stays null.
    unsigned long long n = value.empty() || value[0] == '-' ? 0 : std::strtoull(value.c_str(), &end, 10);
    // A null `end` means nothing was parsed, and a character left at `end` means text that is no
    // number: "10x" stops at 'x', "abc" at 'a'.
    if (!end || *end || n == 0) {
        error = "--max-instructions wants a number above 0, not '" + value + "'";
        return false;
    }
    out.max_instructions = n;
    return true;
}

bool take_stats(const std::string& value, Options& out, std::string& error) {
    if (value.empty()) {
        error = "--stats wants a file";
        return false;
    }
    out.stats_file = value;
    return true;
}

bool take_help(const std::string&, Options& out, std::string&) {
    // Only notes the wish; parse_options() prints the text and stops right after this option.
    out.help = true;
    return true;
}

// The first row is the option a run is given as a rule: the usage line
// shows it first, outside brackets.
const Option OPTION_ROWS[] = {
    {"--drive", nullptr, "LETTER=DIR", true, "the host directory DIR as the PC's drive LETTER (once for each drive)",
     take_drive, nullptr},
    {"--adapter", nullptr, "ADAPTER", false, "the display adapter (default q7-2mb):", take_adapter, adapter_help},
    {"--monitor", nullptr, "MONITOR", false,
     "the monitor on the adapter's DDC wires (default: the project's own plain analog monitor with a valid EDID):",
     take_monitor, monitor_help},
    {"--mouse", nullptr, "on|off", false, "a mouse driver at int 33h (default on)", take_mouse, nullptr},
    {"--no-disk", nullptr, "LETTER", true,
     "the drive (a floppy drive A: or B:, or a mounted one) has no disk in it: programs that use it get DOS's "
     "critical error (int 24h, drive not ready)",
     take_no_disk, nullptr},
    {"--dump-screen", nullptr, "[=FILE]", false,
     "at the end, write the 80x25 text screen (UTF-8, one line a row, trailing blanks cut) to FILE, or to "
     "standard output without one",
     take_dump_screen, nullptr},
    {"--window", nullptr, "on|off", false,
     "show graphics screens in a window (default on; there is one when DISPLAY is set and SDL can open a window)",
     take_window, nullptr},
    {"--shots", nullptr, "DIR", false,
     "where PNG files of the screen go (default build/run/screens of the build q7pc belongs to)", take_shots,
     nullptr},
    {"--trace-text", nullptr, "FILE", false,
     "list every text the programs' graphics layer draws, one line each: x y colour font-height font-width text "
     "(bytes outside 20h..7Eh and \\ written as \\xHH); host code only",
     take_trace_text, nullptr},
    {"--clock", nullptr, "YYYY-MM-DDTHH:MM", false,
     "the PC's date and time at the start (default: the host's local time at a terminal, 1996-03-15T10:00 "
     "with piped input)",
     take_clock, nullptr},
    {"--clock-rate", nullptr, "N", false,
     "at a terminal, the PC's timer runs N times as fast as the host's clock (for tests; default 1); piped "
     "input's clock moves only with WAIT",
     take_clock_rate, nullptr},
    {"--code", nullptr, "x86|host", false,
     "x86 (the default): every .EXE and .COM file's own code runs on the PC's CPU (but COMMAND.COM and the "
     "PC's other own programs); host: the host build of the suite's programs runs, by their names",
     take_code, nullptr},
    {"--max-instructions", nullptr, "N", false,
     "a program of x86 code that runs more than N instructions is stopped with a message (default: no limit)",
     take_max_instructions, nullptr},
    {"--stats", nullptr, "FILE", false,
     "at the end, one line per program run: its name, exit code, instructions executed, port accesses and its "
     "interrupt calls by number (int=count ...)",
     take_stats, nullptr},
    {"--help", "-h", "", false, "this text", take_help, nullptr},
};

// "--name VALUE" as --help shows it.
std::string option_form(const Option& o) {
    // An empty syntax gives the name alone ("--help"), one starting with '[' is joined to it
    // ("--dump-screen[=FILE]"), and others follow a blank ("--drive LETTER=DIR").
    std::string v = o.syntax;
    return std::string(o.name) + (v.empty() || v[0] == '[' ? v : " " + v);
}

// The row `argv[i]` gives and its value (argv[i + 1] taken for one that
// stands apart); nullptr when it gives none.
const Option* find_option(int argc, char** argv, int& i, std::string& value) {
    // A copy is kept because `i` may move on to the value below. `i` moves only when a row is
    // returned, so after nullptr it still points at the argument that was not recognised.
    std::string a = argv[i];
    for (const Option& o : OPTION_ROWS) {
        std::string name = o.name;
        // The first character of the syntax decides how a value may be given: none at all when it
        // is empty, only after '=' when it is '[', and otherwise either after '=' or as the next
        // argument.
        bool takes = o.syntax[0] != '\0', apart = takes && o.syntax[0] != '[';
        if (a == name || (o.also && a == o.also)) {
            if (!apart) {
                // An optional value is never looked for in the next argument: in "--dump-screen
                // --window off" the second word is an option of its own.
                value.clear();
                return &o;
            }
            // The next argument is taken as it stands, even one that starts with '-'. When there
            // is none, no other row matches and the result is nullptr, so parse_options() reports
            // the option itself as unknown.
            if (i + 1 < argc) {
                value = argv[++i];
                return &o;
            }
        } else if (takes && a.compare(0, name.size() + 1, name + "=") == 0) {
            // Only the first '=' separates, so "--drive=C=dir" gives the value "C=dir". Comparing
            // the name together with its '=' keeps "--clock-rate=2" from matching the row for
            // --clock.
            value = a.substr(name.size() + 1);
            return &o;
        }
    }
    return nullptr;
}

}  // namespace

const Table<AdapterWord> ADAPTER_WORDS = table(ADAPTER_ROWS);
const Table<Option> OPTIONS = table(OPTION_ROWS);

// Builds the whole help text from the same rows that parse the command line, so an option added to
// OPTION_ROWS shows up in the usage line and in the list without a change here.
std::string usage() {
    // The usage line, broken between options.
    std::string out, line = "usage: q7pc";
    for (const Option& o : OPTIONS) {
        std::string form = option_form(o);
        std::vector<std::string> shown;
        // The first row is recognised by its address and shown twice, once as the normal form and
        // once in brackets as repeatable: "--drive LETTER=DIR [--drive LETTER=DIR ...]".
        if (&o == OPTIONS.begin()) shown = {form, "[" + form + " ...]"};
        else shown = {"[" + form + (o.repeats ? " ...]" : "]")};
        for (const std::string& s : shown) {
            // The 1 is for the blank put before each form. Forms are never split, so one wider
            // than the room left moves to the next line whole.
            if (line.size() + 1 + s.size() > HELP_WIDTH) {
                out += line + "\n";
                // Eleven blanks are the length of "usage: q7pc", so continued lines start their
                // options under the first one.
                line = std::string(11, ' ');
            }
            line += " " + s;
        }
    }
    // The loop writes a line only when the next form does not fit, so the last one is still
    // pending here.
    out += line + "\n\n";
    help_text(out, 0, 0,
              "Starts a DOS prompt on the simulated PC with each DIR mounted as a drive (C: is the current drive "
              "when mounted, else the first one given).  With other options but no --drive, C: is an empty "
              "scratch directory that is gone when q7pc ends; with no argument at all q7pc prints this text.  "
              "Command lines come from the terminal, or line by line from standard input when it is not a "
              "terminal (then no prompt is shown).  Programs that read the console read the same input.  At "
              "EXIT or the end of input q7pc ends with the exit code of the last program run.  A fault of the "
              "simulated PC (a program's bad memory access, a service the machine lacks) is reported on "
              "standard error; the command's errorlevel is then 255.");
    out += "\n";
    for (const Option& o : OPTIONS) {
        std::string form = option_form(o);
        if (o.also) form += ", " + std::string(o.also);
        help_row(out, 0, form, o.help);
        // Rows with words of their own (--adapter, --monitor) add their details straight below
        // their row.
        if (o.more) o.more(out);
    }
    out += "\n";
    // This text does not go through help_text(), so its line breaks are kept exactly as written
    // and an edit has to keep the lines short by hand. In the printf example the backslashes are
    // escaped once for C++ and once for printf: --help shows A:\\INSTALL, and printf turns that
    // into A:\INSTALL.
    out +=
    "A program that sets a text mode and draws its own screen (INSTALL) is shown\n"
    "on a terminal as its 80x25 screen in colour, and reads the terminal's keys\n"
    "(arrows, F1..F12, Home, End, Ins, Del, PgUp, PgDn, Esc, Enter, Backspace,\n"
    "Ctrl with a letter, Alt with a letter as Esc and the letter); back at the\n"
    "prompt the terminal is in line mode again.  From piped input such a\n"
    "program reads each line as keys, without a key for the line end, with\n"
    "{NAME} for a key by name: {UP} {DOWN} {LEFT} {RIGHT} {F1}..{F12} {ESC}\n"
    "{ENTER} {TAB} {BS} {HOME} {END} {INS} {DEL} {PGUP} {PGDN} {CTRL-D}\n"
    "{ALT-P} (any name KEY takes, CTRL-/ALT-/SHIFT- in front), {{ for \"{\".\n"
    "e.g.  printf 'A:\\\\INSTALL\\n{DOWN}{F1}\\n{ESC}{ESC}\\n' |\n"
    "        q7pc --drive A=build/disk --drive C=dir\n"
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
        "path given, the current directory, then PATH).\n"
        "\n";
    machine_commands_help(out);
    return out;
}

// Items are applied from left to right to a working copy, so a later setting overrides an earlier
// one of the same name. For "q7-1mb,sig=none" the first item replaces the whole configuration and
// the second clears its signature.
bool parse_adapter(const std::string& text, std::optional<sim::Q7Config>& out, std::string& error) {
    std::vector<std::string> parts = split_items(text);
    // Starting from the default preset is what allows settings alone: "chip=E1" is the 2 MB board
    // with another chip ID.
    std::optional<sim::Q7Config> a = sim::Q7Config::q7_2mb();
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        size_t eq = p.find('=');
        // Only the first '=' separates key and value. Whether there was one is still asked through
        // `eq` below, since "sig" and "sig=" both give an empty value.
        std::string key = eq == std::string::npos ? p : p.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : p.substr(eq + 1);
        // A preset comes first; settings have a value.
        const AdapterWord* word = nullptr;
        // A preset matches only as the first item and without '=', because it would overwrite any
        // settings made before it. So "chip=E1,q7-1mb" and "q7-1mb=2" find no word, and neither
        // does a bare "chip".
        for (const AdapterWord& w : ADAPTER_WORDS)
            if (key == w.name && (w.kind == AdapterWord::PRESET ? k == 0 && eq == std::string::npos
                                                                 : eq != std::string::npos))
                word = &w;
        // The form of the item chooses the message: without '=' it was meant as a preset, so the
        // presets are listed. An empty item, as in "" or "q7-1mb,", ends up here too.
        if (!word && eq == std::string::npos) {
            std::string presets;
            for (const AdapterWord& w : ADAPTER_WORDS)
                if (w.kind == AdapterWord::PRESET) presets += std::string(w.name) + ", ";
            error = "unknown adapter '" + p + "' (" + presets + "or KEY=VALUE settings)";
            return false;
        }
        // There is an '=' in the item, so the message lists the setting names instead.
        if (!word) {
            std::string settings;
            for (const AdapterWord& w : ADAPTER_WORDS)
                if (w.kind == AdapterWord::SETTING) settings += (settings.empty() ? "" : ", ") + std::string(w.name);
            error = "unknown adapter setting '" + key + "' (" + settings + ")";
            return false;
        }
        if (!word->apply(value, a, error)) return false;
        // Must come right after apply(): in "none,chip=E1" the first item empties `a`, and the
        // next one would then use a configuration that is not there. Alone, "none" passes and an
        // empty optional is the result.
        if (!a && parts.size() > 1) {
            error = "'" + p + "' takes no settings";
            return false;
        }
    }
    // The only write to `out`, so a text that fails at a later item changes nothing for the
    // caller.
    out = a;
    return true;
}

bool parse_clock(const std::string& text, sim::DateTime& out) {
    // Digits where the form has them, its separators elsewhere.
    static const char FORM[] = "dddd-dd-ddTdd:dd";
    // sizeof counts the closing NUL of FORM, so the text must have exactly 16 characters. With
    // equal lengths the loop below can index both by `i`.
    if (text.size() != sizeof FORM - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        // Where FORM has 'd' any digit will do; elsewhere the character must be the same, except
        // that a lower-case 't' may stand for the 'T'.
        if (FORM[i] == 'd' ? !digit : text[i] != FORM[i] && !(FORM[i] == 'T' && text[i] == 't')) return false;
    }
    // The offsets follow FORM: in "1996-03-15T10:00" the year is at 0, the month at 5, the day at
    // 8, the hour at 11 and the minute at 14. The form is already checked, so std::stoi gets
    // digits only and cannot throw.
    auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    sim::DateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), 0, 0};
    // February has 29 here so that the leap-year test below is the one place that decides on that
    // day.
    static const int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before the day because it indexes DAYS; month 0 or 13 would read
    // outside the array.
    if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DAYS[t.month - 1])
        return false;
    bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
    // "1996-02-29" and "2000-02-29" pass, as 2000 divides by 400; "1999-02-29" is refused.
    if (t.month == 2 && t.day == 29 && !leap) return false;
    // No lower bounds are needed, since the form admits no minus sign.
    if (t.hour > 23 || t.minute > 59) return false;
    out = t;
    return true;
}

// Returns -1 when every argument was taken, 0 after printing the text for --help, and 2 after a
// message on standard error. Options are applied as they are read, so after a 2 `out` may already
// hold the earlier ones.
int parse_options(int argc, char** argv, Options& out) {
    if (argc < 2) {
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string value, error;
        // `i` is passed by reference: find_option() steps it over a value that stands as its own
        // argument, so the loop does not read that value as an option.
        const Option* o = find_option(argc, argv, i, value);
        if (!o) {
            std::fprintf(stderr, "q7pc: unknown argument '%s'\n%s", argv[i], usage().c_str());
            return 2;
        }
        if (!o->take(value, out, error)) {
            std::fputs(fit_columns("q7pc: " + error).c_str(), stderr);
            return 2;
        }
        // Checked after each option, so --help ends the parsing at once and arguments after it are
        // not looked at, while a bad argument before it is still an error. The text was asked for,
        // so it goes to standard output.
        if (out.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
    }
    return -1;
}

}  // namespace q7pc
