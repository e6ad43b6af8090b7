"""Milky Way outlines (isophote rings) oriented for the chart painter.

The painter fills the Milky Way from seeds placed on the right of each outline
segment as drawn on an unmirrored chart: the sky seen from inside the sphere, north
up, east to the left. At a point p of the unit sphere moving along the tangent t,
that right-hand side is the direction p x t (at RA 0h, Dec 0 going north, p x t
points west).

The source's rings follow no single orientation: within one brightness level the
islands and the holes do not keep opposite senses, the northern edge of the band
(which runs all the way round the sky and round the celestial pole, across RA 0h)
has the sense of the holes, a few rings are stored twice and some cross themselves.
So the orientation is taken from the geometry rather than from the file:

- the region of a level is the even-odd region of that level's rings (rings of
  one level never cross each other). A point is inside when the great-circle arc
  from it to the nearer galactic pole crosses the level's rings an odd number of
  times; both galactic poles lie far outside every isophote;
- rings stored twice are kept once (a duplicate would cancel its twin under the
  even-odd rule and the painter would draw it twice);
- a ring that crosses itself is cut at the crossing into simple loops; the
  sub-arcminute twists this leaves as loops of their own are dropped;
- each simple loop is then turned so that the point just right of its segments
  lies inside the region.

All geometry is done with unit vectors on the J2000 equator, so rings across RA
0h/24h or round a pole need no special case.
"""
import json
import math

# J2000 (ICRS) equatorial unit vector -> galactic unit vector, rows x, y, z
# (Hipparcos catalogue vol. 1, sect. 1.5.3).
GALACTIC = ((-0.0548755604, -0.8734370902, -0.4838350155),
            (0.4941094279, -0.4448296300, 0.7469822445),
            (-0.8676661490, -0.1980763734, 0.4559837762))
NORTH_GALACTIC_POLE = GALACTIC[2]
SOUTH_GALACTIC_POLE = tuple(-c for c in GALACTIC[2])

# Galactic-longitude bins of the segment index (degrees).
BIN_DEG = 1.0
NBINS = int(round(360.0 / BIN_DEG))
# Loops smaller than this (steradians, about a 65" square) are the little twists of
# the source's tracing left over where a ring crosses itself: no isophote, and each
# would cost the painter one of its fill areas.
MIN_LOOP_SR = 1e-7
# Offset of the probe points beside a segment (radians, 0.02"): far below the
# source's 0.001 deg grid, far above double rounding.
PROBE = 1e-7


def unit(ra_deg, dec_deg):
    a = math.radians(ra_deg)
    d = math.radians(dec_deg)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def radec(v):
    return (math.degrees(math.atan2(v[1], v[0])) % 360.0,
            math.degrees(math.asin(max(-1.0, min(1.0, v[2])))))


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _normalise(v):
    n = math.sqrt(_dot(v, v))
    return (v[0] / n, v[1] / n, v[2] / n)


def galactic(v):
    """(l, b) in degrees of an equatorial unit vector."""
    x, y, z = (_dot(row, v) for row in GALACTIC)
    return (math.degrees(math.atan2(y, x)) % 360.0,
            math.degrees(math.asin(max(-1.0, min(1.0, z)))))


def chart_right(a, b):
    """Unit vector at the midpoint of the arc a->b pointing to its right as seen on an
    unmirrored chart, and the midpoint itself."""
    m = _normalise((a[0] + b[0], a[1] + b[1], a[2] + b[2]))
    t = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    return _normalise(_cross(m, t)), m


def probe_right(a, b, offset=PROBE):
    n, m = chart_right(a, b)
    return _normalise((m[0] + offset * n[0], m[1] + offset * n[1], m[2] + offset * n[2]))


