// The built "Utilities & Drivers" disk (build/disk and build/disk.img, made
// by `make disk`): every file the installer's entries copy is there under its
// compressed name and expands to its installed name and content; the profile
// reads as HZTUNE expects; the driver tables are whole DOS text lines; the
// image holds the tree and is built the same twice; content that does not fit
// a floppy is refused.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "expand/expand.h"
#include "gfx/fonts.h"
#include "hztune/app/profile.h"
#include "install/paths.h"
#include "tests/fon_builder.h"
#include "tests/pc_fixture.h"
#include "tools/pakr/pakr.h"

namespace fs = std::filesystem;

namespace {

const std::string SOURCE = Q7_SOURCE_DIR;
// The disk is built beside the host build (build/host -> build/disk).
const std::string BUILD = fs::path(Q7_OUT_DIR).parent_path().string();
const std::string TREE = BUILD + "/disk";
const std::string IMAGE = BUILD + "/disk.img";

// Where a file's content comes from: a DOS program of the build, the font
// file the build makes, a text file of the project (kept with LF line ends,
// on the disk with CR LF), or a stand-in for a file of the adapter's maker.
enum Kind { DOS_PROGRAM, FONT_FILE, PROJECT_TEXT, STAND_IN };

struct DiskFile {
    int entry;              // the installer's menu entry that copies it
    const char* dir;        // source subdirectory on the disk
    const char* on_disk;    // compressed name
    const char* installed;  // the name the entry gives the copy
    Kind kind;
    const char* origin;     // DOS program name or project file under disk/
};

// The copy lists of the installer's entries (entry 9 reads CADKEY's files,
// entries 10 to 13 share the ADI set).
const DiskFile FILES[] = {
    {1, "UTILITY", "VMSEL.EX_", "VMSEL.EXE", DOS_PROGRAM, "VMSEL.EXE"},
    {1, "UTILITY", "SLEEPON.EX_", "SLEEPON.EXE", DOS_PROGRAM, "SLEEPON.EXE"},
    {1, "UTILITY", "HZTUNE.EX_", "HZTUNE.EXE", DOS_PROGRAM, "HZTUNE.EXE"},
    {1, "UTILITY", "HZTUNE.CF_", "HZTUNE.CFG", PROJECT_TEXT, "content/UTILITY/HZTUNE.CFG"},
    {1, "UTILITY", "HZTUNE.IN_", "HZTUNE.INI", FONT_FILE, "HZTUNE.INI"},
    {2, "LOTUS123", "123D600.DR_", "123D600.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123D768.DR_", "123D768.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123S600.DR_", "123S600.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123S768.DR_", "123S768.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123TEXT.DR_", "123TEXT.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123TXT25.DR_", "123TXT25.DRV", STAND_IN, nullptr},
    {2, "LOTUS123", "123TXT43.DR_", "123TXT43.DRV", STAND_IN, nullptr},
    {3, "MSWORD", "SCREEN.VI_", "SCREEN.VID", STAND_IN, nullptr},
    {4, "WORDPERF", "WPTEXT.VR_", "WPTEXT.VRS", STAND_IN, nullptr},
    {5, "GENERIC", "LGEN6Q7.VG_", "LGEN6Q7.VGD", STAND_IN, nullptr},
    {5, "GENERIC", "SGEN6Q7.VG_", "SGEN6Q7.VGD", STAND_IN, nullptr},
    {6, "CADVANCE", "CDVK58.DR_", "GS.DRV", STAND_IN, nullptr},
    {7, "VERSACAD", "VC2_K58.CO_", "VC2_K58.COM", STAND_IN, nullptr},
    {7, "VERSACAD", "VC3_K58.CO_", "VC3_K58.COM", STAND_IN, nullptr},
    {7, "VERSACAD", "REMOVE.EX_", "REMOVE.EXE", STAND_IN, nullptr},
    {7, "VERSACAD", "VCAD386.CF_", "ENVIRO.CFG", STAND_IN, nullptr},
    {7, "VERSACAD", "VCAD386.BA_", "VCAD386.BAT", STAND_IN, nullptr},
    {7, "VERSACAD", "VCAD70.BA_", "VCAD70.BAT", STAND_IN, nullptr},
    {8, "CADKEY", "CK_K58.EX_", "CK_K58.EXE", STAND_IN, nullptr},
    {8, "CADKEY", "GRDEV.DA_", "GRDEV.DAT", PROJECT_TEXT, "content/CADKEY/GRDEV.DAT"},
    {9, "CADKEY", "DL_K58.EX_", "DL_K58.EXE", STAND_IN, nullptr},
    {9, "CADKEY", "DRIVERS.G_2", "DRIVERS.GD2", PROJECT_TEXT, "content/CADKEY/DRIVERS.GD2"},
    {9, "CADKEY", "DRIVERS.G_4", "DRIVERS.GD4", PROJECT_TEXT, "content/CADKEY/DRIVERS.GD4"},
    {10, "ADI42", "RCP_Q7.E_P", "RCP_Q7.EXP", STAND_IN, nullptr},
    {10, "ADI42", "NEWQ7I.LG_", "NEWQ7I.LGO", STAND_IN, nullptr},
    {10, "ADI42", "MORVIK.LG_", "MORVIK.LGO", STAND_IN, nullptr},
    {10, "ADI42", "12X20.FN_", "12X20.FNT", STAND_IN, nullptr},
    {10, "ADI42", "12X24.FN_", "12X24.FNT", STAND_IN, nullptr},
    {10, "ADI42", "15X25.FN_", "15X25.FNT", STAND_IN, nullptr},
    {10, "ADI42", "16X30.FN_", "16X30.FNT", STAND_IN, nullptr},
    {10, "ADI42", "6X9.FN_", "6X9.FNT", STAND_IN, nullptr},
    {10, "ADI42", "8X16.FN_", "8X16.FNT", STAND_IN, nullptr},
    {10, "ADI42", "9X15.FN_", "9X15.FNT", STAND_IN, nullptr},
    {14, "PMUSTAT4", "MGL4Q7.E_P", "MGL4Q7.EXP", STAND_IN, nullptr},
    {14, "PMUSTAT4", "MGL4Q7.MG_", "MGL4Q7.MGL", STAND_IN, nullptr},
    {14, "PMUSTAT4", "MGL4Q7.MA_", "MGL4Q7.MA", STAND_IN, nullptr},
    {15, "PMUSTAT5", "MGL5Q7.MG_", "MGL5Q7.MGL", STAND_IN, nullptr},
    {15, "PMUSTAT5", "MGL5Q7.MA_", "MGL5Q7.MA", STAND_IN, nullptr},
    {15, "PMUSTAT5", "MGL5Q7.DL_", "MGL5Q7.DLM", STAND_IN, nullptr},
};
const char* const ROOT_PROGRAMS[] = {"INSTALL.EXE", "UNPAKR.EXE"};

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Runs a shell command; its exit status, with its output in *out.
int shell(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int st = pclose(p);
    if (out) *out = text;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// The files of a host tree, by relative path.
std::map<std::string, std::string> tree_files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path().string());
    return files;
}

