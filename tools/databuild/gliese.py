"""A subset of the catalogue of nearby stars (Gliese and Jahreiss, CNS3, CDS V/70A) in
the fixed columns of its "catalog.dat", built from the Hipparcos stars that carry a GJ,
NN or Wo number in d3-celestial's starnames.json.

Columns written (1-based bytes of catalog.dat; blank = unknown): 1-8 name ("GJ" and the
number right-aligned), 9-10 components, 13-20 RA B1950 (h m s), 22-29 Dec B1950 (sign,
degrees, decimal arcminutes), 31-36 proper motion (arcsec/yr), 38-42 its position angle
(degrees, B1950 north), 55-66 spectral type, 68-73 V, 76-80 B-V, 97-102 and 103-107 the
Hipparcos parallax and its error (mas) as trigonometric parallax, 109-119 the same as
resulting parallax, 122-126 absolute magnitude M_V = V + 5 + 5 log10(plx/1000), 147-152
HD, 189- "HIP n". The place is the Hipparcos J2000 one carried back to epoch 1950 by its
proper motion and precessed to B1950 (IAU 1976; the FK4 E-terms, under 0.35", are left
out), rounded as the catalogue writes it (1 s, 0.1').
"""
import math
import re

NAME = re.compile(r"^(GJ|NN|Wo) (\d+(?:\.\d+)?)([A-Za-z]{0,2})$")

# Julian centuries from J2000.0 to B1950.0 (JD 2433282.4235).
T_B1950 = (2433282.4235 - 2451545.0) / 36525.0


def split_name(gl):
    """'GJ 4.1A' -> ('GJ', '4.1', 'A'); None for another form."""
    m = NAME.match(gl.strip())
    if not m:
        return None
    return m.group(1), m.group(2), m.group(3)


def _unit(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    return [math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d)]


def _angles(v):
    ra = math.degrees(math.atan2(v[1], v[0])) % 360.0
    dec = math.degrees(math.atan2(v[2], math.hypot(v[0], v[1])))
    return ra, dec


def precession_matrix(t):
    """IAU 1976 precession from J2000.0 to t Julian centuries later (Lieske et al. 1977;
    Meeus, Astronomical Algorithms 21.3 with T = 0): v_t = P v_2000."""
    asec = math.pi / (180.0 * 3600.0)
    zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t ** 3) * asec
    z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t ** 3) * asec
    theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t ** 3) * asec
    cz, sz = math.cos(zeta), math.sin(zeta)
    cZ, sZ = math.cos(z), math.sin(z)
    ct, st = math.cos(theta), math.sin(theta)
    return [[cZ * ct * cz - sZ * sz, -cZ * ct * sz - sZ * cz, -cZ * st],
            [sZ * ct * cz + cZ * sz, -sZ * ct * sz + cZ * cz, -sZ * st],
            [st * cz, -st * sz, ct]]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def place_b1950(ra_deg, dec_deg, pmra, pmde, years=-50.0):
    """Hipparcos J2000 place and proper motion (mas/yr, RA with cos Dec) -> B1950 place
    at epoch 1950 and the proper motion's total (arcsec/yr) and position angle (degrees
    from the B1950 north through east)."""
    mas = math.pi / (180.0 * 3600.0 * 1000.0)
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    # Local east and north unit vectors at the J2000 place.
    east = [-math.sin(a), math.cos(a), 0.0]
    north = [-math.sin(d) * math.cos(a), -math.sin(d) * math.sin(a), math.cos(d)]
    p = _unit(ra_deg, dec_deg)
    rate = [(pmra * east[i] + pmde * north[i]) * mas for i in range(3)]
    p1950 = [p[i] + rate[i] * years for i in range(3)]
    p1951 = [p[i] + rate[i] * (years + 1.0) for i in range(3)]
    m = precession_matrix(T_B1950)
    q0, q1 = _apply(m, p1950), _apply(m, p1951)
    ra0, dec0 = _angles(q0)
    ra1, dec1 = _angles(q1)
    dra = ((ra1 - ra0 + 180.0) % 360.0 - 180.0) * math.cos(math.radians(dec0)) * 3600.0
    ddec = (dec1 - dec0) * 3600.0
    pm = math.hypot(dra, ddec)
    pa = math.degrees(math.atan2(dra, ddec)) % 360.0 if pm > 0 else None
    return ra0, dec0, pm, pa


