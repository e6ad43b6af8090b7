#!/usr/bin/env python3
"""Qor's ephemeris helper, run by the program with an argument vector.

Modes (the answer is the first line written on standard output; a line beginning with
"Error" reports a failure the program shows to the user):

  tle1 PATH DATE LAT LON ALT
      Every satellite of the two-line element file PATH at DATE, seen from the site:
      "name;ra;de#" per satellite on one line.
  tle2 PATH NAME DATE LAT LON ALT
      The one satellite of PATH called NAME (as tle1 writes it): "name;ra;de#".
  tle_files DATE LAT LON ALT PATH...
      The satellites of every file at once: each file's records as tle1 writes them, the
      files' parts joined by "|" in the order of the paths. A path that is not a readable
      regular file gives an empty part.
  natsat BODY DATE [FRAME]
      The natural satellites of Jupiter (4: Io, Europa, Ganymede, Callisto) or Saturn
      (5: Mimas, Enceladus, Tethys, Dione, Rhea, Titan, Hyperion, Iapetus), geocentric:
      "name;ra;de#" per satellite, in that order; in the chart's frame: astrometric J2000
      (FRAME 1, the default) or apparent of date (FRAME 0). The program asks it only for
      the years its own satellite theories do not cover.
  day_num_in_year DATE
      The day number (1 to 366) of the date in its year.
  elongation BODY DATE [MODE]
      The elongation of planet BODY (1 Mercury .. 8 Pluto) from the Sun at DATE (UT),
      geocentric, in radians: PyEphem's `elong`, negative when the planet stands west of
      the Sun (a morning object). MODE is accepted and changes nothing.
  jpl_sbdb_multiple IN OUT
      Current osculating elements from JPL's small-body database for each line of the file
      IN (a number between blanks, or a designation or name), written to OUT as one line per
      object, lines joined by CR LF: designation as given, full name, M, a, q, e, peri, node,
      incl (degrees, AU), T, epoch (Julian days TDB), H, G and three empty fields (16 fields,
      ","). Answers "1" when OUT is written.
  jpl_sbdb_single DESIGNATION
      The same line for one object, on standard output.
      The database's address is $QOR_JPL_SBDB_URL (default the public sbdb.api).

DATE is "yyyy/mm/dd hh:mm:ss.s" (UT for tle1, tle2 and natsat; local for day_num_in_year),
LAT and LON are "[-]dd:mm:ss" (north and east positive), ALT whole metres. Right
ascensions and declinations are in radians, astrometric, equator and equinox J2000
(GCRS), written with a point as decimal separator.

Satellite orbits: SGP4 (python3-sgp4, WGS-72 constants as the elements are fitted with),
giving positions in the TEME frame. TEME to J2000: Vallado et al., "Revisiting Spacetrack
Report #3", AIAA 2006-6753, sec. 6: TEME is rotated about the true pole of date by the
equation of the equinoxes (IAU 1994) to the true equator and equinox of date, then the
IAU 1976/1980 precession-nutation matrix is undone (ERFA pnm80). The site is the WGS-84
ellipsoid point turned by Greenwich mean sidereal time (IAU 1982); polar motion and
UT1 - UTC are neglected (below 1 km of site position, 1 s of time: under 0.1' for a
satellite 500 km away). Light time (under 0.02 s) and aberration are not applied.
"""

import math
import os
import stat
import sys

# The script multiplies 3 x 3 matrices: numpy's BLAS need not start a thread per core at
# import, which costs more than the whole computation.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")


def _fail(text):
    print("Error: " + text)
    sys.exit(0)


# The program's one writer, for the files this script writes for it: a temporary file in
# the same folder, held locked (flock) while it is written, then renamed over the file. Its
# name is the program's: "." + name + ".~" + three random letters or digits + three that
# check them and the name (FNV-1a, 64 bits, of the name, a zero byte and the random ones,
# in base 62), the name cut at a character's start when the whole would pass the folder's
# limit; so the program's clean-up removes the temporary file of a killed run, and never
# that of a live one. A FIFO, a device or a folder in the file's place is refused, as is a
# file the user made read-only; a link is followed. The output is read at once by the
# program and remade at each run: not flushed to the disk.
_ALPHABET = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
_MARKER = b".~"


