#!/usr/bin/env python3
"""Writes install/texts.cpp: the installer's framed boxes as stored strings.

Every box is one string of exactly width x height code page 437 characters,
its rows concatenated without separators, frame and fixed text included.
The rows are written here as Unicode text; tools/texts/cp437.py encodes
them, checks each row's length and writes the file.  Run it from anywhere:

    python3 install/make_texts.py [--output FILE]

The texts of a menu entry are its record in ENTRIES, in menu order (entry n
is ENTRIES[n - 1]); what the entry installs is its row in install/entries.cpp.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "texts"))
import cp437  # noqa: E402
from cp437 import S_TL, S_H, S_TR, S_V, S_LT, S_RT, S_BL, S_BR, D_TL, D_H, D_TR, D_V, D_BL, D_BR  # noqa: E402

ADI_MODES = [
    "     . 640x480   256 colors",
    "     . 800x600   256 colors",
    "     . 1024x768  256 colors",
    "     . 1152x864  256 colors",
    "     . 1280x1024 256 colors",
    "     . 1600x1200 256 colors",
]
USTATION_MODES = [
    "      . 640x480   256 colors",
    "      . 800x600   256 colors",
    "      . 1024x768  256 colors",
    "      . 1280x1024 256 colors",
]
CAD_MODES = [
    "      . 640x480   256 colors",
    "      . 800x600   256 colors",
    "      . 1024x768  256 colors",
]


class Entry:
    """A menu entry's texts: its menu text, the prompt of its destination
    dialog, and its information text as rows of the 37-column text area
    (`rows` is how many there must be)."""

    def __init__(self, menu, prompt, rows, info):
        self.menu, self.prompt, self.rows, self.info = menu, prompt, rows, info


ENTRIES = [
    Entry("Utilities", "  The destination of Utilities:", 6,
          ["", "             Utilities", "", "  . VMSEL   - switch display mode",
           "  . SLEEPON - power saver", "  . HZTUNE  - setup refresh rate"]),
    Entry("Lotus 1-2-3 Driver", "  The path of Lotus 1-2-3:", 8,
          ["", "          Lotus 1-2-3 Driver", "", "    . 800x600 single/dual screen",
           "    . 1024x768 single/dual screen", "    . 80x25 text mode", "    . 132x25 text mode",
           "    . 132x43 text mode"]),
    Entry("Word Driver", "  The path of Microsoft Word V5.0:", 10,
          ["", "          Word Driver", "", "    Graphic mode:", "", "        37,38,42,48,54,75,96 lines",
           "", "    Text mode:", "", "        132x25,132x43"]),
    Entry("Word Perfect Driver", "  The path of Word Perfect 5.1:", 6,
          ["", "         Word Perfect Driver", "", "    Text mode:", "", "        132x25,132x43"]),
    Entry("Generic CADD Driver", "  The path of Generic CADD:", 5,
          ["", "       Generic CADD Driver", "", "      . 800x600   256 colors",
           "      . 1024x768  256 colors"]),
    Entry("Cadvance Driver", "  The path of Cadvance:", 6,
          ["", "         Cadvance Driver", ""] + CAD_MODES),
    Entry("VersaCad Driver", "  The path of VersaCad:", 6,
          ["", "           VersaCad Driver", "", "        . 640x480  256 colors",
           "        . 800x600  256 colors", "        . 1024x768 256 colors"]),
    Entry("CadKey Driver", "  The path of CadKey:", 6,
          ["", "          CadKey Driver", ""] + CAD_MODES),
    Entry("DataCad Driver", "  The path of DataCad:", 6,
          ["", "           DataCad Driver", ""] + CAD_MODES),
    Entry("AutoCAD R12 Driver", "  The path of AutoCAD R12:", 9,
          ["", "     AutoCAD R12 ADI 4.2 Driver", ""] + ADI_MODES),
    Entry("AutoCAD R13 Driver", "  The path of AutoCAD R13:", 9,
          ["", "     AutoCAD R13 ADI 4.2 Driver", ""] + ADI_MODES),
    Entry("AutoShade Driver", "  The path of AutoShade:", 9,
          ["", "      AutoShade ADI 4.2 Driver", ""] + ADI_MODES),
    Entry("3D Studio Driver", "  The path of 3D Studio:", 10,
          ["", "     3D Studio ADI 4.2 Driver", "      Rendering display mode", "",
           " . 640x480   256/32K/64K/16.7M colors", " . 800x600   256/32K/64K/16.7M colors",
           " . 1024x768  256/32K/64K colors", " . 1152x864  256 colors", " . 1280x1024 256 colors",
           " . 1600x1200 256 colors"]),
    Entry("MicroStation V4.0 Driver", "  The path of MicroStation V4.0:", 7,
          ["", "      MicroStation V4.0 Driver", ""] + USTATION_MODES),
    Entry("MicroStation V5.0 Driver", "  The path of MicroStation V5.0:", 7,
          ["", "      MicroStation V5.0 Driver", ""] + USTATION_MODES),
]
SOURCE_PROMPT = " The path of Utilities and Drivers Disk:"


def titled_top(title, width):
    """Top border of a double box: one stroke, two blanks, the title, two
    blanks, strokes to the corner."""
    row = D_TL + D_H + "  " + title + "  "
    return row + D_H * (width - 1 - len(row)) + D_TR


def double_box(width, inner_rows, title=None):
    top = titled_top(title, width) if title else D_TL + D_H * (width - 2) + D_TR
    rows = [top]
    for r in inner_rows:
        if r.startswith(D_V):  # given with its frame
            rows.append(r)
        else:
            rows.append(D_V + cp437.fits(r, width - 2) + D_V)
    rows.append(D_BL + D_H * (width - 2) + D_BR)
    return rows


def main_screen():
    line = S_V + " " * 78 + S_V
    tee = S_LT + S_H * 78 + S_RT
    rows = [S_TL + S_H * 78 + S_TR,
            S_V + "         DOS Utilities and Drivers Installation Program Version 1.00          " + S_V,
            tee]
    rows += [line] * 17            # rows 3..19
    rows += [tee, line, tee]       # rows 20, 21, 22
    rows.append(S_V + "      [F1]:Help     [ENTER]:Select     [Ctrl-D]:DOS Shell     [ESC]:Exit      " + S_V)
    rows.append(S_BL + S_H * 78 + S_BR)
    return rows


def help_box():
    inner = ["", "          Usage of Installation:", "",
             " . Up/Down key: Move the selection bar in", "                the menu",
             " . Enter key:   Select the driver",
             ' . Ctrl-D key:  Shell to DOS. Type "Exit" ',
             "                to return", " . Escape Key:  Exit"]
    return double_box(44, inner, "Help")


def message_box(inner):
    return double_box(51, inner)


COPYING = ["", D_V + "         Copying files, please waiting...        " + D_V, "",
           D_V + "               Press Esc to stop                 " + D_V, ""]
COMPLETION = ["", "", D_V + "            Installation completely !            " + D_V, "", ""]
# Shown by the entries that leave a batch file for the user to start.
VERSACAD_DONE = ["", D_V + "   VCAD386.BAT was created to run VersaCad 386   " + D_V,
                 D_V + "    VCAD70.BAT was created to run in real mode   " + D_V,
                 D_V + "            Press any key to continue            " + D_V, ""]
ACAD_DONE = ["", D_V + "      ACADQ7.BAT was created to run AutoCAD.     " + D_V, "",
             D_V + "           Press any key to continue.            " + D_V, ""]
SHADE_DONE = ["", D_V + "     SHADEQ7.BAT was created to run AutoShade.   " + D_V, "",
              D_V + "            Press any key to continue.           " + D_V, ""]
STUDIO_DONE = ["", D_V + "      3DSQ7.BAT was created to run 3D Studio.    " + D_V, "",
               D_V + "            Press any key to continue.           " + D_V, ""]


def dialog(prompt):
    return double_box(44, ["", prompt, "", "", ""])


# --- C++ output ---------------------------------------------------------------

def array(name, rows, width, height, what):
    cp437.check_box(rows, width, height, what)
    lines = ["const char %s[] =" % name] + cp437.literal_lines([cp437.encode(r, what) for r in rows])
    lines[-1] += ";"
    lines.append("static_assert(sizeof %s == %d * %d + 1, \"%s: %d x %d characters\");"
                 % (name, width, height, what, width, height))
    return "\n".join(lines) + "\n"


def main():
    parts = []
    parts.append(array("MainScreenText", main_screen(), 80, 25, "main screen"))
    menu = double_box(39, [" " + e.menu for e in ENTRIES], "Menu")
    parts.append(array("MenuBoxText", menu, 39, 17, "menu box"))
    parts.append(array("InfoBoxText", double_box(39, [""] * 15, "Information"), 39, 17, "information box"))
    for n, e in enumerate(ENTRIES, 1):
        if len(e.info) != e.rows:
            cp437.fail("information text %d: %d rows, want %d" % (n, len(e.info), e.rows))
        parts.append(array("InfoText%d" % n, [cp437.fits(r, 37) for r in e.info], 37, e.rows,
                           "information text %d" % n))
    parts.append(array("HelpBoxText", help_box(), 44, 11, "help box"))
    parts.append(array("CopyingBoxText", message_box(COPYING), 51, 7, "copying box"))
    parts.append(array("CompletionBoxText", message_box(COMPLETION), 51, 7, "completion box"))
    parts.append(array("VersaCadBoxText", message_box(VERSACAD_DONE), 51, 7, "VersaCAD batch files box"))
    parts.append(array("AcadBoxText", message_box(ACAD_DONE), 51, 7, "AutoCAD batch file box"))
    parts.append(array("ShadeBoxText", message_box(SHADE_DONE), 51, 7, "AutoShade batch file box"))
    parts.append(array("StudioBoxText", message_box(STUDIO_DONE), 51, 7, "3D Studio batch file box"))
    parts.append(array("SourceDialogText", dialog(SOURCE_PROMPT), 44, 7, "source dialog"))
    for n, e in enumerate(ENTRIES, 1):
        parts.append(array("DestDialogText%d" % n, dialog(e.prompt), 44, 7, "destination dialog %d" % n))

    table = ["static_assert(ENTRY_COUNT == %d, \"texts for every entry of install/entries.h\");" % len(ENTRIES), "",
             "const InfoText InfoTexts[ENTRY_COUNT] = {"]
    for n, e in enumerate(ENTRIES, 1):
        table.append("    {InfoText%d, %d}," % (n, e.rows))
    table.append("};")
    dests = ["const char* const DestDialogTexts[ENTRY_COUNT] = {"]
    for i in range(0, len(ENTRIES), 5):
        dests.append("    " + " ".join("DestDialogText%d," % (j + 1) for j in range(i, min(i + 5, len(ENTRIES)))))
    dests.append("};")

    text = (cp437.banner("install/make_texts.py",
                         ["the installer's framed boxes, each",
                          "a string of exactly width x height code page 437 characters (the rows",
                          "concatenated, frame and fixed text included)."])
            + "#include \"install/texts.h\"\n\n"
            "namespace install {\n\n"
            + "\n".join(parts) + "\n" + "\n".join(table) + "\n\n" + "\n".join(dests)
            + "\n\n}  // namespace install\n")
    cp437.write(__file__, "texts.cpp", text)


if __name__ == "__main__":
    main()