def read_rings(text):
    """(level, [(ra, dec), ...]) for every ring of the GeoJSON isophotes (features
    "ol1".."ol5"), in file order; the closing point and repeated points dropped."""
    rings = []
    for feat in json.loads(text)["features"]:
        level = int(str(feat["id"])[-1])
        geom = feat["geometry"]
        polys = geom["coordinates"] if geom["type"] == "MultiPolygon" else [geom["coordinates"]]
        for poly in polys:
            for ring in poly:
                pts = []
                for lon, lat in ring:
                    p = (lon % 360.0, float(lat))
                    if not pts or pts[-1] != p:
                        pts.append(p)
                if len(pts) > 1 and pts[0] == pts[-1]:
                    pts.pop()
                if len(pts) >= 3:
                    rings.append((level, pts))
    return rings


def drop_duplicates(rings):
    """Rings sharing more than half of their vertices with an earlier ring of the
    same level are dropped (the source stores a few rings twice)."""
    kept = []
    seen = {}
    for level, pts in rings:
        s = set(pts)
        if any(len(s & o) * 2 > min(len(s), len(o)) for o in seen.get(level, [])):
            continue
        seen.setdefault(level, []).append(s)
        kept.append((level, pts))
    return kept


def _bins_of(a, b):
    la, ba = galactic(a)
    lb, bb = galactic(b)
    if abs(ba) > 80.0 or abs(bb) > 80.0:
        return range(NBINS)  # near a pole the longitude span says nothing
    d = (lb - la + 180.0) % 360.0 - 180.0
    lo, hi = min(la, la + d), max(la, la + d)
    return [j % NBINS for j in range(int(math.floor(lo / BIN_DEG)), int(math.floor(hi / BIN_DEG)) + 1)]


class SegmentIndex:
    """The segments of a set of closed rings (unit vectors), binned by galactic
    longitude, for even-odd tests."""

    def __init__(self, rings):
        self.segments = []  # (a, b, a x b, ring, index)
        self.bins = [[] for _ in range(NBINS)]
        for ri, ring in enumerate(rings):
            n = len(ring)
            for i in range(n):
                a, b = ring[i], ring[(i + 1) % n]
                if a == b:
                    continue
                k = len(self.segments)
                self.segments.append((a, b, _cross(a, b), ri, i))
                for j in _bins_of(a, b):
                    self.bins[j].append(k)

    def crossings(self, q):
        """Number of segments crossed by the arc from q to the nearer galactic pole."""
        pole = NORTH_GALACTIC_POLE if _dot(q, NORTH_GALACTIC_POLE) >= 0 else SOUTH_GALACTIC_POLE
        plane = _cross(q, pole)
        l, b = galactic(q)
        candidates = range(len(self.segments)) if abs(b) > 80.0 else \
            self.bins[int(l / BIN_DEG) % NBINS]
        count = 0
        for k in candidates:
            a, c, nac = self.segments[k][:3]
            if (_dot(plane, a) >= 0) == (_dot(plane, c) >= 0):
                continue
            x = _cross(nac, plane)
            if _dot(x, x) == 0.0:
                continue
            x = _normalise(x)
            if _dot(x, a) + _dot(x, c) < 0:
                x = (-x[0], -x[1], -x[2])
            if _dot(_cross(q, x), plane) >= 0 and _dot(_cross(x, pole), plane) >= 0:
                count += 1
        return count

    def inside(self, q):
        return self.crossings(q) % 2 == 1


def _crossing(a, b, c, d):
    """Point where the arcs a->b and c->d properly cross, or None."""
    n1 = _cross(a, b)
    n2 = _cross(c, d)
    s1, s2 = _dot(n1, c), _dot(n1, d)
    s3, s4 = _dot(n2, a), _dot(n2, b)
    if not (s1 * s2 < 0 and s3 * s4 < 0):
        return None
    x = _cross(n1, n2)
    if _dot(x, x) == 0.0:
        return None
    x = _normalise(x)
    if _dot(x, a) + _dot(x, b) < 0:
        x = (-x[0], -x[1], -x[2])
    if _dot(x, c) + _dot(x, d) <= 0:
        return None
    return x


