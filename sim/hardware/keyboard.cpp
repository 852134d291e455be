// The keyboard controller, the US layout and the BIOS's int 09h and 16h
// (see sim/hardware/keyboard.h).
#include "sim/hardware/keyboard.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pc/bda.h"
#include "sim/hardware/hardware.h"

namespace sim {

namespace {

// Per scan code the words stored without a modifier, with Shift, with
// Ctrl and with Alt (0: nothing is stored).  The US layout of the IBM
// enhanced keyboard's BIOS; the keypad keys give their cursor codes in the
// first column and their digits in the second.
struct Layout {
    // In the table below the high byte is the scan code a reader gets and the low byte is the
    // character: 1E61h is key 1Eh giving 'a' (61h). A low byte of 00h means a key without a
    // character, such as 4800h for Up. The high byte need not be the key's own scan code, as
    // Shift+F1 stores 5400h.
    uint16_t normal, shift, ctrl, alt;
};
// The scan code is the index, so a row's position decides which key it describes and no row may be
// left out; keys that store nothing still need their row of zeros. translate() reads it by scan
// code and stroke_for_char() searches it the other way round.
constexpr Layout LAYOUT[0x59] = {
    {0, 0, 0, 0},                               // 00
    {0x011B, 0x011B, 0x011B, 0x0100},           // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},                // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},           // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},                // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},                // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},                // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},           // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},                // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},                // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},                // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},                // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},           // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},                // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},           // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},           // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},           // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},           // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},           // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},           // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},           // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},           // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},           // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},           // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},           // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},           // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},           // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},           // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},           // 1C Enter
    {0, 0, 0, 0},                               // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},           // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},           // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},           // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},           // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},           // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},           // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},           // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},           // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},           // 26 l
    {0x273B, 0x273A, 0, 0x2700},                // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},                // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},                // 29 ` ~
    {0, 0, 0, 0},                               // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},           // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},           // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},           // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},           // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},           // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},           // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},           // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},           // 32 m
    {0x332C, 0x333C, 0, 0x3300},                // 33 , <
    {0x342E, 0x343E, 0, 0x3400},                // 34 . >
    {0x352F, 0x353F, 0, 0x3500},                // 35 / ?
    {0, 0, 0, 0},                               // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},           // 37 keypad *
    {0, 0, 0, 0},                               // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},           // 39 Space
    {0, 0, 0, 0},                               // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},           // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},           // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},           // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},           // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},           // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},           // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},           // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},           // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},           // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},           // 44 F10
    {0, 0, 0, 0},                               // 45 Num Lock
    {0, 0, 0, 0},                               // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},                // 47 Home / 7
    {0x4800, 0x4838, 0x8D00, 0},                // 48 Up / 8
    {0x4900, 0x4939, 0x8400, 0},                // 49 PgUp / 9
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},           // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},                // 4B Left / 4
    {0x4C00, 0x4C35, 0x8F00, 0},                // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},                // 4D Right / 6
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},           // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},                // 4F End / 1
    {0x5000, 0x5032, 0x9100, 0},                // 50 Down / 2
    {0x5100, 0x5133, 0x7600, 0},                // 51 PgDn / 3
    {0x5200, 0x5230, 0x9200, 0},                // 52 Ins / 0
    {0x5300, 0x532E, 0x9300, 0},                // 53 Del / .
    {0, 0, 0, 0},                               // 54
    {0, 0, 0, 0},                               // 55
    {0, 0, 0, 0},                               // 56
    {0x8500, 0x8700, 0x8900, 0x8B00},           // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},           // 58 F12
};

