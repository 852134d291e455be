// The PC's CPU (sim/hardware/cpu.h) on small COM programs given as their
// bytes: memory (the A20 wrap, the adapter's ROM, code written by DOS over
// code that ran), ports of every width and the string forms, INT through
// the vector table, HLT and the timer, and the programs it cannot run,
// which end with q7pc's message while the PC goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/sim_helpers.h"

namespace fs = std::filesystem;

namespace {

using simtest::Q7pcRun;
using simtest::run_q7pc;

using Bytes = std::vector<uint8_t>;

const Bytes EXIT = {0xB8, 0x00, 0x4C, 0xCD, 0x21};  // mov ax,4C00h; int 21h

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Prints DL's character: mov ah,2; int 21h.
const Bytes PUTC = {0xB4, 0x02, 0xCD, 0x21};

// Flips the byte at SEG:0000 and prints S when it reads back the same, C
// when it changed.
Bytes flip_and_tell(uint16_t seg) {
    return cat({{0xB8, static_cast<uint8_t>(seg), static_cast<uint8_t>(seg >> 8)},  // mov ax,seg
                {0x8E, 0xD8},                                                        // mov ds,ax
                {0xA0, 0x00, 0x00},                                                  // mov al,[0]
                {0x88, 0xC3},                                                        // mov bl,al
                {0xF6, 0x16, 0x00, 0x00},                                            // not byte [0]
                {0xA0, 0x00, 0x00},                                                  // mov al,[0]
                {0x38, 0xD8},                                                        // cmp al,bl
                {0xB2, 'S', 0x74, 0x02, 0xB2, 'C'},                                  // dl = same ? S : C
                PUTC, EXIT});
}

// Code at CS:0300 that prints `c` and returns.
Bytes print_routine(char c) { return cat({{0xB2, static_cast<uint8_t>(c)}, PUTC, {0xC3}}); }

struct CpuCase {
    std::string name;
    Bytes program;  // X.COM
    std::vector<std::pair<std::string, Bytes>> files;
    std::string args;
    std::vector<std::string> expected;  // each in q7pc's output (or its --stats line)
    int status = 0;  // q7pc's exit status: 255 after a program the CPU could not run
};

void PrintTo(const CpuCase& c, std::ostream* os) { *os << c.name; }

std::vector<CpuCase> cases() {
    std::vector<CpuCase> t;
    // FFFF:0510 is 0000:0500 with A20 off.
    t.push_back({"A20OffWrapsToZero",
                 cat({{0xB8, 0xFF, 0xFF, 0x8E, 0xC0},                    // es = FFFFh
                      {0x26, 0xC6, 0x06, 0x10, 0x05, 'W'},              // mov byte [es:0510h],'W'
                      {0x31, 0xC0, 0x8E, 0xD8, 0x8A, 0x16, 0x00, 0x05},  // ds = 0; mov dl,[0500h]
                      PUTC, EXIT}),
                 {},
                 "",
                 {"W"}});
    // The adapter's ROM takes no write; RAM does.
    t.push_back({"AdapterRomRefusesAWrite", flip_and_tell(0xC000), {}, "", {"S"}});
    t.push_back({"RamTakesTheSameWrite", flip_and_tell(0x5000), {}, "", {"C"}});
    // Code that ran, then read over by DOS (3Fh) and run again: the new code
    // runs.
    {
        Bytes p = cat({{0xE8, 0xFD, 0x01},                    // call 0300h
                       {0xB8, 0x00, 0x3D, 0xBA, 0x80, 0x01},  // open DS:0180h for reading
                       {0xCD, 0x21, 0x89, 0xC3},              // bx = handle
                       {0xB4, 0x3F, 0xB9, 0x07, 0x00, 0xBA, 0x00, 0x03, 0xCD, 0x21},  // read 7 bytes to 0300h
                       {0xE8, 0xE6, 0x01},                                            // call 0300h
                       EXIT});
        p.resize(0x80, 0x90);
        for (char ch : std::string("B.BIN")) p.push_back(static_cast<uint8_t>(ch));
        p.push_back(0);
        p.resize(0x200, 0x90);
        Bytes a = print_routine('A');
        p.insert(p.end(), a.begin(), a.end());
        t.push_back({"CodeReadOverByDosRunsAsRead", p, {{"B.BIN", print_routine('B')}}, "", {"AB"}});
    }
    // OUT and IN of a byte, OUT of a word, REP OUTSB of 3, REP INSW of 2 and
    // IN of a dword (two word accesses): 10 port accesses.
    t.push_back({"PortsOfEveryWidthAndTheStringForms",
                 cat({{0xBA, 0xC4, 0x03, 0xB0, 0x02, 0xEE, 0xEC},                    // out/in byte at 3C4h
                      {0xB8, 0x02, 0x0F, 0xEF},                                      // out dx,ax
                      {0xBE, 0x00, 0x01, 0xB9, 0x03, 0x00, 0xFC, 0xF3, 0x6E},        // rep outsb x3
                      {0xBF, 0x00, 0x02, 0xB9, 0x02, 0x00, 0xF3, 0x6D},              // rep insw x2
                      {0x66, 0xED},                                                  // in eax,dx
                      EXIT}),
                 {},
                 "",
                 {"X exit=0 code=x86", "ports=10 "}});
    // INT 60h through a vector the program set (25h): the handler runs with
    // IF clear (prints 0) and its IRET comes back (prints R).
    t.push_back({"IntGoesThroughTheVectorTable",
                 cat({{0xB8, 0x60, 0x25, 0xBA, 0x20, 0x01, 0xCD, 0x21},  // set int 60h to DS:0120h
                      {0xFB, 0xCD, 0x60},                                // sti; int 60h
                      {0xB2, 'R'}, PUTC, EXIT,
                      Bytes(0x20 - 22, 0x90),
                      // 0120h: pushf; pop ax; dl = '0' + (IF); print; iret
                      {0x9C, 0x58, 0xB1, 0x09, 0xD3, 0xE8, 0x24, 0x01, 0x04, '0', 0x88, 0xC2}, PUTC, {0xCF}}),
                 {},
                 "",
                 {"0R", "ints=21h:4,60h:1"}});
    // HLT waits for the next timer tick: the BIOS's count moves by one.
    t.push_back({"HltWaitsForTheNextTick",
                 cat({{0xB8, 0x40, 0x00, 0x8E, 0xC0},              // es = 0040h
                      {0x26, 0x8B, 0x1E, 0x6C, 0x00},              // bx = the BIOS's tick count
                      {0xFB, 0xF4},                                // sti; hlt
                      {0x26, 0x8B, 0x16, 0x6C, 0x00, 0x29, 0xDA},  // dx = the count - bx
                      {0x80, 0xC2, '0'}, PUTC, EXIT}),
                 {},
                 "",
                 {"1"}});
    // A program that runs another (4Bh): the child's code runs on the CPU
    // in a nested run, ends with exit code 7, and the parent goes on where
    // it was with the code from 4Dh.
    {
        Bytes p = cat({{0xB4, 0x4A, 0xBB, 0x00, 0x10, 0xCD, 0x21},                    // keep 64 KB
                       {0x8C, 0x0E, 0xA4, 0x01},                                      // the tail's segment
                       {0xB2, 'P'}, PUTC,
                       {0xB8, 0x00, 0x4B, 0xBA, 0x80, 0x01, 0xBB, 0xA0, 0x01, 0xCD, 0x21},  // exec C:\Y.COM
                       {0xB4, 0x4D, 0xCD, 0x21, 0x04, '0', 0x88, 0xC2}, PUTC,      // its exit code
                       {0xB2, 'E'}, PUTC, EXIT});
        p.resize(0x80, 0x90);
        for (char ch : std::string("C:\\Y.COM")) p.push_back(static_cast<uint8_t>(ch));
        p.push_back(0);
        p.resize(0xA0, 0);
        Bytes block = {0x00, 0x00, 0xB0, 0x01, 0x00, 0x00, 0xB0, 0x01, 0x00, 0x00, 0xB0, 0x01, 0x00, 0x00};
        p.insert(p.end(), block.begin(), block.end());
        p.resize(0xB0, 0);
        p.push_back(0x00);
        p.push_back(0x0D);
        t.push_back({"ExecRunsAChildAndComesBack", p,
                     {{"Y.COM", cat({{0xB2, 'C'}, PUTC, {0xB8, 0x07, 0x4C, 0xCD, 0x21}})}}, "",
                     {"PC7E", "X exit=0 code=x86", "Y exit=7 code=x86"}});
    }
    // What the CPU cannot run: q7pc says what, where, and goes on.
    t.push_back({"AnInvalidOpcodeIsReported", {0x90, 0x0F, 0x0B}, {}, "",
                 {"X.COM cannot run on this PC's CPU: at ", ":0101, an invalid opcode", "after"}, 255});
    t.push_back({"AProtectedModeSwitchIsReported",
                 {0x0F, 0x20, 0xC0, 0x0C, 0x01, 0x0F, 0x22, 0xC0, 0xEB, 0xFE}, {}, "",
                 {"X.COM cannot run on this PC's CPU", "it switched the CPU to protected mode", "after"}, 255});
    t.push_back({"AJumpIntoDisplayMemoryIsReported", {0xEA, 0x00, 0x00, 0x00, 0xA0}, {}, "",
                 {"X.COM cannot run on this PC's CPU: at A000:0000", "where no code can run", "after"}, 255});
    t.push_back({"ARunPastTheInstructionBudgetIsReported", {0xEB, 0xFE}, {}, "--max-instructions 5000",
                 {"X.COM cannot run on this PC's CPU", "ran past --max-instructions 5000", "after"}, 255});
    return t;
}

class SimCpu : public ::testing::TestWithParam<CpuCase> {};

TEST_P(SimCpu, RunsTheProgramAsARealModeCpuDoes) {
    const CpuCase& c = GetParam();
    ScratchDir scratch("q7cpu");
    const std::string& dir = scratch.path();
    auto put = [&](const std::string& name, const Bytes& b) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    put("X.COM", c.program);
    for (auto& f : c.files) put(f.first, f.second);
    Q7pcRun r = run_q7pc("--drive C=" + dir + " --stats " + dir + "/stats.txt " + c.args, "X\nECHO after\nEXIT\n");
    std::ifstream s(dir + "/stats.txt");
    std::string stats((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
    EXPECT_EQ(r.status, c.status) << r.out;
    // q7pc's messages are wrapped at 80 columns: each continued line's
    // break and two blanks read as one blank.
    std::string said = r.out + stats;
    for (size_t at; (at = said.find("\n  ")) != std::string::npos;) said.replace(at, 3, " ");
    for (const std::string& e : c.expected)
        EXPECT_NE(said.find(e), std::string::npos) << "wanted: " << e << "\n" << r.out << stats;
}

INSTANTIATE_TEST_SUITE_P(Programs, SimCpu, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CpuCase>& i) { return i.param.name; });

}  // namespace
