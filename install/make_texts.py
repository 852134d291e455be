#!/usr/bin/env python3
"""Writes install/texts.cpp: the installer's framed boxes as stored strings.

Every box is one string of exactly width x height code page 437 characters,
its rows concatenated without separators, frame and fixed text included.
The rows are written here as Unicode text and encoded to code page 437; each
row's length is checked before anything is written.  Run it from anywhere:

    python3 install/make_texts.py
"""
import os
import sys

# Box-drawing characters (code page 437 0xDA 0xC4 0xBF 0xB3 0xC3 0xB4 0xC0
# 0xD9 and the double ones 0xC9 0xCD 0xBB 0xBA 0xC8 0xBC).
S_TL, S_H, S_TR, S_V, S_LT, S_RT, S_BL, S_BR = "┌─┐│├┤└┘"
D_TL, D_H, D_TR, D_V, D_BL, D_BR = "╔═╗║╚╝"

MENU_TEXTS = [
    "Utilities",
    "Lotus 1-2-3 Driver",
    "Word Driver",
    "Word Perfect Driver",
    "Generic CADD Driver",
    "Cadvance Driver",
    "VersaCad Driver",
    "CadKey Driver",
    "DataCad Driver",
    "AutoCAD R12 Driver",
    "AutoCAD R13 Driver",
    "AutoShade Driver",
    "3D Studio Driver",
    "MicroStation V4.0 Driver",
    "MicroStation V5.0 Driver",
]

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

# The information text of each menu entry: rows of the 37-column text area.
INFO_TEXTS = [
    ["", "             Utilities", "", "  . VMSEL   - switch display mode",
     "  . SLEEPON - power saver", "  . HZTUNE  - setup refresh rate"],
    ["", "          Lotus 1-2-3 Driver", "", "    . 800x600 single/dual screen",
     "    . 1024x768 single/dual screen", "    . 80x25 text mode", "    . 132x25 text mode",
     "    . 132x43 text mode"],
    ["", "          Word Driver", "", "    Graphic mode:", "", "        37,38,42,48,54,75,96 lines",
     "", "    Text mode:", "", "        132x25,132x43"],
    ["", "         Word Perfect Driver", "", "    Text mode:", "", "        132x25,132x43"],
    ["", "       Generic CADD Driver", "", "      . 800x600   256 colors",
     "      . 1024x768  256 colors"],
    ["", "         Cadvance Driver", ""] + CAD_MODES,
    ["", "           VersaCad Driver", "", "        . 640x480  256 colors",
     "        . 800x600  256 colors", "        . 1024x768 256 colors"],
    ["", "          CadKey Driver", ""] + CAD_MODES,
    ["", "           DataCad Driver", ""] + CAD_MODES,
    ["", "     AutoCAD R12 ADI 4.2 Driver", ""] + ADI_MODES,
    ["", "     AutoCAD R13 ADI 4.2 Driver", ""] + ADI_MODES,
    ["", "      AutoShade ADI 4.2 Driver", ""] + ADI_MODES,
    ["", "     3D Studio ADI 4.2 Driver", "      Rendering display mode", "",
     " . 640x480   256/32K/64K/16.7M colors", " . 800x600   256/32K/64K/16.7M colors",
     " . 1024x768  256/32K/64K colors", " . 1152x864  256 colors", " . 1280x1024 256 colors",
     " . 1600x1200 256 colors"],
    ["", "      MicroStation V4.0 Driver", ""] + USTATION_MODES,
    ["", "      MicroStation V5.0 Driver", ""] + USTATION_MODES,
]
INFO_ROWS = [6, 8, 10, 6, 5, 6, 6, 6, 6, 9, 9, 9, 10, 7, 7]

DEST_PROMPTS = [
    "  The destination of Utilities:",
    "  The path of Lotus 1-2-3:",
    "  The path of Microsoft Word V5.0:",
    "  The path of Word Perfect 5.1:",
    "  The path of Generic CADD:",
    "  The path of Cadvance:",
    "  The path of VersaCad:",
    "  The path of CadKey:",
    "  The path of DataCad:",
    "  The path of AutoCAD R12:",
    "  The path of AutoCAD R13:",
    "  The path of AutoShade:",
    "  The path of 3D Studio:",
    "  The path of MicroStation V4.0:",
    "  The path of MicroStation V5.0:",
]
SOURCE_PROMPT = " The path of Utilities and Drivers Disk:"


