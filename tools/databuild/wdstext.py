"""A subset of the Washington Double Star catalogue in the fixed columns of its summary
file "wdsweb_summ.txt" (format file wdsweb_format.txt), from Stellarium's
wds_hip_part.dat (the Hipparcos stars of the WDS: identifier, year, position angle and
separation of the star's last measure) and extra_name.fab (the discoverer designations
of the Hipparcos stars).

Bytes written (1-based): 1-10 WDS identifier, 11-17 discoverer code (left) and number
(right), 18-22 components (blank), 24-27 first year (blank), 29-32 last year, 34-37
number of measures (blank), 39-41 first position angle (blank), 43-45 last position
angle, 47-51 first separation (blank), 53-57 last separation, 59-63 primary magnitude
(Hipparcos V), 65-69 secondary magnitude (blank), 71-79 spectral type, 81-84 and 85-88
primary proper motion in RA and Dec (mas/yr, sign included, blank beyond the field),
90-97 secondary proper motion (blank), 99-106 Durchmusterung (blank), 108-111 notes
(blank), 113-130 the primary's J2000 place "hhmmss.ss+ddmmss.s".

One line per line of the source whose identifier and star are known, the pairs of one
identifier together, the pair with the smallest meaningful separation first (the line
the information window shows). The source marks separations it does not hold with
999.9 (the field's largest value) and -1: they are left blank, and so are position
angles of -1.

The source gives one measure a star, of a pair it does not name: Mizar's is no
separation, Albireo's the 65.6" of a faint companion. The pairs of an identifier whose
components each have a catalogue place are measured from those places (Hipparcos and
Tycho-2 places at J2000 of KStars' star data, the components tied to the identifier's
Hipparcos stars by their HD numbers in Stellarium's cross-identifications): the
primary (the brightest component) with each other component. The nearest is the
primary's Struve pair (STF, STFA... of extra_name.fab), "AB", when its separation is
one of that catalogue's and the source does not measure that pair itself; the others
go without designation. With the
smallest separation first, Mizar shows STF1744 AB at 14.4", Albireo STFA 43 AB at
34.5". A measured pair has no year (the places are no dated observation) and gives
the secondary's magnitude.
"""
import math

# Stellarium's Greek symbols of the historical discoverers -> WDS codes.
GREEK_DISCOVERERS = {"Σ": "STF", "ΣI": "STFA", "ΣII": "STFB", "ΟΣ": "STT", "ΟΣΣ": "STTA",
                     "β": "BU", "Δ": "DUN"}


def _code_parts(code):
    """"Σ_1110" -> ("Σ", "1110"); the Struves' appendices "Σ_I_43" -> ("ΣI", "43")."""
    letters, number = code.split("_", 1)
    if letters == "Σ" and number.startswith(("I_", "II_")):
        roman, number = number.split("_", 1)
        letters += roman
    return letters, number


def discoverer(code):
    """Stellarium's "Σ_1110" / "Σ_I_43" / "HJ_5437" / "A_1248" -> "STF1110" / "STFA 43" /
    "HJ 5437" / "A  1248" (the code left, the number right in seven characters); "" when
    the code cannot be written in the WDS's letters or the whole is longer than seven
    characters."""
    if "_" not in code:
        return ""
    letters, number = _code_parts(code)
    letters = GREEK_DISCOVERERS.get(letters, letters)
    if not letters.isascii() or not letters.isalpha() or not number.isalnum():
        return ""
    if len(letters) + len(number) > 7:
        return ""
    return letters + number.rjust(7 - len(letters))


def _designations(text):
    """extra_name.fab: (HIP, code) in the file's order."""
    for line in text.splitlines():
        if "|" not in line:
            continue
        hip, code = line.split("|", 1)
        try:
            yield int(hip), code.strip()
        except ValueError:
            continue


def discoverers(text):
    """extra_name.fab: HIP -> the first discoverer designation that reads."""
    out = {}
    for hip, code in _designations(text):
        d = discoverer(code)
        if d and hip not in out:
            out[hip] = d
    return out