class DiskTest : public PcTest {
protected:
    void SetUp() override {
        if (!fs::exists(TREE + "/UNPAKR.EXE")) GTEST_SKIP() << "no disk tree in " << TREE << ": run make disk";
        PcTest::SetUp();
        machine().mount('A', TREE);
    }

    // A:\DIR\NAME expanded by UNPAKR into C:\DIR\INSTALLED; its content.
    std::string expand_with_unpakr(const DiskFile& f) {
        std::string tail = std::string("A:\\") + f.dir + "\\" + f.on_disk + " C:\\" + f.dir + "\\" + f.installed;
        EXPECT_EQ(run("UNPAKR", tail), 0) << output();
        return get(std::string(f.dir) + "/" + f.installed);
    }
};

TEST_F(DiskTest, TheTreeHoldsEveryCopyListFileAndNothingElse) {
    std::set<std::string> expected;
    for (const char* p : ROOT_PROGRAMS) {
        expected.insert(p);
        // Stored as they are, so that DOS runs them from the disk.
        EXPECT_EQ(read_file(TREE + "/" + p), read_file(BUILD + "/dos/" + p)) << p;
    }
    for (const DiskFile& f : FILES) {
        std::string rel = std::string(f.dir) + "/" + f.on_disk;
        expected.insert(rel);
        EXPECT_TRUE(fs::is_regular_file(TREE + "/" + rel)) << rel << " missing";
    }
    std::set<std::string> found;
    for (const auto& [rel, data] : tree_files(TREE)) found.insert(rel);
    EXPECT_EQ(found, expected);
}

