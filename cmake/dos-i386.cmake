# Cross build for real-mode DOS: the machine's g++ in 16-bit mode (-m16),
# freestanding, linked by ld into MZ executables with a code and a data segment (see pc/dos/).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(Q7_DOS_GXX NAMES g++ REQUIRED)
find_program(Q7_DOS_GCC NAMES gcc REQUIRED)
find_program(Q7_DOS_LD NAMES ld REQUIRED)
set(CMAKE_CXX_COMPILER ${Q7_DOS_GXX})
set(CMAKE_ASM_COMPILER ${Q7_DOS_GCC})

# Nothing of the host's C library or libgcc is usable in real mode: the
# compiler checks build a static library instead of linking a program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -m16: 32-bit code with operand/address prefixes, run in a 16-bit segment on
# a 386 or later.  The host's default PIE, CET (endbr32 is not an opcode on a
# 386) and stack protector are switched off; a 4-byte stack alignment saves
# stack in a 64 KB segment.
set(Q7_DOS_CPU_FLAGS "-m16 -march=i386 -mpreferred-stack-boundary=2 -mincoming-stack-boundary=2")
set(Q7_DOS_FREESTANDING "-ffreestanding -nostdlib -fno-pic -fno-pie -fno-stack-protector -fno-stack-clash-protection -fcf-protection=none -fno-asynchronous-unwind-tables -fno-unwind-tables -U_FORTIFY_SOURCE")
set(CMAKE_CXX_FLAGS_INIT "${Q7_DOS_CPU_FLAGS} ${Q7_DOS_FREESTANDING} -Os -fomit-frame-pointer -ffunction-sections -fdata-sections -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics -DPC_DOS")
# The assembler marks each object as wanting no executable stack (ld warns
# of every object without that note; real mode has no such thing anyway).
set(CMAKE_ASM_FLAGS_INIT "${Q7_DOS_CPU_FLAGS} -Wa,--noexecstack -DPC_DOS")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "")
set(CMAKE_CXX_FLAGS_DEBUG_INIT "")
