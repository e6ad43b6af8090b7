"""A subset of the Washington Double Star catalogue in the fixed columns of its summary
file "wdsweb_summ.txt" (format file wdsweb_format.txt), from Stellarium's
wds_hip_part.dat (the Hipparcos stars of the WDS: identifier, year, position angle and
separation of a measure of the star's system) and extra_name.fab (the discoverer
designations of the Hipparcos stars).

Bytes written (1-based): 1-10 WDS identifier, 11-17 discoverer code (left) and number
(right), 18-22 components ("AB" on a system's AB pair), 24-27 first year (blank), 29-32
last year, 34-37 number of measures (blank), 39-41 first position angle (blank), 43-45
last position angle, 47-51 first separation (blank), 53-57 last separation, 59-63
primary magnitude, 65-69 secondary magnitude (measured pairs), 71-79 spectral type,
81-84 and 85-88 primary proper motion in RA and Dec (mas/yr, sign included, blank
beyond the field), 90-97 the secondary's (measured pairs whose secondary has its own),
99-106 Durchmusterung (blank), 108-111 notes (blank), 113-130 the primary's J2000 place
"hhmmss.ss+ddmmss.s".

The source gives one measure a star, of a pair it does not name (61 Cyg A's is a 121.8"
companion, Castor's a 179.8" one, Mizar's none), and extra_name.fab lists a star's
designations without saying which pair each names. The pairs of an identifier whose
components each have a place are measured on those places: the
Hipparcos components of Stellarium's star files (starzones.py), the Hipparcos stars
themselves, and KStars' stars tied to them by HD number or lying beside them
(starzones.kstars_places settles the epoch of each). system_pairs() says which
designation names which pair: a designation is written only on its own pair, the AB
pair comes first, and a separation the data cannot measure is left out, never taken
from another pair nor written as 0. A measured pair's last year is the epoch of the
configuration it was measured on: 1991 for two components of one Hipparcos star (their
places hold the pair Hipparcos measured at 1991.25, whichever epoch the files carry them
to), and 1991 for two stars with places of their own too, each carried back from J2000
to the Hipparcos epoch by the motion that carried it there (pair_places): places carried
forward by each star's own motion date no configuration of an orbiting pair. A source
line that measures the same pair dates it instead. Components whose places hold no
configuration of a known year (starzones.component_places) are not measured against
each other.
"""
import math

import starzones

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
    """extra_name.fab: HIP -> the discoverer designations that read, in the file's order
    (a star's designations name pairs of its system, none says which)."""
    out = {}
    for hip, code in _designations(text):
        d = discoverer(code)
        if d and d not in out.get(hip, []):
            out.setdefault(hip, []).append(d)
    return out


# The Struves' catalogues and the separations (arcsec) of their pairs: the main
# catalogue (Mensurae micrometricae, classes I to VIII) up to 32", its appendices and
# Otto Struve's the wider pairs beyond.
STRUVE_SEPARATIONS = {"STF": (0.0, 32.0), "STFA": (32.0, 1000.0), "STFB": (32.0, 1000.0),
                      "STTA": (32.0, 1000.0)}
# The main catalogue's bound for a pair measured on its components' places: its pairs
# have widened since the 1820s (STF3052 measures 35.1" today). A source line of an
# unknown pair keeps the 32" (Polaris's 39" pair is not STF 93's 18").
STF_MEASURED_BOUND = 40.0


# The visual discoverers whose pair is a system's classic first companion, in the order
# of their work: Richaud (1689), Piazzi (1814), South and J. Herschel (1824), the
# Struves (1827-1843), Dunlop (1829), J. Herschel (1830s), A. G. Clark (1862), Burnham
# (1871-), Schaeberle (1896, Procyon B). The earliest of a star's designations names its
# AB pair.
HISTORICAL = ("RHD", "PZ", "SHJ", "STF", "STFA", "STFB", "DUN", "HJ", "STT", "STTA", "AGC", "BU",
              "SHB")


def _letters(disc):
    return disc.rstrip("0123456789 ").rstrip()


def historical(disc):
    """The rank of a designation's discoverer in HISTORICAL, None for another."""
    letters = _letters(disc)
    return HISTORICAL.index(letters) if letters in HISTORICAL else None


def fits_catalogue(disc, sep, measured=False):
    """False when a pair `sep` arcsec wide cannot be the pair of designation `disc` by the
    separations of its catalogue (STRUVE_SEPARATIONS; STF_MEASURED_BOUND for a pair
    measured on its components' places); True otherwise, and for a catalogue without
    known bounds."""
    letters = _letters(disc)
    bounds = STRUVE_SEPARATIONS.get(letters)
    if bounds is None:
        return True
    high = STF_MEASURED_BOUND if measured and letters == "STF" else bounds[1]
    return bounds[0] <= sep < high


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


