"""Readers of the public source files. Each reader takes the file's text or path and
returns plain Python values; a malformed line is skipped and counted, never fatal."""
import gzip
import json
import math
import re
import sqlite3
import struct

GREEK = ["α", "β", "γ", "δ", "ε", "ζ", "η", "θ", "ι", "κ", "λ", "μ",
         "ν", "ξ", "ο", "π", "ρ", "σ", "τ", "υ", "φ", "χ", "ψ", "ω"]

# The 88 constellations in the alphabetical order of their abbreviations, compared
# without regard to case: the codes 0..87 of the library.
CONSTELLATIONS = sorted(
    ["And", "Ant", "Aps", "Aql", "Aqr", "Ara", "Ari", "Aur", "Boo", "CMa", "CMi", "CVn",
     "Cae", "Cam", "Cap", "Car", "Cas", "Cen", "Cep", "Cet", "Cha", "Cir", "Cnc", "Col",
     "Com", "CrA", "CrB", "Crt", "Cru", "Crv", "Cyg", "Del", "Dor", "Dra", "Equ", "Eri",
     "For", "Gem", "Gru", "Her", "Hor", "Hya", "Hyi", "Ind", "LMi", "Lac", "Leo", "Lep",
     "Lib", "Lup", "Lyn", "Lyr", "Men", "Mic", "Mon", "Mus", "Nor", "Oct", "Oph", "Ori",
     "Pav", "Peg", "Per", "Phe", "Pic", "PsA", "Psc", "Pup", "Pyx", "Ret", "Scl", "Sco",
     "Sct", "Ser", "Sex", "Sge", "Sgr", "Tau", "Tel", "TrA", "Tri", "Tuc", "UMa", "UMi",
     "Vel", "Vir", "Vol", "Vul"], key=str.lower)
CONSTELLATION_CODE = {a.lower(): i for i, a in enumerate(CONSTELLATIONS)}
assert len(CONSTELLATIONS) == 88


class Counter:
    def __init__(self):
        self.bad = 0


def _data_lines(text):
    for line in text.splitlines():
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        yield line


def parse_hip_pm(text, counter=None):
    """HIP -> (pmRA*cos(dec), pmDE) in mas/yr."""
    out = {}
    for line in _data_lines(text):
        f = line.split()
        try:
            out[int(f[0])] = (float(f[1]), float(f[2]))
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
    return out


# SAO numbers of bright double stars whose cross-identification lines carry none (both
# components empty): HIP -> SAO, from the SAO catalogue (each checked against its SAO
# neighbours' zone and right-ascension order in the same cross-identification file).
SAO_SUPPLEMENT = {
    9487: 110291,   # alpha Psc
    61941: 138917,  # gamma Vir
    71683: 252838,  # alpha Cen A
    108917: 19827,  # xi Cep
}


def add_sao_supplement(cross):
    """Fills the SAO number of SAO_SUPPLEMENT's stars where the file gives none and no
    other star holds that number."""
    used = {v[0] for v in cross.values() if v[0]}
    for hip, sao in SAO_SUPPLEMENT.items():
        nums = cross.get(hip, (0, 0, 0))
        if nums[0] == 0 and sao not in used:
            cross[hip] = (sao,) + tuple(nums[1:])
            used.add(sao)
    return cross


def parse_cross_id(text, counter=None):
    """HIP -> (SAO, HD, HR), 0 where none. Tab-separated with empty fields. A double
    star has one line per component (A, B...) under one HIP number, the SAO number
    usually on the first only: a number already known is kept, a missing one filled
    from a later component."""
    out = {}
    for line in _data_lines(text):
        f = line.rstrip("\r\n").split("\t")
        try:
            hip = int(f[0])
            nums = [int(x) if x.strip() else 0 for x in f[2:5]]
            while len(nums) < 3:
                nums.append(0)
            known = out.get(hip)
            if known:
                nums = [k if k else n for k, n in zip(known, nums)]
            out[hip] = tuple(nums)
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
    return out


