// Injected disk faults: disk full, write and read errors, write protection.
#include <sys/statvfs.h>

#include <algorithm>

#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// These tests arm disk faults on the simulated machine, then make DOS calls inside native() and
// check both what the calls return and what ends up in the host files. The helpers hand back a
// count, handle or position, or the DOS error code negated, so -0x1D is error 1Dh. Faults are set
// through machine().dos() before the call they should hit. A persistent fault stays until it is
// cleared, while a one-shot fault is used up by the next disk write.
class SimFaults : public BarePcTest {};

// The 10 free bytes are a running budget: the first write uses them all, and deleting the 100-byte
// OLD.BIN pays 100 back. A full disk shows only as a count smaller than asked for.
TEST_F(SimFaults, DiskFullGivesShortWritesWithoutError) {
    put("OLD.BIN", std::string(100, 'o'));
    machine().dos().set_drive_free_bytes('C', 10);
    native([&] {
        int32_t h = dos_create("NEW.BIN");
        ASSERT_GE(h, 0);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "0123456789abcdef"), 10);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "more"), 0);
        // Overwriting what is already there needs no space.
        EXPECT_EQ(dos_seek(static_cast<uint16_t>(h), 0, 0), 0);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "ABCDE"), 5);
        // Deleting a file gives its space back.
        EXPECT_EQ(dos_del("OLD.BIN"), 0);
        // The overwrite left the size at 10, so the end is at 10. Of the 150 bytes only the 100
        // freed ones fit, which gives the 110 bytes checked on the host.
        EXPECT_EQ(dos_seek(static_cast<uint16_t>(h), 2, 0), 10);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), std::string(150, 'x')), 100);
        dos_close(static_cast<uint16_t>(h));
        // 36h shows what is left.
        pc::Regs r = regs();
        r.ah = 0x36;
        // 36h counts drives from 1 for A:, so 3 is C:. BX returns the free clusters.
        r.dl = 3;
        call(r);
        EXPECT_EQ(r.bx, 0);
    });
    EXPECT_EQ(get("NEW.BIN").size(), 110u);
    // With the limit gone the same file can grow again.
    machine().dos().clear_faults();
    native([&] {
        int32_t h = dos_open("NEW.BIN", 1);
        dos_seek(static_cast<uint16_t>(h), 2, 0);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "more"), 4);
    });
}

TEST_F(SimFaults, WriteErrors) {
    native([&] {
        int32_t bad = dos_create("BAD.TXT");
        int32_t good = dos_create("GOOD.TXT");
        ASSERT_GE(good, 0);
        // This fault belongs to one path and lasts, so both writes to BAD.TXT fail while GOOD.TXT
        // works. The path is given in lower case to show that case does not matter.
        machine().dos().fail_writes_to("c:\\bad.txt");
        EXPECT_EQ(dos_write(static_cast<uint16_t>(bad), "x"), -0x1D);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(bad), "x"), -0x1D);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(good), "ok"), 2);
        // The one-shot fault must outlive the console write to handle 1 and hit the first disk
        // write after it. The write after that succeeds again.
        machine().dos().fail_next_write();
        EXPECT_EQ(dos_write(1, "console writes are no disk writes\r\n"), 35);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(good), "no"), -0x1D);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(good), "ok"), 2);
        // 59h tells the last error.
        machine().dos().fail_next_write();
        dos_write(static_cast<uint16_t>(good), "x");
        pc::Regs r = regs();
        r.ah = 0x59;
        call(r);
        EXPECT_EQ(r.ax, 0x1D);
    });
    // Only the two successful writes left bytes behind; the failed "no" and "x" added nothing.
    EXPECT_EQ(get("GOOD.TXT"), "okok");
    EXPECT_EQ(get("BAD.TXT"), "");
}