def _check_chars(name, random_chars):
    h = 14695981039346656037
    for c in name + b"\0" + random_chars:
        h ^= c
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    out = bytearray()
    for _ in range(3):
        out.append(_ALPHABET[h % 62])
        h //= 62
    return bytes(out)


def temporary_name(name, random_chars, name_max=255):
    """The temporary file's name (bytes) for the file `name` (bytes) and three characters."""
    room = max(1, name_max - 1 - len(_MARKER) - 6)
    stem = name
    if len(stem) > room:
        cut = room
        while cut > 1 and (name[cut] & 0xC0) == 0x80:
            cut -= 1
        stem = name[:cut]
    return b"." + stem + _MARKER + random_chars + _check_chars(stem, random_chars)


class WriteRefused(OSError):
    pass


def write_replacing(path, data):
    """Replaces the file at `path` with `data` by the program's rules (see above)."""
    import errno
    import fcntl

    target = os.fsencode(path)
    if os.path.islink(target):
        target = os.path.realpath(target)
    try:
        st = os.stat(target)
    except FileNotFoundError:
        st = None
    if st is not None:
        if not stat.S_ISREG(st.st_mode):
            raise WriteRefused(errno.EINVAL, "not a regular file")
        if (st.st_mode & 0o222) == 0 or not os.access(target, os.W_OK, effective_ids=True):
            raise WriteRefused(errno.EACCES, "the file is read-only")
        mode = st.st_mode & 0o7777
    else:
        mask = os.umask(0)
        os.umask(mask)
        mode = 0o666 & ~mask
    folder, name = os.path.split(target)
    folder = folder or b"."
    try:
        name_max = os.pathconf(folder, "PC_NAME_MAX")
    except (OSError, ValueError):
        name_max = 255
    for _ in range(1000):
        chars = bytes(_ALPHABET[b % 62] for b in os.urandom(3))
        temporary = os.path.join(folder, temporary_name(name, chars, name_max))
        try:
            fd = os.open(temporary, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        except FileExistsError:
            continue
        break
    else:
        raise OSError(errno.EEXIST, "no free temporary name")
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
        os.fchmod(fd, mode)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise
    finally:
        os.close(fd)


def parse_date(text):
    """(year, month, day, hour, minute, seconds) from "yyyy/mm/dd hh:mm:ss.s"."""
    try:
        day_part, time_part = text.strip().split()
        year, month, day = (int(v) for v in day_part.split("/"))
        hour, minute, second = time_part.split(":")
        return year, month, day, int(hour), int(minute), float(second)
    except ValueError:
        _fail("bad date '%s'" % text)


def parse_dms(text):
    """Radians from "[-]dd:mm:ss" (each part may carry decimals)."""
    t = text.strip()
    negative = t.startswith("-")
    try:
        parts = [float(v) for v in t.lstrip("+-").split(":")]
    except ValueError:
        _fail("bad angle '%s'" % text)
    if not parts or len(parts) > 3:
        _fail("bad angle '%s'" % text)
    value = sum(p / 60.0 ** i for i, p in enumerate(parts))
    return math.radians(-value if negative else value)


def parse_altitude(text):
    try:
        return float(text)
    except ValueError:
        _fail("bad altitude '%s'" % text)


def clean_name(name):
    # "|", "#" and ";" separate the answer's files, records and fields.
    return name.replace("|", " ").replace("#", " ").replace(";", " ").strip()


# An element file of the largest public lists is a few megabytes.
TLE_FILE_LIMIT = 64 * 1024 * 1024


def read_tle_lines(path):
    """The lines of a regular file of at most TLE_FILE_LIMIT bytes: a FIFO would hold the
    open, a device such as /dev/zero would never end. OSError otherwise."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            raise OSError(0, "not a regular file")
        if info.st_size > TLE_FILE_LIMIT:
            raise OSError(0, "file too large")
        os.set_blocking(fd, True)
        with os.fdopen(fd, "r", encoding="utf-8", errors="replace") as f:
            fd = -1
            return [line.rstrip("\r\n") for line in f]
    finally:
        if fd >= 0:
            os.close(fd)


def read_tle_file(path, strict=True):
    """[(name, line1, line2)] of a two- or three-line element file; with strict False an
    unreadable file gives no elements instead of an error."""
    try:
        lines = read_tle_lines(path)
    except OSError as e:
        if not strict:
            return []
        _fail("cannot read '%s': %s" % (path, e.strerror))
    out = []
    previous = None
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("1 ") and i + 1 < len(lines) and lines[i + 1].startswith("2 "):
            name = previous if previous else line[2:7].strip()
            if name.startswith("0 "):
                name = name[2:]
            out.append((clean_name(name), line, lines[i + 1]))
            previous = None
            i += 2
            continue
        previous = line.strip() or previous
        i += 1
    return out


def satrec_of(line1, line2):
    """The SGP4 record of one element set, or None when the lines cannot be decoded.
    Columns past 69 (some files carry notes there) are not part of the elements."""
    from sgp4.api import Satrec, WGS72

    try:
        return Satrec.twoline2rv(line1[:69], line2[:69], WGS72)
    except (ValueError, IndexError):
        return None


def satellite_positions(elements, date, lat, lon, alt):
    """[(name, ra, de)] topocentric astrometric J2000 (radians) of each element set;
    sets that SGP4 cannot propagate to the date (decayed, bad elements) are left out."""
    import erfa
    import numpy as np

    year, month, day, hour, minute, second = date
    try:
        utc1, utc2 = erfa.dtf2d("UTC", year, month, day, hour, minute, second)
    except (erfa.ErfaError, ValueError):
        _fail("bad date")
    tai1, tai2 = erfa.utctai(utc1, utc2)
    tt1, tt2 = erfa.taitt(tai1, tai2)

    names = []
    teme = []
    for name, line1, line2 in elements:
        sat = satrec_of(line1, line2)
        if sat is None:
            continue
        error, r, _ = sat.sgp4(utc1, utc2)
        if error != 0 or not all(math.isfinite(c) for c in r):
            continue
        names.append(name)
        teme.append(r)
    if not names:
        return []
    r_teme = np.array(teme) * 1000.0  # metres

    # Site in the Earth-fixed frame, then in TEME through the mean sidereal time.
    site = erfa.gd2gc(1, lon, lat, alt)
    gmst = erfa.gmst82(utc1, utc2)
    c, s = math.cos(gmst), math.sin(gmst)
    site_teme = np.array([c * site[0] - s * site[1], s * site[0] + c * site[1], site[2]])
    topo = r_teme - site_teme

    # TEME -> true equator and equinox of date -> GCRS.
    eqeq = erfa.eqeq94(tt1, tt2)
    tod_from_teme = erfa.rz(-eqeq, np.identity(3))
    npb = erfa.pnm80(tt1, tt2)
    gcrs_from_teme = npb.T @ tod_from_teme
    gcrs = topo @ gcrs_from_teme.T
    ra = np.mod(np.arctan2(gcrs[:, 1], gcrs[:, 0]), 2.0 * math.pi)
    de = np.arctan2(gcrs[:, 2], np.hypot(gcrs[:, 0], gcrs[:, 1]))
    return list(zip(names, ra.tolist(), de.tolist()))


def record(name, ra, de):
    return "%s;%.10f;%.10f#" % (name, ra, de)


def mode_tle1(args):
    if len(args) != 5:
        _fail("tle1 needs path, date, latitude, longitude and altitude")
    path, date, lat, lon, alt = args
    positions = satellite_positions(read_tle_file(path), parse_date(date), parse_dms(lat),
                                    parse_dms(lon), parse_altitude(alt))
    print("".join(record(*p) for p in positions))


def mode_tle_files(args):
    if len(args) < 5:
        _fail("tle_files needs date, latitude, longitude, altitude and at least one path")
    date, lat, lon, alt = (parse_date(args[0]), parse_dms(args[1]), parse_dms(args[2]),
                           parse_altitude(args[3]))
    parts = []
    for path in args[4:]:
        positions = satellite_positions(read_tle_file(path, strict=False), date, lat, lon, alt)
        parts.append("".join(record(*p) for p in positions))
    print("|".join(parts))


def mode_tle2(args):
    if len(args) != 6:
        _fail("tle2 needs path, name, date, latitude, longitude and altitude")
    path, name, date, lat, lon, alt = args
    wanted = clean_name(name)
    elements = [e for e in read_tle_file(path) if e[0] == wanted][:1]
    if not elements:
        _fail("no satellite '%s' in '%s'" % (name, path))
    positions = satellite_positions(elements, parse_date(date), parse_dms(lat), parse_dms(lon),
                                    parse_altitude(alt))
    if not positions:
        _fail("the orbit of '%s' cannot be computed at that date" % name)
    print(record(*positions[0]))


NATURAL_SATELLITES = {
    4: ("Io", "Europa", "Ganymede", "Callisto"),
    5: ("Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"),
}


def mode_natsat(args):
    if len(args) not in (2, 3):
        _fail("natsat needs body and date")
    of_date = len(args) == 3 and args[2] == "0"
    try:
        body = int(args[0])
    except ValueError:
        body = -1
    if body not in NATURAL_SATELLITES:
        _fail("no natural satellites for body '%s'" % args[0])
    import ephem

    year, month, day, hour, minute, second = parse_date(args[1])
    when = ephem.Date((year, month, day, hour, minute, second))
    planet = (ephem.Jupiter if body == 4 else ephem.Saturn)()
    planet.compute(when, epoch=ephem.J2000)
    planet_ra, planet_de = ((planet.g_ra, planet.g_dec) if of_date else (planet.a_ra, planet.a_dec))
    out = []
    for name in NATURAL_SATELLITES[body]:
        moon = getattr(ephem, name)()
        moon.compute(when, epoch=ephem.J2000)
        ra, de = ((moon.g_ra, moon.g_dec) if of_date else (moon.a_ra, moon.a_dec))
        # PyEphem puts a satellite at its planet's right ascension plus the satellite's
        # eastward offset on the sky, not plus its offset in right ascension: the offset
        # is divided by cos(declination) to give the satellite's own right ascension
        # (Callisto would otherwise stand tens of arcseconds too close to Jupiter).
        offset = math.remainder(float(ra) - float(planet_ra), 2 * math.pi)
        ra = (float(planet_ra) + offset / math.cos(float(planet_de))) % (2 * math.pi)
        out.append(record(name, ra, float(de)))
    print("".join(out))


def mode_day_num_in_year(args):
    if len(args) != 1:
        _fail("day_num_in_year needs a date")
    year, month, day = parse_date(args[0])[:3]
    import datetime

    try:
        print(datetime.date(year, month, day).timetuple().tm_yday)
    except ValueError:
        _fail("bad date '%s'" % args[0])


ELONGATION_BODIES = {1: "Mercury", 2: "Venus", 3: "Mars", 4: "Jupiter", 5: "Saturn",
                     6: "Uranus", 7: "Neptune", 8: "Pluto"}


def mode_elongation(args):
    if len(args) not in (2, 3):
        _fail("elongation needs body and date")
    try:
        body = int(args[0])
    except ValueError:
        body = -1
    if body not in ELONGATION_BODIES:
        _fail("no elongation for body '%s'" % args[0])
    import ephem

    year, month, day, hour, minute, second = parse_date(args[1])
    planet = getattr(ephem, ELONGATION_BODIES[body])()
    planet.compute(ephem.Date((year, month, day, hour, minute, second)))
    print(repr(float(planet.elong)))


SBDB_URL = "https://ssd-api.jpl.nasa.gov/sbdb.api"


def sbdb_line(designation):
    """The 16-field answer line of one object; raises ValueError with the reason."""
    import json
    import urllib.parse
    import urllib.request

    key = designation.strip()
    if not key:
        raise ValueError("empty designation")
    base = os.environ.get("QOR_JPL_SBDB_URL", SBDB_URL)
    url = base + "?" + urllib.parse.urlencode({"sstr": key, "phys-par": "1"})
    try:
        with urllib.request.urlopen(url, timeout=30) as answer:
            data = json.loads(answer.read().decode("utf-8"))
    except Exception as e:  # network, HTTP status or JSON: all end the run with the reason
        raise ValueError("'%s': %s" % (key, e))
    orbit = data.get("orbit") if isinstance(data, dict) else None
    if not orbit:
        raise ValueError("'%s': %s" % (key, data.get("message", "no orbit") if isinstance(data, dict) else "no orbit"))
    el = {e.get("name"): e.get("value") for e in orbit.get("elements", []) if isinstance(e, dict)}
    phys = {p.get("name"): p.get("value") for p in data.get("phys_par", []) or [] if isinstance(p, dict)}

    def number(v):
        try:
            x = float(v)
        except (TypeError, ValueError):
            raise ValueError("'%s': missing element" % key)
        if not math.isfinite(x):
            raise ValueError("'%s': missing element" % key)
        return x

    e = number(el.get("e"))
    q = number(el.get("q"))
    a = float(el["a"]) if el.get("a") not in (None, "") else 0.0
    if e < 0 or q <= 0:
        raise ValueError("'%s': impossible elements" % key)
    fields = [
        key,
        (data.get("object", {}).get("fullname") or key).replace(",", " ").strip(),
        "%.10g" % (float(el["ma"]) if el.get("ma") not in (None, "") else 0.0),
        "%.12g" % a,
        "%.12g" % q,
        "%.12g" % e,
        "%.10g" % number(el.get("w")),
        "%.10g" % number(el.get("om")),
        "%.10g" % number(el.get("i")),
        "%.10f" % number(el.get("tp")),
        "%.5f" % number(orbit.get("epoch")),
        str(phys.get("H", "") or ""),
        str(phys.get("G", "") or ""),
        "",
        "",
        "",
    ]
    return ",".join(fields)


def mode_jpl_sbdb_multiple(args):
    if len(args) != 2:
        _fail("jpl_sbdb_multiple needs an input and an output file")
    try:
        with open(args[0], "rb") as f:
            names = [n.decode("cp1252") for n in f.read().split(b"\r\n")]
    except OSError as e:
        _fail("cannot read '%s': %s" % (args[0], e))
    if names and names[-1] == "":
        names.pop()
    lines = []
    for name in names:
        try:
            lines.append(sbdb_line(name))
        except ValueError as e:
            _fail(str(e))
    try:
        write_replacing(args[1], "\r\n".join(lines).encode("cp1252", "replace"))
    except OSError as e:
        _fail("cannot write '%s': %s" % (args[1], e))
    print("1")


def mode_jpl_sbdb_single(args):
    if len(args) != 1:
        _fail("jpl_sbdb_single needs a designation")
    try:
        print(sbdb_line(args[0]))
    except ValueError as e:
        _fail(str(e))


MODES = {
    "elongation": mode_elongation,
    "jpl_sbdb_multiple": mode_jpl_sbdb_multiple,
    "jpl_sbdb_single": mode_jpl_sbdb_single,
    "tle1": mode_tle1,
    "tle2": mode_tle2,
    "tle_files": mode_tle_files,
    "natsat": mode_natsat,
    "day_num_in_year": mode_day_num_in_year,
}


def main(argv):
    if len(argv) < 2 or argv[1] not in MODES:
        _fail("unknown mode")
    MODES[argv[1]](argv[2:])


if __name__ == "__main__":
    main(sys.argv)