def parse_cross_id_components(text, counter=None):
    """cross-id.dat: HIP -> [(component letter, HD)], one entry per line that gives an HD
    number, in the file's order (a double star has a line per component: Mizar, HIP
    65378, has A = HD 116656 and C = HD 116657, its companion 14" away)."""
    out = {}
    for line in _data_lines(text):
        f = line.rstrip("\r\n").split("\t")
        try:
            hip = int(f[0])
            hd = int(f[3]) if len(f) > 3 and f[3].strip() else 0
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
            continue
        if hd > 0:
            out.setdefault(hip, []).append((f[1].strip() if len(f) > 1 else "", hd))
    return out


def parse_kstars_stars(data, counter=None):
    """KStars' star data files (namedstars.dat, unnamedstars.dat, the "KStars Star Data"
    binary files): HD -> (ra_deg, dec_deg, mag, pmRA*cos(dec), pmDE), the place as the
    file holds it, the proper motion in mas/yr (0, 0 when the file gives none).

    The files mix two epochs: most places are at J2000, some 440 Hipparcos stars' at the
    Hipparcos epoch J1991.25 (61 Cyg B lies 46" from its J2000 place), and nothing in a
    record says which; starzones.kstars_places settles each against the Hipparcos
    list's J2000 place.

    The file describes itself: a 124-byte text, "SK" (little-endian), a version byte, the
    number of fields (16-bit), one 16-byte descriptor a field (name in 10 bytes, size,
    type, scale as a 32-bit integer), then an index of 32-bit (region, offset, count)
    triples after its 32-bit length, and the records the index points to. A field's value
    is its integer over its scale: RA in hours, Dec in degrees, mag in magnitudes; HD is
    a plain number. Stars without an HD number, and later duplicates, are left out."""
    if len(data) < 129 or data[124:126] != b"SK":
        raise ValueError("not a KStars star data file")
    nfields = struct.unpack_from("<H", data, 127)[0]
    at = 129
    fields = {}
    offset = 0
    for _ in range(nfields):
        name = data[at:at + 10].split(b"\0")[0].decode("ascii", "replace")
        size, scale = data[at + 10], struct.unpack_from("<i", data, at + 12)[0]
        fields[name] = (offset, size, scale)
        offset += size
        at += 16
    record = offset
    for name in ("RA", "Dec", "HD", "mag"):
        if name not in fields:
            raise ValueError("KStars star data without %s" % name)

    def value(base, name):
        off, size, scale = fields[name]
        v = int.from_bytes(data[base + off:base + off + size], "little", signed=True)
        return v / scale if scale else v

    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    out = {}
    for i in range(count):
        _, start, n = struct.unpack_from("<III", data, at + 12 * i)
        for k in range(n):
            base = start + record * k
            if base + record > len(data):
                if counter:
                    counter.bad += 1
                break
            hd = int.from_bytes(data[base + fields["HD"][0]:base + fields["HD"][0] + fields["HD"][1]],
                                "little", signed=True)
            if hd > 0 and hd not in out:
                pmra = value(base, "dRA") if "dRA" in fields else 0.0
                pmde = value(base, "dDec") if "dDec" in fields else 0.0
                out[hd] = (value(base, "RA") * 15.0, value(base, "Dec"), value(base, "mag"), pmra, pmde)
    return out