# A source line's measure is a measured pair's when the separations differ by less than
# this fraction or MATCH_ARCSEC, whichever is larger, and the angles by less than
# MATCH_DEGREES (the pair's motion between the two epochs, up to some 30 years).
MATCH_FRACTION = 0.1
MATCH_ARCSEC = 1.0
MATCH_DEGREES = 15.0


# A KStars star this close (arcsec) to a component already there is that component.
SAME_STAR_ARCSEC = 2.0


def same_measure(a, b):
    """True when two measures (sep arcsec, pa degrees) are of the same pair."""
    d_pa = abs((a[1] - b[1] + 180.0) % 360.0 - 180.0)
    return abs(a[0] - b[0]) <= max(MATCH_ARCSEC, MATCH_FRACTION * b[0]) and d_pa <= MATCH_DEGREES


def system_components(hips, splits, cross, places, hip_places, pms, measures=(), nearby=()):
    """The stars of one identifier with a J2000 place: [dict(ra, dec, mag, hip, pm)], pm
    the star's own proper motion (pmRA*cos dec, pmDE) mas/yr or None, hips its Hipparcos stars (the source's and their neighbours). A Hipparcos
    star that Stellarium's files split into components (splits: HIP -> component places
    of starzones.component_places) gives those components, another its own place
    (hip_places: HIP -> (ra, dec, V)); then the HD numbers of its components in the
    cross-identifications (cross: HIP -> [(letter, HD)]) with a place in KStars' files
    (places: HD -> starzones.kstars_places's J2000 value) add the stars not yet there
    (2" apart: KStars does not split closer pairs); pms: HIP -> (pmRA*cos dec, pmDE) mas/yr.

    Stellarium's files hold a few fainter components at the other epoch than their
    primary (eta Cas B at J2000 beside A at J1991.25): a component whose pair with the
    primary matches none of the source's measures (measures: [(sep, pa)]) at the
    primary's epoch but one at the other is taken at the other."""
    out = []
    for hip in hips:
        pm = pms.get(hip, (0.0, 0.0))
        if splits.get(hip):
            geometry = splits[hip][0].get("geometry")
            head = min(splits[hip], key=lambda c: c["mag"])
            years = (2000.0 - starzones.HIPPARCOS_EPOCH) * (1.0 if head["epoch"] == 2000.0 else -1.0)
            for c in splits[hip]:
                ra, dec = c["ra"], c["dec"]
                if c is not head and measures:
                    moved = starzones.carry(ra, dec, pm[0], pm[1], years)
                    here = separation((head["ra"], head["dec"]), (ra, dec))
                    there = separation((head["ra"], head["dec"]), moved)
                    if not any(same_measure(here, m) for m in measures) and \
                            any(same_measure(there, m) for m in measures):
                        ra, dec = moved
                out.append({"ra": ra, "dec": dec, "mag": c["mag"], "hip": hip, "pm": None, "split": hip,
                            "geometry": geometry, "motion": pm})
        elif hip in hip_places and hip_places[hip][2] is not None:
            ra, dec, v = hip_places[hip][:3]
            out.append({"ra": ra, "dec": dec, "mag": v, "hip": hip, "pm": pms.get(hip), "motion": pm})
        for _, hd in cross.get(hip, []):
            if hd not in places:
                continue
            ra, dec, mag, pmra, pmde = places[hd]
            own = (pmra, pmde) if pmra or pmde else None
            if any(separation((c["ra"], c["dec"]), (ra, dec))[0] < SAME_STAR_ARCSEC for c in out):
                continue
            out.append({"ra": ra, "dec": dec, "mag": mag, "hip": hip, "pm": own, "motion": own or pm})
    for hd, (ra, dec, mag, pmra, pmde) in nearby:
        if not any(separation((c["ra"], c["dec"]), (ra, dec))[0] < SAME_STAR_ARCSEC for c in out):
            own = (pmra, pmde) if pmra or pmde else None
            out.append({"ra": ra, "dec": dec, "mag": mag, "hip": ("HD", hd), "pm": own, "motion": own or (0.0, 0.0)})
    return out


# The year written for a pair of two stars: the Hipparcos epoch, at which the catalogues
# measured each star's place (their J2000 places are those carried by each star's own
# proper motion, which dates no configuration of an orbiting pair).
HIPPARCOS_YEAR = 1991


