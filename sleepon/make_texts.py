#!/usr/bin/env python3
"""Writes sleepon/texts.h: SLEEPON's code page 437 texts as string literals.

The loader's help box and the options panel are drawn below as they appear
on the screen; tools/texts/cp437.py checks their rows, encodes them and
writes the file.  Run it from anywhere:

    python3 sleepon/make_texts.py [--output FILE]

The texts come out as macros, because the panel's records initialise arrays
inside the resident image (sleepon/resident.h), where only a literal will do.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "texts"))
import cp437  # noqa: E402

# SLEEPON /? and a bad command line print this through DOS function 09h: every
# row ends in CR LF and a "$" ends the text, so none may appear inside it.
HELP = """
╔════════════════════════════════════════════════════════════╗
║                    Power Saver Utility                     ║
║     Q7 Utilities & Drivers for the Q7 display adapter      ║
╠════════════════════════════════════════════════════════════╣
║ Display Power Saver Utility supports four states. They are ║
║ On, Stand-by, Suspend and Off.  When keyboard or mouse is  ║
║ idle, the utility automatically switches to these states.  ║
║                                                            ║
║ Syntax:                                                    ║
║    /Dxx yy zz --> Set delay times                          ║
║             xx can be from 01 to 99 minutes                ║
║             yy and zz can be from 00 to 99 minutes         ║
║             xx: delay time from On to Stand-by state       ║
║             yy: delay time from Stand-by to Suspend state  ║
║             zz: delay time from Suspend to Off state       ║
║             Example:   SLEEPON /D12 10 10                  ║
║    /R   --> Remove this TSR program                        ║
║    /?   --> Display this help message                      ║
╟────────────────────────────────────────────────────────────╢
║  HotKey: <Alt>+<P>                                         ║
╚════════════════════════════════════════════════════════════╝
"""
HELP_COLS = 62

# The options panel that Alt+P opens, at row 5, column 18 of the screen (the
# panel's place in sleepon/resident.h).  The frame is drawn with the lines'
# minutes as 00; the title, the minutes and the key help are drawn over it in
# a colour of their own.
PANEL = """
╔════════════════════════════════════════╗
║          Power Saver Options           ║
╠═╤══════════════════════════╤═══════════╣
║ │       Function           │  Minutes  ║
╟─┼──────────────────────────┼───────────╢
║1│ From On to Stand-by      │     00    ║
║2│ From Stand-by to Suspend │     00    ║
║3│ From Suspend to Off      │     00    ║
╠═╧══════════════════════════╧═══════════╣
║ Press <↓> or <↑> to select function    ║
║ Press <+> or <-> to adjust time        ║
║ Press <ESC> to exit                    ║
╚════════════════════════════════════════╝
"""
PANEL_COLS = 42
PANEL_ROW, PANEL_COLUMN = 5, 18
# Colour indices into the panel's colours (sleepon/resident.h).
FRAME_COLOUR, TEXT_COLOUR = 3, 4
# The delays shown when the panel first opens: Stand-by after 5 minutes.
FIRST_MINUTES = ["05", "00", "00"]

# A panel record: row, column, colour index, then the text; FFh goes on at
# the next row in the starting column; the literal's NUL is the end byte.
NEXT_ROW = b"\xFF"


def record(row, column, colour, lines, what):
    pieces = [cp437.encode(line, what) for line in lines]
    pieces = [p + (NEXT_ROW if i + 1 < len(pieces) else b"") for i, p in enumerate(pieces)]
    return [bytes([row, column, colour])] + pieces


def overlay(frame, row, column, lines, what):
    """`lines` as they stand in the drawn frame from (row, column) on."""
    for i, line in enumerate(lines):
        shown = frame[row + i][column:column + len(line)]
        if shown != line:
            cp437.fail("%s: the frame shows %r at row %d, not %r" % (what, shown, row + i, line))
    return lines


def macro(name, pieces, comment):
    lines = ["// " + comment, "#define %s \\" % name]
    body = cp437.literal_lines(pieces)
    lines += [b + " \\" for b in body[:-1]] + [body[-1]]
    return "\n".join(lines) + "\n"


def main():
    help_rows = cp437.drawn(HELP)
    cp437.check_box(help_rows, HELP_COLS, None, "help box")
    help_text = [cp437.encode(r, "help box", forbid="$") + b"\r\n" for r in help_rows] + [b"$"]

    frame = cp437.drawn(PANEL)
    cp437.check_box(frame, PANEL_COLS, 13, "panel")
    title = overlay(frame, 1, 11, ["Power Saver Options"], "panel title")
    minutes = overlay(frame, 5, 35, ["00"] * len(FIRST_MINUTES), "panel minutes")
    keys = overlay(frame, 9, 2, [r[2:-1] for r in frame[9:12]], "panel key help")

    parts = [
        macro("LOADER_HELP_TEXT", help_text, "The loader's help box, \"$\"-ended for DOS function 09h."),
        macro("PANEL_FRAME_RECORD", record(PANEL_ROW, PANEL_COLUMN, FRAME_COLOUR, frame, "panel"),
              "The panel's frame with its fixed text."),
        macro("PANEL_TITLE_RECORD", record(PANEL_ROW + 1, PANEL_COLUMN + 11, TEXT_COLOUR, title, "panel title"),
              "The title over the frame."),
        macro("PANEL_MINUTES_RECORD",
              record(PANEL_ROW + 5, PANEL_COLUMN + 35, TEXT_COLOUR, FIRST_MINUTES[:len(minutes)], "panel minutes"),
              "The minutes of the three lines."),
        macro("PANEL_HELP_RECORD", record(PANEL_ROW + 9, PANEL_COLUMN + 2, TEXT_COLOUR, keys, "panel key help"),
              "The key help over the frame."),
    ]
    text = (cp437.banner("sleepon/make_texts.py",
                         ["SLEEPON's code page 437 texts, the",
                          "loader's help box and the records of the options panel."])
            + "#pragma once\n\n" + "\n".join(parts))
    cp437.write(__file__, "texts.h", text)


if __name__ == "__main__":
    main()
