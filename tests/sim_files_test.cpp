// DOS file services of the simulated PC, called as program code calls them.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "tests/pc_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// These tests drive the DOS file calls from inside native() and compare the results with the files
// in the host directory behind drive C:. Small helpers wrap common calls and return a value or the
// negated DOS error; other calls fill a register set by hand. Names and results pass through one
// shared transfer buffer, so a test that needs both keeps them at separate offsets. Find-first and
// find-next also keep their search state in a record in the program's memory, at an address that
// call 1Ah can move.
class SimFiles : public BarePcTest {};

TEST_F(SimFiles, CreateWriteSeekReadClose) {
    native([&] {
        int32_t h = dos_create("C:\\new.txt");
        ASSERT_GE(h, 5);  // 0-4 are the standard handles
        EXPECT_EQ(dos_write(h, "hello world"), 11);
        EXPECT_EQ(dos_seek(h, 0, 0), 0);
        std::string got;
        EXPECT_EQ(dos_read(h, 5, &got), 5);
        EXPECT_EQ(got, "hello");
        // The second argument is the origin: 0 the start, 1 the current position, 2 the end. After
        // reading 5 bytes, 1 forward gives 6; 5 back from the end at 11 gives 6 again.
        EXPECT_EQ(dos_seek(h, 1, 1), 6);
        EXPECT_EQ(dos_seek(h, 2, -5), 6);
        EXPECT_EQ(dos_read(h, 100, &got), 5);
        EXPECT_EQ(got, "world");
        EXPECT_EQ(dos_read(h, 100, &got), 0);  // end of file
        // Positions beyond 64 KB come back in DX:AX.
        EXPECT_EQ(dos_seek(h, 0, 0x12345), 0x12345);
        EXPECT_EQ(dos_close(h), 0);
        EXPECT_EQ(dos_close(h), -6);
    });
    // New names are upper case on the host.
    EXPECT_TRUE(exists("NEW.TXT"));
    EXPECT_FALSE(exists("new.txt"));
    // The seek to 0x12345 went far past the end, but a seek alone does not make the file longer.
    EXPECT_EQ(get("NEW.TXT"), "hello world");
}

// In DOS a write of no bytes sets the file's size to the current position. Here that is 4, so
// "0123" stays and the other six bytes go.
TEST_F(SimFiles, WriteOfZeroBytesCutsTheFile) {
    put("DATA.BIN", "0123456789");
    native([&] {
        int32_t h = dos_open("DATA.BIN", 2);
        ASSERT_GE(h, 0);
        EXPECT_EQ(dos_seek(h, 0, 4), 4);
        EXPECT_EQ(dos_write(h, ""), 0);
        // Seeking to the end through the same handle shows the new size before the file is closed.
        EXPECT_EQ(dos_seek(h, 2, 0), 4);
        dos_close(static_cast<uint16_t>(h));
    });
    EXPECT_EQ(get("DATA.BIN"), "0123");
}

TEST_F(SimFiles, NamesMatchHostEntriesWithoutRegardToCase) {
    put("Mixed.Txt", "m");
    put("Sub/Inner.dat", "i");
    put("long-file-name.txt", "hidden from DOS");
    native([&] {
        // The spellings differ in case, in the slash used, in having a drive letter, and in "."
        // and ".." parts. "c:sub/inner.dat" has a drive but no leading slash, so it starts from
        // that drive's current directory.
        for (const char* name : {"mixed.txt", "MIXED.TXT", "C:/mixed.txt", "\\Mixed.TXT", "sub\\INNER.DAT",
                                 "C:\\SUB\\..\\MIXED.TXT", ".\\sub\\.\\inner.dat", "c:sub/inner.dat"}) {
            int32_t h = dos_open(name, 0);
            EXPECT_GE(h, 0) << name;
            if (h >= 0) dos_close(static_cast<uint16_t>(h));
        }
        // A host name that is no 8.3 name does not exist for DOS.
        EXPECT_EQ(dos_open("long-file-name.txt", 0), -2);  // the program's name is cut to LONG-FIL.TXT
        // Longer names are cut to 8.3 as DOS does.
        int32_t h = dos_create("LongFileName.Text");
        ASSERT_GE(h, 0);
        dos_close(static_cast<uint16_t>(h));
        // The base name is cut to 8 characters and the extension to 3, so LongFileName.Text was
        // created as LONGFILE.TEX and is found under that name.
        EXPECT_GE(dos_open("LONGFILE.TEX", 0), 0);
        // ".." above the root is no path.
        EXPECT_EQ(dos_open("..\\MIXED.TXT", 0), -3);
    });
    EXPECT_TRUE(exists("LONGFILE.TEX"));
    EXPECT_TRUE(exists("Mixed.Txt"));  // opening never renames
}

