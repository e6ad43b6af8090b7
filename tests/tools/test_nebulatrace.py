"""Outlines traced on pictures of a nebula (tools/databuild/nebulatrace.py), on small
pictures drawn here, and on Barnard's Loop when the data build has fetched its
pictures."""
import glob
import math
import os
import struct
import sys
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))

import nebulatrace  # noqa: E402

CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                     "qor-data", "extract")


def png_rgb(width, height, pixel):
    """An RGB PNG whose rows use the five filter types in turn."""
    raw = bytearray()
    prev = bytearray(width * 3)
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += bytes(pixel(x, y))
        kind = y % 5
        out = bytearray(len(line))
        for i in range(len(line)):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (line[i] - p) & 255
        raw += bytes([kind]) + out
        prev = line

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(
            ">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def inside(ring, p):
    """Even-odd test in the RA/Dec plane (small areas away from RA 0h)."""
    x, y = p
    n = len(ring)
    odd = False
    for k in range(n):
        (x1, y1), (x2, y2) = ring[k], ring[(k + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            odd = not odd
    return odd


# A 100 x 100 picture of 10 x 10 degrees, RA 100 (left) to 90, Dec 0 (bottom) to 10:
# a red arc of radius 4 degrees round (95, 5) on its eastern half, white stars, and a
# black margin (no data) on the right.
CORNERS = [(100.0, 0.0), (90.0, 0.0), (90.0, 10.0), (100.0, 10.0)]


def sky_of(x, y):
    return (100.0 - (x + 0.5) / 10.0, 10.0 - (y + 0.5) / 10.0)


def arc_pixel(x, y):
    ra, dec = sky_of(x, y)
    if ra < 91.0:
        return (0, 0, 0)
    if (x * 7 + y * 13) % 97 == 0:
        return (255, 255, 255)  # a star
    r = math.hypot(ra - 95.0, dec - 5.0)
    if abs(r - 4.0) < 0.6 and ra > 95.0:
        return (200, 40, 40)
    return (20, 20, 20)


class Tracing(unittest.TestCase):
    def test_png_rows_of_every_filter(self):
        data = png_rgb(7, 10, lambda x, y: ((x * 37 + y) % 256, (y * 11) % 256, (x * y) % 256))
        w, h, rows = nebulatrace.read_png(data)
        self.assertEqual((w, h), (7, 10))
        for y in range(h):
            for x in range(w):
                self.assertEqual(rows[y][x], ((x * 37 + y) % 256, (y * 11) % 256, (x * y) % 256))

    def test_texture_corners_with_bare_decimals(self):
        text = ('{"subTiles": [{"imageUrl": "a.png", "worldCoords": '
                '[[[85.5441,.9194], [81.2,-.5], [81.25,5.1], [85.5,5.2]]]}, '
                '{"imageCredits": {"short": "S. D."}, "imageUrl": "b.png", "worldCoords": '
                '[[[1,2], [3,4], [5,6], [7,8]]]}]}')
        self.assertEqual(nebulatrace.parse_textures(text),
                         [{"image": "a.png", "corners": [(85.5441, 0.9194), (81.2, -0.5),
                                                         (81.25, 5.1), (85.5, 5.2)], "credit": ""},
                          {"image": "b.png", "corners": [(1, 2), (3, 4), (5, 6), (7, 8)],
                           "credit": "S. D."}])

    def test_contour_of_a_disc(self):
        values = [[1.0 if math.hypot(i - 10, j - 10) < 6 else 0.0 for i in range(21)]
                  for j in range(21)]
        loops = nebulatrace.contours(values, 0.5)
        self.assertEqual(len(loops), 1)
        for x, y in loops[0]:
            self.assertAlmostEqual(math.hypot(x - 10, y - 10), 5.9, delta=0.7)

    def test_arc_traced_without_stars_or_margin(self):
        w, h, rows = nebulatrace.read_png(png_rgb(100, 100, arc_pixel))
        ring, peak = nebulatrace.trace([(CORNERS, w, h, rows)], (89.0, 101.0, -1.0, 11.0),
                                       step=0.2, blur_cells=1, fraction=0.3)
        cases = [("on the arc, east", (99.0, 5.0), True), ("on the arc, north", (95.5, 8.9), True),
                 ("centre of the loop", (95.0, 5.0), False),
                 ("western half, no emission", (91.5, 5.0), False)]
        for name, p, expected in cases:
            with self.subTest(name):
                self.assertEqual(inside(ring, p), expected)
        self.assertAlmostEqual(math.hypot(peak[0] - 95.0, peak[1] - 5.0), 4.0, delta=0.7)


PICTURES = glob.glob(os.path.join(CACHE, "stellarium-*", "usr", "share", "stellarium", "nebulae",
                                  "default", "barnard_loop-4.png"))


@unittest.skipUnless(PICTURES, "no downloaded sources")
class BarnardLoop(unittest.TestCase):
    """The outline the data build writes, on the fetched pictures."""

    def test_eastern_arc_not_a_circle_round_the_sword(self):
        sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))
        import build_catalogues
        base = PICTURES[0].split(os.sep + "usr" + os.sep)[0]
        ring, peak = build_catalogues.traced_outline(base, "Barnard Loop")
        cases = [("M42, the old circle's centre", (83.82, -5.39), False),
                 ("Alnitak", (85.19, -1.94), False), ("Betelgeuse", (88.79, 7.41), False),
                 ("the arc east of the belt, 5h58m -3", (89.5, -3.0), True)]
        for name, p, expected in cases:
            with self.subTest(name):
                self.assertEqual(inside(ring, p), expected)
        self.assertTrue(inside(ring, peak))
        ras = [ra for ra, _ in ring]
        decs = [dec for _, dec in ring]
        # The arc spans about 13 degrees in declination, north of the belt to south of
        # Saiph, and lies between RA 5h15m and 6h05m.
        self.assertLess(min(decs), -8.0)
        self.assertGreater(max(decs), 2.0)
        self.assertGreater(min(ras), 78.0)
        self.assertLess(max(ras), 91.5)


if __name__ == "__main__":
    unittest.main()
