// Processes: PSP and environment, exec, exit codes, inherited handles,
// console input and output, interrupt vectors.
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimProcess : public BarePcTest {};

std::string far_string(uint16_t seg, uint16_t off, size_t n) {
    std::string s(n, '\0');
    pc::copy_from_far(&s[0], seg, off, static_cast<uint16_t>(n));
    return s;
}

TEST_F(SimProcess, PspAndEnvironmentLayout) {
    machine().dos().set_env("PATH", "C:\\DOS;C:\\UTIL");
    machine().dos().set_env("Blaster", "A220");
    int code = machine().run_native("C:\\Tools\\Prog.exe", " one  two", [&] {
        uint16_t p = psp();
        pc::Regs r = regs();
        r.ah = 0x51;
        call(r);
        EXPECT_EQ(r.bx, p);

        EXPECT_EQ(pc::peek16(p, 0), 0x20CD);  // INT 20h
        sim::McbInfo mine{};
        for (const sim::McbInfo& b : machine().dos().mcb_chain())
            if (b.seg() == p) mine = b;
        EXPECT_EQ(mine.owner, p);
        EXPECT_EQ(mine.name, "PROG");
        EXPECT_EQ(pc::peek16(p, 2), p + mine.size);  // first segment after the program
        EXPECT_EQ(pc::peek8(p, 0x80), 9);
        EXPECT_EQ(far_string(p, 0x81, 10), " one  two\r");
        EXPECT_EQ(pc::peek16(p, 0x16), machine().dos().shell_psp());  // parent

        // The transfer buffer lies in the program's own block.
        pc::Far x = pc::xfer();
        EXPECT_EQ(x.seg, p);
        EXPECT_GE(x.off, 0x100);
        EXPECT_LE(x.off + pc::XFER_SIZE, mine.size * 16);

        uint16_t env = pc::peek16(p, 0x2C);
        std::string want = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\DOS;C:\\UTIL" + '\0' +
                           "BLASTER=A220" + '\0' + '\0' + '\x01' + '\0' + "C:\\TOOLS\\PROG.EXE" + '\0';
        EXPECT_EQ(far_string(env, 0, want.size()), want);
        bool env_owned = false;
        for (const sim::McbInfo& b : machine().dos().mcb_chain())
            if (b.seg() == env) env_owned = b.owner == p;
        EXPECT_TRUE(env_owned);

        // Standard handles: 0-2 the console device.
        for (uint16_t h = 0; h < 5; ++h) {
            r = regs();
            r.ax = 0x4400;
            r.bx = h;
            EXPECT_GE(call(r), 0) << h;
            EXPECT_TRUE(r.dx & 0x80) << h;
        }
        r = regs();
        r.ah = 0x30;
        call(r);
        EXPECT_EQ(r.al, 5);
        EXPECT_EQ(r.ah, 0);
        exit_with(42);
    });
    EXPECT_EQ(code, 42);
}

TEST_F(SimProcess, EmptyEnvironmentStillCarriesTheProgramPath) {
    machine().dos().set_env("COMSPEC", "");
    machine().dos().set_env("PATH", "");
    machine().run_native("C:\\P.EXE", "", [&] {
        uint16_t env = pc::peek16(psp(), 0x2C);
        std::string want = std::string(2, '\0') + '\x01' + '\0' + "C:\\P.EXE" + '\0';
        EXPECT_EQ(far_string(env, 0, want.size()), want);
    });
}

int g_hello_runs = 0;

void hello_program() {
    ++g_hello_runs;
    print("hi from hello:" + tail() + "\r\n");
    exit_with(7);
}