// The keys whose two first columns differ by Num Lock as well as by Shift. Keypad - and + lie
// inside the same scan code range but store the same word either way, so they are taken out.
bool is_keypad(uint8_t scan) {
    return scan >= key::HOME && scan <= key::DEL && scan != key::KP_MINUS && scan != key::KP_PLUS;
}
// Looks at the character in the low byte only; translate() uses it to limit Caps Lock to letters.
bool is_letter(uint16_t word) {
    uint8_t c = static_cast<uint8_t>(word);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A key name that parse() accepts; mods is added to the modifiers spelled out before the name.
struct Name {
    const char* name;
    uint8_t scan;
    uint8_t mods;
};
// Names are compared after upper(), so entries have to be in capitals. F1 to F10 are worked out in
// parse(); F11 and F12 are listed because their scan codes (57h, 58h) do not follow F10's 44h.
const Name NAMES[] = {
    {"ESC", key::ESC, 0},         {"ESCAPE", key::ESC, 0},      {"ENTER", key::ENTER, 0},
    {"RETURN", key::ENTER, 0},    {"TAB", key::TAB, 0},         {"BACKSPACE", key::BACKSPACE, 0},
    {"BKSP", key::BACKSPACE, 0},  {"SPACE", key::SPACE, 0},     {"UP", key::UP, 0},
    {"DOWN", key::DOWN, 0},       {"LEFT", key::LEFT, 0},       {"RIGHT", key::RIGHT, 0},
    {"HOME", key::HOME, 0},       {"END", key::END, 0},         {"PGUP", key::PGUP, 0},
    {"PGDN", key::PGDN, 0},       {"INS", key::INS, 0},         {"INSERT", key::INS, 0},
    {"DEL", key::DEL, 0},         {"DELETE", key::DEL, 0},      {"KP+", key::KP_PLUS, 0},
    {"KP-", key::KP_MINUS, 0},    {"KP*", key::KP_STAR, 0},     {"KP5", key::KP5, 0},
    {"F11", key::F11, 0},         {"F12", key::F12, 0},         {"CAPSLOCK", key::CAPSLOCK, 0},
    {"NUMLOCK", key::NUMLOCK, 0}, {"SCROLLLOCK", key::SCROLLLOCK, 0},
};

// The cast to unsigned char matters: toupper() is undefined for a negative char, which a byte
// above 7Fh may be.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Equal head and tail make the buffer empty. The ring code further down wraps by the constants,
// not by the start and end words stored here. The port and service handlers capture this object's
// address, so it has to stay where it is for as long as they can be called.
Keyboard::Keyboard(Hardware& m) : m_(m) {
    m_.write16_bda(pc::BDA_KBD_HEAD, pc::BDA_KBD_BUFFER);
    m_.write16_bda(pc::BDA_KBD_TAIL, pc::BDA_KBD_BUFFER);
    m_.write16_bda(pc::BDA_KBD_START, pc::BDA_KBD_BUFFER);
    m_.write16_bda(pc::BDA_KBD_END, pc::BDA_KBD_BUFFER_END);
    m_.map_port(
        0x60,
        [this] {
            // Reading takes the byte: the full bit of port 64h drops, but port60_ keeps its value,
            // so a second read before the next key gives the same code again.
            full_ = false;
            return port60_;
        },
        nullptr);
    // Bit 0 says that a code waits at port 60h, so the status is 15h with one and 14h without.
    // Reading the status does not clear it.
    m_.map_port(0x64, [this] { return static_cast<uint8_t>(0x14 | (full_ ? 1 : 0)); }, nullptr);
    // These stand behind the power-on vectors, so a program that hooks int 09h or 16h can still
    // chain to them.
    m_.set_service(0x09, [this](pc::Regs& r) { int09(r); });
    m_.set_service(0x16, [this](pc::Regs& r) { int16(r); });
}

uint8_t Keyboard::bda(uint16_t off) const { return m_.memory()[pc::BDA_LINEAR + off]; }
void Keyboard::set_bda(uint16_t off, uint8_t v) { m_.memory()[pc::BDA_LINEAR + off] = v; }

// --- Typing ---------------------------------------------------------------------

void Keyboard::raise(uint8_t code) {
    // The code goes through the queue even when it could be delivered at once, so it cannot
    // overtake codes held back while interrupts were off.
    pending_.push_back(code);
    deliver_pending();
}

void Keyboard::deliver_pending() {
    // The interrupt flag is tested before each code, since the handler that ran for the previous
    // one may have changed it. What is left stays queued for a later call.
    while (!pending_.empty() && m_.interrupts_enabled()) {
        port60_ = pending_.front();
        // Removed before the interrupt is raised, so that a handler which gets back into this loop
        // goes on with the next code and does not see this one twice.
        pending_.pop_front();
        // Set before the call, so a handler that checks port 64h first finds its byte announced.
        full_ = true;
        pc::Regs r = {};
        // Through the vector table, so a handler the program has installed sees the key before the
        // BIOS does, or in place of it.
        m_.intcall(0x09, r);
    }
}

void Keyboard::press(uint8_t scan) {
    // Scan codes run from 01h to 7Fh, as the top bit marks a release.
    if (scan == 0 || scan >= 0x80) fault("press: %02Xh is no make code", scan);
    raise(scan);
}

void Keyboard::release(uint8_t scan) {
    if (scan == 0 || scan >= 0x80) fault("release: %02Xh is no make code", scan);
    // The break code is the make code with the release bit: A is 1Eh going down and 9Eh coming up.
    raise(static_cast<uint8_t>(scan | key::RELEASE));
}

// Modifiers go down before the key and come up after it in reverse order, because int09()
// translates the key by the shift flags in force at its press. Ctrl+C is sent as 1Dh, 2Eh, AEh,
// 9Dh and stores 2E03h.
void Keyboard::type(const KeyStroke& k) {
    if (k.mods & MOD_CTRL) press(key::CTRL);
    if (k.mods & MOD_ALT) press(key::ALT);
    if (k.mods & MOD_SHIFT) press(key::LSHIFT);
    press(k.scan);
    release(k.scan);
    if (k.mods & MOD_SHIFT) release(key::LSHIFT);
    if (k.mods & MOD_ALT) release(key::ALT);
    if (k.mods & MOD_CTRL) release(key::CTRL);
}

void Keyboard::type_key(const std::string& name) {
    KeyStroke k;
    if (!parse(name, k)) fault("type_key: no key is called '%s'", name.c_str());
    type(k);
}

// Each character is typed as it is reached, so when one faults, those before it have already gone
// through int 09h.
void Keyboard::type_text(const std::string& text) {
    for (unsigned char c : text) {
        KeyStroke k;
        if (!stroke_for_char(c, k)) fault("type_text: no key of the US keyboard types byte %02Xh", c);
        type(k);
    }
}

void Keyboard::queue(const std::vector<KeyStroke>& keys) {
    for (const KeyStroke& k : keys) queue_.push_back(k);
}

// All characters are converted first; a fault on one of them leaves the queue as it was.
void Keyboard::queue_text(const std::string& text) {
    std::vector<KeyStroke> keys;
    for (unsigned char c : text) {
        KeyStroke k;
        if (!stroke_for_char(c, k)) fault("queue_text: no key of the US keyboard types byte %02Xh", c);
        keys.push_back(k);
    }
    queue(keys);
}

// Uses up the note left by buffer_take(): true when the last look at the buffer was a read that
// found it empty, false after a mere poll. It is cleared here so that it counts for one request
// only.
bool Keyboard::type_queued() {
    bool wait = reader_waits_;
    reader_waits_ = false;
    return type_queued(wait);
}

// Types one queued keystroke, asking the source for more when the queue is empty. True means that
// something happened and the buffer is worth another look, not that it holds a key: a queued Caps
// Lock returns true and stores nothing.
bool Keyboard::type_queued(bool wait) {
    bool asked = false;
    // in_source_ keeps a source that itself polls the keyboard from being called again inside its
    // own call.
    if (queue_.empty() && source_ && !in_source_ && !m_.in_tick()) {
        in_source_ = true;
        asked = true;
        try {
            source_(wait);
        } catch (...) {
            // Without this reset a source that threw once would never be asked again.
            in_source_ = false;
            throw;
        }
        in_source_ = false;
    }
    // A source that pressed keys itself (a window's key events) may have put
    // a key into the buffer.
    if (queue_.empty()) return asked && m_.read16_bda(pc::BDA_KBD_HEAD) != m_.read16_bda(pc::BDA_KBD_TAIL);
    KeyStroke k = queue_.front();
    // Taken off before typing, since typing runs interrupt handlers that may read the keyboard and
    // come back here.
    queue_.pop_front();
    type(k);
    m_.input_activity();
    return true;
}

// --- Names and the layout ---------------------------------------------------------

uint16_t Keyboard::translate(uint8_t scan, uint8_t flags) {
    // Scan codes past the table store nothing.
    if (scan >= sizeof LAYOUT / sizeof LAYOUT[0]) return 0;
    const Layout& l = LAYOUT[scan];
    // Alt wins over Ctrl, and Ctrl over Shift: with both Ctrl and Alt down, A gives 1E00h.
    if (flags & pc::BDA_SHIFT_ALT) return l.alt;
    if (flags & pc::BDA_SHIFT_CTRL) return l.ctrl;
    bool shift = (flags & (pc::BDA_SHIFT_LEFT | pc::BDA_SHIFT_RIGHT)) != 0;
    // Shift and Num Lock cancel each other on the keypad. Key 47h gives 4737h ('7') with either
    // one alone, and 4700h (Home) with both or neither.
    if (is_keypad(scan)) return (shift != ((flags & pc::BDA_SHIFT_NUM_LOCK) != 0)) ? l.shift : l.normal;
    // Caps Lock reverses Shift, so with both on, A gives 1E61h, the small letter.
    if (is_letter(l.normal) && (flags & pc::BDA_SHIFT_CAPS_LOCK)) shift = !shift;
    return shift ? l.shift : l.normal;
}

// Finds the keystroke whose table word carries the character c; out is set only on success. 'A'
// gives key 1Eh with Shift, 03h gives Ctrl+C, 0Dh gives Enter and 0Ah gives Ctrl+Enter, whose row
// comes before that of J.
bool Keyboard::stroke_for_char(uint8_t c, KeyStroke& out) {
    // A zero low byte in the table means no character, so searching for 0 would match the first
    // function key.
    if (c == 0) return false;
    // The main keys first, then the keypad's *, - and +; the keypad's
    // cursor keys give digits only with Num Lock or Shift and are not used.
    auto keypad_sign = [](uint8_t s) { return s == key::KP_STAR || s == key::KP_MINUS || s == key::KP_PLUS; };
    for (bool signs : {false, true})
        for (uint8_t s = 1; s < sizeof LAYOUT / sizeof LAYOUT[0]; ++s) {
            if (is_keypad(s) || keypad_sign(s) != signs) continue;
            const Layout& l = LAYOUT[s];
            // Within a row the plain column is tried before Shift and Ctrl, so the simplest stroke
            // wins. The Alt column is left out: apart from Space its words have no character.
            if ((l.normal & 0xFF) == c && l.normal) return out = KeyStroke{s, 0}, true;
            if ((l.shift & 0xFF) == c && l.shift) return out = KeyStroke{s, MOD_SHIFT}, true;
            if ((l.ctrl & 0xFF) == c && l.ctrl) return out = KeyStroke{s, MOD_CTRL}, true;
        }
    // Reached for bytes from 80h up, which no column holds.
    return false;
}

// Strips modifier prefixes, then tries the name table, F1 to F10 and single characters in that
// order. out is written only when a key is found.
bool Keyboard::parse(const std::string& name, KeyStroke& out) {
    std::string n = upper(name);
    uint8_t mods = 0;
    for (;;) {
        size_t plus = n.find('+');
        // A plus sign at the very start or end belongs to the key's name. "Alt++" loses "ALT+" and
        // leaves "+", and "KP+" is not split at all.
        if (plus == std::string::npos || plus == 0 || plus + 1 == n.size()) break;
        std::string m = n.substr(0, plus);
        if (m == "SHIFT") mods |= MOD_SHIFT;
        else if (m == "CTRL" || m == "CONTROL") mods |= MOD_CTRL;
        else if (m == "ALT") mods |= MOD_ALT;
        else break;
        n = n.substr(plus + 1);
    }
    if (n.empty()) return false;
    for (const Name& k : NAMES)
        if (n == k.name) return out = KeyStroke{k.scan, static_cast<uint8_t>(mods | k.mods)}, true;
    // F11 and F12 have been matched by the table above, so what gets here as a number is F1 to F10
    // or no key.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        int f = std::atoi(n.c_str() + 1);
        // Turning the number back into text refuses spellings that atoi() lets through, such as
        // "F01" or "F1+". F1 to F10 have consecutive scan codes: "F10" is 3Bh + 9 = 44h.
        if (f >= 1 && f <= 10 && std::to_string(f) == n.substr(1))
            return out = KeyStroke{static_cast<uint8_t>(key::F1 + f - 1), mods}, true;
        return false;
    }
    if (n.size() != 1) return false;
    // One character: a letter names its key; anything else is the key
    // (and Shift) that types it.
    unsigned char c = static_cast<unsigned char>(n[0]);
    // The name was put in capitals above; without going back to the small letter, "p" would be
    // found in the Shift column and gain a Shift. "Alt+P" becomes key 19h with Alt alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    KeyStroke k;
    if (!stroke_for_char(c, k)) return false;
    out = KeyStroke{k.scan, static_cast<uint8_t>(k.mods | mods)};
    return true;
}

