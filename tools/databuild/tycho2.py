"""The optional Tycho-2 tier, vur.ty2, from the catalogue's CDS text files.

tyc2.dat records (ReadMe of I/259): '|'-separated fields; TYC1-3 in columns 1-12,
mean position flag, RAmdeg, DEmdeg (ICRS, epoch J2000), pmRA*cos(dec), pmDE (mas/yr),
BT and VT magnitudes. Rows without a mean position (flag "X") use the observed
position (columns 153-164 and 166-177, epoch about 1991.5) without proper motion.
Johnson V = VT - 0.090 (BT - VT) and B-V = 0.850 (BT - VT) (ESA 1997, vol. 1, 1.3).

suppl_1.dat adds the Hipparcos ("H") and Tycho-1 ("T") stars missing from the main
catalogue: TYC, flag, RAdeg, DEdeg (J2000), pmRA*cos(dec), pmDE (blank for "T"), BT and
VT in fields 12 and 14, HIP in field 18.

Each star's flags byte holds the kind of its catalogue entry, which the chart shows by
colour and the information window explains: 0 a main-catalogue star with a normal mean
position, 1 one whose mean position refers to the BT photocentre ("P"), 2 one without
mean position ("X"), 3 a supplement star with Hipparcos data, 4 a supplement star with
Tycho-1 data and no proper motion.
"""
import lzma
import os
import tarfile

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
    v, bv = _johnson(bt, vt)
    hip = _hip(f[17])
    return (ra, dec, pmra, pmde, v, bv, hip, (t1 << 16) | (t2 << 2) | t3), (3 if flag == "H" else 4)


def build(tarball, workdir, out_path, constellation_of=lambda ra, dec: -1):
    """Writes vur.ty2; constellation_of(ra, dec) gives each star's constellation code."""
    items = []
    with lzma.open(tarball) as xz, tarfile.open(fileobj=xz, mode="r|") as tar:
        for member in tar:
            name = os.path.basename(member.name)
            main = name.startswith("tyc2.dat.")
            if not main and name != "suppl_1.dat":
                continue
            fh = tar.extractfile(member)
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
