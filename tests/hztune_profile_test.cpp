// HZTUNE's profile file: reading keys and numbers, rewriting entries.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "hztune/app/profile.h"
#include "rt/dos.h"
#include "tests/dos_hook.h"
#include "tests/pc_fixture.h"

namespace {

class HztuneProfileTest : public PcTest {
protected:
    static constexpr const char* PATH = "C:\\HZTUNE.CFG";

    std::string read_string(const std::string& section, const std::string& key, int16_t size = 80,
                            int16_t* result = nullptr) {
        std::string value;
        native([&] {
            char buf[200] = "untouched";
            int16_t r = hztune::read_profile_string(section.c_str(), key.c_str(), "dflt", buf, size, PATH);
            if (result) *result = r;
            value = buf;
        });
        return value;
    }
    int16_t read_int(const std::string& section, const std::string& key, int16_t def = 77) {
        int16_t v = 0;
        native([&] { v = hztune::read_profile_int(section.c_str(), key.c_str(), def, PATH); });
        return v;
    }
    // One write; `want` is its result (1 written, 0 not).
    void write(const std::string& section, const std::string& key, const std::string& value, int16_t want = 1) {
        native([&] {
            EXPECT_EQ(hztune::write_profile_string(section.c_str(), key.c_str(), value.c_str(), PATH), want);
        });
    }
    int16_t attributes(const char* name) {
        int16_t a = -1;
        native([&] { a = rt::dos_get_attr(name); });
        return a;
    }
    // The temporary names the writer may use, HZTUNE.$$0 .. HZTUNE.$$9, and
    // the one it used to use: the last characters of those that exist.
    std::string temporaries() const {
        std::string found;
        for (char c : std::string("$0123456789"))
            if (exists(std::string("HZTUNE.$$") + c)) found += c;
        return found;
    }
};

TEST_F(HztuneProfileTest, NamesMatchWithoutCaseButWithBlanks) {
    put("HZTUNE.CFG",
        "[monitor]\r\ntype=5\r\n[ Custom]\r\n640x480=2\r\n[Custom ]\r\n800x600=3\r\n"
        "[Init]\r\nIsInit =1\r\n[Title]\r\nText=Q7 refresh rates\r\n");
    EXPECT_EQ(read_int("Monitor", "Type"), 5);
    EXPECT_EQ(read_int("MONITOR", "TYPE"), 5);
    EXPECT_EQ(read_int("Custom", "640x480"), 77);  // "[ Custom]" is another section
    EXPECT_EQ(read_int(" Custom", "640x480"), 2);
    EXPECT_EQ(read_int("Custom", "800x600"), 77);
    EXPECT_EQ(read_int("Init", "IsInit"), 77);  // the key is "IsInit "
    EXPECT_EQ(read_int("Init", "IsInit "), 1);
    int16_t r;
    EXPECT_EQ(read_string("Title", "Text", 80, &r), "Q7 refresh rates");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(read_string("Title", "None", 80, &r), "dflt");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_string("Nowhere", "Text", 80, &r), "dflt");
    EXPECT_EQ(r, 0);
}

TEST_F(HztuneProfileTest, Numbers) {
    struct {
        const char* value;
        int16_t want;
    } cases[] = {
        {"31", 31},   {"0x1F", 31},   {"0X1f", 31},   {"7x10", 16},  {"12abc", 12},
        {"x12", 77},  {"-5", 77},     {"", 77},       {" 5", 77},    {"0x", 0},
        {"0xFFFF", -1}, {"0x12345", 0x2345}, {"65537", 1}, {"007", 7},
    };
    for (const auto& c : cases) {
        put("HZTUNE.CFG", std::string("[S]\r\nK=") + c.value + "\r\n");
        EXPECT_EQ(read_int("S", "K"), c.want) << c.value;
    }
    put("HZTUNE.CFG", "[S]\r\nK\r\n");  // no "=": the key is "K\n"
    EXPECT_EQ(read_int("S", "K"), 77);
}

TEST_F(HztuneProfileTest, ValuesAndDefaultsAreCutToTheDestination) {
    put("HZTUNE.CFG", "[Version]\r\nNumber=1.23 build 4567890\r\n");
    EXPECT_EQ(read_string("Version", "Number", 16), "1.23 build 4567");
    EXPECT_EQ(read_string("Version", "Number", 80), "1.23 build 4567890");
    // The default "dflt" into 3 bytes.
    EXPECT_EQ(read_string("Version", "Missing", 3), "df");
}