def pair_year(a, b):
    """The year the pair of stars a and b (system_components) holds its measure: the
    epoch of their split star's configuration when both are its components (None when
    that configuration has no known year), else HIPPARCOS_YEAR (pair_places)."""
    if a.get("split") is not None and a.get("split") == b.get("split"):
        return int(round(a["geometry"])) if a.get("geometry") else None
    return HIPPARCOS_YEAR


def pair_places(a, b):
    """The places (ra, dec) of stars a and b whose pair is measured: two components of
    one split star as they stand (their configuration moves as one); two stars each
    carried back from J2000 to the Hipparcos epoch by the motion that carried it
    forward, where their places are the measured ones. Two stars of an orbiting pair
    each carried by its own motion over years do not make the pair's configuration at
    the end (alpha Cen's 1991.25 places carried to 2000 give 15.4" where its orbit gives
    14.2")."""
    if a.get("split") is not None and a.get("split") == b.get("split"):
        return (a["ra"], a["dec"]), (b["ra"], b["dec"])
    back = starzones.HIPPARCOS_EPOCH - 2000.0
    return tuple(starzones.carry(s["ra"], s["dec"], *(s.get("motion") or (0.0, 0.0)), back) for s in (a, b))


def measured_pairs(parts):
    """The pairs of one identifier's stars (system_components), nearest first: each star
    with the brightest star of its own Hipparcos star (epsilon2 Lyr's D with its C), the
    brightest of each Hipparcos star with the brightest of all (epsilon2's C with
    epsilon1's A). dict(primary, secondary (the stars), hips, sep, pa, hip (the
    primary's), year (pair_year)). Separations above the field's 999.9 and below 0.1" (one
    star twice), and pairs of a configuration of no known year, are left out."""
    if len(parts) < 2:
        return []
    primary = min(parts, key=lambda p: p["mag"])
    heads = {}
    for p in parts:
        if p["hip"] not in heads or p["mag"] < heads[p["hip"]]["mag"]:
            heads[p["hip"]] = p
    pairs = []
    seen = set()
    for p in parts:
        if p is primary:
            continue
        head = heads[p["hip"]]
        first = head if head is not p else primary
        year = pair_year(first, p)
        if year is None:
            continue
        sep, pa = separation(*pair_places(first, p))
        key = (round(sep, 1), round(pa))
        if 0.1 <= sep < 999.95 and key not in seen:
            seen.add(key)
            pairs.append({"primary": first, "secondary": p, "hips": {first["hip"], p["hip"]},
                          "hip": first["hip"], "sep": sep, "pa": pa, "year": year})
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
    """One summary line. pair: dict(wds, year, pa, sep, and for a measured pair comps,
    mag1, mag2, place (ra, dec) of its primary and pm2); star: (ra, dec, V, B-V) or None;
    disc: discoverer text; spectral: spectral type; pm: (pmRA, pmDE) mas/yr or None."""
    line = [" "] * 130
    _put(line, 1, pair["wds"], 10)
    _put(line, 11, disc, 7)
    _put(line, 18, pair.get("comps", ""), 5)
    if pair.get("year") and pair["year"] > 0:
        _right(line, 29, "%d" % round(pair["year"]), 4)
    if meaningful_separation(pair.get("sep")):
        if pair.get("pa") is not None and pair["pa"] >= 0:
            _right(line, 43, "%d" % (round(pair["pa"]) % 360), 3)
        _right(line, 53, "%.1f" % pair["sep"], 5)
    if pair.get("mag2") is not None:
        _right(line, 65, "%.2f" % pair["mag2"], 5)
    if star:
        ra, dec, v, _ = star
        if pair.get("mag1") is not None:
            v = pair["mag1"]
        if pair.get("place"):
            ra, dec = pair["place"]
        if v is not None:
            _right(line, 59, "%.2f" % v, 5)
        _put(line, 113, _place(ra, dec), 18)
    _put(line, 71, spectral.strip(), 9)
    for first, motion in ((81, pm), (90, pair.get("pm2"))):
        if motion:
            for at, value in ((first, motion[0]), (first + 4, motion[1])):
                text = "%+04d" % round(value)
                if len(text) == 4:
                    _put(line, at, text, 4)
    return "".join(line).rstrip()


def _same_pair(line, pair):
    """True when a source line's measure is that of a measured pair (same_measure)."""
    return same_measure((line["sep"], line["pa"]), (pair["sep"], pair["pa"]))


