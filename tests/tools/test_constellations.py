"""Constellation of a star from the IAU boundaries (B1875.0 meridians and parallels)."""
import glob
import json
import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, "fixtures")
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))

import boundaries  # noqa: E402
import build_catalogues  # noqa: E402
import qorcat  # noqa: E402
import sources  # noqa: E402

CODE = sources.CONSTELLATION_CODE


def borders_text():
    # The boundary file of d3-celestial 0.7.35 (BSD-3-Clause), whole.
    with open(os.path.join(FIX, "constellations.borders.json"), encoding="utf-8") as f:
        return f.read()


FINDER = boundaries.ConstellationFinder(borders_text())


def name_of(code):
    return sources.CONSTELLATIONS[code] if code >= 0 else "-1"


class KnownStars(unittest.TestCase):
    # J2000 positions (SIMBAD, to 0.001 degree).
    STARS = [
        ("Betelgeuse", 88.793, 7.407, "Ori"),
        ("Polaris", 37.955, 89.264, "UMi"),
        ("sigma Octantis", 317.195, -88.957, "Oct"),
        ("Alpheratz, also named delta Peg", 2.097, 29.090, "And"),
        ("Algenib, RA 0h13m", 3.309, 15.184, "Peg"),
        ("Caph, RA 0h09m", 2.295, 59.150, "Cas"),
        ("Sirius", 101.287, -16.716, "CMa"),
        ("Acrux", 186.650, -63.099, "Cru"),
        ("Antares", 247.352, -26.432, "Sco"),
        ("Unukalhai, Serpens Caput", 236.067, 6.426, "Ser"),
        ("eta Serpentis, Serpens Cauda", 275.328, -2.899, "Ser"),
        ("Rasalhague, between the two parts", 263.734, 12.560, "Oph"),
        ("10 UMa, a Flamsteed star left in Lynx", 135.160, 41.783, "Lyn"),
        ("2 UMi, a Flamsteed star left in Cepheus", 17.187, 86.257, "Cep"),
    ]

    def test_table(self):
        for name, ra, dec, con in self.STARS:
            with self.subTest(name):
                self.assertEqual(name_of(FINDER.of(ra, dec)), con)


class BoundaryValues(unittest.TestCase):
    # B1875 positions either side of boundary values of the table: And/Peg along
    # +22 deg (0h04m-0h08.5m) and +28 deg (0h-0h04m), the RA wrap at 0h where the
    # And/Peg parallel of +31 deg 20' (23h45m-0h) meets the one at +28 deg, the UMi/Cam
    # parallel of +86 deg 30' (8h-14h30m), and both poles.
    POINTS = [
        ("north of +22 at 0.1h", 1.5, 22.05, "And"),
        ("south of +22 at 0.1h", 1.5, 21.95, "Peg"),
        ("on the +28 parallel: the band above", 0.5, 28.0, "And"),
        ("just below +28 at 0.03h", 0.5, 27.99, "Peg"),
        ("+30 just east of 0h", 0.15, 30.0, "And"),
        ("+30 just west of 0h", 359.85, 30.0, "Peg"),
        ("+30 at 0h itself", 0.0, 30.0, "And"),
        ("+30 at 24h written as 360", 360.0, 30.0, "And"),
        ("above +86 30' at 10h", 150.0, 86.55, "UMi"),
        ("below +86 30' at 10h", 150.0, 86.45, "Cam"),
        ("north pole", 123.0, 90.0, "UMi"),
        ("south pole", 77.0, -90.0, "Oct"),
        ("near the south pole", 300.0, -89.99, "Oct"),
    ]

    def test_b1875_points(self):
        for name, ra, dec, con in self.POINTS:
            with self.subTest(name):
                self.assertEqual(name_of(FINDER.of_b1875(ra, dec)), con)

    def test_j2000_positions_are_precessed_first(self):
        # Near 0h precession moves points north by 0.7 deg in 125 years: a star 0.05 deg
        # south of the +22 parallel in B1875 has a J2000 declination above +22.6, which
        # a test of J2000 coordinates against the B1875 values would place in And.
        ra, dec = boundaries.from_b1875(1.5, 21.95)
        self.assertGreater(dec, 22.6)
        self.assertEqual(name_of(FINDER.of(ra, dec)), "Peg")
        ra, dec = boundaries.from_b1875(1.5, 22.05)
        self.assertEqual(name_of(FINDER.of(ra, dec)), "And")

    def test_precession_to_b1875(self):
        # Round trip, and the precession in RA of a 0h equator point over 125 years
        # (m = 3.073 s/yr of time -> 1.60 deg); declination n = 20.04"/yr -> 0.696 deg.
        ra, dec = boundaries.to_b1875(0.0, 0.0)
        self.assertAlmostEqual((ra - 360.0) if ra > 180 else ra, -1.601, delta=0.003)
        self.assertAlmostEqual(dec, -0.696, delta=0.002)
        back = boundaries.from_b1875(ra, dec)
        self.assertAlmostEqual(back[1], 0.0, places=9)


