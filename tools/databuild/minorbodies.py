"""Example element files (Exemple_asteroides.qor, Exemple_cometes.qor) in Qor's own element
format, from the minor-body list of the stellarium-data package (data/ssystem_minor.ini).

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


def write_examples(ini_text, asteroid_path, comet_path):
    """Writes both files; returns (asteroid count, comet count)."""
    asteroids, comets = records(parse_ini(ini_text))
    for path, recs in ((asteroid_path, asteroids), (comet_path, comets)):
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(qor_text(recs))
    return len(asteroids), len(comets)
