"""Orientation of the Milky Way outlines written by tools/databuild.

The chart painter fills the Milky Way from seeds put on the right of every outline
segment as drawn on an unmirrored chart (north up, east to the left). These tests
check that side with their own geometry: a local east/north tangent plane at each
segment and, for the fixture, the regions as they were drawn in galactic
coordinates.

fixtures/milkyway_rings.json is a small outline set in the source's GeoJSON form,
drawn in galactic longitude/latitude (degrees) and stored with mixed senses, as the
source does:
  level 1: the band -15 < b < 20 (two edges running round the sky, both with l
           growing) with a dark hole of radius 3 at (60, 0);
  level 2: an island of radius 8 at (0, 0) with a hole of radius 2 at (0, 1), both
           stored with the same sense; a figure-eight ring x = 4 sin t,
           y = 4 sin t cos t round (150, 0) crossing itself there; a disc of radius 2
           at (200, 5) stored twice (the second copy reversed); a disc of radius 3
           at (117, 0) straddling RA 0h near Dec +62.
"""
import glob
import json
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "databuild"))

import milkyway  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "milkyway_rings.json")
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                     "qor-data", "extract")

PROBE_DEG = 0.05          # probe distance beside a segment
FIGURE_EIGHT = (150.0, 0.0)


def vec(ra, dec):
    a, d = math.radians(ra), math.radians(dec)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def beside(p, q, offset_deg):
    """(RA, Dec) of the point offset_deg to the right (negative: left) of the segment
    p->q at its middle, as seen on an unmirrored chart: east on the left, north up.
    Worked in the local east/north tangent plane at the midpoint."""
    u, v = vec(*p), vec(*q)
    m = [a + b for a, b in zip(u, v)]
    n = math.sqrt(sum(c * c for c in m))
    m = [c / n for c in m]
    ra = math.atan2(m[1], m[0])
    dec = math.asin(m[2])
    east = (-math.sin(ra), math.cos(ra), 0.0)
    north = (-math.sin(dec) * math.cos(ra), -math.sin(dec) * math.sin(ra), math.cos(dec))
    t = [b - a for a, b in zip(u, v)]
    de = sum(a * b for a, b in zip(t, east))
    dn = sum(a * b for a, b in zip(t, north))
    # Chart axes: x = -east, y = north. Direction (dx, dy) = (-de, dn); its right in a
    # y-up plane is (dy, -dx) = (dn, de), i.e. east -dn, north +de.
    s = math.hypot(de, dn)
    e, nn = -dn / s, de / s
    k = math.radians(offset_deg)
    w = [mc + k * (e * ec + nn * nc) for mc, ec, nc in zip(m, east, north)]
    n = math.sqrt(sum(c * c for c in w))
    return milkyway.radec([c / n for c in w])


def lb(radec):
    return milkyway.galactic(vec(*radec))


def in_disc(l, b, l0, b0, r):
    dl = (l - l0 + 180.0) % 360.0 - 180.0
    return dl * dl + (b - b0) ** 2 < r * r


def fixture_region(level, l, b):
    """The Milky Way of the fixture as drawn, in galactic degrees."""
    if level == 1:
        return -15.0 < b < 20.0 and not in_disc(l, b, 60.0, 0.0, 3.0)
    x = (l - FIGURE_EIGHT[0] + 180.0) % 360.0 - 180.0
    lobe = abs(x) < 4.0 and abs(b) < abs(x) * math.sqrt(max(0.0, 1.0 - (x / 4.0) ** 2))
    return ((in_disc(l, b, 0.0, 0.0, 8.0) and not in_disc(l, b, 0.0, 1.0, 2.0)) or lobe
            or in_disc(l, b, 200.0, 5.0, 2.0) or in_disc(l, b, 117.0, 0.0, 3.0))


