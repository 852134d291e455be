#!/usr/bin/env python3
"""Writes hztune/app/texts.cpp: HZTUNE's code page 437 texts.

The help table that HZTUNE /? prints is drawn below as it appears on the
screen; tools/texts/cp437.py checks its rows, encodes them and writes the
file.  Run it from anywhere:

    python3 hztune/app/make_texts.py [--output FILE]
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "texts"))
import cp437  # noqa: E402

# Rows end in a line feed (the console writes CR LF), the last one without.
HELP = """
╔═══════════════════╤═══════════════════════════════════════════════════════╗
║      Command      │                       function                        ║
╠═══════════════════╪═══════════════════════════════════════════════════════╣
║  HZTUNE /?        │ Display this help message.                            ║
╟───────────────────┼───────────────────────────────────────────────────────╢
║  HZTUNE /C   or   │ Set the refresh rate for your monitor, or set the     ║
║  HZTUNE /c        │ refresh rate of the custom definition and test it.    ║
╟───────────────────┼───────────────────────────────────────────────────────╢
║  HZTUNE           │ Operate the refresh rate setting.                     ║
╚═══════════════════╧═══════════════════════════════════════════════════════╝
"""
HELP_COLS = 77


def main():
    rows = cp437.drawn(HELP)
    cp437.check_box(rows, HELP_COLS, None, "help table")
    pieces = [cp437.encode(r, "help table") + (b"\n" if i + 1 < len(rows) else b"") for i, r in enumerate(rows)]
    text = (cp437.banner("hztune/app/make_texts.py", ["the help table of HZTUNE /?."])
            + "#include \"hztune/app/texts.h\"\n\n"
            "namespace hztune {\n\n"
            "const char help_text[] =\n"
            + "\n".join(cp437.literal_lines(pieces)) + ";\n\n"
            "}  // namespace hztune\n")
    cp437.write(__file__, "texts.cpp", text)


if __name__ == "__main__":
    main()