def parse_designations(text, counter=None):
    """name.fab: HIP -> {constellation code: dict(bayer=letter index 1..24, bayer_index,
    flamsteed, constellation)}, in the order the constellations first appear. Lines of
    one constellation merge (alpha Ori and 58 Ori); a star designated in two
    constellations (alpha And, also delta Peg) keeps both apart."""
    out = {}
    pat = re.compile(r"^\s*(\d+)\|([^_]+)_([A-Za-z]{3})(?:_\w+)?\s*$")
    for line in _data_lines(text):
        m = pat.match(line)
        if not m:
            if counter:
                counter.bad += 1
            continue
        hip = int(m.group(1))
        desig, con = m.group(2), m.group(3)
        code = CONSTELLATION_CODE.get(con.lower())
        if code is None:
            if counter:
                counter.bad += 1
            continue
        entry = out.setdefault(hip, {}).setdefault(
            code, {"bayer": -1, "bayer_index": -1, "flamsteed": 0, "constellation": code})
        if desig[:1] in GREEK:
            entry["bayer"] = GREEK.index(desig[0]) + 1
            rest = desig[1:]
            if rest.isdigit():
                entry["bayer_index"] = int(rest)
        elif desig.isdigit():
            entry["flamsteed"] = int(desig)
    return out


def parse_bayer_flamsteed(text, counter=None):
    """name.fab: HIP -> dict(bayer=letter index 1..24, bayer_index, flamsteed,
    constellation code): the designations in the first constellation listed for the
    star (see parse_designations for all of them)."""
    return {hip: next(iter(by_con.values()))
            for hip, by_con in parse_designations(text, counter).items()}


def parse_star_names(text, counter=None):
    """star_names.fab: HIP -> first proper name (English)."""
    out = {}
    pat = re.compile(r'^\s*(\d+)\|_\("([^"]+)"\)')
    for line in _data_lines(text):
        m = pat.match(line)
        if not m:
            if counter:
                counter.bad += 1
            continue
        out.setdefault(int(m.group(1)), m.group(2))
    return out


def parse_gcvs(text, counter=None):
    """gcvs_hip_part.dat: list of dict(hip, name, type, max, min, period)."""
    out = []
    for line in _data_lines(text):
        f = line.rstrip("\r\n").split("\t")
        try:
            hip = int(f[0])
            name = f[1].strip()
            vmax = float(f[3]) if f[3].strip() else None
            vmin = float(f[5]) if len(f) > 5 and f[5].strip() else None
            period = float(f[9]) if len(f) > 9 and f[9].strip() else 0.0
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
            continue
        if not name:
            if counter:
                counter.bad += 1
            continue
        out.append({"hip": hip, "name": name, "type": f[2].strip(), "max": vmax,
                    "min": vmin, "period": period})
    return out


# GCVS spelling of the Greek letters (Samus et al., GCVS introduction).
GCVS_GREEK = ["alf", "bet", "gam", "del", "eps", "zet", "eta", "the", "iot", "kap", "lam",
              "mu.", "nu.", "ksi", "omi", "pi.", "rho", "sig", "tau", "ups", "phi", "chi",
              "psi", "ome"]


def gcvs_ascii_name(name):
    """'α Ori' -> 'alf Ori', 'ο1 Cyg' -> 'omi1 Cyg'; other names unchanged."""
    if name[:1] in GREEK:
        return GCVS_GREEK[GREEK.index(name[0])] + name[1:]
    return name


def parse_wds(text, counter=None):
    """wds_hip_part.dat: list of dict(hip, wds, year, pa, sep)."""
    out = []
    for line in _data_lines(text):
        f = line.split()
        try:
            out.append({"hip": int(f[0]), "wds": f[1], "year": float(f[2]),
                        "pa": float(f[3]), "sep": float(f[4])})
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
    return out


def parse_d3_stars(text, counter=None):
    """d3-celestial stars.N.json: HIP -> (ra_deg 0..360, dec_deg, V, B-V or None)."""
    out = {}
    for feat in json.loads(text)["features"]:
        try:
            hip = int(feat["id"])
            lon, lat = feat["geometry"]["coordinates"]
            props = feat["properties"]
            mag = float(props["mag"])
            bv = props.get("bv")
            bv = float(bv) if bv not in (None, "") else None
        except (KeyError, ValueError, TypeError):
            if counter:
                counter.bad += 1
            continue
        out[hip] = (lon % 360.0, float(lat), mag, bv)
    return out