// For messages: 1E61h is shown with its character as 1E61h 'a', while 1C0Dh, whose character is
// not printable, is shown as the number only.
std::string Keyboard::describe(uint16_t word) {
    char buf[48];
    uint8_t c = static_cast<uint8_t>(word);
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "%04Xh '%c'", word, c);
    else
        std::snprintf(buf, sizeof buf, "%04Xh", word);
    return buf;
}

// --- The BIOS buffer ---------------------------------------------------------------

std::vector<uint16_t> Keyboard::buffer() const {
    std::vector<uint16_t> out;
    uint16_t head = m_.read16_bda(pc::BDA_KBD_HEAD);
    uint16_t tail = m_.read16_bda(pc::BDA_KBD_TAIL);
    // The count ends the walk even if a program has set the tail to an address that head never
    // meets, an odd one for instance.
    for (int n = 0; head != tail && n < 16; ++n) {
        if (head < pc::BDA_KBD_BUFFER || head >= pc::BDA_KBD_BUFFER_END) break;  // a damaged pointer
        out.push_back(m_.read16_bda(head));
        head = static_cast<uint16_t>(head + 2 >= pc::BDA_KBD_BUFFER_END ? pc::BDA_KBD_BUFFER : head + 2);
    }
    return out;
}

bool Keyboard::buffer_empty() const {
    // Looking is a poll, not a read that waits, so the source asked next through type_queued() is
    // told not to wait. buffer_take() is the one that sets this.
    reader_waits_ = false;
    return m_.read16_bda(pc::BDA_KBD_HEAD) == m_.read16_bda(pc::BDA_KBD_TAIL);
}

