"""Places of the Hipparcos components in Stellarium's type-0 star files
(stars_0_0v0_8.cat, stars_1_0v0_8.cat, stars_2_0v0_8.cat).

A record places its star by two integer offsets (x0, x1) in the triangular zone of a
geodesic grid that the files do not carry, and gives its proper motion as two offsets
per year in the same zone axes. Within a zone the offsets are plane coordinates on a
plane through the zone, so that a direction is the zone centre plus x0 times one axis
plus x1 times the other, normalised: seen in the gnomonic plane of any nearby point
this is a plane projective map (a homography) of (x0, x1). The map of each zone is
fitted here by least squares on the zone's own single stars (component 0) whose J2000
place the Hipparcos list gives and whose proper motion is small enough for their epoch
not to matter; the fit leaves about 0.15" (the 0.36" rounding of the places) of scatter.

The files hold most stars at J2000 and some at the Hipparcos epoch J1991.25 (61 Cyg A,
eta Cas...): the epoch of each Hipparcos star is the one whose place, carried to J2000
by the star's Hipparcos proper motion, falls nearer its J2000 place; its components are
then carried to J2000 by that motion.
"""
import math

# Stars used to fit a zone: a proper motion below this (mas/yr) moves them less than
# 0.3" between the two epochs of the files.
FIT_PM_MAS = 30.0
# Residual (arcsec) beyond which a fitting star is dropped before the second fit.
FIT_REJECT_ARCSEC = 1.0
MIN_FIT_STARS = 8
HIPPARCOS_EPOCH = 1991.25
MAS_PER_RAD = 180.0 / math.pi * 3.6e6

_SCALE = 2.0 ** -31


def _unit(ra, dec):
    a, d = math.radians(ra), math.radians(dec)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def _radec(v):
    return (math.degrees(math.atan2(v[1], v[0])) % 360.0,
            math.degrees(math.atan2(v[2], math.hypot(v[0], v[1]))))


def _solve(a, b):
    """Gaussian elimination with partial pivoting; None when singular."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        if abs(m[p][c]) < 1e-300:
            return None
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c and m[r][c]:
                f = m[r][c] / m[c][c]
                for k in range(c, n + 1):
                    m[r][k] -= f * m[c][k]
    return [m[i][n] / m[i][i] for i in range(n)]


class ZoneMap:
    """The homography of one zone: (x0, x1) -> direction."""

    def __init__(self, samples):
        """samples: [(x0, x1, unit vector)] of the zone's reference stars."""
        c = [sum(s[2][k] for s in samples) for k in range(3)]
        n = math.sqrt(sum(x * x for x in c))
        self.c = [x / n for x in c]
        e = [-self.c[1], self.c[0], 0.0]
        ne = math.hypot(e[0], e[1])
        self.e = [x / ne for x in e] if ne > 1e-9 else [1.0, 0.0, 0.0]
        self.n = [self.c[1] * self.e[2] - self.c[2] * self.e[1],
                  self.c[2] * self.e[0] - self.c[0] * self.e[2],
                  self.c[0] * self.e[1] - self.c[1] * self.e[0]]
        ata = [[0.0] * 8 for _ in range(8)]
        atb = [0.0] * 8
        for x0, x1, u in samples:
            x0, x1 = x0 * _SCALE, x1 * _SCALE
            w = sum(u[k] * self.c[k] for k in range(3))
            xi = sum(u[k] * self.e[k] for k in range(3)) / w
            eta = sum(u[k] * self.n[k] for k in range(3)) / w
            for row, rhs in (([x0, x1, 1.0, 0.0, 0.0, 0.0, -xi * x0, -xi * x1], xi),
                             ([0.0, 0.0, 0.0, x0, x1, 1.0, -eta * x0, -eta * x1], eta)):
                for i in range(8):
                    if row[i]:
                        atb[i] += row[i] * rhs
                        for j in range(8):
                            ata[i][j] += row[i] * row[j]
        self.h = _solve(ata, atb)

    def vector(self, x0, x1):
        h = self.h
        x0, x1 = x0 * _SCALE, x1 * _SCALE
        w = h[6] * x0 + h[7] * x1 + 1.0
        xi = (h[0] * x0 + h[1] * x1 + h[2]) / w
        eta = (h[3] * x0 + h[4] * x1 + h[5]) / w
        v = [self.c[k] + xi * self.e[k] + eta * self.n[k] for k in range(3)]
        n = math.sqrt(sum(x * x for x in v))
        return [x / n for x in v]

    def place(self, x0, x1):
        return _radec(self.vector(x0, x1))


def _separation_arcsec(a, b):
    ua, ub = _unit(*a), _unit(*b)
    d = math.sqrt(sum((ua[k] - ub[k]) ** 2 for k in range(3)))
    return math.degrees(2.0 * math.asin(min(1.0, d / 2.0))) * 3600.0


def carry(ra, dec, pmra, pmde, years):
    """(ra, dec) degrees carried by a proper motion (mas/yr, RA with cos dec) over years
    along the great circle of its direction (straight-line motion without parallax)."""
    if not pmra and not pmde:
        return ra, dec
    u = _unit(ra, dec)
    a, d = math.radians(ra), math.radians(dec)
    east = (-math.sin(a), math.cos(a), 0.0)
    north = (-math.sin(d) * math.cos(a), -math.sin(d) * math.sin(a), math.cos(d))
    k = years / MAS_PER_RAD
    p = [u[i] + (pmra * east[i] + pmde * north[i]) * k for i in range(3)]
    return _radec(p)


