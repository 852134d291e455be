"""Reader of X11 PCF bitmap fonts (the .pcf and .pcf.gz files of the X font
packages): the properties, the font's ascent and descent, and every encoded
glyph as its metrics and rows of pixels.

A PCF file is a table of contents followed by tables.  Each table starts
with its own format word, which says the byte order of its numbers
(bit 2 set: most significant byte first), the bit order of bitmap bytes
(bit 3 set: most significant bit leftmost), the padding of a bitmap row
(bits 0-1: rows padded to 1, 2, 4 or 8 bytes), the unit in which bitmap
bytes are swapped (bits 4-5) and, for metrics, whether they are stored in
five bytes each (bit 8).
"""

import gzip
import struct

PROPERTIES = 1 << 0
ACCELERATORS = 1 << 1
METRICS = 1 << 2
BITMAPS = 1 << 3
INK_METRICS = 1 << 4
BDF_ENCODINGS = 1 << 5
SWIDTHS = 1 << 6
GLYPH_NAMES = 1 << 7
BDF_ACCELERATORS = 1 << 8

FORMAT_MASK = 0xFFFFFF00
DEFAULT_FORMAT = 0x00000000
INKBOUNDS = 0x00000200
ACCEL_W_INKBOUNDS = 0x00000100
COMPRESSED_METRICS = 0x00000100

NO_GLYPH = 0xFFFF


class PcfError(Exception):
    pass


class Glyph:
    """One glyph: the advance width, the bearings of its ink box (left
    bearing from the origin to the box's left edge, right bearing to its
    right edge), its ascent above and descent below the baseline, and its
    rows from the top of the box down, each a list of 0/1 pixels from the
    left bearing to the right bearing."""

    def __init__(self, width, left, right, ascent, descent, rows):
        self.width = width
        self.left = left
        self.right = right
        self.ascent = ascent
        self.descent = descent
        self.rows = rows


class Font:
    def __init__(self):
        self.properties = {}
        self.ascent = 0
        self.descent = 0
        self.default_char = NO_GLYPH
        self.glyphs = {}  # encoding -> Glyph


class _Table:
    def __init__(self, data, offset, size, name):
        # The table of contents may give a table more room than the file
        # holds after it (the accelerator tables of some X fonts); what is
        # read of it must still be there.
        if offset + 4 > len(data) or size < 4:
            raise PcfError("table %s lies outside the file" % name)
        size = min(size, len(data) - offset)
        self.data = data
        self.pos = offset
        self.end = offset + size
        self.name = name
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.pos += 4
        self.order = ">" if self.format & 4 else "<"

    def take(self, fmt):
        size = struct.calcsize(self.order + fmt)
        if self.pos + size > self.end:
            raise PcfError("table %s ends early" % self.name)
        v = struct.unpack_from(self.order + fmt, self.data, self.pos)
        self.pos += size
        return v

    def one(self, fmt):
        return self.take(fmt)[0]

    def bytes(self, n):
        if self.pos + n > self.end:
            raise PcfError("table %s ends early" % self.name)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b


def _metrics(t, compressed):
    if compressed:
        lsb, rsb, width, ascent, descent = (v - 0x80 for v in t.take("5B"))
    else:
        lsb, rsb, width, ascent, descent, _attr = t.take("5hH")
    return lsb, rsb, width, ascent, descent


def read(path):
    """The font in `path` (gzip-compressed when it ends in .gz)."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    return parse(data)


def parse(data):
    if data[:4] != b"\x01fcp":
        raise PcfError("not a PCF file")
    (count,) = struct.unpack_from("<I", data, 4)
    toc = {}
    for i in range(count):
        if 8 + 16 * (i + 1) > len(data):
            raise PcfError("table of contents ends early")
        kind, fmt, size, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        toc[kind] = (offset, size)
    for needed, name in ((METRICS, "metrics"), (BITMAPS, "bitmaps"), (BDF_ENCODINGS, "encodings")):
        if needed not in toc:
            raise PcfError("no %s table" % name)

    font = Font()
    if PROPERTIES in toc:
        t = _Table(data, *toc[PROPERTIES], "properties")
        n = t.one("I")
        props = [t.take("IbI") for _ in range(n)]
        pad = (4 - (n & 3)) & 3
        t.bytes(pad)
        strings_size = t.one("I")
        strings = t.bytes(strings_size)

        def string_at(o):
            end = strings.index(b"\0", o)
            return strings[o:end].decode("latin-1")

        for name_off, is_string, value in props:
            font.properties[string_at(name_off)] = string_at(value) if is_string else value

    accel = toc.get(BDF_ACCELERATORS, toc.get(ACCELERATORS))
    if accel:
        t = _Table(data, *accel, "accelerators")
        t.take("8B")  # noOverlap .. padding
        font.ascent, font.descent = t.take("ii")
    else:
        font.ascent = font.properties.get("FONT_ASCENT", 0)
        font.descent = font.properties.get("FONT_DESCENT", 0)

    t = _Table(data, *toc[METRICS], "metrics")
    compressed = t.format & FORMAT_MASK == COMPRESSED_METRICS
    n = t.one("H") if compressed else t.one("I")
    metrics = [_metrics(t, compressed) for _ in range(n)]

    t = _Table(data, *toc[BITMAPS], "bitmaps")
    nb = t.one("I")
    if nb != n:
        raise PcfError("%d bitmaps for %d glyphs" % (nb, n))
    offsets = t.take("%dI" % nb)
    sizes = t.take("4I")
    pad_index = t.format & 3
    unit_index = (t.format >> 4) & 3
    msbit = bool(t.format & 8)
    msbyte = bool(t.format & 4)
    bits = t.bytes(sizes[pad_index])
    pad = 1 << pad_index
    unit = 1 << unit_index

    def rows_of(i):
        lsb, rsb, _w, ascent, descent = metrics[i]
        w = rsb - lsb
        h = ascent + descent
        stride = (w + 8 * pad - 1) // (8 * pad) * pad if w > 0 else 0
        start = offsets[i]
        if start + stride * h > len(bits):
            raise PcfError("glyph %d's bitmap lies outside the table" % i)
        rows = []
        for r in range(h):
            raw = bytearray(bits[start + r * stride:start + (r + 1) * stride])
            # Bytes swapped within each unit when the byte order is not the
            # bit order's natural one.
            if unit > 1 and msbyte != msbit:
                for u in range(0, len(raw), unit):
                    raw[u:u + unit] = raw[u:u + unit][::-1]
            row = []
            for x in range(w):
                b = raw[x >> 3]
                bit = (b >> (7 - (x & 7))) & 1 if msbit else (b >> (x & 7)) & 1
                row.append(bit)
            rows.append(row)
        return rows

    t = _Table(data, *toc[BDF_ENCODINGS], "encodings")
    min2, max2, min1, max1, default = t.take("5H")
    font.default_char = default
    cols = max2 - min2 + 1
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            idx = t.one("H")
            if idx == NO_GLYPH:
                continue
            if idx >= n:
                raise PcfError("encoding %04X names glyph %d of %d" % (b1 << 8 | b2, idx, n))
            lsb, rsb, width, ascent, descent = metrics[idx]
            font.glyphs[b1 << 8 | b2] = Glyph(width, lsb, rsb, ascent, descent, rows_of(idx))
    del cols
    return font
