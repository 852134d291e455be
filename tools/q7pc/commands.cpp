// The simulated PC's own commands (see commands.h): the table, a row per
// command, and each command's handler.
#include "tools/q7pc/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "sim/bios/cp437.h"
#include "sim/dos/dos.h"
#include "sim/hardware/keyboard.h"
#include "rt/start.h"
#include "sim/hardware/q7.h"
#include "tools/q7pc/q7ddc.h"

namespace q7pc {

namespace {

// An answer on q7pc's standard output (Answers::HOST).
void say(const std::string& s) {
    // The length goes to fwrite explicitly, so a zero byte in the text would not end it early. The
    // flush puts each answer out before the machine runs on.
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

// An answer through DOS, on the running process's standard output (handle
// 1), written from its transfer buffer as the command interpreter writes
// its own (Answers::INTERPRETER).
void dos_say(sim::Machine& m, const std::string& s) {
    pc::Far x = m.dos().xfer();
    // Pieces of 256 bytes: 600 bytes go out as 256, 256 and 88. An empty string makes no call at
    // all, which matters because function 40h with CX = 0 cuts a file off at its current position.
    for (size_t i = 0; i < s.size(); i += 256) {
        std::string part = s.substr(i, 256);
        uint8_t* p = m.host_pointer(x.seg, x.off, static_cast<uint32_t>(part.size()));
        std::copy(part.begin(), part.end(), p);
        pc::Regs r = {};
        r.ah = 0x40;
        r.bx = 1;
        r.cx = static_cast<uint16_t>(part.size());
        r.ds = x.seg;
        r.dx = x.off;
        m.intcall(0x21, r);
        // Carry set means DOS refused the write, so the remaining pieces are dropped without a
        // message.
        if (r.flags & pc::FLAG_CF) return;
    }
}

std::string upper(std::string s) {
    // The inner cast is needed where char is signed: toupper is undefined for the negative values
    // that bytes from 80h up would become.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "5:00" for a number of ticks (1092 a minute).
std::string minutes(uint64_t ticks) {
    char buf[32];
    // At 18.2 ticks a second, scaled by ten to stay in integers and rounded down: 5460 ticks give
    // 300 seconds, "5:00", and 100 ticks give "0:05". Minutes never carry into hours, so 1573040
    // ticks read "1440:30".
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
    // `since` must not be later than the tick of any call listed, because the difference is
    // unsigned. WAIT passes the call count and tick it noted before waiting; DPMS passes 0 for
    // both, which lists everything by its time from tick 0.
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
    // Upper case first, so that "30s" works like "30S". Without a unit letter the number means
    // minutes.
    std::string a = upper(arg);
    char unit = 'M';
    if (!a.empty() && (a.back() == 'T' || a.back() == 'S' || a.back() == 'M')) {
        unit = a.back();
        a.pop_back();
    }
    // Digits only, so a sign or a blank before the unit ("5 M") is refused, as is a unit alone.
    // The limit of nine digits keeps stoull from throwing and the products below from overflowing
    // 64 bits.
    if (a.empty() || a.size() > 9 || a.find_first_not_of("0123456789") != std::string::npos) {
        say("WAIT wants a number of minutes (WAIT 5), seconds (WAIT 30S) or ticks (WAIT 100T)\n");
        return;
    }
    uint64_t n = std::stoull(a);
    // Seconds are multiplied before the division to keep the fraction: 30S is 5460 / 10 = 546
    // ticks, and 1S is 18, rounded down.
    uint64_t ticks = unit == 'T' ? n : unit == 'S' ? n * 182 / 10 : n * sim::Machine::TICKS_PER_MINUTE;
    if (ticks > sim::Machine::TICKS_PER_DAY) {
        say("WAIT: at most a day (1573040 ticks) at a time\n");
        return;
    }
    // Both marks must be taken before the clock moves: the count separates the calls made during
    // the wait from older ones, and the start tick is what their times are measured from.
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

void cmd_dpms(sim::Machine& m, const std::string&) {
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

// With `always` false an empty buffer prints nothing, so after typing, the line appears only if
// keys are still waiting to be read.
void show_keyboard_buffer(sim::Machine& m, bool always) {
    std::vector<uint16_t> keys = m.bios_keyboard_buffer();
    if (keys.empty() && !always) return;
    std::string s = "Keyboard buffer:";
    if (keys.empty()) s += " empty";
    for (uint16_t k : keys) s += " " + sim::Keyboard::describe(k);
    say(s + "\n");
}

// Works in three passes: split the argument into items, turn each into key strokes, then type
// them. An error in either of the first two returns with no key pressed, even if the items before
// it were good.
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
            // The text runs to the very next quote; there is no way to escape one inside it.
            // Blanks within the text are kept and become strokes of their own.
            size_t end = arg.find('"', i + 1);
            if (end == std::string::npos) {
                say("KEY: the text after \" has no closing \"\n");
                return;
            }
            items.emplace_back(true, arg.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A word ends only at a blank, so a quote further inside it is part of the key's name and
        // opens no text.
        size_t end = arg.find_first_of(" \t", i);
        items.emplace_back(false, arg.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? arg.size() : end;
    }
    std::vector<sim::KeyStroke> strokes;
    for (auto& it : items) {
        // Text is typed character by character, a word is looked up as one key: HOME gives a
        // single stroke, "HOME" in quotes gives four.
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
    // No strokes means KEY stood alone or had only empty quotes; the buffer is then shown even
    // when empty.
    show_keyboard_buffer(m, strokes.empty());
}

void cmd_screen(sim::Machine& m, const std::string&) {
    int cols = m.screen_cols();
    std::string rule = "+" + std::string(static_cast<size_t>(cols), '-') + "+\n";
    std::string out = rule;
    for (int r = 0; r < m.screen_rows(); ++r) {
        out += "|";
        // Each screen byte becomes one Unicode character, which may take several bytes in UTF-8,
        // so the frame is sized by columns and not by the string's length.
        for (unsigned char c : m.screen_bytes(r)) sim::append_utf8(out, sim::cp437_to_unicode(c, true));
        out += "|\n";
    }
    out += rule;
    sim::CursorPos c = m.cursor();
    char buf[80];
    // Rows count from 0, so on a 25-row screen row 25 is already below the last line.
    std::snprintf(buf, sizeof buf, "Cursor at row %d, column %d%s\n", c.row, c.col,
                  c.row >= m.screen_rows() ? " (below the screen)" : "");
    say(out + buf);
}

// HZTUNE's DDC calls run as a process of their own, so that they print
// through DOS like any program.
void cmd_q7ddc(sim::Machine& m, const std::string&) {
    if (!m.q7()) {
        say("No Q7 display adapter in this PC\n");
        return;
    }
    // The adapter is checked before this point, so no process is started in a PC without one.
    m.run_native("Q7DDC.EXE", "", [] { rt::start(q7ddc_main); });
}

// The BIOS flag registers as the adapter holds them, and the refresh rate
// each resolution gets at its next mode set.
void cmd_q7regs(sim::Machine& m, const std::string&) {
    sim::Q7* q7 = m.q7();
    if (!q7) {
        dos_say(m, "No Q7 display adapter in this PC\r\n");
        return;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "CR52 = %02Xh  CR5B = %02Xh\r\n", q7->crtc(pc::CR52_BIOS_FLAGS_LOW),
                  q7->crtc(pc::CR5B_BIOS_FLAGS_HIGH));
    dos_say(m, buf);
    static const char* const names[4] = {"640x480", "800x600", "1024x768", "1280x1024"};
    // r indexes the names and is also the resolution number handed to the adapter, so the order of
    // names must match the adapter's numbering.
    for (int r = 0; r < 4; ++r) {
        std::snprintf(buf, sizeof buf, "  %-10s %s\r\n", names[r], q7->bios_refresh_rate(r).label().c_str());
        dos_say(m, buf);
    }
}

// Names must be in upper case, since the typed word is converted before the comparison. The
// Answers value picks the command's group in the help; it does not route output, which each
// handler does itself through say, dos_say or a process. Row order is help order within a group.
const MachineCommand ROWS[] = {
    {"Q7REGS", "Q7REGS",
     "the adapter's CR52/CR5B and the refresh rate each resolution gets at its next mode set",
     Answers::INTERPRETER, cmd_q7regs},
    {"Q7DDC", "Q7DDC",
     "HZTUNE's DDC presence test and EDID read against the monitor: what they report, the block read and "
     "the DDC screen's page of it (x y colour text)",
     Answers::PROGRAM, cmd_q7ddc},
    {"WAIT", "WAIT n",
     "let n minutes pass (1092 timer ticks each; WAIT nS seconds, WAIT nT ticks; at most a day), then show "
     "the clock, the display power calls made meanwhile and the monitor's state",
     Answers::HOST, cmd_wait},
    {"DPMS", "DPMS", "every display power call (VBE 4F10h) so far and the monitor's state", Answers::HOST,
     cmd_dpms},
    {"KEY", "KEY k [k ...]",
     "press and release keys through int 09h: a letter or digit, a sign (+ - = ...), ESC ENTER TAB "
     "BACKSPACE SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL F1..F12 KP+ KP-, with SHIFT+ CTRL+ "
     "ALT+ in front (KEY ALT+P); \"text\" types text.  Keys left in the BIOS keyboard buffer are shown; "
     "the next program that reads the keyboard gets them.  KEY alone shows the buffer.",
     Answers::HOST, cmd_key},
    {"SCREEN", "SCREEN", "the 80x25 text screen as it is now, and the cursor", Answers::HOST, cmd_screen},
};

}  // namespace

const Table<MachineCommand> MACHINE_COMMANDS = table(ROWS);

// Returns null for a blank line or an unknown word and then leaves *arg alone; arg may be null.
// The whole first word must match, so "WAIT5" is not WAIT.
const MachineCommand* find_machine_command(const std::string& line, std::string* arg) {
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return nullptr;
    size_t b = line.find_first_of(" \t", a);
    std::string word = upper(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    for (const MachineCommand& c : MACHINE_COMMANDS) {
        if (word != c.name) continue;
        if (arg) {
            // Outer blanks are trimmed and case is kept, since KEY types quoted text as given. For
            // "  wait  5 " the rest is "  5 ", from and to are both 2, and the argument is "5".
            std::string rest = b == std::string::npos ? "" : line.substr(b);
            size_t from = rest.find_first_not_of(" \t"), to = rest.find_last_not_of(" \t");
            *arg = from == std::string::npos ? "" : rest.substr(from, to + 1 - from);
        }
        return &c;
    }
    return nullptr;
}

// False means only that the line is none of these commands and nothing was run. A handler that
// rejects its argument still counts as handled.
bool machine_command(sim::Machine& m, const std::string& line) {
    std::string arg;
    const MachineCommand* c = find_machine_command(line, &arg);
    if (!c) return false;
    c->run(m, arg);
    return true;
}

// The table is walked twice, once per group, so a new row appears in the help without any change
// here.
void machine_commands_help(std::string& out) {
    help_text(out, 0, 0,
              "At the prompt, besides the DOS commands (C:, CD, MD, RD, DIR, COPY, DEL, REN, TYPE, ECHO, SET, "
              "PATH, PROMPT, VER, VOL, CLS, PAUSE, EXIT, batch files; > >> < redirection) and the programs, "
              "there are the simulated PC's own commands, also in batch files and in every COMMAND.COM:");
    for (const MachineCommand& c : MACHINE_COMMANDS)
        if (c.answers != Answers::HOST) help_row(out, 2, c.syntax, c.help);
    out += "and those that a resident program (SLEEPON) sees as the hardware's doing:\n";
    for (const MachineCommand& c : MACHINE_COMMANDS)
        if (c.answers == Answers::HOST) help_row(out, 2, c.syntax, c.help);
    help_text(out, 0, 0,
              "Command lines and DOS output appear on the simulated screen as on a PC; the commands of this "
              "last group do not.");
}

}  // namespace q7pc
