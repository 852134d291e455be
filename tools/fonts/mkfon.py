#!/usr/bin/env python3
"""Windows raster font files (.FON) from X11 bitmap fonts (PCF).

    mkfon.py hztune OUT [--fnt-version 2|3] [--fonts DIR...]
        HZTUNE's font file: the face "Tms Rmn" in strikes as near as the
        Times Roman fonts of the X11 75 and 100 dpi packages allow to the
        cell heights of HZTUNE_HEIGHTS (see "HZTUNE's strikes" below);
        prints one line per strike.
    mkfon.py convert OUT --face NAME [--fnt-version 2|3] FONT.pcf[.gz]...
        one strike per source font, as it is.

A .FON file is a Windows library module without code: an MZ header with a
small DOS program (it says what the file is and ends), the NE header behind
it, and in the NE resource table a font directory (RT_FONTDIR) and one font
resource (RT_FONT) per strike.  Each font resource is a raster font in the
FNT format of version 2.0 or 3.0: a header, a glyph table (one entry per
character from the first to the last, plus one), the glyph bitmaps and the
face name.  A glyph's bitmap covers its whole cell, the glyph's advance
width by the cell height; it is stored column-major in bands eight pixels
wide, each band `cell height` bytes, one byte a row, bit 7 the leftmost
pixel.

How an X glyph goes into its cell: the cell's top row is the font's ascent
above the baseline and the cell is ascent + descent rows high, as X spaces
lines of the font; rows of a glyph outside that (the accents of some
capitals, the integral's ends, which reach into the next line) are cut.
The cell is the glyph's advance width wide; where the glyph's ink reaches
past the advance on either side (the hook of an "f"), the cell is widened
to hold all of it, so no pixel is lost and the glyph keeps its place
relative to its left neighbour.

A strike may be made in a cell lower than the font's line: the rows
above are cut, the baseline stays where the font's descent puts it.

HZTUNE's strikes: the screens are laid out for type of the heights of
HZTUNE_HEIGHTS, and for each height h the strike is
  - the h-pixel font (its X property PIXEL_SIZE, the type's nominal size)
    when there is one whose letters fit h rows: the letters and digits of
    ASCII and the small letters of code page 437 (80h-A5h), accents
    included, from the top of the tallest to the bottom of the deepest.
    Its cell is h rows; what its line holds above them (the accents of
    capitals, the tops of a few signs) is cut.  Type made for h pixels has
    the proportions that a layout for h-pixel type counts on, which the
    smaller type in a line of h rows has not: the 12-pixel Times has
    digits 6 wide and blanks of 3, the 10-pixel one, whose line is 12
    rows, 5 and 2, in which HZTUNE's Custom panel's headings (one line of
    resolutions and runs of blanks) miss their columns by up to 66 pixels;
  - otherwise the font whose line is nearest h, in a cell of its line.

Characters: code page 437 from 20h to FFh, each mapped to its Unicode
character and taken from the X font when the font has it.  Characters the
font lacks draw the default character, "?" (their glyph table entries share
its bitmap).  The break character is the space.  The average width
(dfAvgWidth) is, as the format defines it for a variable-pitch font, the
width of "X".
"""

import argparse
import glob
import os
import struct
import sys

# The build runs this from the source tree: no __pycache__ left there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcf  # noqa: E402

FIRST_CHAR = 0x20
LAST_CHAR = 0xFF
DEFAULT_CHAR = ord("?")
BREAK_CHAR = ord(" ")
CODE_PAGE = "cp437"

FACE = "Tms Rmn"
HZTUNE_HEIGHTS = (10, 12, 15, 16, 20, 26)
X11_FONT_DIRS = ("/usr/share/fonts/X11/75dpi", "/usr/share/fonts/X11/100dpi")
# The sources' copyright and permission notice, kept beside this script;
# its first copyright line is the fonts' dfCopyright.
NOTICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "COPYING.fonts")
TIMES_ROMAN = "timR[0-9][0-9].pcf.gz"

RT_FONTDIR = 7
RT_FONT = 8
ALIGN_SHIFT = 4

FNT2_HEADER = 118
FNT3_HEADER = 148
FONTDIRENTRY = 113

# dfFlags of a version 3.0 font: variable pitch, one colour.
DFF_PROPORTIONAL = 0x0002
DFF_1COLOR = 0x0010
# dfPitchAndFamily: bit 0 set for a variable-pitch font; FF_ROMAN.
VARIABLE_PITCH = 0x01
FF_ROMAN = 0x10
OEM_CHARSET = 0xFF
FW_NORMAL = 400


