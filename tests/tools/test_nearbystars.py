"""The Gliese subset and the GCVS subset of tools/databuild: B1950 places against
PyEphem's precession, and the columns of the written lines."""
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))

import gcvstext  # noqa: E402
import gliese  # noqa: E402
import sources  # noqa: E402

try:
    import ephem
    if not hasattr(ephem, "Equatorial"):  # another package of that name
        ephem = None
except ImportError:  # the tool itself does not need it
    ephem = None


class GlieseSubset(unittest.TestCase):
    @unittest.skipIf(ephem is None, "python3-ephem not installed")
    def test_b1950_places_against_pyephem(self):
        # Without proper motion the place is the precessed one (PyEphem's precession).
        for ra, dec in [(219.90206, -60.83399), (316.72475, 38.74942), (0.01, 10.0), (30.0, 88.5),
                        (269.45208, 4.69339), (359.99, -89.0)]:
            with self.subTest(ra=ra, dec=dec):
                r0, d0, pm, pa = gliese.place_b1950(ra, dec, 0.0, 0.0)
                e = ephem.Equatorial(ephem.Equatorial(math.radians(ra), math.radians(dec), epoch=ephem.J2000),
                                     epoch=ephem.B1950)
                c = (math.sin(e.dec) * math.sin(math.radians(d0)) + math.cos(e.dec) * math.cos(math.radians(d0))
                     * math.cos(e.ra - math.radians(r0)))
                self.assertLess(math.degrees(math.acos(min(1.0, c))) * 3600.0, 0.05)
                self.assertEqual(pm, 0.0)
                self.assertIsNone(pa)
        # Barnard's star: fifty years of motion back, its size and direction kept.
        r0, d0, pm, pa = gliese.place_b1950(269.45208, 4.69339, -797.84, 10326.93)
        self.assertAlmostEqual(pm, math.hypot(-797.84, 10326.93) / 1000.0, delta=0.005)
        self.assertAlmostEqual(pa, (math.degrees(math.atan2(-797.84, 10326.93)) % 360.0), delta=0.5)
        e = ephem.Equatorial(ephem.Equatorial(math.radians(269.45208), math.radians(4.69339), epoch=ephem.J2000),
                             epoch=ephem.B1950)
        self.assertAlmostEqual(d0 - math.degrees(e.dec), -50 * 10.32693 / 3600.0, delta=2.0 / 3600.0)

    def test_line_columns(self):
        line = gliese.catalog_line("GJ", "4.1", "A", 0.9, 58.43, 100.0, -200.0, 5.98, 0.69,
                                   49.3, 0.65, "G3V+G8V", 123, 518)
        self.assertEqual(line[0:8], "GJ   4.1")
        self.assertEqual(line[8:10], "A ")
        self.assertRegex(line[12:29], r"^\d\d \d\d \d\d [+-]\d\d [ \d]\d\.\d$")
        self.assertEqual(line[67:73], "  5.98")
        self.assertEqual(line[75:80], " 0.69")
        self.assertEqual(line[96:102], "  49.3")
        self.assertEqual(line[108:114], "  49.3")
        self.assertEqual(line[121:126], " 4.44")  # 5.98 + 5 + 5 log10(0.0493) = 4.444
        self.assertEqual(line[146:152], "   123")
        self.assertEqual(line[188:], "HIP 518")
        # No parallax: no parallax, no absolute magnitude.
        line = gliese.catalog_line("NN", "3002", "", 0.9, 34.6, 0.0, 0.0, 6.09, None, 0.0, -1,
                                   "", 0, 394)
        self.assertEqual(line[96:126].strip(), "")
        self.assertEqual(line[30:36].strip(), "")

    def test_names(self):
        self.assertEqual(gliese.split_name("GJ 4.1A"), ("GJ", "4.1", "A"))
        self.assertEqual(gliese.split_name("NN 3222AB"), ("NN", "3222", "AB"))
        self.assertIsNone(gliese.split_name("HD 123"))


class GcvsSubset(unittest.TestCase):
    def test_line_columns(self):
        text = ("48036\tR Leo\tM\t4.4\t0\t11.3\t\tV\t44164.\t309.95\t43\tM6e-M8IIIe-M9.5e\n"
                "117143\tWW And\tEA\t10.92\t1\t0.67\t0.16\tV\t34618.185\t23.285213\t05\tA5+F3p\n"
                "27989\t\u03b1 Ori\tSRC\t0.0\t0\t1.6\t\tV\t\t2335\t\tM1-M2Ia-Ibe\n"
                "bad line\n")
        lines = gcvstext.subset_lines(text, sources.gcvs_ascii_name)
        self.assertEqual(len(lines), 3)
        r_leo, ww, alf = lines
        for b in gcvstext.SEPARATORS:
            self.assertEqual(r_leo[b - 1], "|")
        self.assertEqual(r_leo[0:6], "000001")
        self.assertEqual(r_leo[8:18].split(), ["R", "Leo"])
        self.assertEqual(r_leo[41:51].strip(), "M")
        self.assertEqual(r_leo[52:61].strip(), "4.4")
        self.assertEqual(r_leo[91:103].strip(), "44164.")
        self.assertEqual(r_leo[110:130].strip(), "309.95")
        self.assertEqual(r_leo[131:136].strip(), "43")
        self.assertEqual(r_leo[137:154].strip(), "M6e-M8IIIe-M9.5e")
        self.assertEqual(ww[0:6], "000045")
        self.assertEqual(ww[62:74].strip(), "(  0.67)")
        self.assertEqual(alf[8:18].split(), ["alf", "Ori"])
        self.assertEqual(alf[0:6], "000000")


if __name__ == "__main__":
    unittest.main()
