"""The image atlas of the data build (tools/databuild/imageatlas.py): objects given to
pictures, vur.bti lines, and the tier's hour folders (PIC with INF, GIF with the folder's
index) on pictures drawn here."""
import math
import os
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))

import imageatlas  # noqa: E402


def row(ra_deg, dec_deg, **ids):
    r = {"ra": math.radians(ra_deg), "dec": math.radians(dec_deg), "bmag": 99, "vmag": 4.0, "type": 8,
         "major": 1.5, "minor": 1.0, "pa": 0.0}
    for key in ("ngc", "ic", "m", "c", "pgc", "ugc", "arp", "vv", "mel", "cr", "b", "sh2", "vdb", "rcw",
                "ldn", "lbn", "ced", "pk", "png", "snrg", "aco", "hcg", "eso", "vdbh"):
        r[key] = ids.get(key, 0 if key not in ("ced", "pk", "png", "snrg", "aco", "hcg", "eso", "vdbh") else "")
    return r


def square(ra, dec, half):
    return [(ra - half, dec - half), (ra + half, dec - half), (ra + half, dec + half), (ra - half, dec + half)]


def lzw_decode(data, min_size):
    """GIF LZW decoding of the image data's code stream (for the test only)."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, table, out, prev = min_size + 1, None, bytearray(), None
    bits, nbits, pos = 0, 0, 0
    while True:
        while nbits < size:
            bits |= data[pos] << nbits
            pos += 1
            nbits += 8
        code = bits & ((1 << size) - 1)
        bits >>= size
        nbits -= size
        if code == clear:
            table = [bytes([i]) for i in range(clear)] + [b"", b""]
            size, prev = min_size + 1, None
            continue
        if code == end:
            return bytes(out)
        entry = table[code] if code < len(table) else prev + prev[:1]
        out += entry
        if prev is not None and len(table) < 4096:
            table.append(prev + entry[:1])
            if len(table) == (1 << size) and size < 12:
                size += 1
        prev = entry


class AtlasTest(unittest.TestCase):
    def setUp(self):
        self.rows = [row(83.8221, -5.3911, m=42, ngc=1976, sh2=281), row(83.88, -5.27, m=43, ngc=1982),
                     row(359.9, 10.0, ngc=7814), row(120.0, 20.0, ugc=4000)]
        self.textures = [
            {"image": "m42.png", "corners": square(83.82, -5.39, 0.5), "credit": "A. B."},
            {"image": "m42-wide.png", "corners": square(83.82, -5.39, 1.0), "credit": ""},
            {"image": "galaxy.png", "corners": square(359.9, 10.0, 0.1), "credit": ""},
            {"image": "nothing.png", "corners": square(200.0, 50.0, 0.1), "credit": ""},
        ]

    def test_objects_and_index_lines(self):
        objects, left = imageatlas.build_objects(self.textures, self.rows)
        self.assertEqual(left, 1)
        self.assertEqual([o["images"] for o in objects], [["M42_1", "M42_2"], ["N7814_1"]])
        lines = [imageatlas.bti_line(o, lambda t: 8) for o in objects]
        f = lines[0].split("|")
        self.assertEqual(len(f), 14)
        self.assertEqual(f[6], "42")
        self.assertEqual((f[8], f[9], f[10], f[12]), ("N1976", "M42", "N1976", "M42_1"))
        self.assertEqual(f[13], "M 42;NGC 1976;Sh2-281")
        for line in lines:
            fields = line.split("|")
            self.assertLessEqual(len(fields[9]), 8)
            self.assertLessEqual(len(fields[12]), 8)

    def test_tier_folders(self):
        objects, _ = imageatlas.build_objects(self.textures, self.rows)

        def picture(name):
            w, h = 40, 30
            return w, h, [[(x * 6, y * 8, 0) for x in range(w)] for y in range(h)]
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(imageatlas.write_tier(d, objects, picture, self.rows), 3)
            self.assertEqual(sorted(os.listdir(os.path.join(d, "05H"))),
                             ["05H.IDX", "M42_1.GIF", "M42_1.INF", "M42_1.PIC", "M42_2.GIF", "M42_2.INF",
                              "M42_2.PIC"])
            self.assertTrue(os.path.exists(os.path.join(d, "23H", "N7814_1.PIC")), "RA 359.9 in hour 23")
            with open(os.path.join(d, "05H", "M42_1.PIC"), "rb") as f:
                pic = f.read()
            self.assertEqual(pic[:8], b"QORPIC\0\x01")
            w, h, high, low = struct.unpack("<hhhh", pic[8:16])
            self.assertEqual((w, h), (40, 30))
            self.assertLess(low, high)
            # The bottom row first: the picture's last row (y = 29).
            n = struct.unpack("<I", pic[32:36])[0]
            bottom = struct.unpack("<40h", zlib.decompress(pic[36:36 + n]))
            grey = (299 * 0 + 587 * 29 * 8 + 0) // 1000
            self.assertEqual(bottom[0], grey * 128)
            with open(os.path.join(d, "05H", "M42_1.INF"), "rb") as f:
                inf = f.read().decode("cp1252")
            self.assertTrue(inf.startswith("{M 42, NGC 1976, Sh2-281"))
            self.assertIn("Image : A. B. (Stellarium)}", inf)
            self.assertIn("#", inf, "M 43 lies in the picture: a hot spot")
            spot = [l for l in inf.split("\r\n") if l.startswith("#")][0]
            x1, y1, x2, y2 = map(int, spot[1:].split(" ")[:4])
            self.assertTrue(0 <= x1 <= x2 < 40 and 0 <= y1 <= y2 < 30)
            self.assertTrue(spot.endswith("M 43, NGC 1982"))
            # The index holds each image's INF text.
            with open(os.path.join(d, "05H", "05H.IDX"), "rb") as f:
                idx = f.read()
            head, rest = idx.split(b"\n", 1)
            name, size = head[1:].split(b" ")
            self.assertEqual(name, b"M42_1")
            self.assertEqual(rest[:int(size)].decode("cp1252"), inf)
            # The GIF: 256 greys, the same grey levels, top row first.
            with open(os.path.join(d, "05H", "M42_1.GIF"), "rb") as f:
                gif = f.read()
            self.assertEqual(gif[:6], b"GIF87a")
            self.assertEqual(struct.unpack("<HH", gif[6:10]), (40, 30))
            pos = 13 + 3 * 256 + 10
            min_size = gif[pos]
            pos += 1
            stream = bytearray()
            while gif[pos]:
                stream += gif[pos + 1:pos + 1 + gif[pos]]
                pos += 1 + gif[pos]
            pixels = lzw_decode(bytes(stream), min_size)
            self.assertEqual(len(pixels), 40 * 30)
            self.assertEqual(pixels[39], (299 * 39 * 6) // 1000)
            self.assertEqual(pixels[29 * 40], grey)


if __name__ == "__main__":
    unittest.main()
