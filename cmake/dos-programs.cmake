# The DOS executables: the programs of the disk, their builds for DOSBox's
# adapter and the probes of the DOSBox tests (tests/dosbox/), each linked
# by add_dos_program (pc/dos/dos.cmake).

# Program-side libraries, compiled once for all the programs that use them.
add_library(q7rt STATIC ${RT_SOURCES})
add_library(q7expand STATIC ${EXPAND_SOURCES})
add_library(q7gfx STATIC ${GFX_SOURCES})

# --- The programs of the disk -----------------------------------------------

add_dos_program(UNPAKR unpakr_main ${UNPAKR_SOURCES})

add_dos_program(HZTUNE hztune::hztune_main ${HZTUNE_SOURCES} LIBS q7gfx q7rt)
# Its font file, beside it.
include(${CMAKE_SOURCE_DIR}/tools/fonts/fonts.cmake)

add_dos_program(VMSEL vmsel_main ${VMSEL_SOURCES} LIBS q7rt)

# Its deepest calls (a configuration program looked up along PATH, a
# settings line formatted) need well under 10 KB of stack.
add_dos_program(INSTALL install_main ${INSTALL_SOURCES} STACK 10240)

# SLEEPON.EXE and SLEEPDBX.EXE (the adapter identification of DOSBox's
# ROM).  The resident part is compiled for size (-Oz), without jump tables
# and without loops turned into memcpy/memset calls, so that it refers to
# nothing outside itself; resident-check.sh verifies that and its size
# after each link.
set(sleepon_loader ${SLEEPON_SOURCES})
list(FILTER sleepon_loader EXCLUDE REGEX "/resident\\.cpp$")
add_library(q7sleepon_resident OBJECT ${CMAKE_SOURCE_DIR}/sleepon/resident.cpp)
target_compile_options(q7sleepon_resident PRIVATE -Oz -fno-thread-jumps -fno-jump-tables -fno-tree-loop-distribute-patterns)
target_compile_definitions(q7sleepon_resident PRIVATE Q7_SLEEPON_SIGNATURE=${Q7_SLEEPON_SIGNATURE_DEF})
foreach(variant SLEEPON SLEEPDBX)
  if(variant STREQUAL "SLEEPON")
    set(id ${Q7_SLEEPON_ID_BYTES})
  else()
    set(id ${Q7_SLEEPON_DOSBOX_ID_BYTES})
  endif()
  add_dos_program(${variant} sleepon::sleepon_main ${sleepon_loader} $<TARGET_OBJECTS:q7sleepon_resident> LIBS q7rt)
  target_compile_definitions(dos_${variant} PRIVATE Q7_SLEEPON_ADAPTER_ID=${id})
  dos_resident_check(${variant} 252 q7sleepon_resident)
endforeach()

# --- Builds for DOSBox's adapter (for the DOSBox tests, not on the disk) ----

# HZTDBX.EXE: HZTUNE built from the same sources with the board signature
# (eight hex digits, the bytes in memory order) and the chip class (a name
# of hztune/hw/card.h) that DOSBox's SVGA BIOS has: zeros at C000:7FF0,
# CR30 E1h with CR2E 11h.
set(Q7_HZTUNE_DOSBOX_ID "00000000" CACHE STRING "HZTDBX's board signature, 8 hex digits")
set(Q7_HZTUNE_DOSBOX_CHIP "CHIP_E0_11" CACHE STRING "HZTDBX's chip class, a CHIP_ name of hztune/hw/card.h")
q7_id_bytes(q7_hztdbx_id_bytes "${Q7_HZTUNE_DOSBOX_ID}" "HZTDBX board signature")
if(NOT Q7_HZTUNE_DOSBOX_CHIP MATCHES "^CHIP_[0-9A-Z_]+$")
  message(FATAL_ERROR "HZTDBX chip class '${Q7_HZTUNE_DOSBOX_CHIP}': a CHIP_ name of hztune/hw/card.h expected")
endif()
add_dos_program(HZTDBX hztune::hztune_main ${HZTUNE_SOURCES} LIBS q7gfx q7rt)
target_compile_definitions(dos_HZTDBX PRIVATE "Q7_HZTUNE_BOARD_ID=${q7_hztdbx_id_bytes}"
                                              Q7_HZTUNE_CHIP=${Q7_HZTUNE_DOSBOX_CHIP})

# --- Probes of the DOSBox tests ----------------------------------------------

# The machine interface.
add_dos_program(PCPROBE NONE
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/pcprobe.cpp
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/probe_asm.S)

# The probe with a stack that cannot fit beside its data in 64 KB, and the
# probe with 64 KB of code more: neither may link (built only by the checks
# in tests/dosbox/cases/build.sh).
add_dos_program(PCBIG NONE
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/pcprobe.cpp
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/probe_asm.S
  STACK 0xF000)
add_dos_program(PCBIGCODE NONE
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/pcprobe.cpp
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/probe_asm.S
  ${CMAKE_SOURCE_DIR}/tests/dosbox/probe/bigcode.S)
target_link_options(dos_PCBIGCODE PRIVATE --undefined=probe_big_code)
set_target_properties(dos_PCBIG dos_PCBIGCODE PROPERTIES
  EXCLUDE_FROM_ALL ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# The runtime's console calls without Ctrl-C check and its int 23h handler.
add_dos_program(BRKPROBE brkprobe_main ${CMAKE_SOURCE_DIR}/tests/dosbox/console/brkprobe.cpp LIBS q7rt)

# A user at the keyboard for the tests of HZTUNE's menus: keys typed one at
# a time into a child program (tests/dosbox/keyfeed/).
add_dos_program(KEYFEED keyfeed_main ${CMAKE_SOURCE_DIR}/tests/dosbox/keyfeed/keyfeed.cpp
  ${CMAKE_SOURCE_DIR}/tests/dosbox/keyfeed/keyfeed_isr.S LIBS q7rt)

# The graphics layer's scene for the plane comparison.
add_dos_program(GFXSCENE gfxscene::gfxscene_main ${CMAKE_SOURCE_DIR}/tests/dosbox/gfxscene/scene.cpp
  LIBS q7gfx q7rt)

# The fonts on a real VGA.
add_dos_program(FONTPRB fontprb_main ${CMAKE_SOURCE_DIR}/tests/dosbox/fonts/fontprb.cpp LIBS q7gfx q7rt)

# A resident SLEEPON looked at from outside.
add_dos_program(SLPROBE slprobe_main
  ${CMAKE_SOURCE_DIR}/tests/dosbox/sleepon/slprobe.cpp
  ${CMAKE_SOURCE_DIR}/tests/dosbox/sleepon/slprobe_asm.S LIBS q7rt)
target_compile_definitions(dos_SLPROBE PRIVATE Q7_SLEEPON_SIGNATURE=${Q7_SLEEPON_SIGNATURE_DEF})