def parse_stellarium_hip_stars(data, counter=None):
    """Stellarium type-0 star file (28-byte records): HIP -> (parallax in
    micro-arcseconds, spectral index). Only the fields keyed by HIP are read."""
    magic, ftype, _, _, level = struct.unpack_from("<5i", data, 0)
    if ftype != 0:
        raise ValueError("not a type-0 star file")
    zones = 20 * 4 ** level
    counts = struct.unpack_from("<%di" % zones, data, 32)
    pos = 32 + 4 * zones
    out = {}
    rec = struct.Struct("<IiiBBHiii")
    for _ in range(sum(counts)):
        if pos + 28 > len(data):
            if counter:
                counter.bad += 1
            break
        hipc, _, _, _, _, sp, _, _, plx = rec.unpack_from(data, pos)
        pos += 28
        hip = hipc & 0xFFFFFF
        if hip and hip not in out:
            out[hip] = (plx * 10, sp)
    return out


def parse_stellarium_records(data, counter=None):
    """Stellarium type-0 star file (28-byte records): every record as dict(level, zone,
    hip, comp, x0, x1, dx0, dx1, mag). comp is the record's component number (0 a single
    star, 1 and up the components of a Hipparcos double); x0, x1 the place and dx0, dx1
    its yearly rate in the zone's axes (starzones.py); mag the V magnitude by the
    header's scale (mag_min + byte * mag_range / mag_steps, milli-magnitudes)."""
    _, ftype, _, _, level, mag_min, mag_range, mag_steps = struct.unpack_from("<8i", data, 0)
    if ftype != 0:
        raise ValueError("not a type-0 star file")
    zones = 20 * 4 ** level
    counts = struct.unpack_from("<%di" % zones, data, 32)
    pos = 32 + 4 * zones
    rec = struct.Struct("<IiiBBHiii")
    out = []
    for zone, n in enumerate(counts):
        for _ in range(n):
            if pos + 28 > len(data):
                if counter:
                    counter.bad += 1
                return out
            hipc, x0, x1, _, mag, _, dx0, dx1, _ = rec.unpack_from(data, pos)
            pos += 28
            out.append({"level": level, "zone": zone, "hip": hipc & 0xFFFFFF, "comp": hipc >> 24,
                        "x0": x0, "x1": x1, "dx0": dx0, "dx1": dx1,
                        "mag": (mag_min + mag * mag_range / mag_steps) / 1000.0})
    return out


def parse_lines_list(data):
    """A text list of one entry per line (Stellarium spectral-type file)."""
    return data.decode("utf-8", "replace").split("\n")


def parse_qm(data):
    """Qt .qm translation file: {(context, source, comment): translation}."""
    if data[:16] != bytes.fromhex("3cb86418caef9c95cd211cbf60a1bddd"):
        raise ValueError("not a .qm file")
    pos = 16
    out = {}
    while pos + 5 <= len(data):
        tag = data[pos]
        length = struct.unpack_from(">I", data, pos + 1)[0]
        body = data[pos + 5: pos + 5 + length]
        pos += 5 + length
        if tag != 0x69:
            continue
        p = 0
        trans = src = ctx = com = None
        while p < len(body):
            t = body[p]
            p += 1
            if t == 1:  # end of message
                if src is not None and trans is not None:
                    out[(ctx or "", src, com or "")] = trans
                trans = src = ctx = com = None
            elif t == 3:
                n = struct.unpack_from(">I", body, p)[0]
                p += 4
                if n == 0xFFFFFFFF:
                    trans = ""
                else:
                    trans = body[p:p + n].decode("utf-16-be", "replace")
                    p += n
            elif t in (6, 7, 8):
                n = struct.unpack_from(">I", body, p)[0]
                p += 4
                s = body[p:p + n].decode("utf-8", "replace")
                p += n
                if t == 6:
                    src = s
                elif t == 7:
                    ctx = s
                else:
                    com = s
            elif t == 5:
                p += 4
            elif t == 2:  # obsolete 'source text 16'
                n = struct.unpack_from(">I", body, p)[0]
                p += 4 + (0 if n == 0xFFFFFFFF else n)
            else:
                break
    return out