TEST_F(SimFaults, ReadErrorAfterSomeBytes) {
    put("DISK.DAT", std::string(100, 'd'));
    machine().dos().fail_reads_of("C:\\DISK.DAT", 50);
    native([&] {
        int32_t h = dos_open("disk.dat", 0);
        ASSERT_GE(h, 0);
        std::string got;
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 40, &got), 40);
        // A failed read must not move the file position. It stays at 40 here, so the following
        // 10-byte read gets bytes 40 to 49 and stops just short of the bad byte.
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 20, &got), -0x1E);  // would reach byte 50
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 10, &got), 10);     // 40..49 still reads
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 1, &got), -0x1E);
        EXPECT_EQ(dos_seek(static_cast<uint16_t>(h), 2, 0), 100);
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 1, &got), 0);  // at the end nothing is read
    });
}

TEST_F(SimFaults, WriteProtectedDisk) {
    put("HERE.TXT", "here");
    std::filesystem::create_directories(host("DIR"));
    machine().dos().set_write_protected('C', true);
    native([&] {
        // The calls run in the order of the rows while the array is being built, before the first
        // check. Each must be refused with 13h, so HERE.TXT is still there for the rows after the
        // delete.
        struct {
            const char* what;
            int32_t got;
        } cases[] = {
            {"create", dos_create("NEW.TXT")},
            {"delete", dos_del("HERE.TXT")},
            {"mkdir", dos_mkdir("NEWDIR")},
            {"rmdir", dos_rmdir("DIR")},
            {"rename", dos_rename("HERE.TXT", "THERE.TXT")},
            {"set attributes", dos_set_attr("HERE.TXT", 0x01)},
        };
        for (auto& c : cases) EXPECT_EQ(c.got, -0x13) << c.what;
        // Opening for reading and writing is allowed on a protected disk; only the write itself
        // fails.
        int32_t h = dos_open("HERE.TXT", 2);
        ASSERT_GE(h, 0);
        std::string got;
        EXPECT_EQ(dos_read(static_cast<uint16_t>(h), 10, &got), 4);
        EXPECT_EQ(dos_write(static_cast<uint16_t>(h), "x"), -0x13);
    });
    EXPECT_EQ(get("HERE.TXT"), "here");
    EXPECT_FALSE(exists("NEW.TXT"));
}

}  // namespace

// 36h of a drive without a limit: the fixed 100 MB of scripted runs, or
// with host free space on (a user's run) the host file system's own free
// space, whole clusters of 32 KB, capped at DOS 5's 65535 clusters; a
// limit set for a fault wins over both.
TEST_F(SimFaults, FreeSpaceFixedOrFromTheHost) {
    struct statvfs fs;
    ASSERT_EQ(statvfs(dir().c_str(), &fs), 0);
    // The host's free bytes are rounded down to whole clusters. With 1 TB free there would be
    // 33554432 clusters, which are cut to 65535, so 2147450880 bytes are expected.
    const uint64_t host = std::min<uint64_t>(static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 32768, 0xFFFF) * 32768;
    const struct {
        bool host_free;
        int64_t limit;  // -1: none
        uint64_t bytes;
    } cases[] = {
        {false, -1, 104857600},
        {true, -1, host},
        {true, 5120, 5120},
    };
    // The rows share one machine, so each sets both the source and the limit, and -1 takes a limit
    // away.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host_free << " " << c.limit);
        machine().dos().set_host_free_space(c.host_free);
        machine().dos().set_drive_free_bytes('C', c.limit);
        native([&] {
            pc::Regs r = regs();
            r.ah = 0x36;
            r.dl = 3;
            call(r);
            // Sectors per cluster times free clusters times bytes per sector gives the free bytes.
            // As this counts whole clusters, a limit comes back exactly only if it is a multiple
            // of the cluster size.
            EXPECT_EQ(static_cast<uint64_t>(r.ax) * r.bx * r.cx, c.bytes);
            EXPECT_LE(r.bx, r.dx);
        });
    }
}