// Moves the head up to the tail; the old words stay in memory but are no longer part of the
// buffer.
void Keyboard::clear_buffer() { m_.write16_bda(pc::BDA_KBD_HEAD, m_.read16_bda(pc::BDA_KBD_TAIL)); }

bool Keyboard::store(uint16_t word) {
    uint16_t tail = m_.read16_bda(pc::BDA_KBD_TAIL);
    // A tail outside the buffer starts again at its beginning, so a damaged pointer cannot send
    // the word elsewhere in memory.
    if (tail < pc::BDA_KBD_BUFFER || tail >= pc::BDA_KBD_BUFFER_END) tail = pc::BDA_KBD_BUFFER;
    uint16_t next = static_cast<uint16_t>(tail + 2 >= pc::BDA_KBD_BUFFER_END ? pc::BDA_KBD_BUFFER : tail + 2);
    // One slot stays free, because a tail that caught up with the head would read as empty. The
    // new word is the one dropped; the older ones are kept.
    if (next == m_.read16_bda(pc::BDA_KBD_HEAD)) {
        ++dropped_;
        return false;
    }
    m_.write16_bda(tail, word);
    // The tail moves last, once the word is in its slot.
    m_.write16_bda(pc::BDA_KBD_TAIL, next);
    return true;
}

