"""Example element files (Exemple_asteroides.qor, Exemple_cometes.qor) in Qor's own element
format, from the minor-body list of the stellarium-data package (data/ssystem_minor.ini), with
the newer elements of the kstars-data package where it has the same body: asteroids.dat (JPL's
small-body database, epoch MJD 59800 = 2022 Aug. 10) by number, cometels.json.gz (the minor-planet
centre's comet elements, epoch 2022 Aug. 24) by designation.

Kept: every numbered minor planet (a `minor_planet_number` key, whatever its type: asteroid,
dwarf planet, trans-Neptunian object) given by a, e, M at an epoch, and every body of type
"comet" given by q, e and the time of perihelion. Unnumbered asteroids, interstellar objects and
the artificial body are left out; a name met twice keeps its first section.

Line layout (as the program's importer reads it): kind (1 asteroid, 0 comet); number; name;
mean anomaly (deg); a (AU); q (AU); e; argument of perihelion, node, inclination (deg, J2000);
time of perihelion (JD); epoch (JD); H; G (comets: the slope n of H + 5 log d + 2.5 n log r);
magnitude law (0 H-G, 1 comet); trajectory from; to (JD); steps; step unit. Reals are written
in their shortest exact form; lines end in CR LF."""

import math

HEADER = "QOR-ELEMENTS 1"
GAUSS_K = 0.01720209895  # AU^1.5 / day
NOT_GIVEN = -1000.0      # H or G not known
COMET_SLOPE = 4.0        # the usual n when a comet has none


def parse_ini(text):
    """Sections of the INI text in file order, each a dict of its keys (first value kept)."""
    sections = []
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith("#") or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = {"_section": line[1:-1]}
            sections.append(current)
            continue
        if current is None or "=" not in line:
            continue
        key, _, value = line.partition("=")
        current.setdefault(key.strip(), value.strip())
    return sections


def _num(s, key, default=None):
    v = s.get(key)
    if v is None:
        return default
    try:
        x = float(v)
    except ValueError:
        return default
    return x if math.isfinite(x) else default


def _real(x):
    r = repr(float(x))
    return r[:-2] if r.endswith(".0") else r


def _clean_name(name):
    return name.replace(";", ",").replace("\r", " ").replace("\n", " ").strip()


def asteroid_record(s):
    """(number, name, elements...) of a numbered minor planet, or None."""
    number = _num(s, "minor_planet_number")
    a, e, m = _num(s, "orbit_SemiMajorAxis"), _num(s, "orbit_Eccentricity"), _num(s, "orbit_MeanAnomaly")
    epoch = _num(s, "orbit_Epoch")
    w, node, inc = _num(s, "orbit_ArgOfPericenter"), _num(s, "orbit_AscendingNode"), _num(s, "orbit_Inclination")
    if None in (number, a, e, m, epoch, w, node, inc) or number < 1 or not (a > 0) or not (0 <= e < 1):
        return None
    q = a * (1.0 - e)
    n = GAUSS_K / (a * math.sqrt(a)) / (math.pi / 180.0)  # degrees a day
    t = epoch - math.remainder(m, 360.0) / n
    h = _num(s, "absolute_magnitude", NOT_GIVEN)
    g = _num(s, "slope_parameter", 0.15 if h != NOT_GIVEN else NOT_GIVEN)
    return dict(kind=1, number=int(number), name=_clean_name(s.get("name", "")), M=m, a=a, q=q, e=e, w=w,
                node=node, i=inc, T=t, epoch=epoch, H=h, G=g, law=0)


def comet_record(s):
    """The elements of a comet section, or None."""
    q, e, t = _num(s, "orbit_PericenterDistance"), _num(s, "orbit_Eccentricity"), _num(s, "orbit_TimeAtPericenter")
    w, node, inc = _num(s, "orbit_ArgOfPericenter"), _num(s, "orbit_AscendingNode"), _num(s, "orbit_Inclination")
    if None in (q, e, t, w, node, inc) or not (q > 0) or not (e >= 0):
        return None
    epoch = _num(s, "orbit_Epoch", t)
    if e < 1.0:
        a = q / (1.0 - e)
        n = GAUSS_K / (a * math.sqrt(a)) / (math.pi / 180.0)
        m = math.fmod(n * (epoch - t), 360.0)
        if m < 0:
            m += 360.0
    else:
        a, m = 0.0, 0.0
    h = _num(s, "absolute_magnitude", NOT_GIVEN)
    g = _num(s, "slope_parameter", COMET_SLOPE if h != NOT_GIVEN else NOT_GIVEN)
    return dict(kind=0, number=0, name=_clean_name(s.get("name", "")), M=m, a=a, q=q, e=e, w=w, node=node,
                i=inc, T=t, epoch=epoch, H=h, G=g, law=1)