def fits(text, width):
    if len(text) > width:
        sys.exit("row longer than %d: %r" % (width, text))
    return text.ljust(width)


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
            rows.append(D_V + fits(r, width - 2) + D_V)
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

def encode(rows, width, height, what):
    if len(rows) != height:
        sys.exit("%s: %d rows, want %d" % (what, len(rows), height))
    for r in rows:
        if len(r) != width:
            sys.exit("%s: row of %d characters, want %d: %r" % (what, len(r), width, r))
    return [r.encode("cp437") for r in rows]


def literal(data):
    """A C++ string literal for the bytes; a hex escape followed by a hex
    digit ends its literal, so that the digit is not taken into it."""
    out = '"'
    for i, b in enumerate(data):
        if chr(b) in '"\\':
            out += "\\" + chr(b)
        elif 32 <= b < 127:
            out += chr(b)
        else:
            out += "\\x%02X" % b
            if i + 1 < len(data) and chr(data[i + 1]) in "0123456789abcdefABCDEF":
                out += '" "'
    return out + '"'


def array(name, rows, width, height, what):
    data = encode(rows, width, height, what)
    lines = ["const char %s[] =" % name]
    for i, row in enumerate(data):
        lines.append("    " + literal(row) + (";" if i == len(data) - 1 else ""))
    lines.append("static_assert(sizeof %s == %d * %d + 1, \"%s: %d x %d characters\");"
                 % (name, width, height, what, width, height))
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parts = []
    parts.append(array("MainScreenText", main_screen(), 80, 25, "main screen"))
    menu = double_box(39, [" " + t for t in MENU_TEXTS], "Menu")
    parts.append(array("MenuBoxText", menu, 39, 17, "menu box"))
    parts.append(array("InfoBoxText", double_box(39, [""] * 15, "Information"), 39, 17, "information box"))
    for i, rows in enumerate(INFO_TEXTS):
        if len(rows) != INFO_ROWS[i]:
            sys.exit("information text %d: %d rows, want %d" % (i + 1, len(rows), INFO_ROWS[i]))
        parts.append(array("InfoText%d" % (i + 1), [fits(r, 37) for r in rows], 37, INFO_ROWS[i],
                           "information text %d" % (i + 1)))
    parts.append(array("HelpBoxText", help_box(), 44, 11, "help box"))
    parts.append(array("CopyingBoxText", message_box(COPYING), 51, 7, "copying box"))
    parts.append(array("CompletionBoxText", message_box(COMPLETION), 51, 7, "completion box"))
    parts.append(array("VersaCadBoxText", message_box(VERSACAD_DONE), 51, 7, "VersaCAD batch files box"))
    parts.append(array("AcadBoxText", message_box(ACAD_DONE), 51, 7, "AutoCAD batch file box"))
    parts.append(array("ShadeBoxText", message_box(SHADE_DONE), 51, 7, "AutoShade batch file box"))
    parts.append(array("StudioBoxText", message_box(STUDIO_DONE), 51, 7, "3D Studio batch file box"))
    parts.append(array("SourceDialogText", dialog(SOURCE_PROMPT), 44, 7, "source dialog"))
    for i, p in enumerate(DEST_PROMPTS):
        parts.append(array("DestDialogText%d" % (i + 1), dialog(p), 44, 7, "destination dialog %d" % (i + 1)))

    table = ["const InfoText InfoTexts[ENTRY_COUNT] = {"]
    for i, rows in enumerate(INFO_ROWS):
        table.append("    {InfoText%d, %d}," % (i + 1, rows))
    table.append("};")
    dests = ["const char* const DestDialogTexts[ENTRY_COUNT] = {"]
    for i in range(0, len(DEST_PROMPTS), 5):
        dests.append("    " + " ".join("DestDialogText%d," % (j + 1) for j in range(i, min(i + 5, len(DEST_PROMPTS)))))
    dests.append("};")

    text = ("// Generated by install/make_texts.py: the installer's framed boxes, each\n"
            "// a string of exactly width x height code page 437 characters (the rows\n"
            "// concatenated, frame and fixed text included).  Edit the script, not\n"
            "// this file.\n"
            "#include \"install/texts.h\"\n\n"
            "namespace install {\n\n"
            + "\n".join(parts) + "\n" + "\n".join(table) + "\n\n" + "\n".join(dests)
            + "\n\n}  // namespace install\n")
    with open(os.path.join(here, "texts.cpp"), "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
