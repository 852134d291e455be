// A simulated PC for INSTALL's tests: the screen as the user saw it each
// time the program waited for a key, keys given one by one, and the layout
// of the installer's screens to compare with.
#pragma once

#include <string>
#include <vector>

#include "sim/bios/cp437.h"
#include "sim/hardware/keyboard.h"
#include "tests/pc_fixture.h"

// Keys as DOS function 08h gives them: an extended key is 0, then its scan
// code.
namespace keys {
const std::string ENTER = "\r", ESC = "\x1b", BACKSPACE = "\b", TAB = "\t", CTRL_D = "\x04";
const std::string F1("\0;", 2), HOME("\0G", 2), UP("\0H", 2), PGUP("\0I", 2), LEFT("\0K", 2),
    RIGHT("\0M", 2), END("\0O", 2), DOWN("\0P", 2), INS("\0R", 2), DEL("\0S", 2);
}  // namespace keys

// The screen at one moment: characters, attributes, cursor, bells so far,
// and the files open then.
struct Shot {
    std::vector<std::string> bytes;           // 25 rows of 80 raw characters
    std::vector<std::vector<uint8_t>> attrs;  // 25 rows of 80 attributes
    sim::CursorPos cursor;
    uint16_t shape;
    unsigned beeps;
    size_t open_files;  // files the program held open at that moment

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

    // Every key read through 21h/08h first records the screen.  A key
    // pressed for that read (press_at_read) is then typed on the keyboard.
    // The key itself is a plain console read, unless DOS acts on Ctrl-C:
    // then DOS's own 08h reads it.
    void hook_keys() {
        sim::Machine* m = &machine();
        auto dos_read = m->dos().function(0x08);
        machine().dos().set_function(0x08, [this, m, dos_read](pc::Regs& r) {
            size_t read = shots_.size();
            shots_.push_back(shot());
            for (const Press& p : pressed_)
                if (p.read == read) m->keyboard().type(p.key);
            if (dos_acts_on_ctrl_c_) {
                dos_read(r);
                return;
            }
            uint8_t c;
            if (!m->dos().console_read(c)) sim::fault("INSTALL waits for a key that the test does not give");
            r.al = c;
        });
    }
    // DOS reads the keys as it does, Ctrl-C (03h) and Ctrl-Break (the BIOS
    // word 0000h) included: it echoes "^C" and calls int 23h, whose DOS
    // handler ends the program (INSTALL has none of its own).  Off, 03h is a
    // key like any other.
    void dos_acts_on_ctrl_c(bool on) { dos_acts_on_ctrl_c_ = on; }
    // The user presses `key` on the keyboard while the program waits for
    // its read number `read` (0-based, counted from the run's first read):
    // it goes through int 09h into the BIOS buffer, which DOS reads before
    // the keys typed ahead by type() or feed_input().
    void press_at_read(size_t read, sim::KeyStroke key) { pressed_.push_back(Press{read, key}); }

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
        s.open_files = m.dos().open_file_count();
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
        pressed_.clear();
    }

    struct Press {
        size_t read;
        sim::KeyStroke key;
    };
    std::vector<Press> pressed_;
    bool dos_acts_on_ctrl_c_ = false;
    std::vector<Shot> shots_;
    std::vector<size_t> key_start_;
    size_t fed_ = 0;
};

// The launch batch files that entries 10 (AutoCAD R12 into C:\ACADR12) and
// 13 (3D Studio into C:\3DS) write when installed into the directories
// they offer.
const std::string ACAD_R12_BATCH =
    "SET DSPADI=C:\\MORVIK\\RCP_Q7.EXP\r\n"
    "SET RCPADI=%DSPADI%\r\n"
    "SET RDPADI=%DSPADI%\r\n"
    "SET ACAD=C:\\ACADR12;C:\\ACADR12\\SUPPORT;C:\\ACADR12\\FONTS;C:\\ACADR12\\ADS\r\n"
    "SET ACADCFG=C:\\ACADR12\r\n"
    "SET ACADDRV=C:\\MORVIK;C:\\ACADR12\\DRV\r\n"
    "C:\r\n"
    "CD C:\\ACADR12\r\n"
    "ACAD\r\n";
const std::string STUDIO_BATCH =
    "SET DSPADI=C:\\MORVIK\\RCP_Q7.EXP\r\n"
    "SET RCPADI=%DSPADI%\r\n"
    "SET RDPADI=%DSPADI%\r\n"
    "C:\r\n"
    "CD C:\\3DS\r\n"
    "3DS\r\n";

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