TEST_F(SimFiles, ErrorCodesAreDosOnes) {
    put("FILE.TXT", "x");
    put("FULL/ONE.TXT", "1");
    std::filesystem::create_directories(host("EMPTY"));
    sim::Machine& mm = machine();
    native([&] {
        // Both handles stay open while the table below is built, because two of its rows need a
        // handle with the wrong access.
        int32_t ro = dos_open("FILE.TXT", 0);
        int32_t wo = dos_open("FILE.TXT", 1);
        ASSERT_GE(ro, 0);
        ASSERT_GE(wo, 0);
        std::string buf;
        // The calls run from top to bottom as the array is filled, and only then are the results
        // compared. A new row must therefore leave the files as later rows expect them; FILE.TXT,
        // for one, has to survive both refused renames.
        struct {
            const char* what;
            int32_t got;
            int32_t want;
        } cases[] = {
            {"open missing file", dos_open("NOFILE.TXT", 0), -0x02},
            {"open in missing directory", dos_open("NODIR\\FILE.TXT", 0), -0x03},
            {"open on a drive with nothing mounted", dos_open("Q:\\FILE.TXT", 0), -0x03},
            {"open a directory", dos_open("EMPTY", 0), -0x05},
            {"open with access code 3", dos_open("FILE.TXT", 3), -0x0C},
            {"open a name with a bad character", dos_open("A+B.TXT", 0), -0x03},
            {"write to a read-only handle", dos_write(static_cast<uint16_t>(ro), "x"), -0x05},
            {"read from a write-only handle", dos_read(static_cast<uint16_t>(wo), 1, &buf), -0x05},
            {"read from a handle never opened", dos_read(17, 1, &buf), -0x06},
            {"close a handle out of range", dos_close(99), -0x06},
            {"create in missing directory", dos_create("NODIR\\NEW.TXT"), -0x03},
            {"create over a directory", dos_create("EMPTY"), -0x05},
            {"create-new over an existing file", path_call(0x5B00, "FILE.TXT"), -0x50},
            {"delete missing file", dos_del("NOFILE.TXT"), -0x02},
            {"delete a directory", dos_del("EMPTY"), -0x05},
            {"mkdir existing", dos_mkdir("EMPTY"), -0x05},
            {"mkdir with a missing parent", dos_mkdir("NODIR\\NEW"), -0x03},
            {"rmdir a directory that is not empty", dos_rmdir("FULL"), -0x05},
            {"rmdir missing", dos_rmdir("NODIR"), -0x03},
            {"chdir missing", dos_chdir("NODIR"), -0x03},
            {"rename to an existing name", dos_rename("FILE.TXT", "FULL\\ONE.TXT"), -0x05},
            {"rename a missing file", dos_rename("NOFILE.TXT", "OTHER.TXT"), -0x02},
            {"rename across drives", dos_rename("FILE.TXT", "A:\\FILE.TXT"), -0x03},
            {"get attributes of a missing file", dos_get_attr("NOFILE.TXT"), -0x02},
        };
        for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

        // 47h on a drive with nothing mounted.
        pc::Regs r = regs();
        r.ah = 0x47;
        // 47h counts drives from 1 for A:, so Q is 17. It reports a bad drive as 0Fh, while
        // opening a file on the same drive gives 03h.
        r.dl = 17;  // Q:
        r.ds = pc::xfer().seg;
        r.si = pc::xfer().off;
        EXPECT_EQ(call(r), -0x0F);

        // A read-only file can be read but not written, cut or deleted.
        EXPECT_EQ(dos_set_attr("FILE.TXT", 0x01), 0);
        EXPECT_EQ(dos_get_attr("FILE.TXT") & 0x01, 0x01);
        EXPECT_EQ(dos_open("FILE.TXT", 2), -0x05);
        EXPECT_EQ(dos_create("FILE.TXT"), -0x05);
        EXPECT_EQ(dos_del("FILE.TXT"), -0x05);
        EXPECT_GE(dos_open("FILE.TXT", 0), 0);
        // Setting attributes replaces the whole set, so writing 0x20 (archive) also clears the
        // read-only bit. Without this step the delete below would still be refused.
        EXPECT_EQ(dos_set_attr("FILE.TXT", 0x20), 0);
        EXPECT_EQ(dos_del("FILE.TXT"), 0);
    });
    (void)mm;
}