bool Keyboard::buffer_take(uint16_t& word) {
    uint16_t head = m_.read16_bda(pc::BDA_KBD_HEAD);
    // Noted for type_queued(): a read that found nothing means the program is waiting for a key. A
    // successful read clears it.
    reader_waits_ = head == m_.read16_bda(pc::BDA_KBD_TAIL);
    if (reader_waits_) return false;
    if (head < pc::BDA_KBD_BUFFER || head >= pc::BDA_KBD_BUFFER_END) head = pc::BDA_KBD_BUFFER;
    word = m_.read16_bda(head);
    m_.write16_bda(pc::BDA_KBD_HEAD,
                   static_cast<uint16_t>(head + 2 >= pc::BDA_KBD_BUFFER_END ? pc::BDA_KBD_BUFFER : head + 2));
    return true;
}

// --- Int 09h ------------------------------------------------------------------------

void Keyboard::int09(pc::Regs&) {
    // Read through the port like any program's handler, which marks the byte as taken. A handler
    // that has already read it and then chains here still gets the same code.
    uint8_t code = m_.port_in(0x60);
    if (code == 0xE0 || code == 0xE1) return;  // prefixes of keys this keyboard lacks
    bool up = code & key::RELEASE;
    uint8_t scan = code & ~key::RELEASE;
    // One snapshot of both state bytes; the updates below are built from it and not from fresh
    // reads.
    uint8_t flags = bda(pc::BDA_KBD_FLAGS), held = bda(pc::BDA_KBD_HELD);

    // Shift keys: held while down.
    struct Shift {
        uint8_t scan, flag, held;
    };
    static const Shift shifts[] = {
        {key::RSHIFT, pc::BDA_SHIFT_RIGHT, 0},
        {key::LSHIFT, pc::BDA_SHIFT_LEFT, 0},
        {key::CTRL, pc::BDA_SHIFT_CTRL, pc::BDA_HELD_CTRL},
        {key::ALT, pc::BDA_SHIFT_ALT, pc::BDA_HELD_ALT}};
    for (const Shift& s : shifts)
        if (scan == s.scan) {
            // The two Shift keys have no held bit, so for them the second byte is written back
            // unchanged.
            set_bda(pc::BDA_KBD_FLAGS, up ? (flags & ~s.flag) : (flags | s.flag));
            set_bda(pc::BDA_KBD_HELD, up ? (held & ~s.held) : (held | s.held));
            return;
        }
    // Toggle keys: a press that is not a repeat flips the state.
    struct Toggle {
        uint8_t scan, flag, held;
    };
    static const Toggle toggles[] = {
        {key::SCROLLLOCK, pc::BDA_SHIFT_SCROLL_LOCK, pc::BDA_HELD_SCROLL_LOCK},
        {key::NUMLOCK, pc::BDA_SHIFT_NUM_LOCK, pc::BDA_HELD_NUM_LOCK},
        {key::CAPSLOCK, pc::BDA_SHIFT_CAPS_LOCK, pc::BDA_HELD_CAPS_LOCK}};
    bool ctrl = flags & pc::BDA_SHIFT_CTRL, alt = flags & pc::BDA_SHIFT_ALT;
    for (const Toggle& t : toggles)
        if (scan == t.scan && !(scan == key::SCROLLLOCK && ctrl && !up)) {
            if (up) {
                set_bda(pc::BDA_KBD_HELD, held & ~t.held);
            } else if (!(held & t.held)) {
                // The held bit tells a repeat from a new press: a key that stays down sends its
                // make code again and again, and the lock flips only on the first.
                set_bda(pc::BDA_KBD_HELD, held | t.held);
                set_bda(pc::BDA_KBD_FLAGS, flags ^ t.flag);
            }
            return;
        }
    if (scan == key::INS && up) set_bda(pc::BDA_KBD_HELD, held & ~pc::BDA_HELD_INSERT);
    // From here on there are only presses; a release never stores a word.
    if (up) return;

    if (scan == key::SCROLLLOCK) {  // with Ctrl: Break
        clear_buffer();
        // The other bits of this byte are kept.
        set_bda(pc::BDA_BREAK, bda(pc::BDA_BREAK) | pc::BDA_BREAK_SEEN);
        pc::Regs r = {};
        m_.intcall(0x1B, r);
        // Stored once the int 1Bh handler has returned. The word of zero lets a program that waits
        // in int 16h wake up.
        store(0x0000);
        return;
    }
    if (ctrl && alt && scan == key::DEL) return;  // no reboot here
    uint16_t word = translate(scan, flags);
    // Zero marks a combination that stores nothing, such as Alt+Home or a scan code without a row
    // entry.
    if (!word) return;
    // Compared as a word, so insert mode does not flip when Num Lock or Shift makes the key a '0'
    // (5230h). Repeats do not flip it either, but each of them still stores its word.
    if (word == pc::KEY_WORD_INS && !(held & pc::BDA_HELD_INSERT)) {
        set_bda(pc::BDA_KBD_FLAGS, flags ^ pc::BDA_SHIFT_INSERT);
        set_bda(pc::BDA_KBD_HELD, held | pc::BDA_HELD_INSERT);
    }
    store(word);
}