def french_names(qm_map):
    """Source text -> French translation, whatever the context."""
    out = {}
    for (ctx, src, com), tr in qm_map.items():
        if tr and src not in out:
            out[src] = tr
    return out


# OpenNGC (KStars catalogue) type codes -> ObjectKind.
OPENNGC_KIND = {0: 1, 3: 10, 4: 11, 5: 12, 6: 14, 7: 17, 8: 8, 13: 23, 14: 9, 17: 4}


def read_openngc(path):
    """OpenNGC rows: list of dict(name, long_name, ident, kind, ra, dec, mag, major,
    minor, pa). Nonexistent and duplicate entries (type 255) are left out."""
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        rows = con.execute("select type, ra, dec, magnitude, name, long_name, "
                           "catalog_identifier, major_axis, minor_axis, position_angle "
                           "from cat").fetchall()
    finally:
        con.close()
    out = []
    for t, ra, dec, mag, name, long_name, ident, major, minor, pa in rows:
        if t not in OPENNGC_KIND or ra is None or dec is None:
            continue
        out.append({"kind": OPENNGC_KIND[t], "ra": float(ra), "dec": float(dec),
                    "mag": mag, "name": name or "", "long_name": long_name or "",
                    "ident": ident or "", "major": major, "minor": minor, "pa": pa})
    return out


def ngc_parts(ident):
    """'IC0080 NED02' -> ('IC', 80, 'NED02'); 'NGC0224' -> ('NGC', 224, ''); else None."""
    m = re.match(r"^(NGC|IC)\s*0*(\d+)\s*(.*)$", ident or "")
    return (m.group(1), int(m.group(2)), m.group(3).strip()) if m else None


def _separation_arcmin(a, b):
    ra1, de1, ra2, de2 = map(math.radians, (a["ra"], a["dec"], b["ra"], b["dec"]))
    c = (math.sin(de1) * math.sin(de2) + math.cos(de1) * math.cos(de2) * math.cos(ra1 - ra2))
    return math.degrees(math.acos(max(-1.0, min(1.0, c)))) * 60.0


# A member closer than this to its entry's centre (arcmin) is part of it even when the
# entry gives no size.
MEMBER_REACH_ARCMIN = 1.5


def drop_members(rows):
    """OpenNGC lists, beside an NGC or IC entry that names a pair or a group, the
    members told apart by NED or by letters (IC0080 NED02, IC0186A, IC0186B) at the
    same place: drawn, one object would show as a clump of symbols. A member that lies
    within its entry's extent (half the major axis, at least MEMBER_REACH_ARCMIN) is
    left out; an entry without magnitude takes its brightest member's, since the whole
    is at least that bright. Lettered objects away from the entry (NGC 1316C, 25' off)
    are objects of their own and stay, and so do members without an entry.
    Returns (rows kept, number left out)."""
    entries = {}
    for r in rows:
        parts = ngc_parts(r["ident"])
        if parts and not parts[2]:
            entries.setdefault(parts[:2], r)
    kept, members = [], {}
    for r in rows:
        parts = ngc_parts(r["ident"])
        entry = entries.get(parts[:2]) if parts and parts[2] else None
        if entry is not None and _separation_arcmin(entry, r) <= max(
                (entry["major"] or 0.0) / 2.0, MEMBER_REACH_ARCMIN):
            members.setdefault(id(entry), []).append(r)
            continue
        kept.append(r)
    out = []
    for r in kept:
        mags = [m["mag"] for m in members.get(id(r), []) if m["mag"] is not None]
        if r["mag"] is None and mags:
            r = dict(r, mag=min(mags))
        out.append(r)
    return out, len(rows) - len(kept)