// 60h works out the name from the drive's current directory alone: the
// name need not exist, and a drive with no disk in it is not asked.
TEST_F(SimFiles, TruenameGivesTheCanonicalName) {
    put("SUB/IN.TXT", "i");
    machine().dos().set_drive_ready('A', false);  // a floppy drive, empty
    native([&] {
        // Being in SUB makes the relative rows show which directory they were joined to:
        // "file.txt" gains SUB, while "\file.txt" does not.
        ASSERT_EQ(dos_chdir("sub"), 0);
        // A "*" fills the rest of its field with question marks, so "*.txt" gets eight of them and
        // "A?.*" gets three in the extension. Wildcards are taken only in the last part of a path.
        // A closing backslash is dropped, except for the root, where it is all that follows the
        // drive.
        struct {
            const char* in;
            const char* want;  // "" with an error
            int32_t error;
        } cases[] = {
            {"file.txt", "C:\\SUB\\FILE.TXT", 0},
            {"C:file.txt", "C:\\SUB\\FILE.TXT", 0},
            {"\\file.txt", "C:\\FILE.TXT", 0},
            {"c:/Dir/../Sub/./In.Txt", "C:\\SUB\\IN.TXT", 0},
            {"..\\x", "C:\\X", 0},
            {"NOPE\\DEEPER\\F.TXT", "C:\\SUB\\NOPE\\DEEPER\\F.TXT", 0},
            {"LongFileName.Text", "C:\\SUB\\LONGFILE.TEX", 0},
            {"C:\\SUB\\", "C:\\SUB", 0},
            {"C:\\", "C:\\", 0},
            {"C:\\\\SUB\\\\IN.TXT", "C:\\SUB\\IN.TXT", 0},
            {"*.txt", "C:\\SUB\\????????.TXT", 0},
            {"A?.*", "C:\\SUB\\A?.???", 0},
            {"a:x.bin", "A:\\X.BIN", 0},
            {"..\\..\\x", "", 0x03},
            {"Q:\\X", "", 0x03},
            {"1:\\X", "", 0x03},
            {"A+B", "", 0x03},
            {"A.B.C", "", 0x03},
            {"", "", 0x02},
            {"C:", "", 0x02},
            {"BAD*DIR\\X", "", 0x02},
        };
        pc::Far x = pc::xfer();
        for (auto& c : cases) {
            pc::Regs r = regs();
            r.ah = 0x60;
            r.ds = r.es = x.seg;
            r.si = put_xfer(c.in, 0);
            // The result goes 512 bytes behind the input, so that writing it cannot overwrite the
            // name being read.
            r.di = static_cast<uint16_t>(x.off + 512);
            int32_t e = status(r);
            EXPECT_EQ(e, -c.error) << c.in;
            if (!c.error) {
                EXPECT_EQ(machine().read_asciz(x.seg, r.di), c.want) << c.in;
            }
        }
        // A name that the current directory makes longer than 127
        // characters does not fit the caller's 128 bytes.
        std::string name;
        // Each round adds 9 characters, so 13 rounds give 117 and FILE.TXT makes 125. With
        // "C:\SUB\" in front the full name has 132 characters, over the limit of 127.
        for (int i = 0; i < 13; i++) name += "DIRNAME" + std::to_string(i % 10) + "\\";
        name += "FILE.TXT";
        ASSERT_EQ(name.size(), 125u);
        pc::Regs r = regs();
        r.ah = 0x60;
        r.ds = r.es = x.seg;
        r.si = put_xfer(name, 0);
        r.di = static_cast<uint16_t>(x.off + 512);
        EXPECT_EQ(status(r), -0x03);
    });
    // The row for drive A: must be answered without touching the empty drive. An access to it
    // would be counted as a critical error.
    EXPECT_EQ(machine().dos().critical_errors(), 0u);
}