def wrong_sides(rings):
    """[(ring, segment)] whose right side is outside the fixture's region or whose left
    side is inside it (both are probed, so a segment that is no boundary fails too)."""
    bad = []
    for k, (level, pts) in enumerate(rings):
        for i in range(len(pts)):
            p, q = pts[i], pts[(i + 1) % len(pts)]
            if math.dist(vec(*p), vec(*q)) < math.radians(0.01):
                continue  # a stub next to a crossing point
            mid = lb(beside(p, q, 0.0))
            if in_disc(mid[0], mid[1], FIGURE_EIGHT[0], FIGURE_EIGHT[1], 0.3):
                continue  # both lobes meet there
            right = lb(beside(p, q, PROBE_DEG))
            left = lb(beside(p, q, -PROBE_DEG))
            if not fixture_region(level, *right) or fixture_region(level, *left):
                bad.append((k, i))
    return bad


def load_fixture():
    with open(FIXTURE, encoding="utf-8") as f:
        return f.read()


class MilkyWayOrientation(unittest.TestCase):
    def test_probe_side_matches_a_west_facing_chart(self):
        # At RA 0h on the equator, going north, the chart's right is the west (RA
        # decreasing): the sky seen from inside with east on the left.
        ra, dec = beside((0.0, -1.0), (0.0, 1.0), 1.0)
        self.assertAlmostEqual(dec, 0.0, places=6)
        self.assertAlmostEqual((ra + 180.0) % 360.0 - 180.0, -1.0, places=3)
        # The tool's own side agrees with this plane.
        n, _ = milkyway.chart_right(vec(0.0, -1.0), vec(0.0, 1.0))
        self.assertAlmostEqual(n[1], -1.0, places=9)

    def test_every_ring_has_its_milky_way_on_the_chart_right(self):
        rings = milkyway.build_rings(load_fixture())
        self.assertEqual(wrong_sides(rings), [])
        self.assertEqual(milkyway.misoriented(rings), [])

    def test_the_source_senses_are_caught(self):
        # Reversing every source ring (one uniform sense) leaves wrong rings: the two
        # band edges share a sense, and so do the island and its hole.
        raw = [(level, pts[::-1]) for level, pts in milkyway.read_rings(load_fixture())]
        self.assertNotEqual(wrong_sides(raw), [])
        self.assertNotEqual(milkyway.misoriented(milkyway.drop_duplicates(raw)), [])

    def test_any_single_reversed_ring_is_caught(self):
        rings = milkyway.build_rings(load_fixture())
        for k, (level, pts) in enumerate(rings):
            with self.subTest(ring=k, level=level, start=pts[0]):
                turned = list(rings)
                turned[k] = (level, pts[::-1])
                self.assertTrue(any(r == k for r, _ in wrong_sides(turned)))
                self.assertTrue(any(r == k for r, _ in milkyway.misoriented(turned)))

    def test_rings_kept(self):
        rings = milkyway.build_rings(load_fixture())
        by_level = {}
        for level, pts in rings:
            by_level.setdefault(level, []).append(pts)
        self.assertEqual(len(by_level[1]), 3)
        # island, hole, the figure-eight as two loops, the twice-stored disc once,
        # the disc across RA 0h
        self.assertEqual(len(by_level[2]), 6)
        near = [p for p in by_level[2] if in_disc(*lb(p[0]), 200.0, 5.0, 2.5)]
        self.assertEqual(len(near), 1)
        lobes = [p for p in by_level[2] if in_disc(*lb(p[0]), *FIGURE_EIGHT, 4.5)]
        self.assertEqual(len(lobes), 2)
        for pts in lobes:  # each loop keeps to one side of the crossing
            sides = {(lb(p)[0] - FIGURE_EIGHT[0] + 180.0) % 360.0 - 180.0 > 1e-6
                     for p in pts if not in_disc(*lb(p), *FIGURE_EIGHT, 0.01)}
            self.assertEqual(len(sides), 1)
        across = [p for p in by_level[2] if in_disc(*lb(p[0]), 117.0, 0.0, 3.5)]
        self.assertEqual(len(across), 1)
        ras = [ra for ra, _ in across[0]]
        self.assertTrue(min(ras) < 5.0 and max(ras) > 355.0)

    def test_levels_are_independent_regions(self):
        # Two rings of different levels may cross each other: each level is its own
        # region. A level-3 copy of the level-1 hole must not disturb level 1.
        data = json.loads(load_fixture())
        hole = data["features"][0]["geometry"]["coordinates"][0][2]
        data["features"].append({"type": "Feature", "id": "ol3", "properties": {},
                                 "geometry": {"type": "MultiPolygon",
                                              "coordinates": [[hole]]}})
        rings = milkyway.build_rings(json.dumps(data))
        self.assertEqual(sum(1 for level, _ in rings if level == 1), 3)
        self.assertEqual(wrong_sides([r for r in rings if r[0] != 3]), [])
        self.assertEqual(milkyway.misoriented(rings), [])


