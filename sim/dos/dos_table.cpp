// The simulated DOS's services by number: each int 21h function this DOS
// provides and the handler that serves it (a member of Dos, defined in the
// service file named beside its group), and the other interrupts DOS
// serves.  A function that is not in the table faults when a program asks
// for it.  Power-on of the DOS is here too.
#include <unistd.h>

#include "sim/dos/dos.h"

namespace sim {

const Dos::Service Dos::INT21_SERVICES[] = {
    // Console (dos_console.cpp).
    {0x01, &Dos::dos_01h_read_echo},
    {0x02, &Dos::dos_02h_write_char},
    {0x06, &Dos::dos_06h_direct_io},
    {0x07, &Dos::dos_07h_read_raw},
    {0x08, &Dos::dos_08h_read},
    {0x09, &Dos::dos_09h_write_string},
    {0x0A, &Dos::dos_0Ah_read_line},
    {0x0B, &Dos::dos_0Bh_status},
    {0x0C, &Dos::dos_0Ch_flush_and_read},

    // Drives (dos_drives.cpp).
    {0x0E, &Dos::dos_0Eh_select_drive},
    {0x19, &Dos::dos_19h_current_drive},
    {0x36, &Dos::dos_36h_free_space},
    {0x3B, &Dos::dos_3Bh_chdir},
    {0x47, &Dos::dos_47h_get_cwd},

    // Files and directories (dos_files.cpp).
    {0x39, &Dos::dos_39h_mkdir},
    {0x3A, &Dos::dos_3Ah_rmdir},
    {0x3C, &Dos::dos_3Ch_create},
    {0x3D, &Dos::dos_3Dh_open},
    {0x3E, &Dos::dos_3Eh_close},
    {0x3F, &Dos::dos_3Fh_read},
    {0x40, &Dos::dos_40h_write},
    {0x41, &Dos::dos_41h_delete},
    {0x42, &Dos::dos_42h_seek},
    {0x43, &Dos::dos_43h_attributes},
    {0x44, &Dos::dos_44h_ioctl},
    {0x45, &Dos::dos_45h_dup},
    {0x46, &Dos::dos_46h_force_dup},
    {0x56, &Dos::dos_56h_rename},
    {0x57, &Dos::dos_57h_file_time},
    {0x5B, &Dos::dos_5Bh_create_new},
    {0x60, &Dos::dos_60h_truename},
    {0x68, &Dos::dos_68h_commit},

    // Disk transfer area, find first/next (dos_find.cpp).
    {0x1A, &Dos::dos_1Ah_set_dta},
    {0x2F, &Dos::dos_2Fh_get_dta},
    {0x4E, &Dos::dos_4Eh_find_first},
    {0x4F, &Dos::dos_4Fh_find_next},

    // Memory (dos_arena.cpp).
    {0x48, &Dos::dos_48h_allocate},
    {0x49, &Dos::dos_49h_free},
    {0x4A, &Dos::dos_4Ah_resize},
    {0x58, &Dos::dos_58h_strategy},

    // Processes (dos_process.cpp).
    {0x00, &Dos::dos_00h_terminate},
    {0x31, &Dos::dos_31h_keep},
    {0x4B, &Dos::dos_4Bh_exec},
    {0x4C, &Dos::dos_4Ch_exit},
    {0x4D, &Dos::dos_4Dh_exit_code},
    {0x51, &Dos::dos_51h_get_psp},
    {0x62, &Dos::dos_62h_get_psp},

    // Clock, vectors, version, errors (dos_misc.cpp).
    {0x25, &Dos::dos_25h_set_vector},
    {0x2A, &Dos::dos_2Ah_get_date},
    {0x2B, &Dos::dos_2Bh_set_date},
    {0x2C, &Dos::dos_2Ch_get_time},
    {0x2D, &Dos::dos_2Dh_set_time},
    {0x30, &Dos::dos_30h_version},
    {0x33, &Dos::dos_33h_break},
    {0x35, &Dos::dos_35h_get_vector},
    {0x59, &Dos::dos_59h_extended_error},
};
const size_t Dos::INT21_SERVICE_COUNT = sizeof INT21_SERVICES / sizeof INT21_SERVICES[0];

// DOS's interrupts besides 21h, by vector.
const Dos::Service Dos::INTERRUPTS[] = {
    {0x20, &Dos::int20h_terminate},       // dos_process.cpp
    {0x23, &Dos::int23h_break},           // dos_misc.cpp
    {0x24, &Dos::int24h_critical_error},  // dos_drives.cpp
    {0x28, &Dos::int28h_idle},            // dos_misc.cpp
};
const size_t Dos::INTERRUPT_COUNT = sizeof INTERRUPTS / sizeof INTERRUPTS[0];

Dos::Dos(Hardware& m) : m_(m), chain_(m.memory(), FIRST_MCB, ARENA_END) {
    for (size_t i = 0; i < INT21_SERVICE_COUNT; ++i) {
        const Service& s = INT21_SERVICES[i];
        if (fn_[s.number]) fault("int 21h function %02Xh is in the service table twice", s.number);
        Handler h = s.handler;
        fn_[s.number] = [this, h](pc::Regs& r) { (this->*h)(r); };
    }
    for (size_t i = 0; i < INTERRUPT_COUNT; ++i) {
        Handler h = INTERRUPTS[i].handler;
        m_.set_service(INTERRUPTS[i].number, [this, h](pc::Regs& r) { (this->*h)(r); });
    }
    m_.set_service(0x21, [this](pc::Regs& r) { int21h(r); });
    m_.set_memory_watch(this);
    init_memory();
    create_shell_process();
    init_standard_handles();
    write_shell_env();
}

Dos::~Dos() {
    m_.set_memory_watch(nullptr);
    for (auto& e : sft_)
        if (e && e->fd >= 0) ::close(e->fd);
}

void Dos::int21h(pc::Regs& r) {
    const Callback& fn = fn_[r.ah];
    if (!fn) fault("int 21h function %02Xh (AX=%04Xh) is not provided by this machine", r.ah, r.ax);
    // A Ctrl-C whose int 23h handler returned with CF clear starts the
    // function again with the registers it was called with, as DOS does.
    const pc::Regs called = r;
    for (;;) {
        try {
            break_check(r.ah);
            fn(r);
            return;
        } catch (const CtrlCRestart&) {
            r = called;
        }
    }
}

}  // namespace sim