# The Struves' catalogues and the separations (arcsec) of their pairs: the main
# catalogue (Mensurae micrometricae, classes I to VIII) up to 32", its appendices and
# Otto Struve's the wider pairs beyond.
STRUVE_SEPARATIONS = {"STF": (0.0, 32.0), "STFA": (32.0, 1000.0), "STFB": (32.0, 1000.0),
                      "STTA": (32.0, 1000.0)}


def historical_discoverers(text):
    """extra_name.fab: HIP -> the first designation of the Struves' catalogues
    (STRUVE_SEPARATIONS), whose pair is the star's classic AB pair."""
    out = {}
    for hip, code in _designations(text):
        if "_" not in code or hip in out:
            continue
        if GREEK_DISCOVERERS.get(_code_parts(code)[0]) in STRUVE_SEPARATIONS:
            d = discoverer(code)
            if d:
                out[hip] = d
    return out


def struve_pair(disc, sep):
    """True when a pair `sep` arcsec wide can be the pair of the Struve designation
    `disc`, by the separations of its catalogue."""
    low, high = STRUVE_SEPARATIONS.get(disc.rstrip("0123456789 "), (0.0, -1.0))
    return low <= sep < high


def separation(a, b):
    """Separation (arcsec) and position angle (degrees, from north through east) of
    place b seen from place a, both (ra, dec) in degrees (Meeus, Astronomical Algorithms,
    ch. 17, the angle as atan2 of the east and north offsets)."""
    ra1, de1, ra2, de2 = (math.radians(x) for x in (a[0], a[1], b[0], b[1]))
    d_ra = ra2 - ra1
    x = math.cos(de2) * math.sin(d_ra)
    y = math.cos(de1) * math.sin(de2) - math.sin(de1) * math.cos(de2) * math.cos(d_ra)
    z = math.sin(de1) * math.sin(de2) + math.cos(de1) * math.cos(de2) * math.cos(d_ra)
    sep = math.degrees(math.atan2(math.hypot(x, y), z)) * 3600.0
    pa = math.degrees(math.atan2(x, y)) % 360.0
    return sep, pa


def components(hips, cross, places, hip_places):
    """The components of one identifier with a place: [(ra, dec, mag, hip)], from the
    HD numbers of its Hipparcos stars (cross: HIP -> [(letter, HD)]; places: HD -> (ra,
    dec, mag)), else the Hipparcos star's own place (hip_places: HIP -> (ra, dec, V))."""
    out = []
    for hip in hips:
        found = [places[hd] + (hip,) for _, hd in cross.get(hip, []) if hd in places]
        if found:
            out.extend(found)
        elif hip in hip_places and hip_places[hip][2] is not None:
            ra, dec, v = hip_places[hip][:3]
            out.append((ra, dec, v, hip))
    return out


def measured_pairs(parts):
    """The pairs of a primary (the brightest of `parts`, components()'s list) with each
    other component, nearest first: dict(hip, sep, pa, mag2), hip the primary's.
    Separations above the field's 999.9 and below 0.1" (one star twice) are left out."""
    if len(parts) < 2:
        return []
    primary = min(parts, key=lambda p: p[2])
    pairs = []
    seen = set()
    for p in parts:
        if p is primary:
            continue
        sep, pa = separation(primary[:2], p[:2])
        key = (round(sep, 1), round(pa))
        if 0.1 <= sep < 999.95 and key not in seen:
            seen.add(key)
            pairs.append({"hip": primary[3], "sep": sep, "pa": pa, "mag2": p[2]})
    pairs.sort(key=lambda p: p["sep"])
    return pairs


def meaningful_separation(sep):
    """A separation (arcsec) the source holds: 0 up to below 999.9."""
    return sep is not None and 0.0 <= sep < 999.9


def _put(line, first, text, width):
    text = text[:width]
    line[first - 1:first - 1 + len(text)] = list(text)


def _right(line, first, text, width):
    if len(text) <= width:
        _put(line, first, text.rjust(width), width)


