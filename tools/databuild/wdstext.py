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
"""
import math

# Stellarium's Greek symbols of the historical discoverers -> WDS codes.
GREEK_DISCOVERERS = {"Σ": "STF", "ΣI": "STFA", "ΟΣ": "STT", "ΟΣΣ": "STTA", "β": "BU",
                     "Δ": "DUN"}


def discoverer(code):
    """Stellarium's "Σ_1110" / "HJ_5437" / "A_1248" -> "STF1110" / "HJ 5437" / "A  1248"
    (the code left, the number right in seven characters); "" when the code cannot be
    written in the WDS's letters or the whole is longer than seven characters."""
    if "_" not in code:
        return ""
    letters, number = code.split("_", 1)
    letters = GREEK_DISCOVERERS.get(letters, letters)
    if not letters.isascii() or not letters.isalpha() or not number.isalnum():
        return ""
    if len(letters) + len(number) > 7:
        return ""
    return letters + number.rjust(7 - len(letters))


def discoverers(text):
    """extra_name.fab: HIP -> the first discoverer designation that reads."""
    out = {}
    for line in text.splitlines():
        if "|" not in line:
            continue
        hip, code = line.split("|", 1)
        try:
            hip = int(hip)
        except ValueError:
            continue
        d = discoverer(code.strip())
        if d and hip not in out:
            out[hip] = d
    return out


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
    """One summary line. pair: dict(wds, year, pa, sep); star: (ra, dec, V, B-V) or None;
    disc: discoverer text; spectral: spectral type; pm: (pmRA, pmDE) mas/yr or None."""
    line = [" "] * 130
    _put(line, 1, pair["wds"], 10)
    _put(line, 11, disc, 7)
    if pair.get("year") and pair["year"] > 0:
        _right(line, 29, "%d" % round(pair["year"]), 4)
    if pair.get("pa") is not None and pair["pa"] >= 0:
        _right(line, 43, "%d" % round(pair["pa"]), 3)
    if meaningful_separation(pair.get("sep")):
        _right(line, 53, "%.1f" % pair["sep"], 5)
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


def subset_lines(pairs, stars, names, spectra_of, pms):
    """The summary lines of `pairs` (parse_wds's list): stars HIP -> (ra, dec, V, B-V),
    names HIP -> discoverer, spectra_of(hip) -> spectral type, pms HIP -> (pmRA, pmDE).
    Pairs whose star is unknown are left out; identifiers in ascending order."""
    by_id = {}
    for p in pairs:
        if p["hip"] in stars and len(p["wds"]) == 10:
            by_id.setdefault(p["wds"], []).append(p)
    lines = []
    for wds in sorted(by_id):
        group = by_id[wds]
        # The pair to show first: the smallest meaningful separation, then the others in
        # the source's order.
        group.sort(key=lambda p: (0, p["sep"]) if meaningful_separation(p["sep"]) else (1, 0.0))
        for p in group:
            lines.append(pair_line(p, stars.get(p["hip"]), names.get(p["hip"], ""),
                                   spectra_of(p["hip"]), pms.get(p["hip"])))
    return lines
