"""Tests of the font converter (mkfon.py, pcf.py), run by ctest.

The PCF reader is checked against bdftopcf (Debian's xfonts-utils), which
writes a font given as BDF text in every byte order, bit order, padding
and unit the format has.  The .FON writer is checked against fontforge
(fontforge-nox), which reads the written file on its own and exports each
strike as BDF again: every glyph must come back as the converter placed it
in its cell.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkfon  # noqa: E402
import pcf  # noqa: E402

# A small font: ascent 8, descent 2.  "f" reaches past its advance on the
# right, "j" left of its origin, "Å" and "é" above the font's ascent, "W" is
# three bands wide, U+2500 is code page 437's C4h, U+20AC is not in code
# page 437.
GLYPHS = [
    # name, code, dwidth, (bbx w, h, xoff, yoff), rows
    ("space", 0x20, 3, (1, 1, 0, 0), ["."]),
    ("question", 0x3F, 5, (4, 7, 0, 0), [".##.", "#..#", "...#", "..#.", ".#..", "....", ".#.."]),
    ("A", 0x41, 6, (5, 7, 0, 0), ["..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", "#...#"]),
    ("W", 0x57, 18, (17, 6, 0, 0), ["#.......#.......#", "#.......#.......#", ".#.....#.#.....#.",
                                    ".#....#...#....#.", "..#..#.....#..#..", "...##.......##..."]),
    ("X", 0x58, 8, (7, 8, 0, 0), ["#.....#", ".#...#.", "..#.#..", "...#...", "...#...", "..#.#..",
                                  ".#...#.", "#.....#"]),
    ("f", 0x66, 4, (6, 8, 0, 0), ["...###", "..#...", "..#...", "#####.", "..#...", "..#...", "..#...",
                                  "..#..."]),
    ("g", 0x67, 5, (5, 6, 0, -2), [".####", "#...#", "#...#", ".####", "....#", "####."]),
    ("j", 0x6A, 3, (4, 10, -2, -2), ["...#", "....", "...#", "...#", "...#", "...#", "...#", "...#",
                                     "#..#", ".##."]),
    ("Aring", 0xC5, 6, (5, 10, 0, 0), ["..#..", ".#.#.", "..#..", "..#..", ".#.#.", "#...#", "#####",
                                       "#...#", "#...#", "#...#"]),
    ("eacute", 0xE9, 5, (4, 9, 0, 0), ["..#.", ".#..", "....", ".##.", "#..#", "####", "#...", "#..#",
                                       ".##."]),
    ("boxh", 0x2500, 6, (6, 1, 0, 3), ["######"]),
    ("euro", 0x20AC, 6, (5, 5, 0, 1), ["..###", ".#...", "####.", ".#...", "..###"]),
]
ASCENT, DESCENT = 8, 2


def bdf_text():
    out = ["STARTFONT 2.1", "FONT -test-test face-medium-r-normal--10-100-75-75-p-60-iso10646-1",
           "SIZE 10 75 75", "FONTBOUNDINGBOX 17 12 -2 -2", "STARTPROPERTIES 7",
           "FONT_ASCENT %d" % ASCENT, "FONT_DESCENT %d" % DESCENT, "POINT_SIZE 100", "PIXEL_SIZE 10",
           "RESOLUTION_Y 75",
           'COPYRIGHT "test glyphs"', "DEFAULT_CHAR 63", "ENDPROPERTIES", "CHARS %d" % len(GLYPHS)]
    for name, code, dwidth, (w, h, xo, yo), rows in GLYPHS:
        out += ["STARTCHAR " + name, "ENCODING %d" % code, "SWIDTH 500 0", "DWIDTH %d 0" % dwidth,
                "BBX %d %d %d %d" % (w, h, xo, yo), "BITMAP"]
        for r in rows:
            bits = "".join("1" if c == "#" else "0" for c in r)
            bits += "0" * (-len(bits) % 8)
            out.append("%0*X" % (len(bits) // 4, int(bits, 2)))
        out.append("ENDCHAR")
    out.append("ENDFONT")
    return "\n".join(out) + "\n"


def parse_bdf(text):
    """BDF glyphs by encoding: dwidth and the set of ink pixels as (x, y)
    from the origin, y up; and the font's properties."""
    props = {}
    glyphs = {}
    lines = iter(text.splitlines())
    for line in lines:
        m = re.match(r"(FONT_ASCENT|FONT_DESCENT|FAMILY_NAME|COPYRIGHT) (.*)", line)
        if m:
            props[m.group(1)] = m.group(2).strip('"')
        if line.startswith("STARTCHAR"):
            enc = dwidth = None
            bbx = None
            ink = set()
            for line in lines:
                if line.startswith("ENCODING"):
                    enc = int(line.split()[1])
                elif line.startswith("DWIDTH"):
                    dwidth = int(line.split()[1])
                elif line.startswith("BBX"):
                    bbx = [int(v) for v in line.split()[1:]]
                elif line == "BITMAP":
                    w, h, xo, yo = bbx
                    for j in range(h):
                        row = next(lines)
                        v = int(row, 16)
                        nbits = len(row) * 4
                        for i in range(w):
                            if v >> (nbits - 1 - i) & 1:
                                ink.add((xo + i, yo + h - 1 - j))
                elif line == "ENDCHAR":
                    glyphs[enc] = (dwidth, ink)
                    break
    return props, glyphs


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, **kw)