def system_pairs(wds, group, names, measured):
    """The pairs of identifier `wds`, in the order they are written: the AB pair first,
    then the others by separation, those without one last.

    group: the source's lines of the identifier (parse_wds's dicts); names: HIP ->
    discoverer designations; measured: measured_pairs() of its stars. Each result is a
    dict(wds, disc, comps, year, pa, sep, hip, hips) and, for a measured pair, mag1,
    mag2, place, pm1, pm2.

    A designation names a pair only where the pair is known to be its own:
      - the designations of the historical discoverers (HISTORICAL) name the measured
        pairs of their star, each the nearest pair left that the catalogue's separations
        allow, the Struves' bounded catalogues first (epsilon2 Lyr's STF2383 its 2.4"
        pair, STFA 37 the 208" pair with epsilon1);
      - a source line whose measure is a measured pair's is that pair, dated;
      - another source line takes its star's designation only when the star has a
        single one, no measured pair took it and the catalogue allows the separation;
        a historical discoverer's designation only where its catalogue's bounds are
        known (36 Oph's line measures a 272" companion, not SHJ 243's 5" pair).
    The earliest historical designation of the brightest star's Hipparcos star names
    the AB pair; when no pair of the data is its own (Sirius B and Polaris B have no
    place), it is written alone, without separation. A separation the source does not
    hold (0, 999.9, -1) is left blank with its angle, never another pair's."""
    pairs = [dict(m, wds=wds, disc="", comps="", mag1=m["primary"]["mag"],
                  mag2=m["secondary"]["mag"], place=(m["primary"]["ra"], m["primary"]["dec"]),
                  pm1=m["primary"]["pm"], pm2=m["secondary"]["pm"]) for m in measured]
    hips = list(dict.fromkeys(p["hip"] for p in group))
    for m in pairs:
        hips.extend(h for h in m["hips"] if h not in hips)
    # Historical designations to measured pairs: the bounded catalogues' first, each the
    # nearest pair of its star within the bounds; then an unbounded one where it is its
    # star's only historical designation (beta Mon's BU 570 is none of its Struve pairs).
    todo = [(0 if _letters(d) in STRUVE_SEPARATIONS else 1, historical(d), i, h, d)
            for i, h in enumerate(hips) for d in names.get(h, []) if historical(d) is not None]
    assigned = {}
    for bounded, _, _, hip, disc in sorted(todo):
        if bounded == 1 and sum(1 for d in names.get(hip, []) if historical(d) is not None) > 1:
            continue
        for m in pairs:
            if not m["disc"] and hip in m["hips"] and fits_catalogue(disc, m["sep"], measured=True):
                m["disc"] = disc
                assigned[disc] = m
                break
    # The source's lines: a measured pair's own measure, or a pair of their own.
    lines = []
    for src in group:
        held = meaningful_separation(src["sep"]) and src["sep"] > 0.0
        line = {"wds": wds, "disc": "", "comps": "", "year": src["year"], "hip": src["hip"],
                "hips": {src["hip"]}, "pa": src["pa"] if held else -1.0, "sep": src["sep"] if held else -1.0}
        if held:
            match = [m for m in pairs if src["hip"] in m["hips"] and not m.get("dated") and _same_pair(line, m)]
            if match:
                m = min(match, key=lambda m: abs(m["sep"] - line["sep"]))
                m.update(year=line["year"], pa=line["pa"], sep=line["sep"], dated=True,
                         dated_by=src["hip"])
                continue
        own = [d for d in names.get(src["hip"], []) if d not in assigned]
        if len(names.get(src["hip"], [])) > 1 and held:
            # Of several designations, a bounded catalogue's that the line fits, when the
            # star's pairs gave it none (Rigel's STF 668 at 9.7"; Polaris's 39" is not
            # STF 93's).
            own = [d for d in own if _letters(d) in STRUVE_SEPARATIONS and fits_catalogue(d, line["sep"])]
        elif len(names.get(src["hip"], [])) > 1:
            own = []
        elif held and own and historical(own[0]) is not None and _letters(own[0]) not in STRUVE_SEPARATIONS:
            # The source's measure of a classic system's star is often of a wide later
            # companion (Castor's 179.8", 36 Oph's 272.3" where SHJ 243 is the 5" AB):
            # a historical discoverer's pair takes it only where its catalogue's bounds
            # say the separation is its own.
            own = []
        if len(own) == 1 and (held or _letters(own[0]) not in STRUVE_SEPARATIONS) \
                and (not held or fits_catalogue(own[0], line["sep"])):
            line["disc"] = own[0]
            assigned[own[0]] = line
        lines.append(line)
    # The AB pair: the earliest historical designation whose pair holds the brightest
    # star (61 Cyg's STF2758 is 61 Cyg B's designation), else the earliest one of the
    # brightest star's Hipparcos star, alone when no pair of the data is its own.
    primary = min((m["primary"] for m in pairs), key=lambda p: p["mag"]) if pairs else None
    primary_hip = primary["hip"] if primary else (group[0]["hip"] if group else None)
    first = None
    for disc in sorted((d for d in assigned if historical(d) is not None), key=historical):
        named = assigned[disc]
        if (named in lines and named["hip"] == primary_hip) or (
                named not in lines and primary is not None and primary in (named["primary"], named["secondary"])):
            first = named
            break
    if first is None:
        for disc in sorted((d for d in names.get(primary_hip, []) if historical(d) is not None), key=historical):
            if disc not in assigned:
                first = {"wds": wds, "disc": disc, "comps": "", "year": 0, "pa": -1.0, "sep": -1.0,
                         "hip": primary_hip, "hips": {primary_hip}}
            break
    # A designation of another star than the brightest that went to a pair measured only
    # on the catalogue places yields to the one closer pair a source line dates from its
    # own primary, when the catalogue allows it: that line is the system's AB measure
    # (theta1 Ori's STF 748 is A-B at 8.9", dated by A's line, not the C-D pair of its
    # brightest star). A line's pair under MATCH_ARCSEC is a later find (Hipparcos's,
    # the speckle observers'), never the historical discoverer's.
    if first is not None and "primary" in first and not first.get("dated") and first["disc"] \
            and first["disc"] not in names.get(first["primary"]["hip"], []):
        dated = [m for m in pairs if m.get("dated") and m is not first and not m["disc"]
                 and m.get("dated_by") == m["primary"]["hip"]
                 and MATCH_ARCSEC <= m["sep"] < first["sep"]
                 and fits_catalogue(first["disc"], m["sep"], measured=True)]
        if len(dated) == 1:
            dated[0]["disc"], first["disc"] = first["disc"], ""
            first = dated[0]
    if first is not None:
        first["comps"] = "AB"
    rest = [p for p in pairs + lines if p is not first]
    rest.sort(key=lambda p: (0, p["sep"]) if meaningful_separation(p["sep"]) else (1, 0.0))
    return ([first] if first else []) + rest