class ChartOutline(unittest.TestCase):
    """What the chart gets: it fills with one colour every area on the right of a ring,
    so a ring whose left side is Milky Way leaves an unfilled patch inside the band."""

    def test_no_ring_has_milky_way_on_its_left(self):
        rings = milkyway.chart_rings(load_fixture())
        self.assertTrue(rings)
        # Judged against the whole Milky Way (the faint band with its own dark hole):
        # the island and hole of level 2 lie inside the band on both of their sides.
        self.assertEqual(wrong_sides([(1, pts) for _, pts in rings]), [])

    def test_band_and_its_own_hole_are_kept(self):
        rings = milkyway.chart_rings(load_fixture())
        self.assertEqual(len(rings), 3)
        self.assertEqual(milkyway.misoriented(rings), [])
        index = milkyway.SegmentIndex([[milkyway.unit(*p) for p in pts] for _, pts in rings])
        cases = [("band", (30.0, 5.0), True), ("level-2 hole", (0.0, 1.0), True),
                 ("dark hole of the band", (60.0, 0.0), False), ("outside", (90.0, 40.0), False)]
        gal = list(zip(*milkyway.GALACTIC))  # galactic -> equatorial: the transpose
        for name, (l, b), inside in cases:
            with self.subTest(name):
                g = vec(l, b)
                q = tuple(sum(gal[i][j] * g[j] for j in range(3)) for i in range(3))
                self.assertEqual(index.inside(q), inside)


D3 = glob.glob(os.path.join(CACHE, "d3-*", "package", "data", "mw.json"))


@unittest.skipUnless(D3, "no downloaded sources")
class FullMilkyWay(unittest.TestCase):
    """The whole isophote set, when the data build has already fetched it."""

    @classmethod
    def setUpClass(cls):
        with open(D3[0], encoding="utf-8") as f:
            cls.rings = milkyway.build_rings(f.read())

    def test_band_edges_face_the_galactic_plane(self):
        # The faint isophote's two long rings run round the sky on either side of the
        # galactic plane; the side right of them points towards b = 0.
        edges = [pts for level, pts in self.rings if level == 1 and len(pts) > 1000]
        self.assertEqual(len(edges), 2)
        for pts in edges:
            towards = 0
            for i in range(len(pts)):
                p, q = pts[i], pts[(i + 1) % len(pts)]
                b_mid = lb(beside(p, q, 0.0))[1]
                b_right = lb(beside(p, q, PROBE_DEG))[1]
                towards += 1 if abs(b_right) < abs(b_mid) else 0
            with self.subTest(start=pts[0]):
                self.assertGreater(towards, 0.75 * len(pts))

    def test_no_ring_has_the_milky_way_on_its_left(self):
        self.assertEqual(milkyway.misoriented(self.rings), [])
        self.assertEqual(sorted({level for level, _ in self.rings}), [1, 2, 3, 4, 5])

    def test_chart_rings_fit_the_painters_areas(self):
        # Ten rings of the faint isophote: the two band edges and eight dark clouds,
        # far below the 64 areas the chart fills; the Coalsack (l 303, b 0) is one.
        with open(D3[0], encoding="utf-8") as f:
            rings = milkyway.chart_rings(f.read())
        self.assertEqual({level for level, _ in rings}, {1})
        self.assertLess(len(rings), 20)
        self.assertEqual(milkyway.misoriented(rings), [])
        centres = [lb(milkyway.radec(milkyway._normalise(tuple(
            sum(milkyway.unit(*p)[i] for p in pts) for i in range(3))))) for _, pts in rings]
        self.assertTrue(any(in_disc(l, b, 303.0, 0.0, 2.0) for l, b in centres))


if __name__ == "__main__":
    unittest.main()