class Table(unittest.TestCase):
    def test_every_strip_runs_from_octans_to_ursa_minor(self):
        self.assertGreater(len(FINDER.ra_edges), 200)
        for k, codes in enumerate(FINDER.codes):
            with self.subTest(strip=k):
                self.assertEqual(codes[0], CODE["oct"])
                self.assertEqual(codes[-1], CODE["umi"])
                self.assertEqual(FINDER.dec_bands[k], sorted(FINDER.dec_bands[k]))
        self.assertEqual({r[3] for r in FINDER.rows()}, set(range(88)))

    def test_broken_boundaries_are_refused(self):
        data = json.loads(borders_text())
        cases = {
            "a missing line": [f for f in data["features"] if f["ids"] != "And,Peg"],
            "an unknown name": [dict(f, ids="And,Xyz") if f["ids"] == "And,Lac" else f
                                for f in data["features"]],
        }
        for name, features in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    boundaries.ConstellationFinder(json.dumps({"features": features}))


class Designations(unittest.TestCase):
    NAME_FAB = ("   677|α_And\n   677|21_And\n   677|δ_Peg\n"
                "  44248|10_UMa\n 27989|α_Ori\n 27989|58_Ori\n")

    def test_a_star_named_in_two_constellations_keeps_both_apart(self):
        d = sources.parse_designations(self.NAME_FAB)
        self.assertEqual(d[677][CODE["and"]], {"bayer": 1, "bayer_index": -1,
                                               "flamsteed": 21, "constellation": CODE["and"]})
        self.assertEqual(d[677][CODE["peg"]]["bayer"], 4)
        self.assertEqual(d[677][CODE["peg"]]["flamsteed"], 0)
        self.assertEqual(sources.parse_bayer_flamsteed(self.NAME_FAB)[677]["bayer"], 1)

    def test_every_star_gets_a_constellation(self):
        stars = {677: (2.097, 29.090, 2.06, -0.04), 44248: (135.160, 41.783, 4.0, 0.4),
                 27989: (88.793, 7.407, 0.45, 1.5), 1: (0.0009, 1.089, 9.1, 0.48)}
        info, cons, disagree = build_catalogues.star_designations(
            stars, sources.parse_designations(self.NAME_FAB), FINDER)
        self.assertEqual({h: name_of(c) for h, c in cons.items()},
                         {677: "And", 44248: "UMa", 27989: "Ori", 1: "Psc"})
        self.assertEqual(info[677]["bayer"], 1)      # alpha And, not delta Peg
        self.assertEqual(info[677]["flamsteed"], 21)
        self.assertNotIn(1, info)
        self.assertEqual(disagree, [44248])           # 10 UMa keeps UMa, lies in Lyn


CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                     "qor-data", "extract")
ST = glob.glob(os.path.join(CACHE, "stellarium-*", "usr", "share", "stellarium"))
D3 = glob.glob(os.path.join(CACHE, "d3-*", "package", "data"))


@unittest.skipUnless(ST and D3, "no downloaded sources")
class FullSources(unittest.TestCase):
    def test_no_star_is_left_without_constellation(self):
        with open(os.path.join(D3[0], "constellations.borders.json"), encoding="utf-8") as f:
            finder = boundaries.ConstellationFinder(f.read())
        with open(os.path.join(D3[0], "stars.14.json"), encoding="utf-8") as f:
            stars = sources.parse_d3_stars(f.read())
        with open(os.path.join(ST[0], "stars", "default", "name.fab"), encoding="utf-8") as f:
            designations = sources.parse_designations(f.read())
        _, cons, disagree = build_catalogues.star_designations(stars, designations, finder)
        self.assertGreater(len(cons), 117000)
        self.assertEqual([h for h, c in cons.items() if not 0 <= c < 88], [])
        # Flamsteed stars that the 1930 boundaries left in a neighbour (10 UMa, 2 UMi,
        # 4 and 5 Cet...): about a hundred, not thousands.
        self.assertIn(44248, disagree)
        self.assertLess(len(disagree), 150)

    def test_built_files_have_no_star_without_constellation(self):
        data = os.environ.get("QOR_DATA_DIR", "")
        path = os.path.join(data, "vur.hip")
        if not data or not os.path.exists(path):
            self.skipTest("no built data folder (QOR_DATA_DIR)")
        with open(path, "rb") as f:
            blob = f.read()
        _, _, size, count, zones, _, _ = qorcat.HEADER.unpack_from(blob, 0)
        at = qorcat.HEADER.size + 4 * (zones + 1)
        con_at = struct.calcsize("<3f3fhhiii")   # the constellation field of a star
        bad = [i for i in range(count)
               if not 0 <= struct.unpack_from("<h", blob, at + i * size + con_at)[0] < 88]
        self.assertEqual(bad, [])
        with open(os.path.join(data, "vur.sai"), "rb") as f:
            blob = f.read()
        _, _, size, count, _, _, _ = qorcat.HEADER.unpack_from(blob, 0)
        con_at = struct.calcsize("<iiiihhh")
        cons = [struct.unpack_from("<h", blob, qorcat.HEADER.size + i * size + con_at)[0]
                for i in range(count)]
        self.assertEqual([c for c in cons if not 0 <= c < 88], [])


if __name__ == "__main__":
    unittest.main()
