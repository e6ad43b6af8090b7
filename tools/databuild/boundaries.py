"""Constellation of a position, from the IAU constellation boundaries.

The boundaries (Delporte 1930) run along hour circles and parallels of the mean
equator and equinox B1875.0. The data source lists them as the J2000 positions of the
corners, one line per pair of neighbouring constellations ("ids": "And,Lac"). Taken
back to B1875 the corners fall on whole arcminutes of declination to within the
file's 4 decimals, so every edge is an exact meridian or parallel there.

From the parallels we build the table of Roman (1987, PASP 99, 695): along each strip
of B1875 right ascension between two consecutive corner meridians, the parallels
crossing the strip split it into declination bands, and each band belongs to one
constellation. Going north from the south pole (Octans), each parallel's pair of
names says which constellation lies beyond it; the top band must be Ursa Minor. A
position is then two binary searches away. As in Roman's table, a point exactly on
a parallel belongs to the band above it, and on a meridian to the strip east of it.
"""
import bisect
import json
import math

import sources

# --- precession ----------------------------------------------------------------------


def _rot(axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    if axis == 3:
        return [[c, s, 0], [-s, c, 0], [0, 0, 1]]
    return [[c, 0, -s], [0, 1, 0], [s, 0, c]]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def precession_matrix(jd):
    """IAU 1976 precession (Lieske et al. 1977, A&A 58, 1; angles zeta, z, theta as in
    the Explanatory Supplement 1992, 3.211) from J2000 to the mean equator of jd."""
    t = (jd - 2451545.0) / 36525.0
    asec = math.pi / 648000.0
    zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t ** 3) * asec
    z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t ** 3) * asec
    theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t ** 3) * asec
    return _mul(_rot(3, -z), _mul(_rot(2, theta), _rot(3, -zeta)))


# Besselian epoch 1875.0 (JD 2405889.25855).
B1875 = precession_matrix(2405889.258550475)


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def apply_t(m, v):
    return [sum(m[k][i] * v[k] for k in range(3)) for i in range(3)]


def unit(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    return [math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d)]


def radec(v):
    ra = math.degrees(math.atan2(v[1], v[0])) % 360.0
    dec = math.degrees(math.asin(max(-1.0, min(1.0, v[2]))))
    return ra, dec


def to_b1875(ra_deg, dec_deg):
    """J2000 mean position (degrees) -> B1875 mean position (degrees)."""
    return radec(apply(B1875, unit(ra_deg, dec_deg)))


def from_b1875(ra_deg, dec_deg):
    return radec(apply_t(B1875, unit(ra_deg, dec_deg)))


# --- boundary table -------------------------------------------------------------------

# Corners are compared within this many degrees: the source rounds its J2000 corners to
# 1e-4 degree (0.36"), far below the smallest boundary step (a quarter minute of time,
# 0.0625 degree). Right ascensions of corners near the pole carry more of that rounding
# (0.36" / cos dec), hence the wider tolerance when merging them.
_TOL = 2e-3
_RA_TOL = 1e-2


def _short(delta):
    return (delta + 180.0) % 360.0 - 180.0


def _parallels(points, names):
    """B1875 corners of one boundary line -> [(dec, ra_start, signed ra span)]. A run of
    corners that are neither on a meridian nor on a parallel with their neighbour (the
    source draws a few long polar parallels with extra, off-line points) is one
    parallel between its two ends at the same declination."""
    out = []
    i = 0
    while i + 1 < len(points):
        (r1, d1), (r2, d2) = points[i], points[i + 1]
        if abs(d2 - d1) < _TOL:
            out.append((d1, r1, _short(r2 - r1)))
            i += 1
            continue
        if abs(_short(r2 - r1)) * math.cos(math.radians(max(abs(d1), abs(d2)))) < _TOL:
            i += 1  # a meridian
            continue
        span = 0.0
        for j in range(i + 1, len(points)):
            span += _short(points[j][0] - points[j - 1][0])
            if abs(points[j][1] - d1) < _TOL:
                out.append((d1, r1, span))
                i = j
                break
        else:
            raise ValueError("limite %s : côté ni méridien ni parallèle près de "
                             "%.4f h %.4f°" % (names, r1 / 15.0, d1))
    return out