TEST_F(DiskTest, EveryFileIsCompressedWithTheInstalledNamesLastCharacter) {
    for (const DiskFile& f : FILES) {
        SCOPED_TRACE(std::string(f.dir) + "\\" + f.on_disk);
        std::string data = read_file(TREE + "/" + f.dir + "/" + f.on_disk);
        ASSERT_GE(data.size(), pakr::HEADER_SIZE);
        EXPECT_EQ(data.substr(0, 8), std::string("SZDD\x88\xF0\x27\x33", 8));
        EXPECT_EQ(data[8], 'A');
        EXPECT_EQ(uint8_t(data[9]), pakr::stored_char_for(f.installed));
    }
}

// The expander names a file by its stored character; where the installer keeps
// the name's stem (every file but the renamed ones and those whose "_" is not
// last), that name is the installed one.
TEST_F(DiskTest, TheExpanderNamesEachFileAsTheInstallerDoes) {
    int checked = 0;
    for (const DiskFile& f : FILES) {
        if (pakr::compressed_name(f.installed).name != f.on_disk) continue;
        SCOPED_TRACE(f.on_disk);
        std::string src = std::string("A:\\") + f.dir + "\\" + f.on_disk;
        char name[128] = {};
        native([&] { EXPECT_EQ(ExpandGetName(src.c_str(), name), 1); });
        EXPECT_EQ(std::string(name), std::string("A:\\") + f.dir + "\\" + f.installed);
        checked++;
    }
    EXPECT_GT(checked, 30);
}

TEST_F(DiskTest, EachFileExpandsToItsContent) {
    for (const DiskFile& f : FILES) {
        SCOPED_TRACE(std::string(f.dir) + "\\" + f.on_disk + " -> " + f.installed);
        std::string data = expand_with_unpakr(f);
        switch (f.kind) {
        case DOS_PROGRAM:
            EXPECT_TRUE(data == read_file(BUILD + "/dos/" + f.origin)) << "differs from the DOS build";
            break;
        case FONT_FILE:
            // The DOS build's, and the host build's that the host tests
            // register: one file.
            EXPECT_TRUE(data == read_file(BUILD + "/dos/" + f.origin)) << "differs from the DOS build";
            EXPECT_TRUE(data == read_file(BUILD + "/host/" + f.origin)) << "differs from the host build";
            EXPECT_EQ(data.substr(0, 2), "MZ");
            break;
        case PROJECT_TEXT:
            EXPECT_EQ(data, crlf(read_file(SOURCE + "/disk/" + f.origin)));
            break;
        case STAND_IN: {
            std::string says = std::string("STAND-IN: ") + f.dir + "\\" + f.installed + " is a stand-in for ";
            EXPECT_NE(data.find(says), std::string::npos) << data;
            std::string ext = fs::path(f.installed).extension().string();
            if (ext == ".EXE" || ext == ".COM") {
                // A .COM image that prints its first line through 21h/09h and
                // exits: the "$"-terminated text starts at 010Ch.
                ASSERT_GT(data.size(), 12u);
                EXPECT_NE(data.substr(0, 2), "MZ");
                EXPECT_EQ(data.substr(0, 12), std::string("\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21", 12));
                size_t end = data.find('$', 12);
                ASSERT_NE(end, std::string::npos);
                EXPECT_EQ(data.substr(12, says.size()), says);
                EXPECT_EQ(data.substr(end - 2, 2), "\r\n");
            } else if (ext == ".BAT") {
                EXPECT_EQ(data.substr(0, 11), "@ECHO OFF\r\n");
                EXPECT_NE(data.find("\r\nECHO STAND-IN: "), std::string::npos);
            }
            break;
        }
        }
    }
}

