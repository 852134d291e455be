// HZTUNE's profile file: reading keys and numbers, rewriting entries.

#include <gtest/gtest.h>

#include <string>

#include "hztune/app/profile.h"
#include "tests/pc_fixture.h"

namespace {

class ProfileTest : public PcTest {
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
    void write(const std::string& section, const std::string& key, const std::string& value) {
        native([&] { EXPECT_EQ(hztune::write_profile_string(section.c_str(), key.c_str(), value.c_str(), PATH), 1); });
    }
};

TEST_F(ProfileTest, NamesMatchWithoutCaseButWithBlanks) {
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

TEST_F(ProfileTest, Numbers) {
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

TEST_F(ProfileTest, ValuesAndDefaultsAreCutToTheDestination) {
    put("HZTUNE.CFG", "[Version]\r\nNumber=1.23 build 4567890\r\n");
    EXPECT_EQ(read_string("Version", "Number", 16), "1.23 build 4567");
    EXPECT_EQ(read_string("Version", "Number", 80), "1.23 build 4567890");
    // The default "dflt" into 3 bytes.
    EXPECT_EQ(read_string("Version", "Missing", 3), "df");
}

TEST_F(ProfileTest, ReadersFindKeysOnBothSidesOfABlankLineAndTakeTheFirstDuplicate) {
    put("HZTUNE.CFG", "[Custom]\r\n640x480=1\r\n\r\n; note\r\n800x600=2\r\n640x480=2\r\n[Next]\r\n1024x768=3\r\n");
    EXPECT_EQ(read_int("Custom", "640x480"), 1);
    EXPECT_EQ(read_int("Custom", "800x600"), 2);
    EXPECT_EQ(read_int("Custom", "1024x768"), 77);  // in the next section
}

TEST_F(ProfileTest, MissingFile) {
    int16_t r = 0;
    EXPECT_EQ(read_string("Title", "Text", 80, &r), "untouched");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(read_int("Monitor", "Type", 0), -1);
    write("Monitor", "Type", "3");
    EXPECT_EQ(get("HZTUNE.CFG"), "[Monitor]\r\nType=3\r\n");
}

TEST_F(ProfileTest, Rewrites) {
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
        {"text after 1Ah is not part of the file", "[S]\r\nK=1\r\n\x1A" "garbage", "S", "K", "2", "[S]\r\nK=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("HZTUNE.CFG", c.before);
        write(c.section, c.key, c.value);
        EXPECT_EQ(get("HZTUNE.CFG"), c.after);
        EXPECT_FALSE(exists("HZTUNE.$$$"));
    }
}

TEST_F(ProfileTest, LongProfilesAndLongLinesSurviveARewrite) {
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

TEST_F(ProfileTest, LinesLongerThanAPieceStayWhole) {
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

TEST_F(ProfileTest, AFailedRewriteLeavesTheOldProfile) {
    std::string before = "[Monitor]\r\nType=1\r\n";
    for (int i = 0; i < 40; i++) before += "Key" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
    put("HZTUNE.CFG", before);
    // Disk full half-way through the new file.
    disk_full_after((int64_t)before.size() / 2);
    write("Monitor", "Type", "5");
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    EXPECT_FALSE(exists("HZTUNE.$$$"));
    clear_faults();
    // No memory for the pieces.
    set_free_paragraphs(40);
    write("Monitor", "Type", "5");
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    clear_faults();
    // A read-only profile stays as it is.
    machine().set_write_protected('C', true);
    write("Monitor", "Type", "5");
    machine().set_write_protected('C', false);
    EXPECT_EQ(get("HZTUNE.CFG"), before);
    // And with nothing in the way the write goes through, memory given back.
    write("Monitor", "Type", "5");
    EXPECT_NE(get("HZTUNE.CFG"), before);
    EXPECT_TRUE(all_memory_freed_after_last_run());
}

}  // namespace