def stars_also_in(rows, stars, kinds, radius_arcsec=10.0):
    """Identifiers of the rows of the given kinds (the NGC/IC entries that are stars)
    that lie within radius_arcsec of a star of `stars` (iterable of (ra, dec) degrees):
    stars the star catalogue draws already."""
    cell = radius_arcsec / 3600.0
    index = {}
    for ra, dec in stars:
        index.setdefault((int(math.floor(dec / cell)), int(math.floor(ra / cell))), []).append(
            (ra, dec))
    found = set()
    for r in rows:
        if r["kind"] not in kinds:
            continue
        j, i = int(math.floor(r["dec"] / cell)), int(math.floor(r["ra"] / cell))
        # near the poles a cell of RA is narrow: look as far as the radius reaches
        span = int(math.ceil(1.0 / max(math.cos(math.radians(r["dec"])), 1e-6)))
        near = (p for dj in (-1, 0, 1) for di in range(-span, span + 1)
                for p in index.get((j + dj, (i + di) % int(round(360.0 / cell))), [])
                + index.get((j + dj, i + di), []))
        if any(_separation_arcmin(r, {"ra": ra, "dec": dec}) * 60.0 <= radius_arcsec
               for ra, dec in near):
            found.add(r["ident"])
    return found


def ngc_designation(ident):
    """'NGC0224' -> ('NGC 224', 224); 'IC0434' -> ('IC 434', -434); else (None, 0)."""
    m = re.match(r"^(NGC|IC)\s*0*(\d+)\s*([A-Z]?)", ident or "")
    if not m:
        return None, 0
    n = int(m.group(2))
    desig = "%s %d%s" % (m.group(1), n, m.group(3))
    return desig, (n if m.group(1) == "NGC" else -n)


def messier_number(name, long_name):
    for text in [name] + (long_name or "").split(","):
        m = re.match(r"^\s*M\s*(\d+)\s*$", text or "")
        if m:
            return int(m.group(1))
    return 0


def galaxy_class(morph):
    """Morphology -> class 1..8 (elliptical, lenticular, spiral, irregular, peculiar,
    compact, dwarf, ring); 0 when unknown."""
    m = (morph or "").strip()
    if not m:
        return 0
    if "pec" in m.lower():
        return 5
    if m.startswith("c"):
        return 6
    if m.startswith("d"):
        return 7
    if m.startswith("(R)") or m.startswith("R"):
        return 8
    if m.startswith("E"):
        return 1
    if re.match(r"^S[AB]?B?0|^S0", m):
        return 2
    if m.startswith("S"):
        return 3
    if m.startswith("I"):
        return 4
    return 0


def read_stellarium_dso(data):
    """Stellarium DSO catalogue (gzip'd Qt data stream): list of dicts with the fields
    used here (ra, dec in radians; bmag, vmag; type; morph; major, minor in degrees;
    pa; distance in kpc; ngc, ic, m, pgc, sh2, vdb, ldn, lbn, ced, gum-less ids)."""
    raw = gzip.decompress(data)
    pos = 0

    def qstring():
        nonlocal pos
        n = struct.unpack_from(">I", raw, pos)[0]
        pos += 4
        if n == 0xFFFFFFFF:
            return ""
        s = raw[pos:pos + n].decode("utf-16-be", "replace")
        pos += n
        return s

    qstring()
    qstring()
    head = struct.Struct(">IddddI")
    mid = struct.Struct(">ddIdddddd")
    ids1 = struct.Struct(">14I")
    ids2 = struct.Struct(">2I")
    ids3 = struct.Struct(">5I")
    out = []
    while pos < len(raw):
        _, ra, dec, bmag, vmag, typ = head.unpack_from(raw, pos)
        pos += head.size
        morph = qstring()
        major, minor, pa, z, _, _, _, dist, _ = mid.unpack_from(raw, pos)
        pos += mid.size
        (ngc, ic, m, c, b, sh2, vdb, rcw, ldn, lbn, cr, mel, pgc, ugc) = ids1.unpack_from(raw, pos)
        pos += ids1.size
        ced = qstring()
        arp, vv = ids2.unpack_from(raw, pos)
        pos += ids2.size
        pk, png, snrg, aco, hcg, eso, vdbh = (qstring() for _ in range(7))
        ids3.unpack_from(raw, pos)
        pos += ids3.size
        out.append({"ra": ra, "dec": dec, "bmag": bmag, "vmag": vmag, "type": typ,
                    "morph": morph, "major": major, "minor": minor, "pa": pa, "z": z,
                    "dist": dist, "ngc": ngc, "ic": ic, "m": m, "pgc": pgc, "sh2": sh2,
                    "vdb": vdb, "ldn": ldn, "lbn": lbn, "ced": ced, "b": b, "c": c,
                    "rcw": rcw, "cr": cr, "mel": mel, "ugc": ugc, "arp": arp, "vv": vv,
                    "pk": pk, "png": png, "snrg": snrg, "aco": aco, "hcg": hcg, "eso": eso,
                    "vdbh": vdbh})
    return out