def u16(data, at):
    return data[at] | data[at + 1] << 8


def fnt_resources(data):
    """The font resources of a .FON file, as the NE resource table gives them."""
    ne = int.from_bytes(data[0x3C:0x40], "little")
    pos = ne + u16(data, ne + 0x24)
    shift = u16(data, pos)
    pos += 2
    out = []
    while u16(data, pos):
        kind, count = u16(data, pos), u16(data, pos + 2)
        pos += 8
        for _ in range(count):
            if kind == 0x8000 | mkfon.RT_FONT:
                at = u16(data, pos) << shift
                out.append(data[at:at + int.from_bytes(data[at + 2:at + 6], "little")])
            pos += 12
    return out


def header_facts(resource):
    """What a font resource's header says of its strike, and what its glyph
    table shows: (cell height, ascent, average width, maximum width, pixel
    width, pitch bit), the glyph table's widths by code."""
    version = u16(resource, 0)
    first, last = resource[95], resource[96]
    entry = 4 if version == 0x200 else 6
    table = mkfon.FNT2_HEADER if version == 0x200 else mkfon.FNT3_HEADER
    widths = {first + i: u16(resource, table + entry * i) for i in range(last - first + 1)}
    fields = (u16(resource, 88), u16(resource, 74), u16(resource, 91), u16(resource, 93), u16(resource, 86),
              resource[90] & 1)
    return fields, widths


def fontforge_bdfs(fon_path, out_dir):
    """fontforge's reading of a .FON file: each strike exported as BDF."""
    script = ("import fontforge, sys\n"
              "f = fontforge.open(sys.argv[1])\n"
              "f.generate(sys.argv[2] + '/strike.', bitmap_type='bdf')\n")
    run(["fontforge", "-quiet", "-lang=py", "-c", script, fon_path, out_dir])
    found = []
    for name in sorted(os.listdir(out_dir)):
        if name.endswith(".bdf"):
            with open(os.path.join(out_dir, name), encoding="latin-1") as f:
                found.append(parse_bdf(f.read()))
    return found


