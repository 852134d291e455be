# HZTUNE's font file HZTUNE.INI, made at build time by tools/fonts/mkfon.py
# from the Times Roman fonts of Debian's xfonts-75dpi and xfonts-100dpi into
# ${Q7_OUT_DIR}.  The host build and the DOS build each make it, byte for
# byte the same file (the disk takes the DOS build's, the host tests read
# the host build's, and the disk test compares the two).  mkfon.py prints
# the strikes it built.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB Q7_TIMES_ROMAN_FONTS
  /usr/share/fonts/X11/75dpi/timR[0-9][0-9].pcf.gz
  /usr/share/fonts/X11/100dpi/timR[0-9][0-9].pcf.gz)
if(NOT Q7_TIMES_ROMAN_FONTS)
  message(FATAL_ERROR "no Times Roman fonts (timR*.pcf.gz) in /usr/share/fonts/X11/75dpi or 100dpi: "
                      "scripts/install-deps.sh installs xfonts-75dpi and xfonts-100dpi")
endif()
set(Q7_FONT_FILE ${Q7_OUT_DIR}/HZTUNE.INI)
add_custom_command(OUTPUT ${Q7_FONT_FILE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/fonts/mkfon.py hztune ${Q7_FONT_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/fonts/mkfon.py ${CMAKE_SOURCE_DIR}/tools/fonts/pcf.py
          ${CMAKE_SOURCE_DIR}/tools/fonts/COPYING.fonts ${Q7_TIMES_ROMAN_FONTS}
  COMMENT "HZTUNE.INI from the X11 Times Roman fonts"
  VERBATIM)
add_custom_target(hztune_font_file ALL DEPENDS ${Q7_FONT_FILE})

# The converter's own tests (tools/fonts/test_mkfon.py): bdftopcf and
# fontforge read and write the fonts on the other side.
if(NOT Q7_DOS)
  add_test(NAME fonts.converter
    COMMAND ${Python3_EXECUTABLE} -B -m unittest test_mkfon
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tools/fonts)
endif()
