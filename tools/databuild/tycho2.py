"""The optional Tycho-2 tier, vur.ty2, from the catalogue's CDS text files.

tyc2.dat records (ReadMe of I/259): '|'-separated fields; TYC1-3 in columns 1-12,
mean position flag, RAmdeg, DEmdeg (ICRS, epoch J2000), pmRA*cos(dec), pmDE (mas/yr),
BT and VT magnitudes. Rows without a mean position (flag "X") use the observed
position (columns 153-164 and 166-177, epoch about 1991.5) without proper motion.
Johnson V = VT - 0.090 (BT - VT) and B-V = 0.850 (BT - VT) (ESA 1997, vol. 1, 1.3).

suppl_1.dat adds the Hipparcos ("H") and Tycho-1 ("T") stars missing from the main
catalogue: TYC, flag, RAdeg, DEdeg (ICRS at epoch J1991.25, the Hipparcos epoch),
pmRA*cos(dec), pmDE (blank for "T"), BT and VT in fields 12 and 14 (the VT column holds
Hp when the magnitude flag, field 11, is "H"), HIP in field 18. A star with a proper
motion is carried from J1991.25 to J2000 (straight-line space motion without parallax:
the unit vector moves by its rate and is normalised, as eraPmsafe does for such stars);
a "T" star keeps its J1991.25 place.

The tier also unpacks the catalogue's own files, which the information window's look-up
reads: tyc2.dat (its parts joined in order), suppl_1.dat and index.dat, into the data
folder's "tycho2". Both distributions are read: CDS's ("tyc2.dat.00.gz" ..
"tyc2.dat.19.gz", "suppl_1.dat.gz", "index.dat.gz") and Debian's source package (the
same names without ".gz").

Each star's flags byte holds the kind of its catalogue entry, which the chart shows by
colour and the information window explains: 0 a main-catalogue star with a normal mean
position, 1 one whose mean position refers to the BT photocentre ("P"), 2 one without
mean position ("X"), 3 a supplement star with Hipparcos data, 4 a supplement star with
Tycho-1 data and no proper motion.
"""
import gzip
import math
import os
import re
import shutil
import tarfile
import tempfile

import qorcat


def _johnson(bt, vt):
    """(V, B-V or None) from BT and VT, either of which may be None (not both)."""
    if vt is not None and bt is not None:
        return vt - 0.090 * (bt - vt), 0.850 * (bt - vt)
    return (vt if vt is not None else bt), None


def _hip(field):
    """The HIP number in the first six characters of the HIP/CCDM field, 0 when none."""
    try:
        return int(field[:6]) if field[:6].strip() else 0
    except ValueError:
        return 0


def parse_line(line):
    """One tyc2.dat line -> (ra, dec, pmra, pmde, V, B-V or None, hip, packed TYC) or
    None when the line cannot be used."""
    f = line.split("|")
    if len(f) < 24:
        return None
    try:
        t1, t2, t3 = (int(x) for x in f[0].split())
        if f[1].strip() == "X":
            ra, dec = float(f[24]), float(f[25])
            pmra = pmde = 0.0
        else:
            ra, dec = float(f[2]), float(f[3])
            pmra, pmde = float(f[4]), float(f[5])
        bt = float(f[17]) if f[17].strip() else None
        vt = float(f[19]) if f[19].strip() else None
    except (ValueError, IndexError):
        return None
    if vt is None and bt is None:
        return None
    v, bv = _johnson(bt, vt)
    hip = _hip(f[23])
    return ra, dec, pmra, pmde, v, bv, hip, (t1 << 16) | (t2 << 2) | t3


def entry_kind(line):
    """The entry kind (0, 1 or 2) of a tyc2.dat line by its mean-position flag."""
    f = line.split("|")
    flag = f[1].strip() if len(f) > 1 else ""
    return {"P": 1, "X": 2}.get(flag, 0)


# Epoch of the supplement's places (Julian years).
SUPPLEMENT_EPOCH = 1991.25


def carry(ra, dec, pmra, pmde, years):
    """(ra, dec) in degrees carried by the proper motion (mas/yr, RA with cos dec) over
    years: unit vector plus its rate times the years, normalised."""
    if not pmra and not pmde:
        return ra, dec
    u = qorcat.unit_vector(ra, dec)
    v = qorcat.space_motion(ra, dec, pmra, pmde)
    p = [u[i] + v[i] * years for i in range(3)]
    ra2 = math.degrees(math.atan2(p[1], p[0])) % 360.0
    dec2 = math.degrees(math.atan2(p[2], math.hypot(p[0], p[1])))
    return ra2, dec2