def _place(ra, dec):
    """"hhmmss.ss+ddmmss.s" of a place in degrees."""
    s = round(ra / 15.0 * 3600.0, 2) % 86400.0
    h, rest = divmod(s, 3600.0)
    m, sec = divmod(rest, 60.0)
    ra_text = "%02d%02d%05.2f" % (h, m, sec)
    d = round(abs(dec) * 3600.0, 1)
    dd, rest = divmod(d, 3600.0)
    dm, ds = divmod(rest, 60.0)
    return ra_text + ("-" if dec < 0 else "+") + "%02d%02d%04.1f" % (dd, dm, ds)


def pair_line(pair, star, disc, spectral, pm):
    """One summary line. pair: dict(wds, year, pa, sep, and for a measured pair comps and
    mag2); star: (ra, dec, V, B-V) or None; disc: discoverer text; spectral: spectral
    type; pm: (pmRA, pmDE) mas/yr or None."""
    line = [" "] * 130
    _put(line, 1, pair["wds"], 10)
    _put(line, 11, disc, 7)
    _put(line, 18, pair.get("comps", ""), 5)
    if pair.get("year") and pair["year"] > 0:
        _right(line, 29, "%d" % round(pair["year"]), 4)
    if pair.get("pa") is not None and pair["pa"] >= 0:
        _right(line, 43, "%d" % (round(pair["pa"]) % 360), 3)
    if meaningful_separation(pair.get("sep")):
        _right(line, 53, "%.1f" % pair["sep"], 5)
    if pair.get("mag2") is not None:
        _right(line, 65, "%.2f" % pair["mag2"], 5)
    if star:
        ra, dec, v, _ = star
        if v is not None:
            _right(line, 59, "%.2f" % v, 5)
        _put(line, 113, _place(ra, dec), 18)
    _put(line, 71, spectral.strip(), 9)
    if pm:
        for first, value in ((81, pm[0]), (85, pm[1])):
            text = "%+04d" % round(value)
            if len(text) == 4:
                _put(line, first, text, 4)
    return "".join(line).rstrip()


def subset_lines(pairs, stars, names, spectra_of, pms, measure=None, historical=None):
    """The summary lines of `pairs` (parse_wds's list): stars HIP -> (ra, dec, V, B-V),
    names HIP -> discoverer, spectra_of(hip) -> spectral type, pms HIP -> (pmRA, pmDE);
    measure(hips) -> measured_pairs() of the identifier of those Hipparcos stars, or
    None; historical HIP -> historical discoverer. Pairs whose star is unknown are left
    out; identifiers in ascending order, the pairs of each by their separation (the
    smallest first, the line the information window shows), those without one last in
    the source's order.

    The nearest measured pair is the primary's Struve pair, "AB" under its designation,
    when its separation is one of that catalogue's and the source does not measure that
    pair itself (Mizar's STF1744, whose line has no separation; Albireo's STFA 43, the
    source's line being CTT 17's)."""
    historical = historical or {}
    by_id = {}
    for p in pairs:
        if p["hip"] in stars and len(p["wds"]) == 10:
            by_id.setdefault(p["wds"], []).append(p)
    lines = []
    for wds in sorted(by_id):
        group = by_id[wds]
        rows = []
        for p in group:
            rows.append((p, names.get(p["hip"], "")))
        measured = measure(list(dict.fromkeys(p["hip"] for p in group))) if measure else []
        for i, m in enumerate(measured):
            m = dict(m, wds=wds)
            disc = historical.get(m["hip"], "") if i == 0 else ""
            if disc and struve_pair(disc, m["sep"]) and not any(
                    d == disc and meaningful_separation(p["sep"]) for p, d in rows):
                m["comps"] = "AB"
            else:
                disc = ""
            rows.append((m, disc))
        rows.sort(key=lambda r: (0, r[0]["sep"]) if meaningful_separation(r[0]["sep"]) else (1, 0.0))
        for p, disc in rows:
            lines.append(pair_line(p, stars.get(p["hip"]), disc, spectra_of(p["hip"]), pms.get(p["hip"])))
    return lines