TEST_F(SimFiles, RenameAcrossDrivesIsNotSameDevice) {
    ScratchDir d("q7sim-d");
    machine().mount('D', d.path());
    put("FILE.TXT", "x");
    native([&] {
        // Drive D: has a directory mounted, so the refusal is 11h, not same device. The rename to
        // A: in the error table expects 03h instead.
        EXPECT_EQ(dos_rename("FILE.TXT", "D:\\FILE.TXT"), -0x11);
        EXPECT_EQ(dos_rename("C:\\FILE.TXT", "C:\\SUBDIR\\FILE.TXT"), -0x03);
        EXPECT_EQ(dos_mkdir("SUBDIR"), 0);
        // A rename to another directory of the same drive moves the file. It needs SUBDIR, which
        // is why the same move failed with 03h before the mkdir.
        EXPECT_EQ(dos_rename("C:\\FILE.TXT", "subdir\\moved.txt"), 0);
    });
    EXPECT_TRUE(exists("SUBDIR/MOVED.TXT"));
}

TEST_F(SimFiles, TooManyOpenFilesIsError4) {
    put("F.TXT", "x");
    native([&] {
        int opened = 0;
        int32_t last = 0;
        // The handles are deliberately not closed, so the table fills up and the 16th open fails.
        // The 30 only keeps the loop finite if no limit is enforced.
        for (int i = 0; i < 30; ++i) {
            last = dos_open("F.TXT", 0);
            if (last < 0) break;
            ++opened;
        }
        EXPECT_EQ(opened, 15);  // 20 handles, 5 standard ones
        EXPECT_EQ(last, -0x04);
    });
}

TEST_F(SimFiles, DateAndTimeRoundTripWithTwoSecondSteps) {
    // 1995-07-04 13:45:31: DOS stores 13:45:30.
    const uint16_t date = ((1995 - 1980) << 9) | (7 << 5) | 4;
    // The time has 5 bits for seconds and so counts in steps of two: 31 / 2 is 15, which reads
    // back as 30. The date holds years since 1980, then month and day.
    const uint16_t time = (13 << 11) | (45 << 5) | (31 / 2);
    native([&] {
        int32_t h = dos_create("STAMP.TXT");
        ASSERT_GE(h, 0);
        dos_write(static_cast<uint16_t>(h), "data written before the stamp");
        pc::Regs r = regs();
        // 5701h sets the stamp of an open handle and 5700h reads it. The stamp is set after the
        // write and before the close, so closing must not replace it with the clock's time.
        r.ax = 0x5701;
        r.bx = static_cast<uint16_t>(h);
        r.cx = time;
        r.dx = date;
        EXPECT_EQ(status(r), 0);
        dos_close(static_cast<uint16_t>(h));

        h = dos_open("STAMP.TXT", 0);
        r = regs();
        r.ax = 0x5700;
        r.bx = static_cast<uint16_t>(h);
        EXPECT_EQ(call(r) >= 0, true);
        EXPECT_EQ(r.dx, date);
        EXPECT_EQ(r.cx, time);
        dos_close(static_cast<uint16_t>(h));
    });
    struct stat st;
    ASSERT_EQ(stat(host("STAMP.TXT").c_str(), &st), 0);
    struct tm tm = {};
    // struct tm counts years from 1900 and months from 0, so 95 and 6 mean July 1995. timegm reads
    // the fields as UTC, which is how DOS stamps map to host times by default.
    tm.tm_year = 95;
    tm.tm_mon = 6;
    tm.tm_mday = 4;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    EXPECT_EQ(st.st_mtime, timegm(&tm));
}

TEST_F(SimFiles, WrittenFilesGetTheVirtualClockAtClose) {
    // This is the last second of 1999, so the year, month and day checks below hold only if the
    // clock does not move on during the run.
    machine().set_clock(sim::DateTime{1999, 12, 31, 23, 59, 59, 0});
    native([&] {
        int32_t h = dos_create("NEW.TXT");
        dos_write(static_cast<uint16_t>(h), "x");
        dos_close(static_cast<uint16_t>(h));
        h = dos_open("NEW.TXT", 0);
        pc::Regs r = regs();
        r.ax = 0x5700;
        r.bx = static_cast<uint16_t>(h);
        call(r);
        EXPECT_EQ(r.dx, ((1999 - 1980) << 9) | (12 << 5) | 31);
        // 59 seconds are stored as 29, which stands for 58.
        EXPECT_EQ(r.cx, (23 << 11) | (59 << 5) | 29);
        dos_close(static_cast<uint16_t>(h));
        // The clock itself.
        r = regs();
        r.ah = 0x2A;
        call(r);
        EXPECT_EQ(r.cx, 1999);
        EXPECT_EQ(r.dh, 12);
        EXPECT_EQ(r.dl, 31);
        EXPECT_EQ(r.al, 5);  // a Friday
    });
}