def _cluster(values):
    """Sorted distinct values, merging those closer than _RA_TOL (mean of each group)."""
    groups = []
    for v in sorted(values):
        if groups and v - groups[-1][-1] < _RA_TOL:
            groups[-1].append(v)
        else:
            groups.append([v])
    return [sum(g) / len(g) for g in groups]


class ConstellationFinder:
    """Constellation code (sources.CONSTELLATION_CODE) of a J2000 position."""

    def __init__(self, borders_json):
        edges = []
        for feat in json.loads(borders_json)["features"]:
            names = [n.strip().lower() for n in str(feat.get("ids", "")).split(",")]
            if len(names) != 2 or any(n not in sources.CONSTELLATION_CODE for n in names):
                raise ValueError("limite aux noms inconnus : %r" % feat.get("ids"))
            codes = tuple(sources.CONSTELLATION_CODE[n] for n in names)
            for line in feat["geometry"]["coordinates"]:
                pts = [to_b1875(lon % 360.0, lat) for lon, lat in line]
                pts = [(r, round(d * 60.0) / 60.0 if abs(d * 60.0 - round(d * 60.0)) < 0.01
                        else d) for r, d in pts]
                for dec, ra, span in _parallels(pts, feat.get("ids")):
                    lo = ra if span >= 0 else (ra + span) % 360.0
                    edges.append((dec, lo % 360.0, abs(span), codes))
        # Strip edges: the parallels' ends, merged, plus 0h.
        ends = []
        for dec, lo, width, _ in edges:
            ends += [lo, (lo + width) % 360.0]
        ends = [0.0 if e > 360.0 - _RA_TOL else e for e in ends]
        self.ra_edges = [e for e in _cluster(ends + [0.0]) if e < 360.0 - _RA_TOL]
        if self.ra_edges[0] != 0.0:
            self.ra_edges[0] = 0.0
        oct_, umi = sources.CONSTELLATION_CODE["oct"], sources.CONSTELLATION_CODE["umi"]
        self.dec_bands = []
        self.codes = []
        for k, start in enumerate(self.ra_edges):
            stop = self.ra_edges[k + 1] if k + 1 < len(self.ra_edges) else 360.0
            mid = (start + stop) / 2.0
            crossing = sorted((dec, codes) for dec, lo, width, codes in edges
                              if (mid - lo) % 360.0 < width)
            decs, cons = [], [oct_]
            for dec, codes in crossing:
                if decs and dec - decs[-1] < _TOL:
                    raise ValueError("deux limites à %.4f° vers %.4f h" % (dec, mid / 15.0))
                if cons[-1] not in codes:
                    raise ValueError("limites incohérentes vers %.4f h %.4f°"
                                     % (mid / 15.0, dec))
                decs.append(dec)
                cons.append(codes[1] if codes[0] == cons[-1] else codes[0])
            if cons[-1] != umi:
                raise ValueError("le pôle nord n'est pas dans UMi vers %.4f h" % (mid / 15.0))
            self.dec_bands.append(decs)
            self.codes.append(cons)

    def of_b1875(self, ra_deg, dec_deg):
        k = bisect.bisect_right(self.ra_edges, ra_deg % 360.0) - 1
        return self.codes[k][bisect.bisect_right(self.dec_bands[k], dec_deg)]

    def of(self, ra_deg, dec_deg):
        """Constellation code of a J2000 mean position (degrees)."""
        return self.of_b1875(*to_b1875(ra_deg, dec_deg))

    def rows(self):
        """The table in Roman's form, [(ra_lo, ra_hi, dec_lo, code)] in degrees."""
        out = []
        for k, start in enumerate(self.ra_edges):
            stop = self.ra_edges[k + 1] if k + 1 < len(self.ra_edges) else 360.0
            for i, code in enumerate(self.codes[k]):
                out.append((start, stop, self.dec_bands[k][i - 1] if i else -90.0, code))
        return out