TEST_F(SimProcess, ExecRunsARegisteredProgram) {
    machine().register_program("HELLO", hello_program);
    EXPECT_TRUE(machine().dos().is_registered("c:\\bin\\hello.exe"));
    EXPECT_FALSE(machine().dos().is_registered("GOODBYE"));
    EXPECT_EQ(machine().exec("hello", " a b"), 7);
    EXPECT_EQ(machine().exec("C:\\BIN\\HELLO", ""), 7);
    EXPECT_EQ(machine().output(), "hi from hello: a b\r\nhi from hello:\r\n");
    ASSERT_EQ(machine().execs().size(), 2u);
    EXPECT_EQ(machine().execs()[0].program, "HELLO");
    EXPECT_EQ(machine().execs()[0].path, "C:\\HELLO.EXE");
    EXPECT_EQ(machine().execs()[0].tail, " a b");
    EXPECT_EQ(machine().execs()[0].exit_code, 7);
    EXPECT_EQ(machine().execs()[1].path, "C:\\BIN\\HELLO.EXE");
    EXPECT_EQ(machine().depth(), 0);
    EXPECT_THROW(machine().exec("GOODBYE", ""), sim::Fault);
}

TEST_F(SimProcess, ProgramThatReturnsWithoutExitFaults) {
    machine().register_program("FALLOFF", [] {});
    EXPECT_THROW(machine().exec("FALLOFF", ""), sim::Fault);
    EXPECT_EQ(machine().depth(), 0);
}

// Child of the nested test: writes to the handle it inherited, checks the
// environment it was given, ends with 3.
void child_program() {
    print("child" + tail() + "\r\n");
    EXPECT_EQ(dos_write(5, "from child"), 10);
    uint16_t env = pc::peek16(psp(), 0x2C);
    EXPECT_EQ(far_string(env, 0, 6), std::string("ONLY=1"));
    exit_with(3);
}

uint16_t exec_child(const std::string& path, const std::string& tail, uint16_t env_seg) {
    pc::Far x = pc::xfer();
    // Parameter block at +300, tail at +320, path at +0.
    uint16_t pb = static_cast<uint16_t>(x.off + 300);
    uint16_t tl = static_cast<uint16_t>(x.off + 320);
    pc::poke8(x.seg, tl, static_cast<uint8_t>(tail.size()));
    pc::copy_to_far(x.seg, static_cast<uint16_t>(tl + 1), tail.data(), static_cast<uint16_t>(tail.size()));
    pc::poke8(x.seg, static_cast<uint16_t>(tl + 1 + tail.size()), 0x0D);
    pc::poke16(x.seg, pb, env_seg);
    pc::poke16(x.seg, static_cast<uint16_t>(pb + 2), tl);
    pc::poke16(x.seg, static_cast<uint16_t>(pb + 4), x.seg);
    for (int i = 6; i < 14; i += 2) pc::poke16(x.seg, static_cast<uint16_t>(pb + i), 0);
    pc::Regs r = regs();
    r.ax = 0x4B00;
    r.ds = r.es = x.seg;
    r.dx = put_xfer(path);
    r.bx = pb;
    pc::intcall(0x21, &r, &r);
    return (r.flags & pc::FLAG_CF) ? r.ax : 0;
}