# The designations of a Stellarium catalogue row, in this order, as written in the
# information: (key, prefix); numbers follow the prefix, texts too.
STELLARIUM_IDS = [("m", "M "), ("ngc", "NGC "), ("ic", "IC "), ("c", "C "), ("pgc", "PGC "),
                  ("ugc", "UGC "), ("arp", "Arp "), ("vv", "VV "), ("mel", "Mel "),
                  ("cr", "Cr "), ("b", "B "), ("sh2", "Sh2-"), ("vdb", "vdB "),
                  ("rcw", "RCW "), ("ldn", "LDN "), ("lbn", "LBN "), ("ced", "Ced "),
                  ("pk", "PK "), ("png", "PN G"), ("snrg", "SNR G"), ("aco", "Abell "),
                  ("hcg", "HCG "), ("eso", "ESO "), ("vdbh", "vdBH ")]


# Catalogue prefixes of the d3-celestial (SAC) designations -> Stellarium keys.
DESIGNATION_KEYS = {"M": "m", "NGC": "ngc", "IC": "ic", "C": "c", "Cr": "cr", "Mel": "mel",
                    "B": "b", "LDN": "ldn", "LBN": "lbn", "PGC": "pgc", "UGC": "ugc",
                    "VdB": "vdb", "RCW": "rcw", "Ced": "ced", "Sh": "sh2", "ACO": "aco",
                    "VV": "vv", "Arp": "arp"}


def _designation_key(desig):
    """("ngc", "869") for "NGC 869", ("sh2", "155") for "Sh 2-155"; None when the
    prefix is not one of DESIGNATION_KEYS."""
    m = re.match(r"^\s*([A-Za-z]+)\s*(?:2-)?\s*0*([0-9A-Za-z+\-.]+)\s*$", desig or "")
    if not m or m.group(1) not in DESIGNATION_KEYS:
        return None
    return DESIGNATION_KEYS[m.group(1)], m.group(2)


def stellarium_index(rows):
    """(key, number text) -> Stellarium catalogue row, for every designation of the
    rows (the first row of a designation wins)."""
    out = {}
    for r in rows:
        for key in set(DESIGNATION_KEYS.values()):
            v = r.get(key)
            if v:
                out.setdefault((key, str(v).strip().lstrip("0") or "0"), r)
    return out


def other_designation(desig, index):
    """(the first designation in another catalogue of the object `desig`, its
    Stellarium row), ("", None) when the object is not in the Stellarium list."""
    k = _designation_key(desig)
    row = index.get(k) if k else None
    if not row:
        return "", None
    others = stellarium_designations(row, skip=(k[0],))
    return (others[0] if others else ""), row