// What find-first reports as `pattern`'s date (high word) and time.
uint32_t found_stamp(const std::string& pattern) {
    pc::Regs r = regs();
    r.ah = 0x4E;
    // Attribute 0x10 lets directories match as well as files, so one helper serves both.
    r.cx = 0x10;
    r.ds = pc::xfer().seg;
    r.dx = put_xfer(pattern);
    // A failed call returns a negative number, which can never equal the unsigned AX, so this is
    // the check for success.
    EXPECT_EQ(call(r), r.ax) << pattern;
    uint8_t d[43];
    // The 43-byte record is read from PSP:0080, the default transfer area. A caller that has moved
    // the area with 1Ah would get stale bytes here.
    pc::copy_from_far(d, psp(), 0x80, 43);
    return static_cast<uint32_t>(d[0x18] | d[0x19] << 8) << 16 | static_cast<uint32_t>(d[0x16] | d[0x17] << 8);
}

// Packs a date and time the way found_stamp returns them, so the two can be compared directly.
// 1997-06-02 08:15:20 gives date 0x22C2 and time 0x41EA, together 0x22C241EA. An odd second is
// rounded down to the even one before it.
constexpr uint32_t stamp(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>(((y - 1980) << 9) | (mo << 5) | d) << 16 |
           static_cast<uint32_t>((h << 11) | (mi << 5) | (s / 2));
}

// A directory made through DOS gets the PC's clock, as a file written does,
// and keeps it while files are made, renamed and removed in it and other
// directories come and go beside and below it.
TEST_F(SimFiles, DirectoriesGetTheVirtualClockAndKeepIt) {
    machine().set_clock(sim::DateTime{1997, 6, 2, 8, 15, 20, 0});
    native([&] {
        ASSERT_EQ(dos_mkdir("SUB"), 0);
        EXPECT_EQ(found_stamp("SUB"), stamp(1997, 6, 2, 8, 15, 20));
    });
    // Moving the clock on before the second run makes a wrong update visible: if a change inside
    // SUB touched its stamp, it would show 2001 instead of 1997.
    machine().set_clock(sim::DateTime{2001, 1, 1, 12, 0, 0, 0});
    native([&] {
        int32_t h = dos_create("SUB\\A.TXT");
        ASSERT_GE(h, 0);
        dos_write(static_cast<uint16_t>(h), "a");
        dos_close(static_cast<uint16_t>(h));
        EXPECT_EQ(dos_rename("SUB\\A.TXT", "SUB\\B.TXT"), 0);
        ASSERT_EQ(dos_mkdir("SUB\\DEEP"), 0);
        EXPECT_EQ(dos_rmdir("SUB\\DEEP"), 0);
        EXPECT_EQ(dos_rename("SUB\\B.TXT", "C.TXT"), 0);  // out of SUB into the root
        ASSERT_EQ(dos_mkdir("OTHER"), 0);
        EXPECT_EQ(dos_del("C.TXT"), 0);
        EXPECT_EQ(found_stamp("SUB"), stamp(1997, 6, 2, 8, 15, 20));
        // A directory made in this run does carry the new time, so the unchanged stamp of SUB is
        // not just the result of a clock that failed to move.
        EXPECT_EQ(found_stamp("OTHER"), stamp(2001, 1, 1, 12, 0, 0));
    });
}