def parse_suppl_line(line):
    """One suppl_1.dat line -> ((ra, dec, pmra, pmde, V, B-V or None, hip, packed TYC),
    entry kind 3 or 4) or None when the line cannot be used."""
    f = line.split("|")
    if len(f) < 18:
        return None
    try:
        t1, t2, t3 = (int(x) for x in f[0].split())
        flag = f[1].strip()
        if flag not in ("H", "T"):
            return None
        ra, dec = float(f[2]), float(f[3])
        pmra = float(f[4]) if f[4].strip() else 0.0
        pmde = float(f[5]) if f[5].strip() else 0.0
        bt = float(f[11]) if f[11].strip() else None
        vt = float(f[13]) if f[13].strip() else None
    except (ValueError, IndexError):
        return None
    if vt is None and bt is None:
        return None
    ra, dec = carry(ra, dec, pmra, pmde, 2000.0 - SUPPLEMENT_EPOCH)
    v, bv = _johnson(bt, vt)
    hip = _hip(f[17])
    return (ra, dec, pmra, pmde, v, bv, hip, (t1 << 16) | (t2 << 2) | t3), (3 if flag == "H" else 4)


# The data folder's subfolder of the unpacked files (the library looks there too).
FOLDER = "tycho2"

# A part of tyc2.dat, its number, and the other two files the look-up reads.
_PART = re.compile(r"^tyc2\.dat\.(\d\d)(\.gz)?$")
_OTHERS = ("suppl_1.dat", "index.dat")


def unpack(tarball, dest):
    """Unpacks tyc2.dat, suppl_1.dat and index.dat from the tarball (xz, gzip or plain)
    into the existing empty folder dest. Raises SystemExit when a file is missing or the
    parts of tyc2.dat are not numbered 00, 01, ... without a gap. Returns the number of
    bytes of tyc2.dat."""
    parts = {}
    with tarfile.open(tarball, mode="r|*") as tar:
        for member in tar:
            if not member.isfile():
                continue
            name = os.path.basename(member.name)
            m = _PART.match(name)
            plain = name[:-3] if name.endswith(".gz") else name
            if m:
                target = os.path.join(dest, "tyc2.dat.part%s" % m.group(1))
                parts[int(m.group(1))] = target
            elif plain in _OTHERS:
                target = os.path.join(dest, plain)
            else:
                continue
            src = tar.extractfile(member)
            if name.endswith(".gz"):
                src = gzip.GzipFile(fileobj=src)
            with open(target, "wb") as out:
                shutil.copyfileobj(src, out, 1 << 20)
    missing = [n for n in _OTHERS if not os.path.exists(os.path.join(dest, n))]
    if not parts:
        missing.append("tyc2.dat.00")
    elif sorted(parts) != list(range(len(parts))):
        missing.append("tyc2.dat.%02d" % min(set(range(len(parts))) - set(parts)))
    if missing:
        raise SystemExit("Tycho-2 : fichiers absents de %s : %s" % (tarball, ", ".join(missing)))
    main = os.path.join(dest, "tyc2.dat")
    with open(main, "wb") as out:
        for k in sorted(parts):
            with open(parts[k], "rb") as f:
                shutil.copyfileobj(f, out, 1 << 20)
            os.remove(parts[k])
    return os.path.getsize(main)


def replace_folder(new, dest):
    """Puts the folder new in place of dest (removed when it exists) by renames."""
    old = None
    if os.path.exists(dest):
        old = tempfile.mkdtemp(prefix=".tycho2-old-", dir=os.path.dirname(os.path.abspath(dest)))
        os.rmdir(old)
        os.rename(dest, old)
    os.rename(new, dest)
    if old:
        shutil.rmtree(old, ignore_errors=True)


def build(folder, out_path, constellation_of=lambda ra, dec: -1):
    """Writes vur.ty2 from the unpacked tyc2.dat and suppl_1.dat of folder;
    constellation_of(ra, dec) gives each star's constellation code."""
    items = []
    for name, main in (("tyc2.dat", True), ("suppl_1.dat", False)):
        with open(os.path.join(folder, name), "rb") as fh:
            for raw in fh:
                line = raw.decode("ascii", "replace")
                if main:
                    row = parse_line(line)
                    kind = entry_kind(line) if row else 0
                else:
                    parsed = parse_suppl_line(line)
                    row, kind = parsed if parsed else (None, 0)
                if not row:
                    continue
                ra, dec, pmra, pmde, v, bv, hip, tyc = row
                rec = qorcat.STAR.pack(*qorcat.unit_vector(ra, dec),
                                       *qorcat.space_motion(ra, dec, pmra, pmde),
                                       qorcat.mmag(v), qorcat.mmag(bv), hip, tyc, 0,
                                       constellation_of(ra, dec), kind)
                items.append((dec, v, rec))
    return qorcat.write_zoned(out_path, qorcat.KIND_STARS, qorcat.STAR, items)