TEST_F(DiskTest, HztuneProfileReadsAsTheProgramExpects) {
    mkdir_host("UTIL");
    ASSERT_EQ(run("UNPAKR", "A:\\UTILITY\\HZTUNE.CF_ C:\\UTIL\\HZTUNE.CFG"), 0) << output();
    const char* path = "C:\\UTIL\\HZTUNE.CFG";
    char title[80], copyright[80], version[16];
    std::array<int16_t, 6> numbers{};
    std::array<int16_t, 3> found{};
    int16_t is_init_after = -2, type_after = -2;
    native([&] {
        using namespace hztune;
        found[0] = read_profile_string("Title", "Text", "", title, sizeof title, path);
        found[1] = read_profile_string("Copyright", "Text", "", copyright, sizeof copyright, path);
        found[2] = read_profile_string("Version", "Number", "", version, sizeof version, path);
        // -1 where a number is missing: the defaults would hide it.
        numbers = {read_profile_int("Copyright", "Show", -1, path),  read_profile_int("Monitor", "Type", -1, path),
                   read_profile_int("Custom", "640x480", -1, path),  read_profile_int("Custom", "800x600", -1, path),
                   read_profile_int("Custom", "1024x768", -1, path), read_profile_int("Custom", "1280x1024", -1, path)};
        // The first run marks the profile; the rest stays readable.
        write_profile_string("Init", "IsInit", "1", path);
        is_init_after = read_profile_int("Init", "IsInit", -1, path);
        type_after = read_profile_int("Monitor", "Type", -1, path);
    });
    EXPECT_EQ(found, (std::array<int16_t, 3>{1, 1, 1}));
    EXPECT_STREQ(title, "Q7 Refresh Rate Utility");
    EXPECT_NE(std::string(copyright).find("Q7 Utilities & Drivers project"), std::string::npos) << copyright;
    EXPECT_LT(std::string(copyright).size(), 79u);
    EXPECT_STREQ(version, "1.0");
    EXPECT_EQ(numbers, (std::array<int16_t, 6>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(is_init_after, 1);
    EXPECT_EQ(type_after, 0);
    // The installed profile says the program has not run yet.
    std::string fresh = read_file(TREE + "/../disk-stage/UTILITY/HZTUNE.CFG");
    EXPECT_NE(fresh.find("[Init]\r\nIsInit=0\r\n"), std::string::npos);
}

// The font file as INSTALL puts it beside HZTUNE: expanded from the disk it
// registers all its fonts, HZTUNE's option strings find theirs, and HZTUNE
// started from there loads every one of them (each font's block asked for;
// this PC has no Q7 board, so the program ends at the card check after).
TEST_F(DiskTest, TheExpandedFontFileRegistersAndHztuneLoadsIt) {
    mkdir_host("UTIL");
    ASSERT_EQ(run("UNPAKR", "A:\\UTILITY\\HZTUNE.IN_ C:\\UTIL\\HZTUNE.INI"), 0) << output();
    std::vector<fon::FileFont> fonts = fon::fonts_in(get("UTIL/HZTUNE.INI"));
    ASSERT_EQ(fonts.size(), 6u);
    int16_t count = 0;
    std::vector<int16_t> selected;
    native([&] {
        gfx::reset_fonts();
        count = gfx::register_font_file("C:\\UTIL\\HZTUNE.INI");
        for (const char* o : {"t'tms rmn'h15w8b", "t'tms rmn'h26w16b", "t'tms rmn'h12w6b"}) {
            gfx::FontInfo fi{};
            gfx::select_font(o);
            gfx::font_info(gfx::selected_font(), &fi);
            selected.push_back(fi.height);
        }
        gfx::unregister_fonts();
    });
    EXPECT_EQ(count, 6);
    EXPECT_EQ(selected, (std::vector<int16_t>{15, 26, 12}));

    std::multiset<uint16_t> want, asked;
    for (const fon::FileFont& f : fonts) want.insert((uint16_t)((f.size + 15) / 16));
    sim::Callback alloc = machine().dos().function(0x48);
    machine().dos().set_function(0x48, [&](pc::Regs& r) {
        asked.insert(r.bx);
        alloc(r);
    });
    EXPECT_EQ(run("C:\\UTIL\\HZTUNE.EXE", ""), 0);
    EXPECT_EQ(output(), "Invalid display card !\r\n");
    for (uint16_t p : want) EXPECT_EQ(asked.count(p), want.count(p)) << p << " paragraphs";
}

// INSTALL appends these to the application's own tables in text mode: every
// line must be whole (CR LF, nothing after the last), and each entry must name
// a driver program that the entry installs beside the table.
TEST_F(DiskTest, DriverTablesAreWholeDosTextLinesNamingTheInstalledDrivers) {
    const std::set<std::string> drivers = {"CK_K58.EXE", "DL_K58.EXE"};
    for (const DiskFile& f : FILES) {
        std::string name = f.installed;
        if (name != "GRDEV.DAT" && name != "DRIVERS.GD2" && name != "DRIVERS.GD4") continue;
        SCOPED_TRACE(name);
        std::string data = expand_with_unpakr(f);
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data.substr(data.size() - 2), "\r\n");
        EXPECT_EQ(data.find('\x1A'), std::string::npos);
        int entries = 0;
        size_t pos = 0;
        while (pos < data.size()) {
            size_t lf = data.find('\n', pos);
            ASSERT_NE(lf, std::string::npos);
            ASSERT_GT(lf, pos);
            ASSERT_EQ(data[lf - 1], '\r') << "bare LF at " << lf;
            std::string line = data.substr(pos, lf - 1 - pos);
            pos = lf + 1;
            EXPECT_EQ(line.find('\r'), std::string::npos);
            EXPECT_LT(line.size(), 100u);
            if (line.empty() || line[0] == ';') continue;
            // "description",DRIVER,mode,width,height,colours
            ASSERT_EQ(line[0], '"') << line;
            size_t close = line.find('"', 1);
            ASSERT_NE(close, std::string::npos) << line;
            std::vector<std::string> fields;
            std::stringstream rest(line.substr(close + 2));
            for (std::string fld; std::getline(rest, fld, ',');) fields.push_back(fld);
            ASSERT_EQ(fields.size(), 5u) << line;
            EXPECT_TRUE(drivers.count(fields[0])) << line;
            for (size_t i = 2; i < 5; i++)
                EXPECT_GT(std::stoi(fields[i]), 0) << line;
            entries++;
        }
        EXPECT_GT(entries, 0);
    }
}

TEST_F(DiskTest, InstallRecognisesTheDiskAndUnpakrGivesTheDosBuildBack) {
    int16_t found = -1;
    native([&] { found = install::CheckSourceDisk("A:\\"); });
    EXPECT_EQ(found, 1);

    EXPECT_EQ(run("UNPAKR", "A:\\UTILITY\\HZTUNE.EX_ C:\\HZTUNE.EXE"), 0) << output();
    EXPECT_EQ(output(), "Copying A:\\UTILITY\\HZTUNE.EX_ to C:\\HZTUNE.EXE\r\r\n");
    EXPECT_TRUE(get("HZTUNE.EXE") == read_file(BUILD + "/dos/HZTUNE.EXE"));
    // The copy carries the disk's date.
    struct stat st;
    ASSERT_EQ(stat((TREE + "/UTILITY/HZTUNE.EX_").c_str(), &st), 0);
    EXPECT_EQ(mtime("HZTUNE.EXE"), st.st_mtime);
}

// The image: a 1.44 MB FAT12 floppy holding the tree, file for file.
TEST_F(DiskTest, TheImageHoldsTheTree) {
    ASSERT_TRUE(fs::exists(IMAGE));
    EXPECT_EQ(fs::file_size(IMAGE), 1474560u);
    std::string out = dir() + "/fromimage";
    fs::create_directories(out);
    std::string log;
    ASSERT_EQ(shell("mcopy -s -n -m -i " + quote(IMAGE) + " '::/*' " + quote(out), &log), 0) << log;
    EXPECT_TRUE(tree_files(out) == tree_files(TREE));
    ASSERT_EQ(shell("mdir -i " + quote(IMAGE) + " ::/", &log), 0) << log;
    EXPECT_NE(log.find("Volume in drive : is Q7DISK"), std::string::npos) << log;
}

// Two builds of the same content, at different times, give the same bytes.
TEST_F(DiskTest, ASecondBuildGivesTheSameImage) {
    if (!fs::exists(BUILD + "/host/pakr")) GTEST_SKIP() << "no " << BUILD << "/host/pakr";
    std::string out = dir() + "/again";
    std::string log;
    ASSERT_EQ(shell("bash " + quote(SOURCE + "/scripts/make-disk.sh") + " " + quote(BUILD) + " " + quote(out), &log), 0)
        << log;
    EXPECT_TRUE(read_file(out + "/disk.img") == read_file(IMAGE)) << "the image differs";
    EXPECT_TRUE(tree_files(out + "/disk") == tree_files(TREE)) << "the tree differs";
}

TEST_F(DiskTest, ContentThatDoesNotFitIsRefused) {
    if (!fs::exists(BUILD + "/host/pakr")) GTEST_SKIP() << "no " << BUILD << "/host/pakr";
    // 1.6 MB of random text lines: compressed it still needs more than a floppy.
    std::mt19937 rng(7);
    const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    while (text.size() < 1600000) {
        for (int i = 0; i < 76; i++) text += digits[rng() % 64];
        text += '\n';
    }
    put("BIG.TXT", text);
    put("layout.txt", "# too much\n.  BIG.TX_  BIG.TXT  text BIG.TXT\n");
    std::string out = dir() + "/big", log;
    EXPECT_NE(shell("bash " + quote(SOURCE + "/scripts/make-disk.sh") + " " + quote(BUILD) + " " + quote(out) + " " +
                        quote(host("layout.txt")),
                    &log),
              0);
    EXPECT_NE(log.find("bytes too many"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(out + "/disk.img"));
}

}  // namespace