def stellarium_designations(row, skip=()):
    """The designations of a Stellarium catalogue row ("M 31", "NGC 224", "UGC 454"), in
    the order of STELLARIUM_IDS, leaving out the keys of `skip`."""
    out = []
    for key, prefix in STELLARIUM_IDS:
        v = row.get(key)
        if key in skip or not v:
            continue
        out.append(prefix + str(v).strip())
    return out


def read_outlines(text):
    """Stellarium nebula outlines: name -> list of (ra_deg, dec_deg) rings."""
    out = {}
    cur = None
    name = None
    for line in _data_lines(text):
        f = line.split(None, 3)
        if len(f) < 3:
            continue
        try:
            ra = float(f[0]) * 15.0
            dec = float(f[1])
        except ValueError:
            continue
        if f[2] == "start":
            name = " ".join(f[3].split()) if len(f) > 3 else ""
            cur = [(ra, dec)]
        elif cur is not None:
            cur.append((ra, dec))
            if f[2] == "end":
                out.setdefault(name, []).append(cur)
                cur = None
    return out


def parse_hip_plx_err(text, counter=None):
    """hip_plx_err.dat: HIP -> standard error of the parallax, mas."""
    out = {}
    for line in _data_lines(text):
        f = line.split()
        try:
            out[int(f[0])] = float(f[1])
        except (ValueError, IndexError):
            if counter:
                counter.bad += 1
    return out


# MK luminosity classes, most specific first, and the code stored for each (the library
# turns the code back into a text).
LUMINOSITY_CLASSES = [("Iab", 1), ("Ia", 0), ("Ib", 2), ("III", 4), ("II", 3), ("IV", 5),
                      ("VI", 7), ("V", 6), ("0", 0)]


def luminosity_code(spectral):
    """Luminosity code of an MK spectral type ("M1-2Ia-Iab" -> 0, "G8III" -> 4), -1 when
    the type carries no class. The first class written after the temperature class
    counts."""
    m = re.match(r"^\s*(?:sd|[kgsd])?[OBAFGKMCSNWLTY][0-9.]*(?:[-/][OBAFGKM]?[0-9.]+)?\s*(.*)$",
                 spectral or "")
    if not m:
        return -1
    rest = m.group(1)
    m2 = re.match(r"^\(?(Iab|Ia|Ib|III|II|IV|VI|V|I|0)", rest)
    if not m2:
        return -1
    cls = m2.group(1)
    if cls == "I":
        return 2
    return dict(LUMINOSITY_CLASSES)[cls]


def ugc_number(long_name):
    """UGC number named among OpenNGC's cross-identifiers ("PGC 897, UGC 123"), 0 when
    none."""
    m = re.search(r"\bUGC\s*0*(\d+)\b", long_name or "")
    return int(m.group(1)) if m else 0


# The letters of the spectral classes (MK, carbon and S stars, Wolf-Rayet, white dwarfs).
SPECTRAL_CLASSES = "OBAFGKMRNSCWD"


def spectral_letter(spectral):
    """The class letter of a spectral type ("A1V+DA" -> "A", "kA2hA5mA7V" -> "A",
    "sdB5" -> "B"), "" when none: the first capital that names a class."""
    for ch in spectral or "":
        if ch in SPECTRAL_CLASSES:
            return ch
    return ""


def parse_dso_names(text, with_sources=False):
    """Stellarium nebulae names.dat: list of (prefix, id, English name) in file order;
    with_sources adds the source keys written after "#" ("WK", "SIMBAD"...) as a tuple."""
    out = []
    pat = re.compile(r'_\("(.*)"\)\s*(?:#(.*))?$')
    for line in text.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        m = pat.search(line[20:])
        if not m:
            continue
        entry = (line[0:5].strip(), line[5:20].strip(), m.group(1))
        if with_sources:
            keys = tuple(k.strip() for k in (m.group(2) or "").split(",") if k.strip())
            entry += (keys,)
        out.append(entry)
    return out