def _sexagesimal(ra_deg, dec_deg):
    """Whole seconds of RA and tenths of arcminutes of Dec, with their carries."""
    s = int(round(ra_deg / 15.0 * 3600.0)) % 86400
    h, m, sec = s // 3600, s // 60 % 60, s % 60
    tenths = int(round(abs(dec_deg) * 600.0))
    return h, m, sec, "-" if dec_deg < 0 and tenths > 0 else "+", tenths // 600, (tenths % 600) / 10.0


def _put(line, first, text):
    """Writes `text` into the 1-based columns starting at `first`."""
    i = first - 1
    line[i:i + len(text)] = list(text)


def _num(value, width, decimals):
    text = "%*.*f" % (width, decimals, value)
    if len(text) > width:
        return " " * width
    return text


def catalog_line(prefix, number, comp, ra_deg, dec_deg, pmra, pmde, v, bv, plx, plx_err,
                 spectral, hd, hip):
    line = [" "] * 200
    _put(line, 1, prefix + "%6s" % number)
    _put(line, 9, "%-2s" % comp[:2])
    ra0, dec0, pm, pa = place_b1950(ra_deg, dec_deg, pmra, pmde)
    h, m, s, sign, dd, dm = _sexagesimal(ra0, dec0)
    _put(line, 13, "%02d %02d %02d %s%02d %4.1f" % (h, m, s, sign, dd, dm))
    if pmra or pmde:
        _put(line, 31, _num(pm, 6, 3))
        if pa is not None:
            _put(line, 38, _num(pa, 5, 1))
    _put(line, 55, "%-12s" % spectral[:12])
    if v is not None:
        _put(line, 68, _num(v, 6, 2))
    if bv is not None:
        _put(line, 76, _num(bv, 5, 2))
    if plx > 0:
        for first in (97, 109):
            _put(line, first, _num(plx, 6, 1))
            if plx_err >= 0:
                _put(line, first + 6, _num(plx_err, 5, 1))
        if v is not None:
            _put(line, 122, _num(v + 5.0 + 5.0 * math.log10(plx / 1000.0), 5, 2))
    if hd > 0:
        _put(line, 147, "%6d" % hd)
    _put(line, 189, "HIP %d" % hip)
    return "".join(line).rstrip()


def subset_lines(starnames, stars, pm, plx, plx_err, cross, spectra):
    """The catalogue lines of every starnames.json entry with a GJ/NN/Wo name whose HIP
    star is in `stars` (HIP -> (ra, dec, V, B-V)), in B1950 right-ascension order."""
    rows = []
    for key, entry in starnames.items():
        gl = (entry.get("gl") or "").strip()
        parts = split_name(gl)
        if not parts:
            continue
        try:
            hip = int(key)
        except ValueError:
            continue
        if hip not in stars:
            continue
        ra, dec, v, bv = stars[hip]
        pmra, pmde = pm.get(hip, (0.0, 0.0))
        p, sp = plx.get(hip, (0, -1))
        spectral = spectra[sp] if 0 <= sp < len(spectra) else ""
        hd = cross.get(hip, (0, 0, 0))[1]
        line = catalog_line(parts[0], parts[1], parts[2], ra, dec, pmra, pmde, v, bv,
                            p / 1000.0, plx_err.get(hip, -1.0), spectral.strip(), hd, hip)
        rows.append((line[12:29], line))
    rows.sort()
    return [r[1] for r in rows]
