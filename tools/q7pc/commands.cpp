// The simulated PC's own commands at q7pc's prompt: WAIT lets virtual time
// pass, DPMS lists the display power calls, KEY types keys through int 09h,
// SCREEN shows the text screen, Q7DDC runs HZTUNE's DDC calls.
#include "tools/q7pc/commands.h"

#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "sim/bios/cp437.h"
#include "sim/hardware/keyboard.h"
#include "rt/start.h"
#include "sim/hardware/q7.h"
#include "tools/q7pc/q7ddc.h"

namespace q7pc {

namespace {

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

// HZTUNE's DDC calls run as a process of their own, so that they print
// through DOS like any program.
void cmd_q7ddc(sim::Machine& m) {
    if (!m.q7()) {
        say("No Q7 display adapter in this PC\n");
        return;
    }
    m.run_native("Q7DDC.EXE", "", [] { rt::start(q7ddc_main); });
}

}  // namespace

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
    else if (word == "Q7DDC") cmd_q7ddc(m);
    else return false;
    return true;
}

}  // namespace q7pc