def _cells_of(a, b):
    """1-degree (l, b) cells touched by the bounding box of the arc a->b."""
    la, ba = galactic(a)
    lb, bb = galactic(b)
    b0, b1 = int(math.floor(min(ba, bb))), int(math.floor(max(ba, bb)))
    if abs(ba) > 80.0 or abs(bb) > 80.0:
        return [(None, j) for j in range(b0, b1 + 1)]
    d = (lb - la + 180.0) % 360.0 - 180.0
    l0, l1 = int(math.floor(min(la, la + d))), int(math.floor(max(la, la + d)))
    return [(i % 360, j) for i in range(l0, l1 + 1) for j in range(b0, b1 + 1)]


def find_crossings(rings):
    """[(ring, segment, ring, segment, point)] where two segments of the closed rings
    (unit vectors) properly cross; neighbouring segments of a ring are not tested."""
    cells = {}
    polar = {}
    segs = []
    for ri, ring in enumerate(rings):
        n = len(ring)
        for i in range(n):
            k = len(segs)
            segs.append((ri, i, ring[i], ring[(i + 1) % n]))
            for cell in _cells_of(ring[i], ring[(i + 1) % n]):
                (polar if cell[0] is None else cells).setdefault(cell, []).append(k)
    # a segment near a pole meets every longitude of its latitude band
    for (_, j), ks in polar.items():
        for i in range(360):
            cells.setdefault((i, j), []).extend(ks)
    seen = set()
    found = []
    for members in cells.values():
        for u in range(len(members)):
            for w in range(u + 1, len(members)):
                p, q = sorted((members[u], members[w]))
                if p == q or (p, q) in seen:
                    continue
                seen.add((p, q))
                r1, i, a, b = segs[p]
                r2, j, c, d = segs[q]
                if r1 == r2:
                    n = len(rings[r1])
                    if abs(i - j) <= 1 or abs(i - j) == n - 1:
                        continue  # neighbours share a vertex
                x = _crossing(a, b, c, d)
                if x is not None:
                    found.append((r1, i, r2, j, x))
    return found


def resolve_crossings(rings):
    """Simple, mutually non-crossing loops with the same edges as the given closed
    rings (unit vectors), hence the same even-odd region. Every crossing is smoothed
    the way that keeps the direction of travel (Seifert's construction): a ring
    crossing itself falls into loops, two crossing rings join."""
    crossings = find_crossings(rings)
    if not crossings:
        return [list(r) for r in rings]
    # Insert each crossing point into both of its segments, in order along them.
    extra = {}
    for c, (r1, i, r2, j, x) in enumerate(crossings):
        extra.setdefault((r1, i), []).append((x, c))
        extra.setdefault((r2, j), []).append((x, c))
    cycles = []
    where = {}  # crossing -> its two positions
    for ri, ring in enumerate(rings):
        seq = []
        for i, v in enumerate(ring):
            seq.append((v, None))
            pts = extra.get((ri, i))
            if pts:
                pts.sort(key=lambda e: _chord2(v, e[0]))
                for x, c in pts:
                    where.setdefault(c, []).append((ri, len(seq)))
                    seq.append((x, c))
        cycles.append(seq)
    twin = {}
    for c, (p, q) in where.items():
        twin[p] = q
        twin[q] = p
    loops = []
    visited = set()
    starts = [(ri, k) for ri, seq in enumerate(cycles) for k in range(len(seq))]
    starts.sort(key=lambda pos: cycles[pos[0]][pos[1]][1] is not None)  # plain vertices first
    for start in starts:
        if start in visited:
            continue
        loop = []
        cur = start
        while cur not in visited:
            visited.add(cur)
            v, c = cycles[cur[0]][cur[1]]
            loop.append(v)
            if c is not None:
                cur = twin[cur]  # leave along the other branch
            cur = (cur[0], (cur[1] + 1) % len(cycles[cur[0]]))
        if len(loop) >= 3:
            loops.append(loop)
    return loops