def records(sections):
    """(asteroids, comets) chosen from the sections, in file order, names unique per kind."""
    asteroids, comets = [], []
    seen = set()
    for s in sections:
        kind = s.get("type", "").strip().lower()
        if "minor_planet_number" in s:
            r = asteroid_record(s)
            out = asteroids
        elif kind == "comet":
            r = comet_record(s)
            out = comets
        else:
            continue
        if r is None or not r["name"] or (r["kind"], r["name"].lower()) in seen:
            continue
        seen.add((r["kind"], r["name"].lower()))
        out.append(r)
    return asteroids, comets


def qor_line(r):
    fields = [str(r["kind"]), str(r["number"]), r["name"]]
    fields += [_real(r[k]) for k in ("M", "a", "q", "e", "w", "node", "i", "T", "epoch", "H", "G")]
    fields += [str(r["law"]), "0", "0", "0", "3"]  # no trajectory; step unit: days
    return ";".join(fields)


def qor_text(recs):
    return "".join(line + "\r\n" for line in [HEADER] + [qor_line(r) for r in recs])


def _calendar_jd(year, month, day):
    """Julian day of a Gregorian date with a fractional day (Meeus ch. 7)."""
    if month <= 2:
        year -= 1
        month += 12
    a = year // 100
    b = 2 - a + a // 4
    return math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b - 1524.5


def newer_asteroids(json_text):
    """number -> elements of the numbered asteroids of kstars-data's asteroids.dat."""
    import json
    doc = json.loads(json_text)
    col = {name: k for k, name in enumerate(doc["fields"])}
    out = {}
    for row in doc["data"]:
        head = (row[col["full_name"]] or "").strip().split(" ", 1)[0]
        if not head.isdigit():
            continue
        try:
            a, e = float(row[col["a"]]), float(row[col["e"]])
            vals = [float(row[col[k]]) for k in ("i", "om", "w", "ma", "epoch_mjd")]
        except (TypeError, ValueError):
            continue
        if not (a > 0 and 0 <= e < 1):
            continue
        inc, node, w, m, mjd = vals
        out[int(head)] = dict(a=a, e=e, i=inc, node=node, w=w, M=m, epoch=mjd + 2400000.5,
                              H=_num({"h": row[col["H"]]}, "h"), G=_num({"g": row[col["G"]]}, "g"))
    return out


def newer_comets(json_text):
    """designation and name -> elements of kstars-data's cometels.json."""
    import json
    out = {}
    for c in json.loads(json_text):
        try:
            t = _calendar_jd(int(c["Year_of_perihelion"]), int(c["Month_of_perihelion"]),
                             float(c["Day_of_perihelion"]))
            epoch = _calendar_jd(int(c["Epoch_year"]), int(c["Epoch_month"]), float(c["Epoch_day"]))
            out[c["Designation_and_name"].strip()] = dict(
                q=float(c["Perihelion_dist"]), e=float(c["e"]), w=float(c["Peri"]), node=float(c["Node"]),
                i=float(c["i"]), T=t, epoch=epoch, H=c.get("H"), G=c.get("G"))
        except (KeyError, TypeError, ValueError):
            continue
    return out


def _renew_asteroid(r, n):
    r.update(M=n["M"], a=n["a"], e=n["e"], w=n["w"], node=n["node"], i=n["i"], epoch=n["epoch"])
    r["q"] = n["a"] * (1.0 - n["e"])
    mean_motion = GAUSS_K / (n["a"] * math.sqrt(n["a"])) / (math.pi / 180.0)
    r["T"] = n["epoch"] - math.remainder(n["M"], 360.0) / mean_motion
    if n["H"] is not None:
        r["H"] = n["H"]
        r["G"] = n["G"] if n["G"] is not None else 0.15


def _renew_comet(r, n):
    r.update(q=n["q"], e=n["e"], w=n["w"], node=n["node"], i=n["i"], T=n["T"], epoch=n["epoch"])
    if n["e"] < 1.0:
        r["a"] = n["q"] / (1.0 - n["e"])
        mean_motion = GAUSS_K / (r["a"] * math.sqrt(r["a"])) / (math.pi / 180.0)
        r["M"] = math.fmod(mean_motion * (n["epoch"] - n["T"]), 360.0) % 360.0
    else:
        r["a"], r["M"] = 0.0, 0.0
    if n["H"] is not None and n["G"] is not None:
        r["H"], r["G"] = float(n["H"]), float(n["G"])


def write_examples(ini_text, asteroid_path, comet_path, asteroids_json=None, comets_json=None):
    """Writes both files; returns (asteroid count, comet count, renewed asteroids, renewed comets)."""
    asteroids, comets = records(parse_ini(ini_text))
    renewed = [0, 0]
    newer = newer_asteroids(asteroids_json) if asteroids_json else {}
    for r in asteroids:
        if r["number"] in newer:
            _renew_asteroid(r, newer[r["number"]])
            renewed[0] += 1
    newer = newer_comets(comets_json) if comets_json else {}
    for r in comets:
        if r["name"] in newer:
            _renew_comet(r, newer[r["name"]])
            renewed[1] += 1
    for path, recs in ((asteroid_path, asteroids), (comet_path, comets)):
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(qor_text(recs))
    return len(asteroids), len(comets), renewed[0], renewed[1]