// --- Readers -------------------------------------------------------------------------

namespace {
// A byte of the console script as a key word.
uint16_t script_word(Hardware& m, uint8_t c, bool take) {
    // A zero byte announces a key without a character and the byte after it is the scan code: 00h
    // 48h becomes 4800h, Up. When taking, the zero has already been read, so the next read gives
    // the second byte; when peeking, both are still there and it is at index 1. With no second
    // byte the word is 0.
    if (c == 0) {
        uint8_t s = 0;
        if (take ? m.script_read(s) : m.script_peek(1, s)) return static_cast<uint16_t>(s << 8);
        return 0;
    }
    KeyStroke k;
    // The character stays as given and only the scan code is looked up, so 'A' becomes 1E41h. A
    // byte that no key types gets scan code 0: 82h becomes 0082h.
    uint8_t scan = Keyboard::stroke_for_char(c, k) ? k.scan : 0;
    return static_cast<uint16_t>(scan << 8 | c);
}
}  // namespace

bool Keyboard::take_key(uint16_t& word) {
    // Goes round again after every typed stroke, because one stroke may store nothing (a lock key)
    // or be taken by a program's own int 09h handler. The console script is tried only when the
    // buffer is empty and nothing more can be typed.
    for (;;) {
        if (buffer_take(word)) {
            m_.input_activity();
            return true;
        }
        if (!type_queued()) break;
    }
    uint8_t c;
    if (!m_.script_read(c)) return false;
    word = script_word(m_, c, true);
    return true;
}