def subset_lines(pairs, stars, names, spectra_of, pms, measure=None):
    """The summary lines of `pairs` (parse_wds's list) and the pairs they write: stars
    HIP -> (ra, dec, V, B-V), names HIP -> discoverer designations, spectra_of(hip) ->
    spectral type, pms HIP -> (pmRA, pmDE); measure(hips, measures) -> measured_pairs()
    of the identifier of those Hipparcos stars (measures: the source's (sep, pa) of the
    identifier), or None. Pairs whose star is unknown are left
    out; identifiers in ascending order, the pairs of each in system_pairs()'s order.
    Returns (lines, {identifier: system_pairs()})."""
    by_id = {}
    for p in pairs:
        if p["hip"] in stars and len(p["wds"]) == 10:
            by_id.setdefault(p["wds"], []).append(p)
    lines = []
    systems = {}
    for wds in sorted(by_id):
        group = sorted(by_id[wds], key=lambda p: stars[p["hip"]][2] if stars[p["hip"]][2] is not None else 99.0)
        measures = [(p["sep"], p["pa"]) for p in group if 0.0 < p["sep"] < 999.9]
        measured = measure(list(dict.fromkeys(p["hip"] for p in group)), measures) if measure else []
        systems[wds] = system_pairs(wds, group, names, measured)
        for p in systems[wds]:
            pm = p.get("pm1") or pms.get(p["hip"])
            lines.append(pair_line(p, stars.get(p["hip"]), p["disc"], spectra_of(p["hip"]), pm))
    return lines, systems


def star_measure(pairs, hip):
    """(position angle, separation, year) of the first of an identifier's pairs
    (system_pairs) that holds Hipparcos star `hip` and has a separation: the pair a
    chart's double star shows; the year is the measure's (pair_year for a pair measured
    on the catalogue places). (-1, -1, 0) when none has."""
    for p in pairs:
        if hip in p["hips"] and meaningful_separation(p["sep"]) and p["sep"] > 0.0:
            return float(p["pa"]), float(p["sep"]), float(p["year"] or 0.0)
    return -1.0, -1.0, 0.0