def settle_epoch(points, pm, ref):
    """The epoch (2000.0 or 1991.25) of places `points` [(ra, dec)] of one star whose J2000
    place is `ref` and Hipparcos proper motion `pm` (mas/yr): the one from which the
    motion carries a point nearer `ref`."""
    tried = []
    for e in (2000.0, HIPPARCOS_EPOCH):
        d = min(_separation_arcsec(carry(p[0], p[1], pm[0], pm[1], 2000.0 - e), ref) for p in points)
        tried.append((d, e))
    return min(tried)[1]


def kstars_places(places, components, stars, pms):
    """KStars' places (HD -> sources.parse_kstars_stars's value) at J2000. components: HIP
    -> [(letter, HD)] of the cross-identifications, the Hipparcos star's own HD first;
    stars: HIP -> J2000 place. A Hipparcos star's own HD takes the epoch its place fits
    and is carried from it by its proper motion (the Hipparcos one when the file gives
    none); the other HD numbers of that star (its companions) take the same epoch; any
    other star is taken as the files' usual J2000."""
    epoch_of = {}
    for hip, parts in components.items():
        if not parts or hip not in stars or parts[0][1] not in places:
            continue
        ra, dec, _, pmra, pmde = places[parts[0][1]]
        motion = (pmra, pmde) if pmra or pmde else pms.get(hip, (0.0, 0.0))
        epoch = settle_epoch([(ra, dec)], motion, stars[hip][:2])
        for _, hd in parts:
            epoch_of.setdefault(hd, (epoch, pms.get(hip, (0.0, 0.0))))
    out = {}
    for hd, (ra, dec, mag, pmra, pmde) in places.items():
        if hd in epoch_of:
            epoch, hip_pm = epoch_of[hd]
            motion = (pmra, pmde) if pmra or pmde else hip_pm
            ra, dec = carry(ra, dec, motion[0], motion[1], 2000.0 - epoch)
        out[hd] = (ra, dec, mag, pmra, pmde)
    return out


def fit_zones(records, places, pms):
    """ZoneMap by (level, zone) from the files' records (sources.parse_stellarium_records),
    places HIP -> (ra, dec, ...) at J2000 and pms HIP -> (pmRA*cos dec, pmDE) mas/yr."""
    by_zone = {}
    for r in records:
        hip = r["hip"]
        if r["comp"] or hip not in places or hip not in pms or math.hypot(*pms[hip]) >= FIT_PM_MAS:
            continue
        by_zone.setdefault((r["level"], r["zone"]), []).append((r["x0"], r["x1"], _unit(*places[hip][:2]), hip))
    maps = {}
    for key, samples in by_zone.items():
        if len(samples) < MIN_FIT_STARS:
            continue
        m = ZoneMap([s[:3] for s in samples])
        if m.h is None:
            continue
        kept = [s[:3] for s in samples
                if _separation_arcsec(m.place(s[0], s[1]), _radec(s[2])) < FIT_REJECT_ARCSEC]
        if len(kept) >= MIN_FIT_STARS and len(kept) < len(samples):
            m2 = ZoneMap(kept)
            if m2.h is not None:
                m = m2
        maps[key] = m
    return maps


# A split star whose brightest component lies farther than this (arcsec) from the
# Hipparcos place of the star is not the configuration Hipparcos measured (the places are
# rounded to 0.36"): 70 Oph's components stand 1.6" off and 1.3" apart from the pair of
# 1991.25 its orbit gives.
SPLIT_PLACE_ARCSEC = 1.0


def component_places(records, places, pms):
    """HIP -> [dict(comp, ra, dec, mag, epoch, geometry)] of the stars that the files split
    into components (component numbers 1 and up), at J2000; epoch is the one the file held
    the star at (2000.0 or 1991.25). The components of a star are carried together by the
    star's Hipparcos proper motion: the records' own rates do not follow the zone's axes
    everywhere (eta Cas's read 1580 mas/yr where Hipparcos measured 1220), so that the pair
    keeps the geometry Hipparcos measured, at its epoch whichever epoch the file holds the
    star at (Castor's pair in the files is that of 1991.25 to 0.01"). geometry is that
    epoch, HIPPARCOS_EPOCH, when the brightest component lies where Hipparcos put the
    star (SPLIT_PLACE_ARCSEC), else None: a configuration of no known year."""
    maps = fit_zones(records, places, pms)
    groups = {}
    for r in records:
        m = maps.get((r["level"], r["zone"]))
        if r["comp"] and m is not None:
            ra, dec = m.place(r["x0"], r["x1"])
            groups.setdefault(r["hip"], []).append({"comp": r["comp"], "ra": ra, "dec": dec, "mag": r["mag"]})
    out = {}
    for hip, comps in groups.items():
        epoch = 2000.0
        pm = pms.get(hip, (0.0, 0.0))
        brightest = min(comps, key=lambda c: c["mag"])
        if hip in places:
            flux = [10.0 ** (-0.4 * c["mag"]) for c in comps]
            centre = _radec([sum(_unit(c["ra"], c["dec"])[k] * f for c, f in zip(comps, flux)) for k in range(3)])
            epoch = settle_epoch([centre, (brightest["ra"], brightest["dec"])], pm, places[hip][:2])
        for c in comps:
            c["ra"], c["dec"] = carry(c["ra"], c["dec"], pm[0], pm[1], 2000.0 - epoch)
            c["epoch"] = epoch
        at_hipparcos = hip in places and \
            _separation_arcsec((brightest["ra"], brightest["dec"]), places[hip][:2]) <= SPLIT_PLACE_ARCSEC
        for c in comps:
            c["geometry"] = HIPPARCOS_EPOCH if at_hipparcos else None
        out[hip] = sorted(comps, key=lambda c: c["comp"])
    return out