bool Keyboard::peek_key(uint16_t& word) {
    // One queued key per look: the user types on while the program polls.
    // A key a resident handler took leaves nothing to see this time.
    if (buffer_empty() && type_queued() && buffer_empty()) return false;
    if (!buffer_empty()) {
        // The head stays where it is, so the next read gets this same key.
        word = m_.read16_bda(m_.read16_bda(pc::BDA_KBD_HEAD));
        return true;
    }
    uint8_t c;
    if (!m_.script_ready() || !m_.script_peek(0, c)) return false;
    // Peeks at both bytes of a key without a character, leaving them for the read that follows.
    word = script_word(m_, c, false);
    return true;
}

void Keyboard::int16(pc::Regs& r) {
    // The old functions know no E0h character.
    auto old = [](uint16_t w) { return (w & 0xFF) == 0xE0 && (w >> 8) ? static_cast<uint16_t>(w & 0xFF00) : w; };
    switch (r.ah) {
    case 0x00:
    case 0x10: {
        uint16_t w;
        // Nothing else can supply a key once take_key() has given up, so the wait ends in a fault
        // and not in an endless loop.
        if (!take_key(w)) fault("int 16h/%02Xh: the program waits for a key that the script never gives", r.ah);
        r.ax = r.ah == 0x00 ? old(w) : w;
        break;
    }
    case 0x01:
    case 0x11: {
        uint16_t w;
        if (peek_key(w)) {
            r.ax = r.ah == 0x01 ? old(w) : w;
            // Zero flag clear means a key is ready in AX; the key itself stays in place until
            // function 00h or 10h reads it.
            r.flags &= ~pc::FLAG_ZF;
        } else {
            r.flags |= pc::FLAG_ZF;
            // Counts the empty poll, so a program that polls for ever ends with a fault that names
            // this call.
            m_.idle_poll("keyboard status poll (int 16h)");
        }
        break;
    }
    case 0x02:
        r.al = bda(pc::BDA_KBD_FLAGS);
        break;
    case 0x12:
        r.al = bda(pc::BDA_KBD_FLAGS);
        // Left Ctrl and Alt, Scroll, Num and Caps Lock held (this keyboard
        // has no right Ctrl or Alt and no SysRq).
        r.ah = bda(pc::BDA_KBD_HELD) & (pc::BDA_HELD_CTRL | pc::BDA_HELD_ALT | pc::BDA_HELD_SCROLL_LOCK |
                                        pc::BDA_HELD_NUM_LOCK | pc::BDA_HELD_CAPS_LOCK);
        break;
    case 0x05:
        // The word in CX goes straight into the buffer without int 09h or any change of the shift
        // flags. AL = 1 reports a full buffer.
        r.al = store(r.cx) ? 0 : 1;
        break;
    // Other functions return with the registers untouched.
    default:
        break;
    }
}

}  // namespace sim