def _chord2(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2


def _longest_segments(ring, count):
    n = len(ring)
    return sorted(range(n), key=lambda i: -_chord2(ring[i], ring[(i + 1) % n]))[:count]


def is_speck(loop):
    """True for a loop of less than MIN_LOOP_SR (only loops within 1 deg of their mean
    point are measured, in the plane tangent there)."""
    c = (sum(p[0] for p in loop), sum(p[1] for p in loop), sum(p[2] for p in loop))
    if _dot(c, c) == 0.0:
        return False
    c = _normalise(c)
    if any(_chord2(p, c) > math.radians(1.0) ** 2 for p in loop):
        return False
    n = len(loop)
    twice = sum(_dot(_cross(loop[i], loop[(i + 1) % n]), c) for i in range(n))
    return abs(0.5 * twice) < MIN_LOOP_SR


def orient_level(loops):
    """Turns every simple loop of one level so that the level's region lies on its
    chart right. Returns the loops (lists of unit vectors)."""
    index = SegmentIndex(loops)
    out = []
    for loop in loops:
        n = len(loop)
        votes = 0
        for i in _longest_segments(loop, 9):
            a, b = loop[i], loop[(i + 1) % n]
            if a == b:
                continue
            votes += 1 if index.inside(probe_right(a, b)) else -1
        out.append(loop if votes >= 0 else loop[::-1])
    return out


def misoriented(rings):
    """[(ring number, segment number)] of the segments, over all rings given as
    (level, [(ra, dec), ...]), whose chart-right side is not inside their level's
    even-odd region. Empty when every ring has the Milky Way on its right."""
    by_level = {}
    for k, (level, pts) in enumerate(rings):
        by_level.setdefault(level, []).append((k, [unit(*p) for p in pts]))
    bad = []
    for level in sorted(by_level):
        members = by_level[level]
        index = SegmentIndex([v for _, v in members])
        for k, v in members:
            n = len(v)
            for i in range(n):
                a, b = v[i], v[(i + 1) % n]
                if _chord2(a, b) < 1e-24:
                    continue
                if not index.inside(probe_right(a, b)):
                    bad.append((k, i))
    return bad


def build_rings(text):
    """The rings to store: (level, [(ra, dec), ...]), each a simple loop with the
    Milky Way of its level on its right on an unmirrored chart. Raises ValueError
    when the check over every segment finds one the other way round."""
    rings = drop_duplicates(read_rings(text))
    levels = {}
    order = []
    for level, pts in rings:
        if level not in levels:
            levels[level] = []
            order.append(level)
        levels[level].append([unit(*p) for p in pts])
    result = []
    for level in order:
        loops = [lp for lp in resolve_crossings(levels[level]) if not is_speck(lp)]
        for loop in orient_level(loops):
            result.append((level, [radec(v) for v in loop]))
    bad = misoriented(result)
    if bad:
        raise ValueError("Voie lactée : %d segments mal orientés (contour %d)"
                         % (len(bad), bad[0][0]))
    return result


# The faintest isophote: the outline of the band itself; the brighter levels lie inside it.
OUTLINE_LEVEL = 1


def chart_rings(text):
    """The rings the chart draws and fills: the faintest isophote, i.e. the band's two
    edges and its own holes, the dark clouds below the faintest level (the Coalsack,
    the Pipe Nebula, the clouds of Scutum and Vulpecula).

    The chart fills with one colour every area on the right of a ring, seeded from the
    ring itself, for at most 64 areas. The brighter levels cannot be kept as lines on
    that fill: the inside of a brighter level's hole lies on the left of its only ring,
    so nothing seeds it and it would stay a black patch inside the band; and their
    two hundred rings, most of them small, would use up the areas before the band."""
    return [(level, pts) for level, pts in build_rings(text) if level == OUTLINE_LEVEL]
