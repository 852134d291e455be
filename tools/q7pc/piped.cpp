// Lines of piped input as keys, mouse actions and snapshots (see
// tools/q7pc/piped.h).
#include "tools/q7pc/piped.h"

#include <cctype>

#include "sim/hardware/mouse.h"
#include "tools/q7pc/terminal.h"

namespace q7pc {

namespace {

// Turns one line of piped input into a list of items for PipedInput to hand out in order.
// decode_piped_line scans the line once, gathering text and key escapes in a buffer and passing
// the inside of each other brace escape to mouse_or_shot. A mouse or snapshot escape first flushes
// the buffer through decode_brace_keys, so items keep the order of the line. Nothing is kept
// between calls.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        size_t j = s.find_first_of(" \t", i);
        if (j == std::string::npos) j = s.size();
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string upper(std::string s) {
    // The cast matters: std::toupper is undefined for a negative char, which a byte above 7Fh may
    // be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Digits only, so a sign is refused. The five-digit limit keeps std::stol from overflowing and
// counts leading zeros: "00012" is 12, "000012" is refused.
bool coordinate(const std::string& s, int16_t& out) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    long v = std::stol(s);
    if (v > 32767) return false;
    out = static_cast<int16_t>(v);
    return true;
}

// The escape {inner} when it is one of the mouse and snapshot words: true
// (with the item, or with `error` set) when it is, false for a key name.
bool mouse_or_shot(const std::string& inner, InputItem& item, std::string& error, bool& is_ours) {
    std::vector<std::string> w = words(inner);
    is_ours = false;
    // Empty or blank braces are left to the key decoder, as an unknown word is: true with
    // `is_ours` still false.
    if (w.empty()) return true;
    std::string word = upper(w[0]);
    if (word == "CLICK" || word == "RCLICK" || word == "MOVE") {
        is_ours = true;
        if (w.size() != 3 || !coordinate(w[1], item.x) || !coordinate(w[2], item.y)) {
            error = "{" + word + " x y} wants two numbers 0..32767, not {" + inner + "}";
            return false;
        }
        item.kind = word == "MOVE" ? InputItem::MOVE : InputItem::CLICK;
        item.button = word == "RCLICK" ? sim::MOUSE_RIGHT : sim::MOUSE_LEFT;
        return true;
    }
    if (word == "SHOT") {
        is_ours = true;
        if (w.size() != 2 || !valid_shot_name(w[1])) {
            error = "{SHOT name} wants a file name of letters, digits, '-', '_' and '.', not {" + inner + "}";
            return false;
        }
        item.kind = InputItem::SHOT;
        // Only the first word was put in capitals, so the name keeps its case.
        item.name = w[1];
        return true;
    }
    return true;
}

}  // namespace

// Neither '/' nor a leading '.' passes, so a name cannot hold a path or be "..".
bool valid_shot_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

bool decode_piped_line(const std::string& line, std::vector<InputItem>& out, std::string& error) {
    // Collected apart from `out`, so an error late in the line leaves `out` as it was.
    std::vector<InputItem> items;
    std::string keys;  // text and key escapes not yet decoded
    auto flush = [&] {
        if (keys.empty()) return true;
        std::vector<sim::KeyStroke> strokes;
        if (!decode_brace_keys(keys, strokes, error)) return false;
        for (const sim::KeyStroke& k : strokes) {
            InputItem it;
            it.kind = InputItem::KEY;
            it.key = k;
            items.push_back(it);
        }
        keys.clear();
        return true;
    };
    for (size_t i = 0; i < line.size();) {
        if (line[i] != '{') {
            keys += line[i++];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '{') {
            // Kept doubled, since decode_brace_keys has yet to read it and would take a single
            // brace as the start of an escape.
            keys += "{{";
            i += 2;
            continue;
        }
        size_t end = line.find('}', i + 1);
        if (end == std::string::npos) {
            error = "'{' without '}' (a literal brace is {{)";
            return false;
        }
        InputItem item;
        bool ours = false;
        if (!mouse_or_shot(line.substr(i + 1, end - i - 1), item, error, ours)) return false;
        if (ours) {
            // The keys typed before go in first: "ab{CLICK 10 20}c" gives a, b, the click, then c.
            if (!flush()) return false;
            items.push_back(item);
        } else {
            keys += line.substr(i, end + 1 - i);
        }
        i = end + 1;
    }
    if (!flush()) return false;
    out.insert(out.end(), items.begin(), items.end());
    return true;
}

}  // namespace q7pc
