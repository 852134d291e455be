// A simulated PC for INSTALL's tests: the screen as the user saw it each
// time the program waited for a key, keys given one by one, and the layout
// of the installer's screens to compare with.
#pragma once

#include <string>
#include <vector>

#include "sim/bios/cp437.h"
#include "tests/pc_fixture.h"

// Keys as DOS function 08h gives them: an extended key is 0, then its scan
// code.
namespace keys {
const std::string ENTER = "\r", ESC = "\x1b", BACKSPACE = "\b", TAB = "\t", CTRL_D = "\x04";
const std::string F1("\0;", 2), HOME("\0G", 2), UP("\0H", 2), PGUP("\0I", 2), LEFT("\0K", 2),
    RIGHT("\0M", 2), END("\0O", 2), DOWN("\0P", 2), INS("\0R", 2), DEL("\0S", 2);
}  // namespace keys

// The screen at one moment: characters, attributes, cursor, bells so far.
struct Shot {
    std::vector<std::string> bytes;           // 25 rows of 80 raw characters
    std::vector<std::vector<uint8_t>> attrs;  // 25 rows of 80 attributes
    sim::CursorPos cursor;
    uint16_t shape;
    unsigned beeps;

    // Characters of row `row` from `col` on, `n` of them, as UTF-8.
    std::string text(int row, int col, int n) const {
        return sim::cp437_to_utf8(bytes[row].substr(col, n));
    }
    std::string line(int row) const { return text(row, 0, 80); }
    uint8_t attr(int row, int col) const { return attrs[row][col]; }
    // True when every cell of the rectangle has attribute `a`.
    bool filled(int left, int top, int right, int bottom, uint8_t a) const {
        for (int r = top; r <= bottom; r++)
            for (int c = left; c <= right; c++)
                if (attrs[r][c] != a) return false;
        return true;
    }
    bool operator==(const Shot& o) const {
        return bytes == o.bytes && attrs == o.attrs && cursor.row == o.cursor.row && cursor.col == o.cursor.col &&
               shape == o.shape;
    }
};

class InstallTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        hook_keys();
    }

    // Every key read through 21h/08h first records the screen.
    void hook_keys() {
        sim::Machine* m = &machine();
        machine().dos().set_function(0x08, [this, m](pc::Regs& r) {
            shots_.push_back(shot());
            uint8_t c;
            if (!m->dos().console_read(c)) sim::fault("INSTALL waits for a key that the test does not give");
            r.al = c;
        });
    }

    Shot shot() {
        sim::Machine& m = machine();
        Shot s;
        for (int r = 0; r < 25; r++) {
            s.bytes.push_back(m.screen_bytes(r));
            s.attrs.push_back(m.screen_attributes(r));
        }
        s.cursor = m.cursor();
        s.shape = m.cursor_shape();
        s.beeps = m.beeps();
        return s;
    }

    // Queues the keys; at(i) is then the screen when the program went to
    // read key i (its first byte).
    void type(const std::vector<std::string>& ks) {
        for (const std::string& k : ks) {
            key_start_.push_back(fed_);
            fed_ += k.size();
            machine().feed_input(k);
        }
    }
    const Shot& at(size_t key) const {
        size_t read = key_start_.at(key);
        if (read >= shots_.size()) {
            ADD_FAILURE() << "key " << key << " was never read (" << shots_.size() << " reads)";
            static Shot none;
            return none;
        }
        return shots_[read];
    }
    // Key reads the program made.
    size_t reads() const { return shots_.size(); }
    // Bytes fed so far (every one of them should have been read).
    size_t fed() const { return fed_; }

    int install() {
        shots_.clear();
        return run("INSTALL", "");
    }
    // Forget the keys and screens of an earlier run.
    void restart() {
        shots_.clear();
        key_start_.clear();
        fed_ = 0;
    }

    std::vector<Shot> shots_;
    std::vector<size_t> key_start_;
    size_t fed_ = 0;
};

// Screen layout of the installer.
namespace layout {
constexpr int MENU_LEFT = 1, MENU_TOP = 3, MENU_RIGHT = 39, MENU_BOTTOM = 19;
constexpr int INFO_LEFT = 40, INFO_RIGHT = 78;
constexpr int BAR_LEFT = 2, BAR_RIGHT = 38;  // entry n on row n + 3
constexpr int STATUS_LINE = 21;
constexpr int FIELD_ROW = 12, FIELD_LEFT = 23, FIELD_RIGHT = 60;
constexpr uint8_t PLAIN = 0x07, MAIN = 0x1E, MENU = 0x2F, BAR = 0x5F, INFO = 0x4E, STATUS = 0x30,
                  DIALOG = 0x6F, FIELD = 0x70;
constexpr uint16_t CURSOR_NORMAL = 0x0C0D, CURSOR_HIDDEN = 0xFFFF;
}  // namespace layout
