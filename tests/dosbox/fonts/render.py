#!/usr/bin/env python3
"""What FONTPRB.EXE should report and draw for a font file, worked out here
from the file on its own (MZ, NE resource table, FNT glyph tables), for the
DOSBox font case.

    render.py FONTFILE info     the lines FONTPRB prints about the fonts
                                (the selections excepted)
    render.py FONTFILE PLANES   writes the planes FONTPRB reads back
"""

import struct
import sys

sys.dont_write_bytecode = True

SAMPLE = b"Tms Rmn: AaWg 0123 \x81\x9a?"
COLOUR = 14


def fonts_of(data):
    ne = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[:2] == b"MZ" and data[ne:ne + 2] == b"NE"
    rt = ne + struct.unpack_from("<H", data, ne + 0x24)[0]
    shift = struct.unpack_from("<H", data, rt)[0]
    pos = rt + 2
    fonts = []
    while True:
        type_id, count = struct.unpack_from("<HH", data, pos)
        if type_id == 0:
            break
        pos += 8
        for _ in range(count):
            off, length = struct.unpack_from("<HH", data, pos)
            pos += 12
            if type_id == 0x8008:
                fonts.append(Font(data[off << shift:(off + length) << shift]))
    return fonts


class Font:
    def __init__(self, r):
        self.version, = struct.unpack_from("<H", r, 0)
        self.height, = struct.unpack_from("<H", r, 88)
        self.avg_width, = struct.unpack_from("<H", r, 91)
        self.first, self.last, default = r[95], r[96], r[97]
        self.default = self.first + default
        face, = struct.unpack_from("<I", r, 105)
        self.face = r[face:r.index(b"\0", face)].decode("latin-1")
        table = 118 if self.version == 0x200 else 148
        self.glyphs = {}
        for i in range(self.last - self.first + 1):
            if self.version == 0x200:
                w, o = struct.unpack_from("<HH", r, table + 4 * i)
            else:
                w, o = struct.unpack_from("<HI", r, table + 6 * i)
            self.glyphs[self.first + i] = (w, r[o:o + (w + 7) // 8 * self.height])

    def glyph(self, c):
        return self.glyphs.get(c) or self.glyphs[self.default]

    def width(self, text):
        return sum(self.glyph(c)[0] for c in text)


def planes(fonts):
    rows = sum(f.height for f in fonts)
    screen = [[0] * 640 for _ in range(rows)]
    y = 0
    for i, f in enumerate(fonts):
        x = 3 + i
        for c in SAMPLE:
            w, bits = f.glyph(c)
            for px in range(w):
                band, bit = divmod(px, 8)
                for r in range(f.height):
                    if bits[band * f.height + r] & (0x80 >> bit) and 0 <= x + px < 640:
                        screen[y + r][x + px] = COLOUR
            x += w
        y += f.height
    out = bytearray()
    for plane in range(4):
        for row in screen:
            for b in range(80):
                v = 0
                for k in range(8):
                    if row[b * 8 + k] >> plane & 1:
                        v |= 0x80 >> k
                out.append(v)
    return bytes(out), rows


def main(argv):
    with open(argv[1], "rb") as f:
        fonts = fonts_of(f.read())
    if argv[2] == "info":
        print("registered: %d" % len(fonts))
        for i, f in enumerate(fonts):
            print("font %d: %s %dx%d %04X" % (i, f.face, f.height, f.avg_width, f.version))
        print("planes: written %d rows" % planes(fonts)[1])
        print("pen: moved by the widths")
        for i, f in enumerate(fonts):
            print("width %d: %d" % (i, f.width(SAMPLE)))
        print("memory: ok")
    else:
        with open(argv[2], "wb") as f:
            f.write(planes(fonts)[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