class Strike:
    """One font of the file: its cell height, ascent, glyphs (a dict from
    character code to (width, rows), rows being lists of 0/1 pixels, each
    row `width` long, `height` rows), and the header values that come from
    the source font."""

    def __init__(self, height, ascent, glyphs, points, resolution, copyright_text, source="", line=None):
        self.height = height
        self.ascent = ascent
        self.glyphs = glyphs
        self.points = points
        self.resolution = resolution
        self.copyright = copyright_text
        self.source = source
        self.line = height if line is None else line  # the source's line, before any cut
        self.face = FACE

    def width_of(self, code):
        g = self.glyphs.get(code) or self.glyphs[DEFAULT_CHAR]
        return g[0]

    @property
    def avg_width(self):
        return self.width_of(ord("X"))

    @property
    def max_width(self):
        return max(w for w, _ in self.glyphs.values())


def cell_of(glyph, ascent, height):
    """An X glyph in its cell: (width, rows)."""
    left = min(0, glyph.left)
    width = max(glyph.width, glyph.right) - left
    rows = [[0] * width for _ in range(height)]
    for r, row in enumerate(glyph.rows):
        y = ascent - glyph.ascent + r
        if 0 <= y < height:
            for x, bit in enumerate(row):
                if bit:
                    rows[y][glyph.left - left + x] = 1
    return width, rows


def strike_from_pcf(font, source="", cell=None):
    """The strike of an X font, in a cell of its line or, given `cell`, in
    one of that many rows, the rows above cut."""
    line = font.ascent + font.descent
    height = line if cell is None else cell
    if height <= 0 or height > 255:
        raise ValueError("%s: cell height %d" % (source, height))
    if height > line:
        raise ValueError("%s: a cell of %d rows is higher than the line, %d" % (source, height, line))
    ascent = height - font.descent
    if ascent <= 0:
        raise ValueError("%s: a cell of %d rows leaves nothing above the baseline" % (source, height))
    glyphs = {}
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        u = ord(bytes([code]).decode(CODE_PAGE))
        g = font.glyphs.get(u)
        if g is not None:
            glyphs[code] = cell_of(g, ascent, height)
    for needed in (DEFAULT_CHAR, BREAK_CHAR, ord("X")):
        if needed not in glyphs:
            raise ValueError("%s: no glyph for %r" % (source, chr(needed)))
    points = (font.properties.get("POINT_SIZE", height * 10) + 5) // 10
    resolution = font.properties.get("RESOLUTION_Y", 75)
    return Strike(height, ascent, glyphs, points, resolution, font.properties.get("COPYRIGHT", ""), source, line)


def _is_letter(code):
    u = bytes([code]).decode(CODE_PAGE)
    return (u.isascii() and u.isalnum()) or (not u.isascii() and u.isalpha() and u.islower())


# The characters whose ink a cut must leave whole: ASCII's letters and
# digits, code page 437's small letters with accents.
LETTERS = tuple(c for c in range(FIRST_CHAR, 0xA6) if _is_letter(c))


def letter_rows(font):
    """The rows from the top of the font's tallest letter (LETTERS) to the
    bottom of its deepest: what a cell of the font must hold."""
    above = below = 0
    for code in LETTERS:
        g = font.glyphs.get(ord(bytes([code]).decode(CODE_PAGE)))
        if g is not None and any(any(r) for r in g.rows):
            above = max(above, g.ascent)
            below = max(below, g.descent)
    return above + below


# --- FNT -----------------------------------------------------------------