// With host times read as local time (a PC whose clock follows the host's)
// a stamp DOS writes is the host's local time of it, and a host file's
// time reads back as the host's local time; as UTC (the default) neither
// depends on the time zone.
TEST_F(SimFiles, HostTimesAsLocalTimeOrUtc) {
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned. had_tz is kept apart, since an empty TZ is not the same as an unset one.
    std::string old_tz = std::getenv("TZ") ? std::getenv("TZ") : "";
    bool had_tz = std::getenv("TZ") != nullptr;
    // POSIX counts the offset westwards, so the minus sign means a zone ahead of UTC. tzset makes
    // the C library take up the change.
    setenv("TZ", "UTC-3", 1);  // three hours east of UTC
    tzset();
    struct tm tm = {};
    tm.tm_year = 100;
    tm.tm_mon = 4;
    tm.tm_mday = 9;
    tm.tm_hour = 6;
    tm.tm_min = 30;
    time_t utc_0630 = timegm(&tm);
    // The two entries are the access and the modification time; DOS shows the second.
    struct timespec ts[2] = {{utc_0630, 0}, {utc_0630, 0}};
    put("HOST.TXT", "h");
    ASSERT_EQ(utimensat(AT_FDCWD, host("HOST.TXT").c_str(), ts, 0), 0);
    machine().set_clock(sim::DateTime{2000, 5, 9, 10, 0, 0, 0});
    // HOST.TXT is from 06:30 UTC, which DOS sees as 06:30 in UTC mode and 09:30 in local mode. A
    // file written at 10:00 is 10:00 UTC in the first case, 3.5 hours after 06:30. In the second
    // it is 10:00 local time or 07:00 UTC, half an hour after.
    struct Case {
        bool local;
        uint32_t host_file;   // HOST.TXT as DOS sees it
        time_t written_at;    // the host time of a file DOS writes at 10:00
    } cases[] = {
        {false, stamp(2000, 5, 9, 6, 30, 0), utc_0630 + 3 * 3600 + 30 * 60},
        {true, stamp(2000, 5, 9, 9, 30, 0), utc_0630 + 30 * 60},
    };
    for (const Case& c : cases) {
        machine().dos().set_host_times_local(c.local);
        native([&] {
            EXPECT_EQ(found_stamp("HOST.TXT"), c.host_file) << c.local;
            // Creating the file again in the second round empties the one from the first, and the
            // write gives it a fresh host time under the new mode.
            int32_t h = dos_create("NEW.TXT");
            ASSERT_GE(h, 0);
            dos_write(static_cast<uint16_t>(h), "n");
            dos_close(static_cast<uint16_t>(h));
            // Read back through DOS, the stamp is 10:00 in both modes, because writing and reading
            // convert the same way.
            EXPECT_EQ(found_stamp("NEW.TXT"), stamp(2000, 5, 9, 10, 0, 0)) << c.local;
        });
        struct stat st;
        ASSERT_EQ(stat(host("NEW.TXT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, c.written_at) << c.local;
    }
    // The environment belongs to the whole process, so the zone is put back for the tests that run
    // after this one.
    if (had_tz)
        setenv("TZ", old_tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(SimFiles, DirectoriesAndCurrentDirectory) {
    ScratchDir d("q7sim-d");
    machine().mount('D', d.path());
    native([&] {
        EXPECT_EQ(dos_mkdir("sub"), 0);
        EXPECT_EQ(dos_mkdir("SUB\\Inner"), 0);
        EXPECT_EQ(dos_chdir("sub\\inner"), 0);
        pc::Regs r = regs();
        r.ah = 0x47;
        // Drive 0 means the current drive for 47h.
        r.dl = 0;
        r.ds = pc::xfer().seg;
        r.si = static_cast<uint16_t>(pc::xfer().off + 600);
        EXPECT_GE(call(r), 0);
        // The buffer has one zero byte more than is copied, so the string is terminated in any
        // case. The path comes back without drive letter or leading backslash.
        char buf[65] = {};
        pc::copy_from_far(buf, pc::xfer().seg, static_cast<uint16_t>(pc::xfer().off + 600), 64);
        EXPECT_STREQ(buf, "SUB\\INNER");
        // Relative names start there.
        int32_t h = dos_create("HERE.TXT");
        ASSERT_GE(h, 0);
        dos_close(static_cast<uint16_t>(h));
        EXPECT_EQ(dos_rmdir("C:\\SUB\\INNER"), -0x10);  // the current directory
        EXPECT_EQ(dos_rmdir("C:\\SUB"), -0x05);         // not empty
        // This goes up from SUB\INNER to SUB, so INNER is no longer the current directory and,
        // once its file is deleted, can be removed.
        EXPECT_EQ(dos_chdir(".."), 0);
        EXPECT_EQ(dos_del("INNER\\HERE.TXT"), 0);
        EXPECT_EQ(dos_rmdir("INNER"), 0);
        EXPECT_EQ(dos_chdir("\\"), 0);

        // Drives: select D:, AL = number of drive letters.
        r = regs();
        r.ah = 0x0E;
        // 0Eh and 19h count drives from 0 for A:, so 3 is D: here, while 36h and 47h use 3 for C:.
        r.dl = 3;
        call(r);
        EXPECT_GE(r.al, 5);
        r = regs();
        r.ah = 0x19;
        call(r);
        EXPECT_EQ(r.al, 3);
        // Selecting a drive with nothing mounted changes nothing.
        r = regs();
        r.ah = 0x0E;
        r.dl = 20;
        call(r);
        r = regs();
        r.ah = 0x19;
        call(r);
        EXPECT_EQ(r.al, 3);
        // A name without a drive now goes to D:, which is checked in the second host directory.
        h = dos_create("ON_D.TXT");
        EXPECT_GE(h, 0);
    });
    EXPECT_TRUE(std::filesystem::exists(d.at("ON_D.TXT")));
    EXPECT_TRUE(exists("SUB"));
    EXPECT_FALSE(exists("SUB/INNER"));
}

// --- Find first / next ----------------------------------------------------------

class SimFind : public BarePcTest {
protected:
    // Names find-first/next give for `pattern` with attributes `attr`, or the
    // error of find-first as "error N".
    static std::vector<std::string> find_all(const std::string& pattern, uint16_t attr) {
        pc::Far x = pc::xfer();
        pc::Regs r = regs();
        r.ah = 0x1A;
        r.ds = x.seg;
        // The record is placed 1500 bytes into the transfer buffer, away from the pattern that
        // put_xfer stores there. The area stays moved after the function returns.
        r.dx = static_cast<uint16_t>(x.off + 1500);
        call(r);
        r = regs();
        r.ah = 0x4E;
        r.cx = attr;
        r.ds = x.seg;
        r.dx = put_xfer(pattern);
        int32_t e = call(r);
        std::vector<std::string> names;
        if (e < 0) return {"error " + std::to_string(-e)};
        for (;;) {
            // 13 bytes hold the longest name: 8 characters, the dot, 3 more and the closing zero.
            char name[13];
            pc::copy_from_far(name, x.seg, static_cast<uint16_t>(x.off + 1500 + 0x1E), 13);
            names.push_back(name);
            // Find-next takes no pattern; it goes on from the record that the last call updated.
            // The loop ends at error 12h, no more files, and any other error fails the test.
            r = regs();
            r.ah = 0x4F;
            if (call(r) < 0) {
                EXPECT_EQ(r.ax, 0x12);
                break;
            }
        }
        return names;
    }
};

TEST_F(SimFind, AttributesAndWildcards) {
    put("A.TXT", "aa");
    put("b.txt", "b");
    put("C.DOC", "c");
    put("NOEXT", "n");
    put("HIDDEN.TXT", "h");
    put("SYSTEM.TXT", "s");
    put("SUB/INSIDE.TXT", "i");
    put("not-an-8.3-name.text", "x");
    native([&] {
        ASSERT_EQ(dos_set_attr("HIDDEN.TXT", 0x02), 0);
        ASSERT_EQ(dos_set_attr("SYSTEM.TXT", 0x04), 0);
        ASSERT_EQ(dos_set_attr("C.DOC", 0x01), 0);  // read-only files are normal files
        using V = std::vector<std::string>;
        // Plain files match whatever the attribute, and the bits add to them: 02 hidden, 04 system
        // and 10 directories, so 0x16 asks for all three. Names are expected in alphabetical
        // order. "*" and "*." match only names without an extension. "error 18" is 12h, nothing
        // found, while a missing directory gives "error 3".
        struct {
            const char* pattern;
            uint16_t attr;
            V want;
        } cases[] = {
            {"*.*", 0x00, V{"A.TXT", "B.TXT", "C.DOC", "NOEXT"}},
            {"*.*", 0x10, V{"A.TXT", "B.TXT", "C.DOC", "NOEXT", "SUB"}},
            {"*.*", 0x02, V{"A.TXT", "B.TXT", "C.DOC", "HIDDEN.TXT", "NOEXT"}},
            {"*.*", 0x16, V{"A.TXT", "B.TXT", "C.DOC", "HIDDEN.TXT", "NOEXT", "SUB", "SYSTEM.TXT"}},
            {"*.TXT", 0x00, V{"A.TXT", "B.TXT"}},
            {"?.TXT", 0x00, V{"A.TXT", "B.TXT"}},
            {"*", 0x00, V{"NOEXT"}},
            {"*.", 0x00, V{"NOEXT"}},
            {"c.*", 0x00, V{"C.DOC"}},
            {"B.TXT", 0x00, V{"B.TXT"}},
            {"SUB", 0x00, V{"error 18"}},
            {"SUB", 0x10, V{"SUB"}},
            {"SUB\\*.*", 0x10, V{".", "..", "INSIDE.TXT"}},
            {"C:\\SUB\\*.TXT", 0x00, V{"INSIDE.TXT"}},
            {"Z*.*", 0x16, V{"error 18"}},
            {"NODIR\\*.*", 0x00, V{"error 3"}},
            {"*.*", 0x08, V{"error 18"}},  // no volume label
        };
        for (auto& c : cases) EXPECT_EQ(find_all(c.pattern, c.attr), c.want) << c.pattern << " attr " << c.attr;
    });
}

TEST_F(SimFind, RecordLayout) {
    // 70000 is more than 16 bits can hold, so the size check also covers the upper half of the
    // four-byte field.
    put("SIZED.BIN", std::string(70000, 'z'));
    struct tm tm = {};
    tm.tm_year = 94;
    tm.tm_mon = 1;
    tm.tm_mday = 28;
    tm.tm_hour = 17;
    tm.tm_min = 5;
    // The odd second is chosen to show the halving: 41 is stored as 20.
    tm.tm_sec = 41;
    struct timespec ts[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host("SIZED.BIN").c_str(), ts, 0), 0);
    native([&] {
        // The default DTA is PSP:0080.
        pc::Regs r = regs();
        r.ah = 0x2F;
        call(r);
        EXPECT_EQ(r.es, psp());
        EXPECT_EQ(r.bx, 0x80);
        r = regs();
        r.ah = 0x4E;
        r.cx = 0;
        r.ds = pc::xfer().seg;
        r.dx = put_xfer("sized.*");
        ASSERT_EQ(call(r), r.ax);
        uint8_t d[43];
        pc::copy_from_far(d, psp(), 0x80, 43);
        EXPECT_EQ(d[0x15], 0x20);  // archive
        EXPECT_EQ(d[0x16] | d[0x17] << 8, (17 << 11) | (5 << 5) | 20);
        EXPECT_EQ(d[0x18] | d[0x19] << 8, ((1994 - 1980) << 9) | (2 << 5) | 28);
        EXPECT_EQ(d[0x1A] | d[0x1B] << 8 | d[0x1C] << 16 | d[0x1D] << 24, 70000);
        EXPECT_STREQ(reinterpret_cast<char*>(d + 0x1E), "SIZED.BIN");
        // From offset 1 the record holds the search pattern as 8 + 3 characters without a dot.
        // "sized.*" becomes SIZED padded with three blanks, and the "*" turns into three question
        // marks.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d + 1), 11), "SIZED   ???");
    });
}

TEST_F(SimFind, FindNextGoesOnFromACopiedRecord) {
    for (const char* n : {"ONE.DAT", "TWO.DAT", "THREE.DAT"}) put(n, "x");
    native([&] {
        pc::Far x = pc::xfer();
        pc::Regs r = regs();
        r.ah = 0x1A;
        r.ds = x.seg;
        // The first search puts its record, with ONE.DAT found, at offset 1500.
        r.dx = static_cast<uint16_t>(x.off + 1500);
        call(r);
        r = regs();
        r.ah = 0x4E;
        r.ds = x.seg;
        r.dx = put_xfer("*.DAT");
        ASSERT_GE(call(r), 0);
        // Keep the record, start another search, come back.
        pc::copy_far(x.seg, static_cast<uint16_t>(x.off + 1600), x.seg, static_cast<uint16_t>(x.off + 1500), 43);
        // This search finds THREE.DAT and overwrites the record at 1500, so only the copy at 1600
        // still knows the first search.
        r = regs();
        r.ah = 0x4E;
        r.ds = x.seg;
        r.dx = put_xfer("T*.DAT");
        ASSERT_GE(call(r), 0);
        r = regs();
        r.ah = 0x1A;
        r.ds = x.seg;
        // Pointing the transfer area at the copy makes find-next continue the "*.DAT" search after
        // ONE.DAT, which gives THREE.DAT. If the position were kept outside the record, the
        // "T*.DAT" search would go on and give TWO.DAT.
        r.dx = static_cast<uint16_t>(x.off + 1600);
        call(r);
        r = regs();
        r.ah = 0x4F;
        ASSERT_GE(call(r), 0);
        char name[13];
        pc::copy_from_far(name, x.seg, static_cast<uint16_t>(x.off + 1600 + 0x1E), 13);
        EXPECT_STREQ(name, "THREE.DAT");  // ONE, THREE, TWO
    });
}

}  // namespace