TEST_F(HztuneProfileTest, ReadersFindKeysOnBothSidesOfABlankLineAndTakeTheFirstDuplicate) {
    put("HZTUNE.CFG", "[Custom]\r\n640x480=1\r\n\r\n; note\r\n800x600=2\r\n640x480=2\r\n[Next]\r\n1024x768=3\r\n");
    EXPECT_EQ(read_int("Custom", "640x480"), 1);
    EXPECT_EQ(read_int("Custom", "800x600"), 2);
    EXPECT_EQ(read_int("Custom", "1024x768"), 77);  // in the next section
}

TEST_F(HztuneProfileTest, MissingFile) {
    int16_t r = 0;
    EXPECT_EQ(read_string("Title", "Text", 80, &r), "untouched");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(read_int("Monitor", "Type", 0), -1);
    write("Monitor", "Type", "3");
    EXPECT_EQ(get("HZTUNE.CFG"), "[Monitor]\r\nType=3\r\n");
}

TEST_F(HztuneProfileTest, Rewrites) {
    struct {
        const char* what;
        const char* before;
        const char *section, *key, *value;
        const char* after;
    } cases[] = {
        {"replace, keeping the rest byte for byte", "; Q7\r\n[monitor]\r\nTYPE=1\r\nOther=x\r\n\r\n[Init]\r\nIsInit=0\r\n",
         "Monitor", "Type", "5", "; Q7\r\n[monitor]\r\nType=5\r\nOther=x\r\n\r\n[Init]\r\nIsInit=0\r\n"},
        {"new key before the blank line", "[Custom]\r\n640x480=1\r\n\r\n800x600=2\r\n", "Custom", "1024x768", "3",
         "[Custom]\r\n640x480=1\r\n1024x768=3\r\n\r\n800x600=2\r\n"},
        {"new key before an indented line", "[Custom]\r\n640x480=1\r\n 800x600=2\r\n", "Custom", "800x600", "3",
         "[Custom]\r\n640x480=1\r\n800x600=3\r\n 800x600=2\r\n"},
        {"new key before the next header", "[Custom]\r\nA=1\r\n[Init]\r\n", "Custom", "B", "2",
         "[Custom]\r\nA=1\r\nB=2\r\n[Init]\r\n"},
        {"new section appended", "[Title]\r\nText=x\r\n", "Init", "IsInit", "1",
         "[Title]\r\nText=x\r\n[Init]\r\nIsInit=1\r\n"},
        {"appended after a last line without line end", "[Title]\r\nText=x", "Init", "IsInit", "1",
         "[Title]\r\nText=x\r\n[Init]\r\nIsInit=1\r\n"},
        {"new key after a last entry without line end", "[Init]\r\nA=1", "Init", "IsInit", "1",
         "[Init]\r\nA=1\r\nIsInit=1\r\n"},
        {"first duplicate replaced", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "9", "[S]\r\nK=9\r\nK=2\r\n"},
        {"line without = kept", "[S]\r\njunk\r\nK=1\r\n", "S", "K", "2", "[S]\r\njunk\r\nK=2\r\n"},
        {"empty section", "[S]\r\n", "S", "K", "1", "[S]\r\nK=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        write(c.section, c.key, c.value);
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
        EXPECT_EQ(temporaries(), "");
    }
}

// A 1Ah ends the text for the readers, as in any DOS text file.  What
// stands from it on is no part of the profile, but it is not the writer's
// to drop: it stays at the end byte for byte, and what the writer adds goes
// before it, where the readers see it.
TEST_F(HztuneProfileTest, TheBytesFromA1AhOnStayBehindWhatTheWriterPutsIn) {
    using namespace std::string_literals;
    std::string every;  // every byte value, 1Ah, NUL, CR, LF, "[" and "=" among them
    for (int i = 0; i < 8; i++)
        for (int c = 0; c < 256; c++) every += (char)c;
    struct {
        const char* what;
        std::string before;
        const char *section, *key;  // the entry written, value "2"
        std::string after;
    } cases[] = {
        {"in the middle, an entry changed", "[S]\r\nK=1\r\n\x1A" "garbage\r\n[S]\r\nK=7\r\n", "S", "K",
         "[S]\r\nK=2\r\n\x1A" "garbage\r\n[S]\r\nK=7\r\n"},
        {"in the middle, a new key", "[S]\r\nK=1\r\n\x1A" "[S]\r\nB=7\r\n", "S", "B",
         "[S]\r\nK=1\r\nB=2\r\n\x1A" "[S]\r\nB=7\r\n"},
        {"in the middle, a new section", "[S]\r\nK=1\r\n\x1A" "[T]\r\nA=7\r\n", "T", "A",
         "[S]\r\nK=1\r\n[T]\r\nA=2\r\n\x1A" "[T]\r\nA=7\r\n"},
        {"inside the entry changed", "[S]\r\nK=1\x1A" "9\r\n", "S", "K", "[S]\r\nK=2\r\n\x1A" "9\r\n"},
        {"behind a lone CR", "[S]\r\nK=1\r\x1A" "\n", "S", "K", "[S]\r\nK=2\r\n\x1A" "\n"},
        {"inside the last line, a new section", "[S]\r\nK=1\x1A" "x", "T", "A",
         "[S]\r\nK=1\r\n[T]\r\nA=2\r\n\x1A" "x"},
        {"at the start, an entry changed", "\x1A" "[S]\r\nK=1\r\n", "S", "K", "[S]\r\nK=2\r\n\x1A" "[S]\r\nK=1\r\n"},
        {"at the start, a new section", "\x1A", "T", "A", "[T]\r\nA=2\r\n\x1A"},
        {"after the last line, an entry changed", "[S]\r\nK=1\r\n\x1A", "S", "K", "[S]\r\nK=2\r\n\x1A"},
        {"after the last line, a new section", "[S]\r\nK=1\r\n\x1A", "T", "A", "[S]\r\nK=1\r\n[T]\r\nA=2\r\n\x1A"},
        {"more 1Ah behind the first", "[S]\r\n\x1A\x1A" "[S]\r\n\x1A", "S", "K", "[S]\r\nK=2\r\n\x1A\x1A" "[S]\r\n\x1A"},
        {"a long tail of every byte", "[S]\r\nK=1\r\n\x1A"s + every, "S", "K", "[S]\r\nK=2\r\n\x1A"s + every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        write(c.section, c.key, "2");
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
        EXPECT_EQ(read_int(c.section, c.key), 2);
        EXPECT_EQ(temporaries(), "");
        // The next write (the menus write five in a row) finds the same
        // entry again and keeps the same tail.
        write(c.section, c.key, "3");
        std::string again = c.after;
        again[again.find(std::string(c.key) + "=2") + std::strlen(c.key) + 1] = '3';
        EXPECT_EQ(get("HZTUNE.CFG"), again);
    }
}

// The bytes behind the 1Ah are read again for the rewrite: when that read
// fails, the profile is not rewritten at all.
TEST_F(HztuneProfileTest, ATailThatCannotBeReadLeavesTheProfileAsItWas) {
    const std::string before = "[S]\r\nK=1\r\n\x1A" + std::string(3000, 't');
    put("HZTUNE.CFG", before);
    read_error_on("HZTUNE.CFG", 2000);  // far behind the 1Ah: the text reads well
    EXPECT_EQ(read_int("S", "K"), 1);
    write("S", "K", "2", 0);
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    EXPECT_EQ(temporaries(), "");
}

// The new profile is written to a new file under the first of HZTUNE.$$0 ..
// HZTUNE.$$9 that nothing has; a file or directory of the user's under any of
// these names (or HZTUNE.$$$) is never touched.
TEST_F(HztuneProfileTest, TheTemporaryFileNeverTakesANameThatIsInUse) {
    const std::string before = "[Monitor]\r\nType=1\r\n";
    const std::string after = "[Monitor]\r\nType=5\r\n";
    struct {
        const char* what;
        std::string files, dirs;  // last characters of the names in use
        bool written;
    } cases[] = {
        {"HZTUNE.$$$ a file of the user's", "$", "", true},
        {"HZTUNE.$$$ a directory", "", "$", true},
        {"the first names taken by files and a directory", "$02", "1", true},
        {"all ten names taken", "0123456789", "", false},
        {"all ten names taken, some by directories", "$01234678", "59", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (char x : std::string("$0123456789")) std::filesystem::remove_all(host(std::string("HZTUNE.$$") + x));
        put("HZTUNE.CFG", before);
        for (char x : c.files) put(std::string("HZTUNE.$$") + x, std::string("the user's own ") + x + "\r\n");
        for (char x : c.dirs) {
            mkdir_host(std::string("HZTUNE.$$") + x);
            put(std::string("HZTUNE.$$") + x + "/INSIDE", "x");
        }
        write("Monitor", "Type", "5", c.written ? 1 : 0);
        EXPECT_EQ(get("HZTUNE.CFG"), c.written ? after : before);
        for (char x : c.files) EXPECT_EQ(get(std::string("HZTUNE.$$") + x), std::string("the user's own ") + x + "\r\n");
        for (char x : c.dirs) EXPECT_EQ(get(std::string("HZTUNE.$$") + x + "/INSIDE"), "x");
        // Nothing left behind beside what was there.
        std::string taken = c.files + c.dirs;
        std::string left;
        for (char x : temporaries())
            if (taken.find(x) == std::string::npos) left += x;
        EXPECT_EQ(left, "");
    }
}

TEST_F(HztuneProfileTest, LongProfilesAndLongLinesSurviveARewrite) {
    std::string before = "[Title]\r\nText=" + std::string(250, 'T') + "\r\n";
    for (int i = 0; i < 150; i++) before += "; comment line " + std::to_string(i) + "\r\n";
    before += "[Monitor]\r\nType=1\r\n";
    for (int i = 0; i < 100; i++) before += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    put("HZTUNE.CFG", before);
    write("Monitor", "Type", "4");
    std::string expect = before;
    expect.replace(expect.find("Type=1"), 6, "Type=4");
    EXPECT_EQ(get("HZTUNE.CFG"), expect);
    EXPECT_EQ(read_int("Monitor", "Key99"), 99);
}

TEST_F(HztuneProfileTest, LinesLongerThanAPieceStayWhole) {
    // A comment whose 100th character starts a piece that looks like a
    // header, a long entry, and a long header line.
    std::string comment = ";" + std::string(98, 'c') + "[Next]\r\n";
    std::string long_entry = "Old=" + std::string(150, 'v') + "\r\n";
    std::string long_header = "[S]" + std::string(140, 'h') + "\r\n";
    struct {
        const char* what;
        std::string before, section, key, value, after;
    } cases[] = {
        {"new key after a long comment", "[S]\r\n" + comment + "A=1\r\n", "S", "B", "2",
         "[S]\r\n" + comment + "A=1\r\nB=2\r\n"},
        {"a long entry replaced as a whole", "[S]\r\n" + long_entry + "A=1\r\n", "S", "old", "x",
         "[S]\r\nold=x\r\nA=1\r\n"},
        {"a long last entry without line end replaced", "[S]\r\n" + long_entry.substr(0, 154), "S", "Old", "y",
         "[S]\r\nOld=y\r\n"},
        {"after a long header line", long_header + "A=1\r\n", "S", "B", "2", long_header + "A=1\r\nB=2\r\n"},
        {"a piece that looks like the header is not one", comment.substr(0, 99) + "[S]\r\n", "S", "K", "1",
         comment.substr(0, 99) + "[S]\r\n[S]\r\nK=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        write(c.section, c.key, c.value);
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
    }
    // The readers see the same lines.
    put("HZTUNE.CFG", "[S]\r\n" + comment + "A=7\r\n");
    EXPECT_EQ(read_int("S", "A"), 7);
    put("HZTUNE.CFG", comment.substr(0, 99) + "[S]\r\nA=7\r\n");
    EXPECT_EQ(read_int("S", "A"), 77);
}

TEST_F(HztuneProfileTest, AFailedRewriteLeavesTheOldProfileAndSaysSo) {
    std::string before = "[Monitor]\r\nType=1\r\n";
    for (int i = 0; i < 40; i++) before += "Key" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
    put("HZTUNE.CFG", before);
    // Disk full half-way through the new file.
    disk_full_after((int64_t)before.size() / 2);
    write("Monitor", "Type", "5", 0);
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    EXPECT_EQ(temporaries(), "");
    clear_faults();
    // No memory for the pieces.
    set_free_paragraphs(40);
    write("Monitor", "Type", "5", 0);
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    clear_faults();
    // A write-protected disk.
    machine().dos().set_write_protected('C', true);
    write("Monitor", "Type", "5", 0);
    machine().dos().set_write_protected('C', false);
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    // And with nothing in the way the write goes through, memory given back.
    write("Monitor", "Type", "5");
    EXPECT_NE(get("HZTUNE.CFG"), before);
    EXPECT_TRUE(all_memory_freed_after_last_run());
}

// Pieces carry their length: a NUL byte is a character like any other, and
// the line ends are written back as the file had them.
TEST_F(HztuneProfileTest, NulBytesAndOddLineEndsSurviveARewrite) {
    using namespace std::string_literals;
    struct {
        const char* what;
        std::string before;
        const char* key;  // in section "S"; read before and after, written "9"
        int16_t value_before;
        std::string after;
    } cases[] = {
        {"a NUL in the line before the entry", "[S]\r\n;a\0b\r\nK=1\r\n"s, "K", 1, "[S]\r\n;a\0b\r\nK=9\r\n"s},
        {"a NUL after the header's bracket", "[S]\0x\r\nK=1\r\n"s, "K", 1, "[S]\0x\r\nK=9\r\n"s},
        {"a NUL in another entry's value", "[S]\r\nA=x\0y\r\nK=1\r\nB=2\r\n"s, "K", 1,
         "[S]\r\nA=x\0y\r\nK=9\r\nB=2\r\n"s},
        {"a NUL in the entry replaced goes with it", "[S]\r\nK=1\0\0\r\nB=2\r\n"s, "K", 1, "[S]\r\nK=9\r\nB=2\r\n"s},
        {"a key with a NUL is another key", "[S]\r\nK\0=5\r\nK=1\r\n"s, "K", 1, "[S]\r\nK\0=5\r\nK=9\r\n"s},
        {"a NUL in the section after it", "[S]\r\nK=1\r\n[T]\r\n\0\r\n"s, "K", 1, "[S]\r\nK=9\r\n[T]\r\n\0\r\n"s},
        {"NUL bytes in a long line", "[S]\r\n;"s + std::string(150, '\0') + "\r\nK=1\r\n", "K", 1,
         "[S]\r\n;"s + std::string(150, '\0') + "\r\nK=9\r\n"},
        {"bare LF line ends", "[S]\nA=1\nK=1\n[T]\n"s, "K", 1, "[S]\nA=1\nK=9\r\n[T]\n"s},
        {"a new key after bare LF lines", "[S]\nA=1\n"s, "K", 77, "[S]\nA=1\nK=9\r\n"s},
        {"a lone CR inside a line", "[S]\r\n;a\rb\r\nK=1\r\n"s, "K", 1, "[S]\r\n;a\rb\r\nK=9\r\n"s},
        {"CR CR LF", "[S]\r\r\nA=1\r\r\nK=1\r\n"s, "K", 1, "[S]\r\r\nA=1\r\r\nK=9\r\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        EXPECT_EQ(read_int("S", c.key), c.value_before);
        write("S", c.key, "9");
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
        EXPECT_EQ(read_int("S", c.key), 9);
    }
}

// A header without its "]" or an entry without its "=" is no header and no
// entry, whether or not a line end follows: so the last bytes of a file
// mean the same before and after a write puts a line end behind them.
TEST_F(HztuneProfileTest, AHeaderOrEntryCutOffAtTheEndOfTheFile) {
    struct {
        const char* what;
        const char* before;
        const char *section, *key;
        const char* after;
    } cases[] = {
        {"[Init as the last bytes", "[Title]\r\nText=x\r\n[Init", "Init", "IsInit",
         "[Title]\r\nText=x\r\n[Init\r\n[Init]\r\nIsInit=1\r\n"},
        {"[ alone", "[", "Init", "IsInit", "[\r\n[Init]\r\nIsInit=1\r\n"},
        {"an entry without = as the last bytes", "[Init]\r\nIsInit", "Init", "IsInit",
         "[Init]\r\nIsInit\r\nIsInit=1\r\n"},
        {"a header without ] mid-file", "[Init\r\nIsInit=0\r\n", "Init", "IsInit",
         "[Init\r\nIsInit=0\r\n[Init]\r\nIsInit=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        int16_t found = 9;
        EXPECT_EQ(read_string(c.section, c.key, 80, &found), "dflt");
        EXPECT_EQ(found, 0);
        write(c.section, c.key, "1");
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
        EXPECT_EQ(read_string(c.section, c.key, 80, &found), "1");
        EXPECT_EQ(found, 1);
    }
}

TEST_F(HztuneProfileTest, AttributesCarryOverAndAReadOnlyProfileStaysAsItIs) {
    using rt::DOS_ATTR_ARCHIVE, rt::DOS_ATTR_HIDDEN, rt::DOS_ATTR_READONLY, rt::DOS_ATTR_SYSTEM;
    const std::string before = "[Monitor]\r\nType=1\r\n";
    const std::string after = "[Monitor]\r\nType=5\r\n";
    struct {
        uint16_t attr;   // of the profile before the write
        uint16_t want;   // after it
        bool written;
    } cases[] = {
        {0, DOS_ATTR_ARCHIVE, true},  // the file changed: marked for backup, as DOS marks it
        {DOS_ATTR_ARCHIVE, DOS_ATTR_ARCHIVE, true},
        {DOS_ATTR_HIDDEN, DOS_ATTR_HIDDEN | DOS_ATTR_ARCHIVE, true},
        {DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE, true},
        {DOS_ATTR_READONLY, DOS_ATTR_READONLY, false},
        {DOS_ATTR_READONLY | DOS_ATTR_HIDDEN, DOS_ATTR_READONLY | DOS_ATTR_HIDDEN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attr);
        if (exists("HZTUNE.CFG")) native([] { set_attributes(PATH, 0); });
        put("HZTUNE.CFG", before);
        native([&] { set_attributes(PATH, c.attr); });
        write("Monitor", "Type", "5", c.written ? 1 : 0);
        EXPECT_EQ(get("HZTUNE.CFG"), c.written ? after : before);
        EXPECT_EQ(attributes(PATH), c.want);
        EXPECT_EQ(temporaries(), "");
    }
}

TEST_F(HztuneProfileTest, AFailedRenameKeepsTheNewProfileUnderTheTemporaryName) {
    // DOS refuses the rename (as it would a name another program just took).
    struct {
        const char* taken;  // a file of the user's, or nothing
        const char* kept;   // where the new profile stays
    } cases[] = {{"", "HZTUNE.$$0"}, {"HZTUNE.$$0", "HZTUNE.$$1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        new_machine();
        dostest::hook_int21(machine(), [](pc::Regs& r) { return r.ah == 0x56 && dostest::fail_call(r, 5); });
        put("HZTUNE.CFG", "[Monitor]\r\nType=1\r\n");
        if (*c.taken) put(c.taken, "mine");
        write("Monitor", "Type", "5", 0);
        EXPECT_EQ(get(c.kept), "[Monitor]\r\nType=5\r\n");
        if (*c.taken) {
            EXPECT_EQ(get(c.taken), "mine");
        }
    }
}

TEST_F(HztuneProfileTest, AProfileThatCannotBeReadWholeIsNotRewritten) {
    std::string before = "[Monitor]\r\nType=1\r\n[Title]\r\nText=Q7\r\n";
    for (int i = 0; i < 12; i++) before += "; a comment that makes the profile longer than one read " + std::to_string(i) + "\r\n";
    ASSERT_GT(before.size(), 600u);
    struct {
        const char* what;
        std::function<void()> fault;
        int16_t type;  // what the reader gives for Monitor/Type meanwhile
    } cases[] = {
        // An open that fails for another reason than a missing file says
        // nothing of what the file holds: it is no empty profile.
        {"no handle left", [&] {
             dostest::hook_int21(machine(), [this](pc::Regs& r) {
                 return r.ah == 0x3D && dostest::names(dostest::name_of_call(machine(), r), "HZTUNE.CFG") &&
                        dostest::fail_call(r, 4);
             });
         }, -1},
        {"a read error at the start", [&] { read_error_on("HZTUNE.CFG", 0); }, -1},
        // The entry lies in the first 512 bytes, which read well.
        {"a read error part-way", [&] { read_error_on("HZTUNE.CFG", 600); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        new_machine();
        put("HZTUNE.CFG", before);
        c.fault();
        EXPECT_EQ(read_int("Monitor", "Type"), c.type);
        // A search for a section that is not there runs into the fault.
        EXPECT_EQ(read_int("Nowhere", "K"), -1);
        int16_t r = 9;
        EXPECT_EQ(read_string("Nowhere", "K", 80, &r), "untouched");
        EXPECT_EQ(r, -1);
        write("Monitor", "Type", "5", 0);
        EXPECT_EQ(get("HZTUNE.CFG"), before);
        EXPECT_EQ(temporaries(), "");
        int16_t readable = 9;
        native([&] { readable = hztune::profile_readable(PATH); });
        EXPECT_EQ(readable, 0);
    }
    new_machine();
    int16_t readable = 9;
    native([&] { readable = hztune::profile_readable(PATH); });
    EXPECT_EQ(readable, 1);
}

}  // namespace