TEST_F(SimProcess, NestedExecThroughDos) {
    put("BIN/CHILD.EXE", "");
    machine().register_program("CHILD", child_program);
    machine().register_program("PARENT", [&] {
        int32_t h = dos_create("SHARED.TXT");
        ASSERT_EQ(h, 5);
        dos_write(5, "parent:");
        // An environment block of its own for the child.
        int32_t env = alloc(2);
        ASSERT_GT(env, 0);
        const char vars[] = "ONLY=1\0";
        pc::copy_to_far(static_cast<uint16_t>(env), 0, vars, sizeof vars);
        EXPECT_EQ(exec_child("C:\\BIN\\CHILD.EXE", " x y", static_cast<uint16_t>(env)), 0);
        pc::Regs r = regs();
        r.ah = 0x4D;
        call(r);
        EXPECT_EQ(r.al, 3);
        EXPECT_EQ(r.ah, 0);
        r = regs();
        r.ah = 0x4D;
        call(r);
        EXPECT_EQ(r.al, 0);  // read once
        // The child moved the shared file position.
        EXPECT_EQ(dos_seek(5, 1, 0), 17);
        // Errors of exec.
        EXPECT_EQ(exec_child("C:\\NOWHERE.EXE", "", 0), 2);
        EXPECT_EQ(exec_child("C:\\NODIR\\CHILD.EXE", "", 0), 3);
        EXPECT_EQ(exec_child("Q:\\CHILD.EXE", "", 0), 3);
        EXPECT_EQ(exec_child("C:\\CHILD.TXT", "", 0), 2);
        // A registered program whose file is not there does not run.
        EXPECT_EQ(exec_child("C:\\CHILD.EXE", "", 0), 2);
        uint16_t largest = 0;
        alloc(0xFFFF, &largest);
        int32_t hog = alloc(largest);
        ASSERT_GT(hog, 0);
        EXPECT_EQ(exec_child("C:\\BIN\\CHILD.EXE", "", 0), 8);
        free_block(static_cast<uint16_t>(hog));
        exit_with(0);
    });
    EXPECT_EQ(machine().exec("PARENT", ""), 0);
    EXPECT_EQ(get("SHARED.TXT"), "parent:from child");
    EXPECT_EQ(machine().output(), "child x y\r\n");
    ASSERT_EQ(machine().execs().size(), 2u);  // the failed execs ran nothing
    EXPECT_EQ(machine().execs()[1].program, "CHILD");
    EXPECT_EQ(machine().execs()[1].path, "C:\\BIN\\CHILD.EXE");
    EXPECT_EQ(machine().execs()[1].depth, 2);
    EXPECT_EQ(machine().execs()[1].exit_code, 3);
}

TEST_F(SimProcess, ProcessEndClosesItsFiles) {
    put("F.TXT", "x");
    // Each run leaves 15 handles open; if DOS did not close them the system
    // file table would run out on the third run.
    for (int run = 0; run < 5; ++run)
        native([&] {
            for (int i = 0; i < 15; ++i) ASSERT_GE(dos_open("F.TXT", 0), 0) << "run " << run;
        });
    // Handles a child inherited stay open for the parent.
    machine().register_program("CLOSER", [] {
        dos_close(5);
        exit_with(0);
    });
    native([&] {
        ASSERT_EQ(dos_open("F.TXT", 0), 5);
        machine().exec("CLOSER", "");
        std::string got;
        EXPECT_EQ(dos_read(5, 10, &got), 1);
    });
}

TEST_F(SimProcess, ConsoleOutputAndInput) {
    std::string sunk;
    machine().set_output_sink([&](const char* p, size_t n) { sunk.append(p, n); });
    machine().feed_input("abc\x08" "d\rq");
    native([&] {
        print("one ");
        pc::Regs r = regs();
        r.ah = 0x02;
        r.dl = '2';
        call(r);
        pc::copy_to_far(pc::xfer().seg, pc::xfer().off, "three$", 6);
        r = regs();
        r.ah = 0x09;
        r.ds = pc::xfer().seg;
        r.dx = pc::xfer().off;
        call(r);
        dos_write(2, " err");
        // Handle 0 gives a whole line, edited, with CR LF.
        std::string line;
        EXPECT_EQ(dos_read(0, 100, &line), 5);
        EXPECT_EQ(line, "abd\r\n");
        r = regs();
        r.ah = 0x08;
        call(r);
        EXPECT_EQ(r.al, 'q');
        // Nothing more: a poll says so, a read at the end gives 0 bytes.
        r = regs();
        r.ah = 0x0B;
        call(r);
        EXPECT_EQ(r.al, 0);
        EXPECT_EQ(dos_read(0, 100, &line), 0);
        // Waiting for a key that never comes ends the run.
        r = regs();
        r.ah = 0x08;
        try {
            pc::intcall(0x21, &r, &r);
            ADD_FAILURE() << "08h returned";
        } catch (const sim::Fault& f) {
            EXPECT_NE(std::string(f.what()).find("console input"), std::string::npos) << f.what();
        }
    });
    // The line read through handle 0 is echoed as typed, the Backspace
    // taking its character back on the screen.
    EXPECT_EQ(machine().output(), "one 2three errabc\b \bd\r\n");
    EXPECT_EQ(sunk, machine().output());
}