class Fixture(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.bdf = os.path.join(self.dir, "test.bdf")
        with open(self.bdf, "w") as f:
            f.write(bdf_text())

    def tearDown(self):
        self.tmp.cleanup()

    def pcf_with(self, options, name="test.pcf"):
        out = os.path.join(self.dir, name)
        run(["bdftopcf"] + options + ["-o", out, self.bdf])
        return out


class PcfReader(Fixture):
    # (bdftopcf's -p8 writes rows of one byte under a format word that
    # says so, but not the rows' bytes: it is left out.)
    FORMATS = [
        [], ["-p1"], ["-p2"], ["-p4"], ["-u2"], ["-u4"], ["-l"], ["-m"], ["-L"], ["-M"],
        ["-l", "-L", "-u4", "-p4"], ["-m", "-L", "-u2", "-p2"], ["-l", "-M", "-u4", "-p4"],
        ["-l", "-M", "-u2", "-p4"], ["-m", "-M", "-u4", "-p4"], ["-t"], ["-i"],
    ]

    def test_every_format_gives_the_bdf_glyphs(self):
        _, want = parse_bdf(bdf_text())
        for opts in self.FORMATS:
            with self.subTest(options=" ".join(opts)):
                font = pcf.read(self.pcf_with(opts))
                self.assertEqual(font.ascent, ASCENT)
                self.assertEqual(font.descent, DESCENT)
                self.assertEqual(font.properties["POINT_SIZE"], 100)
                self.assertEqual(font.properties["COPYRIGHT"], "test glyphs")
                self.assertEqual(sorted(font.glyphs), sorted(want))
                for code, (dwidth, ink) in want.items():
                    g = font.glyphs[code]
                    got = {(g.left + x, g.ascent - 1 - r) for r, row in enumerate(g.rows) for x, b in enumerate(row) if b}
                    self.assertEqual(g.width, dwidth, hex(code))
                    self.assertEqual(got, ink, hex(code))

    def test_compressed_file(self):
        path = self.pcf_with([])
        run(["gzip", "-k", path])
        self.assertEqual(sorted(pcf.read(path + ".gz").glyphs), sorted(pcf.read(path).glyphs))

    def test_damaged_files_are_refused(self):
        data = read_bytes(self.pcf_with([]))
        for name, bad in [("not PCF", b"BDF" + data[3:]), ("cut in the table of contents", data[:20]),
                          ("cut in a table", data[:len(data) // 2])]:
            with self.subTest(name):
                with self.assertRaises((pcf.PcfError, IndexError, ValueError)):
                    pcf.parse(bad)


class Cells(Fixture):
    def strike(self):
        return mkfon.strike_from_pcf(pcf.read(self.pcf_with([])), "test.pcf")

    def test_glyphs_in_their_cells(self):
        s = self.strike()
        self.assertEqual((s.height, s.ascent), (ASCENT + DESCENT, ASCENT))
        _, bdf = parse_bdf(bdf_text())
        cases = [
            # code page 437 code, unicode, cell width, x of the origin in the cell
            (0x41, 0x41, 6, 0),   # as it is
            (0x57, 0x57, 18, 0),  # three bands
            (0x66, 0x66, 6, 0),   # ink past the advance: widened on the right
            (0x6A, 0x6A, 5, 2),   # ink left of the origin: widened on the left
            (0x67, 0x67, 5, 0),   # below the baseline
            (0xC4, 0x2500, 6, 0),  # a box-drawing line
        ]
        for code, uni, width, origin in cases:
            with self.subTest(hex(code)):
                w, rows = s.glyphs[code]
                self.assertEqual(w, width)
                self.assertEqual(len(rows), s.height)
                got = {(x - origin, ASCENT - 1 - r) for r, row in enumerate(rows) for x, b in enumerate(row) if b}
                self.assertEqual(got, bdf[uni][1])

    def test_rows_above_the_ascent_are_cut(self):
        s = self.strike()
        _, bdf = parse_bdf(bdf_text())
        w, rows = s.glyphs[0x8F]  # Å
        got = {(x, ASCENT - 1 - r) for r, row in enumerate(rows) for x, b in enumerate(row) if b}
        self.assertEqual(got, {(x, y) for x, y in bdf[0xC5][1] if y < ASCENT})
        self.assertLess(len(got), len(bdf[0xC5][1]))

    def test_characters_the_font_lacks_are_left_to_the_default(self):
        s = self.strike()
        self.assertNotIn(0xB0, s.glyphs)  # ░ is not in the font
        self.assertNotIn(0x42, s.glyphs)
        self.assertEqual(s.width_of(0x42), s.width_of(ord("?")))
        self.assertEqual(s.avg_width, 8)  # the width of "X"

    def test_a_lower_cell_cuts_the_rows_above(self):
        font = pcf.read(self.pcf_with([]))
        full = mkfon.strike_from_pcf(font)
        for cell in (10, 9, 3):
            with self.subTest(cell=cell):
                s = mkfon.strike_from_pcf(font, "test.pcf", cell)
                self.assertEqual((s.height, s.ascent, s.line), (cell, cell - DESCENT, ASCENT + DESCENT))
                self.assertEqual(sorted(s.glyphs), sorted(full.glyphs))
                for code, (w, rows) in s.glyphs.items():
                    # The same pixels from the baseline, up to the cell's top.
                    fw, frows = full.glyphs[code]
                    self.assertEqual(w, fw, hex(code))
                    self.assertEqual(len(rows), cell)
                    ink = {(x, s.ascent - 1 - r) for r, row in enumerate(rows) for x, b in enumerate(row) if b}
                    want = {(x, ASCENT - 1 - r) for r, row in enumerate(frows) for x, b in enumerate(row) if b}
                    self.assertEqual(ink, {(x, y) for x, y in want if y < s.ascent}, hex(code))
        for cell in (ASCENT + DESCENT + 1, DESCENT, 0):
            with self.subTest(refused=cell):
                with self.assertRaises(ValueError):
                    mkfon.strike_from_pcf(font, "test.pcf", cell)

    def test_the_rows_the_letters_need(self):
        # Small letters with accents count (é reaches 9 above the
        # baseline), the accents of capitals do not (Å reaches 10); g and j
        # go 2 below.
        with open(self.bdf) as f:
            text = f.read()
        cases = [("as it is", text, 11), ("without é", text.replace("ENCODING 233\n", "ENCODING 256\n"), 10),
                 ("without é, j and g", text.replace("ENCODING 233\n", "ENCODING 256\n")
                  .replace("ENCODING 106\n", "ENCODING 257\n").replace("ENCODING 103\n", "ENCODING 258\n"), 8)]
        for what, bdf, rows in cases:
            with self.subTest(what):
                with open(self.bdf, "w") as f:
                    f.write(bdf)
                self.assertEqual(mkfon.letter_rows(pcf.read(self.pcf_with([], what.replace(" ", "_") + ".pcf"))),
                                 rows)

    def test_letters_are_ascii_letters_digits_and_small_accented_letters(self):
        for code, letter in [(ord("a"), True), (ord("Z"), True), (ord("0"), True), (0x82, True),  # é
                             (0xA4, True),  # ñ
                             (0x8F, False),  # Å
                             (ord("$"), False), (ord(" "), False), (0xEB, False),  # δ
                             (0xE1, False)]:  # ß, past the accented letters
            with self.subTest(hex(code)):
                self.assertEqual(code in mkfon.LETTERS, letter)

    def test_a_font_without_the_default_character_is_refused(self):
        with open(self.bdf) as f:
            text = f.read()
        with open(self.bdf, "w") as f:
            f.write(text.replace("ENCODING 63\n", "ENCODING 64\n"))
        with self.assertRaises(ValueError):
            self.strike()


class FonFile(Fixture):
    def convert(self, version):
        out = os.path.join(self.dir, "T%d.FON" % version)
        self.assertEqual(mkfon.main(["convert", out, "--face", "Test Face", "--fnt-version", str(version),
                                     self.pcf_with([])]), 0)
        return out

    def test_fontforge_reads_every_glyph_back(self):
        strike = mkfon.strike_from_pcf(pcf.read(self.pcf_with([])))
        for version in (2, 3):
            with self.subTest(version=version):
                path = self.convert(version)
                exported = os.path.join(self.dir, "ff%d" % version)
                os.mkdir(exported)
                bdfs = fontforge_bdfs(path, exported)
                self.assertEqual(len(bdfs), 1)
                props, glyphs = bdfs[0]
                self.assertEqual(props["FAMILY_NAME"], "Test Face")
                self.assertEqual(int(props["FONT_ASCENT"]), ASCENT)
                self.assertEqual(int(props["FONT_DESCENT"]), DESCENT)
                self.assertEqual(sorted(glyphs), list(range(0x20, 0x100)))
                for code in range(0x20, 0x100):
                    w, rows = strike.glyphs.get(code) or strike.glyphs[ord("?")]
                    ink = {(x, ASCENT - 1 - r) for r, row in enumerate(rows) for x, b in enumerate(row) if b}
                    self.assertEqual(glyphs[code], (w, ink), hex(code))

    def test_the_header_says_what_the_strike_is(self):
        font = pcf.read(self.pcf_with([]))
        for version in (0x200, 0x300):
            for cell in (None, 9):
                with self.subTest(version=hex(version), cell=cell):
                    s = mkfon.strike_from_pcf(font, "test.pcf", cell)
                    (height, ascent, avg, widest, pix_width, variable), widths = header_facts(mkfon.fnt(s, version))
                    self.assertEqual((height, ascent), (s.height, s.ascent))
                    self.assertEqual((pix_width, variable), (0, 1))  # variable pitch
                    # A variable-pitch font's average width is the width of
                    # "X" (here not the mean of the widths).
                    self.assertEqual(avg, widths[ord("X")])
                    self.assertNotEqual(avg, sum(widths.values()) // len(widths))
                    self.assertEqual(widest, max(widths.values()))

    def test_file_layout(self):
        data = read_bytes(self.convert(3))
        self.assertEqual(data[:2], b"MZ")
        ne = int.from_bytes(data[0x3C:0x40], "little")
        self.assertEqual(data[ne:ne + 2], b"NE")
        # The DOS program covers the message and stops before the NE header.
        pages, last = int.from_bytes(data[4:6], "little"), int.from_bytes(data[2:4], "little")
        image_end = (pages - 1) * 512 + (last or 512)
        self.assertLessEqual(image_end, ne)
        self.assertIn(mkfon.DOS_MESSAGE, data[64:image_end])
        # Resources aligned as the table says, each inside the file.
        rt = ne + int.from_bytes(data[ne + 0x24:ne + 0x26], "little")
        shift = int.from_bytes(data[rt:rt + 2], "little")
        self.assertEqual(shift, mkfon.ALIGN_SHIFT)
        self.assertEqual(len(data) % (1 << shift), 0)


class Plan(unittest.TestCase):
    @staticmethod
    def sources(*rows):
        # (line, pixel size, rows of the letters, name)
        return [mkfon.Source(line, px, letters, name) for line, px, letters, name in rows]

    def test_nearest_line_then_taller_then_first_listed(self):
        # None of these says its pixel size: the lines alone decide.
        cands = self.sources((9, None, 9, "a"), (11, None, 11, "b"), (12, None, 12, "c"), (15, None, 14, "d"),
                             (15, None, 14, "e"), (17, None, 16, "f"), (20, None, 18, "g"), (26, None, 24, "h"))
        cases = [
            ((10,), ["b"]),         # 9 and 11 equally near: the taller
            ((15,), ["d"]),         # two of 15: the first listed
            ((16,), ["f"]),         # 15 and 17: the taller
            ((30,), ["h"]),
            ((1,), ["a"]),
            ((10, 12, 15, 16, 20, 26), ["b", "c", "d", "f", "g", "h"]),
        ]
        for targets, want in cases:
            with self.subTest(targets=targets):
                chosen = mkfon.choose_sources(cands, targets)
                self.assertEqual([c.name for c, _ in chosen], want)
                self.assertEqual([cell for _, cell in chosen], [c.line for c, _ in chosen])  # as they are

    def test_the_type_of_that_pixel_size_when_its_letters_fit(self):
        cases = [
            # sources, target, (name, cell)
            # A 12-pixel type in a line of 14 before a 10-pixel one whose
            # line is 12, cut to 12 rows.
            ([(12, 10, 11, "ten"), (14, 12, 12, "twelve")], 12, ("twelve", 12)),
            # Its letters need 13 rows: the nearest line instead.
            ([(12, 10, 11, "ten"), (14, 12, 13, "twelve")], 12, ("ten", 12)),
            # Its line lower than the pixel size: a cell of its line.
            ([(13, 10, 11, "ten"), (11, 12, 11, "twelve")], 12, ("twelve", 11)),
            # Two of that size: the one whose line is nearer, as near: the
            # first listed.
            ([(17, 14, 14, "a"), (15, 14, 14, "b"), (15, 14, 14, "c")], 14, ("b", 14)),
            # None of that size: the nearest line, whatever the others' sizes.
            ([(15, 14, 14, "a"), (17, 17, 16, "b")], 16, ("b", 17)),
        ]
        for rows, target, want in cases:
            with self.subTest(sources=rows, target=target):
                [(s, cell)] = mkfon.choose_sources(self.sources(*rows), (target,))
                self.assertEqual((s.name, cell), want)

    def test_two_targets_on_one_source_are_refused(self):
        with self.assertRaises(ValueError):
            mkfon.choose_sources(self.sources((12, None, 12, "a"), (20, None, 18, "b")), (12, 13))
        with self.assertRaises(ValueError):
            mkfon.choose_sources(self.sources((14, 12, 12, "a"), (20, None, 18, "b")), (12, 14))
        with self.assertRaises(ValueError):
            mkfon.choose_sources([], (12,))


class HztuneFile(unittest.TestCase):
    """HZTUNE.INI from the installed X fonts, as the build makes it."""

    def test_six_strikes_fontforge_reads_as_written(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "HZTUNE.FON")
            self.assertEqual(mkfon.main(["hztune", out]), 0)
            strikes = mkfon.hztune_strikes()
            heights = [s.height for s in strikes]
            self.assertEqual(heights, sorted(set(heights)))
            for h, t in zip(heights, mkfon.HZTUNE_HEIGHTS):
                self.assertLessEqual(abs(h - t), 1)
            os.mkdir(os.path.join(d, "ff"))
            bdfs = [g for _, g in fontforge_bdfs(out, os.path.join(d, "ff"))]
            self.assertEqual(len(bdfs), 6)
            # Each strike comes back whole, every glyph as it was placed
            # (fontforge names a strike by a pixel size of its own, so the
            # strikes are matched by their glyphs).
            for s in strikes:
                with self.subTest(height=s.height):
                    self.assertEqual(s.face, "Tms Rmn")
                    want = {}
                    for code in range(0x20, 0x100):
                        w, rows = s.glyphs.get(code) or s.glyphs[ord("?")]
                        want[code] = (w, {(x, s.ascent - 1 - r) for r, row in enumerate(rows)
                                          for x, b in enumerate(row) if b})
                    self.assertIn(want, bdfs)
                    bdfs.remove(want)
            data = read_bytes(out)
            # The headers say what the strikes are; each cell holds its
            # source's letters whole.
            resources = fnt_resources(data)
            self.assertEqual(len(resources), len(strikes))
            for s, r in zip(strikes, resources):
                with self.subTest(height=s.height):
                    (height, ascent, avg, widest, _, _), widths = header_facts(r)
                    self.assertEqual((height, ascent), (s.height, s.ascent))
                    self.assertEqual(avg, widths[ord("X")])
                    self.assertEqual(widest, max(widths.values()))
                    self.assertGreaterEqual(s.height, mkfon.letter_rows(pcf.read(s.source)))
            with open(mkfon.NOTICE, "rb") as f:
                notice = f.read().replace(b"\n", b"\r\n")
            self.assertIn(notice, data)  # every copy carries the fonts' notice


if __name__ == "__main__":
    unittest.main()