def glyph_bits(width, rows):
    """Column-major bands of eight pixels, `height` bytes each."""
    out = bytearray()
    for band in range((width + 7) // 8):
        for row in rows:
            b = 0
            for i in range(8):
                x = band * 8 + i
                if x < width and row[x]:
                    b |= 0x80 >> i
            out.append(b)
    return bytes(out)


def fnt_header_fields(strike, version, size, face_offset, bits_offset):
    """The header's fields in order, as (struct format, value)."""
    width_bytes = sum((strike.width_of(c) + 7) // 8 for c in range(FIRST_CHAR, LAST_CHAR + 1))
    width_bytes += width_bytes & 1
    copyright_field = strike.copyright.encode("latin-1")[:59].ljust(60, b"\0")
    fields = [
        ("H", version),
        ("I", size),
        ("60s", copyright_field),
        ("H", 0),  # dfType: raster, bits in the file
        ("H", strike.points),
        ("H", strike.resolution),  # dfVertRes
        ("H", strike.resolution),  # dfHorizRes
        ("H", strike.ascent),
        ("H", 0),  # dfInternalLeading
        ("H", 0),  # dfExternalLeading
        ("B", 0),  # dfItalic
        ("B", 0),  # dfUnderline
        ("B", 0),  # dfStrikeOut
        ("H", FW_NORMAL),
        ("B", OEM_CHARSET),
        ("H", 0),  # dfPixWidth: 0 for variable pitch
        ("H", strike.height),
        ("B", VARIABLE_PITCH | FF_ROMAN),
        ("H", strike.avg_width),
        ("H", strike.max_width),
        ("B", FIRST_CHAR),
        ("B", LAST_CHAR),
        ("B", DEFAULT_CHAR - FIRST_CHAR),
        ("B", BREAK_CHAR - FIRST_CHAR),
        ("H", width_bytes),
        ("I", 0),  # dfDevice: none
        ("I", face_offset),
        ("I", 0),  # dfBitsPointer (set when loaded)
        ("I", bits_offset),
        ("B", 0),  # dfReserved
    ]
    if version == 0x300:
        fields += [
            ("I", DFF_PROPORTIONAL | DFF_1COLOR),
            ("H", 0),  # dfAspace
            ("H", 0),  # dfBspace
            ("H", 0),  # dfCspace
            ("I", 0),  # dfColorPointer
            ("16s", b"\0" * 16),
        ]
    return fields


def pack_fields(fields):
    return b"".join(struct.pack("<" + f, v) for f, v in fields)


def fnt(strike, version):
    """The font resource of one strike."""
    if version not in (0x200, 0x300):
        raise ValueError("FNT version %X" % version)
    header_size = FNT2_HEADER if version == 0x200 else FNT3_HEADER
    entry = "HH" if version == 0x200 else "HI"
    count = LAST_CHAR - FIRST_CHAR + 2
    table_size = count * struct.calcsize("<" + entry)
    bits_offset = header_size + table_size

    bitmaps = bytearray()
    placed = {}
    entries = []
    default_bits = None
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        g = strike.glyphs.get(code)
        key = code if g is not None else DEFAULT_CHAR
        if key not in placed:
            w, rows = strike.glyphs[key]
            placed[key] = (w, bits_offset + len(bitmaps))
            bitmaps += glyph_bits(w, rows)
        entries.append(placed[key])
        if code == DEFAULT_CHAR:
            default_bits = placed[key]
    # The entry after the last character: the "absolute space", as wide as
    # the break character.  It has a bitmap of its own (blank).
    space_w = strike.width_of(BREAK_CHAR)
    entries.append((space_w, bits_offset + len(bitmaps)))
    bitmaps += bytes(((space_w + 7) // 8) * strike.height)
    assert default_bits is not None

    face_offset = bits_offset + len(bitmaps)
    face = strike.face.encode("ascii") + b"\0"
    size = face_offset + len(face)
    if version == 0x200 and size > 0xFFFF:
        raise ValueError("a version 2.0 font holds at most 64 KB, this one needs %d bytes" % size)
    header = pack_fields(fnt_header_fields(strike, version, size, face_offset, bits_offset))
    assert len(header) == header_size, len(header)
    table = b"".join(struct.pack("<" + entry, w, o) for w, o in entries)
    return header + table + bytes(bitmaps) + face


def font_dir_entry(resource, ordinal):
    """The font directory's record of one font: its ordinal, the first 113
    bytes of its header (up to and with dfFace, and dfBitsPointer's place
    as a reserved field), the device name and the face name."""
    fixed = bytearray(resource[:FONTDIRENTRY])
    fixed[109:113] = b"\0\0\0\0"
    (face_offset,) = struct.unpack_from("<I", resource, 105)
    face = resource[face_offset:resource.index(b"\0", face_offset) + 1]
    return struct.pack("<H", ordinal) + bytes(fixed) + b"\0" + face


# --- NE --------------------------------------------------------------------

DOS_MESSAGE = b"This file holds Windows raster fonts; it is no DOS program.\r\n$"


def dos_stub(notice=b""):
    """The MZ header (64 bytes) and a program that prints DOS_MESSAGE and
    ends with exit code 1:
        push cs / pop ds / mov dx, msg / mov ah, 09h / int 21h /
        mov ax, 4C01h / int 21h / msg
    The fonts' copyright and permission notice (`notice`, text) follows
    the message, so that every copy of the file carries it."""
    code = b"\x0e\x1f\xba" + struct.pack("<H", 14) + b"\xb4\x09\xcd\x21\xb8\x01\x4c\xcd\x21"
    assert len(code) == 14
    image = code + DOS_MESSAGE
    if notice:
        image += b"\r\n" + notice.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n") + b"\x1a"
    image += b"\0" * (-len(image) % 16)
    total = 64 + len(image)
    header = struct.pack(
        "<2s13H",
        b"MZ",
        total % 512,  # bytes in the last page
        (total + 511) // 512,  # pages
        0,  # relocations
        4,  # header paragraphs
        0x10,  # minimum extra paragraphs (the stack)
        0xFFFF,  # maximum
        0,  # SS
        len(image) + 0x100,  # SP
        0,  # checksum
        0,  # IP
        0,  # CS
        0x40,  # relocation table offset: 40h or more marks a new-style header
        0,  # overlay
    )
    header += b"\0" * (0x3C - len(header))
    return header, image


def ne_file(resources, notice=b"", module="TMSRMN", description="FONTRES 100,96,96 : Tms Rmn"):
    """The whole .FON file around a list of FNT resources."""
    mz, stub = dos_stub(notice)
    ne_at = 64 + len(stub)
    align = 1 << ALIGN_SHIFT

    # Tables behind the 64-byte NE header, offsets relative to it.
    seg_table = b""
    dir_body = struct.pack("<H", len(resources)) + b"".join(
        font_dir_entry(r, i + 1) for i, r in enumerate(resources))

    def res_table(offsets):
        t = struct.pack("<H", ALIGN_SHIFT)
        names_at = 2 + 8 + 12 + 8 + 12 * len(resources) + 2
        # The font directory is named "FONTDIR", the fonts numbered from 1.
        t += struct.pack("<HHI", 0x8000 | RT_FONTDIR, 1, 0)
        off, length = offsets[0]
        t += struct.pack("<HHHHI", off, length, 0x0C50, names_at, 0)
        t += struct.pack("<HHI", 0x8000 | RT_FONT, len(resources), 0)
        for i, (off, length) in enumerate(offsets[1:]):
            t += struct.pack("<HHHHI", off, length, 0x1C30, 0x8000 | (i + 1), 0)
        t += struct.pack("<H", 0)
        assert len(t) == names_at
        t += bytes([7]) + b"FONTDIR" + b"\0"
        return t

    resident = bytes([len(module)]) + module.encode("ascii") + struct.pack("<H", 0) + b"\0"
    modref = b""
    imported = b"\0"
    entry = b"\0\0"
    nonresident = bytes([len(description)]) + description.encode("ascii") + struct.pack("<H", 0) + b"\0"

    bodies = [dir_body] + list(resources)
    # The offsets depend on the table sizes only, which do not depend on
    # the offsets' values: lay out once with zeros, then for real.
    placeholder = res_table([(0, 0)] * len(bodies))
    tables_size = 64 + len(seg_table) + len(placeholder) + len(resident) + len(modref) + len(imported) + len(entry)
    nonres_at = ne_at + tables_size
    pos = nonres_at + len(nonresident)
    offsets = []
    for b in bodies:
        pos += -pos % align
        length = (len(b) + align - 1) // align
        if pos // align > 0xFFFF or length > 0xFFFF:
            raise ValueError("the resources do not fit the resource table's 16-bit fields")
        offsets.append((pos // align, length))
        pos += length * align
    rtab = res_table(offsets)

    seg_at = 64
    rsrc_at = seg_at + len(seg_table)
    resident_at = rsrc_at + len(rtab)
    modref_at = resident_at + len(resident)
    imported_at = modref_at + len(modref)
    entry_at = imported_at + len(imported)
    ne = struct.pack(
        "<2sBBHHIHHHHIIHHHHHHHHIHHHBBHHHH",
        b"NE",
        5, 10,  # linker version
        entry_at, len(entry),
        0,  # CRC
        0x8000,  # a library module
        0,  # automatic data segment
        0, 0,  # heap, stack
        0, 0,  # CS:IP, SS:SP
        0,  # segments
        0,  # module references
        len(nonresident),
        seg_at, rsrc_at, resident_at, modref_at, imported_at,
        nonres_at,
        0,  # movable entry points
        ALIGN_SHIFT,
        0,  # resource segments
        2,  # target: Windows
        0,
        0, 0,  # fast-load area
        0,  # code swap area
        0x030A,  # expected Windows version 3.10
    )
    assert len(ne) == 64, len(ne)
    out = bytearray(mz + struct.pack("<I", ne_at) + stub)
    assert len(out) == ne_at
    out += ne + seg_table + rtab + resident + modref + imported + entry
    assert len(out) == nonres_at, (len(out), nonres_at)
    out += nonresident
    for (off, length), b in zip(offsets, bodies):
        out += b"\0" * (off * align - len(out))
        out += b + b"\0" * (length * align - len(b))
    return bytes(out)


# --- HZTUNE's font file -----------------------------------------------------


class Source:
    """A font that HZTUNE's strikes may be made of: its line (ascent +
    descent), its nominal size in pixels (None when it does not say), the
    rows its letters need (letter_rows), a name and the font."""

    def __init__(self, line, pixel_size, letters, name, font=None):
        self.line = line
        self.pixel_size = pixel_size
        self.letters = letters
        self.name = name
        self.font = font

    def __repr__(self):
        return "Source(%r)" % self.name


def choose_sources(sources, targets):
    """For each target cell height h, (source, cell height): the h-pixel
    font whose letters fit h rows, in a cell of h rows (or of its line,
    when that is lower), the one whose line is nearest h when there are
    several, then the one listed first; when there is none, the source
    whose line is nearest h, in a cell of its line, at equal distance the
    taller, at equal line the one listed first.  Two targets that come to
    the same source are an error: each strike is a different size."""
    if not sources:
        raise ValueError("no source fonts")
    order = range(len(sources))
    chosen = []
    for t in targets:
        typed = [i for i in order if sources[i].pixel_size == t and sources[i].letters <= t]
        if typed:
            src = sources[min(typed, key=lambda i: (abs(sources[i].line - t), i))]
            cell = min(src.line, t)
        else:
            src = sources[min(order, key=lambda i: (abs(sources[i].line - t), -sources[i].line, i))]
            cell = src.line
        if any(src is c for c, _ in chosen):
            raise ValueError("cell heights %d and another target both come to %s" % (t, src.name))
        chosen.append((src, cell))
    return chosen


def hztune_strikes(font_dirs=X11_FONT_DIRS, targets=HZTUNE_HEIGHTS):
    sources = []
    for d in font_dirs:
        for path in sorted(glob.glob(os.path.join(d, TIMES_ROMAN))):
            font = pcf.read(path)
            pixel_size = font.properties.get("PIXEL_SIZE")
            sources.append(Source(font.ascent + font.descent, pixel_size if isinstance(pixel_size, int) else None,
                                  letter_rows(font), path, font))
    if not sources:
        raise ValueError("no Times Roman fonts (%s) in %s" % (TIMES_ROMAN, ", ".join(font_dirs)))
    strikes = [strike_from_pcf(s.font, s.name, cell) for s, cell in choose_sources(sources, targets)]
    return sorted(strikes, key=lambda s: s.height)


def write_atomically(path, data):
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    p = argparse.ArgumentParser(description="Windows raster font files from X11 PCF fonts")
    sub = p.add_subparsers(dest="command", required=True)
    h = sub.add_parser("hztune", help="HZTUNE's font file")
    h.add_argument("out")
    h.add_argument("--fnt-version", type=int, choices=(2, 3), default=3)
    h.add_argument("--fonts", nargs="+", default=list(X11_FONT_DIRS))
    c = sub.add_parser("convert", help="one strike per source font")
    c.add_argument("out")
    c.add_argument("--face", required=True)
    c.add_argument("--fnt-version", type=int, choices=(2, 3), default=3)
    c.add_argument("sources", nargs="+")
    a = p.parse_args(argv)
    version = 0x100 * a.fnt_version
    try:
        notice = b""
        if a.command == "hztune":
            strikes = hztune_strikes(a.fonts)
            face = FACE
            with open(NOTICE, "rb") as f:
                notice = f.read()
            first = [line for line in notice.decode("ascii").splitlines() if line.startswith("Copyright")][0]
            for s in strikes:
                s.copyright = first
        else:
            strikes = [strike_from_pcf(pcf.read(s), s) for s in a.sources]
            face = a.face
        for s in strikes:
            s.face = face
        data = ne_file([fnt(s, version) for s in strikes], notice)
    except (ValueError, pcf.PcfError, OSError) as e:
        print("mkfon: %s" % e, file=sys.stderr)
        return 1
    write_atomically(a.out, data)
    for s in strikes:
        cut = ", its line of %d rows cut" % s.line if s.line != s.height else ""
        print("mkfon: %s: \"%s\" cell height %d, average width %d, from %s%s"
              % (a.out, face, s.height, s.avg_width,
                 os.path.join(os.path.basename(os.path.dirname(s.source)), os.path.basename(s.source)), cut))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