TEST_F(SimProcess, ProgramPollingForeverFaults) {
    EXPECT_THROW(native([] {
                     for (;;) {
                         pc::Regs r = regs();
                         r.ah = 0x06;
                         r.dl = 0xFF;
                         pc::intcall(0x21, &r, &r);
                     }
                 }),
                 sim::Fault);
}

TEST_F(SimProcess, LineSourceFeedsInputOnDemand) {
    std::vector<std::string> lines = {"first", "second"};
    size_t next = 0;
    machine().set_line_source([&](std::string& line) {
        if (next >= lines.size()) return false;
        line = lines[next++];
        return true;
    });
    native([&] {
        std::string got;
        EXPECT_EQ(dos_read(0, 3, &got), 3);
        EXPECT_EQ(got, "fir");
        EXPECT_EQ(dos_read(0, 100, &got), 4);
        EXPECT_EQ(got, "st\r\n");
        EXPECT_EQ(dos_read(0, 100, &got), 8);
        EXPECT_EQ(got, "second\r\n");
        EXPECT_EQ(dos_read(0, 100, &got), 0);
    });
}

TEST_F(SimProcess, VectorsLeadToHandlersAndChain) {
    native([&] {
        // Hook int 60h with a host routine at a real-mode address, the way a
        // resident handler is installed, and chain 21h through it.
        pc::Far mine{0x0010, static_cast<uint16_t>(psp())};
        int seen = 0;
        pc::Regs r = regs();
        r.ax = 0x3521;
        call(r);
        pc::Far old{r.bx, r.es};
        EXPECT_EQ(old.seg, machine().builtin_vector(0x21).seg);
        EXPECT_EQ(old.off, machine().builtin_vector(0x21).off);
        machine().set_callback(mine, [&](pc::Regs& regs_in) {
            ++seen;
            machine().call_far(old, regs_in);
        });
        r = regs();
        r.ax = 0x2521;
        r.ds = mine.seg;
        r.dx = mine.off;
        call(r);
        EXPECT_EQ(psp(), pc::peek16(0, 0x21 * 4 + 2));  // the PSP seen through the hook
        EXPECT_EQ(seen, 1);
        r = regs();
        r.ax = 0x2521;
        r.ds = old.seg;
        r.dx = old.off;
        call(r);
        machine().remove_callback(mine);

        // A vector pointing where nothing is, and services the machine
        // lacks, fault with their number.
        machine().set_vector(0x61, pc::Far{0x1234, 0x5678});
        struct {
            uint8_t vec;
            uint16_t ax;
            const char* says;
        } cases[] = {{0x61, 0, "int 61h"}, {0x99, 0, "int 99h"}, {0x21, 0xFF00, "function FFh"}};
        for (auto& c : cases) {
            r = regs();
            r.ax = c.ax;
            try {
                pc::intcall(c.vec, &r, &r);
                ADD_FAILURE() << c.says;
            } catch (const sim::Fault& f) {
                EXPECT_NE(std::string(f.what()).find(c.says), std::string::npos) << f.what();
            }
        }
    });
}

// A handler set for a function replaces the built-in one for every caller
// of int 21h, and the built-in one kept from function() serves again once
// it is put back.
TEST_F(SimProcess, ReplacedDosFunctionIsWhatInt21hCalls) {
    sim::Callback builtin = machine().dos().function(0x30);
    ASSERT_TRUE(builtin);
    int calls = 0;
    machine().dos().set_function(0x30, [&](pc::Regs& r) {
        ++calls;
        r.ax = 0x1406;
    });
    native([&] {
        pc::Regs r = regs();
        r.ah = 0x30;
        call(r);
        EXPECT_EQ(r.ax, 0x1406);
    });
    EXPECT_EQ(calls, 1);
    machine().dos().set_function(0x30, builtin);
    native([&] {
        pc::Regs r = regs();
        r.ah = 0x30;
        call(r);
        EXPECT_EQ(r.al, 5);  // DOS 5.0
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
