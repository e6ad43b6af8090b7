"""Writers of the library's binary catalogue files and small helpers.

Every file starts with a 32-byte header, little-endian:
    char magic[8]   b"QORCAT1\\0"
    u32  kind       1 stars, 2 named stars, 3 deep sky, 4 polylines, 5 labels,
                    6 star details, 7 extended objects, 8 Hipparcos details,
                    9 deep-sky details, 10 deep-sky texts
    u32  recordSize bytes per record (0 for variable-length files)
    u32  count      records (or polylines)
    u32  zoneCount  declination zones (0 when the file has no zone index)
    u32  extra      kind-specific (star details, deep-sky texts: offset of the blob)
    u32  reserved
Star and deep-sky files are sorted by declination zone (ZONE_DEG wide, from -90),
then by magnitude; the header is followed by zoneCount + 1 u32 record indices (the
first record of each zone, then the count).

Positions are unit vectors on the J2000 (ICRS) equator, stored as float32: their
rounding error is below 0.03 arcsecond.
"""
import math
import struct

MAGIC = b"QORCAT1\0"
KIND_STARS = 1
KIND_NAMED_STARS = 2
KIND_DEEPSKY = 3
KIND_POLYLINES = 4
KIND_LABELS = 5
KIND_STAR_DETAILS = 6
KIND_EXTENDED = 7
KIND_HIP_DETAILS = 8
KIND_DEEPSKY_DETAILS = 9
KIND_DEEPSKY_TEXTS = 10

ZONE_DEG = 2.0
ZONE_COUNT = int(180 / ZONE_DEG)

# x, y, z; vx, vy, vz (radians per Julian year); V and B-V in millimagnitudes
# (-32768: none); HIP; SAO (Tycho-2: packed TYC number); parallax in micro-arcseconds;
# constellation code (-1 unknown); flags (1 variable, 2 multiple; Tycho-2: the kind of
# catalogue entry 0..4); padding.
STAR = struct.Struct("<3f3fhhiiihBx")
# The same record whose last byte holds the first letter of the star's spectral type
# (the character code, 0 unknown): vur.hip, whose SAO stars show it.
STAR_SPECTRAL = struct.Struct("<3f3fhhiiihBB")
# A star record followed by a 16-character name and three values (GCVS: maximum,
# minimum magnitude, period in days; WDS: position angle, separation, year).
NAMED_STAR = struct.Struct("<3f3fhhiiihBx16s3f")
# x, y, z; kind; major, minor axis (0.1'); position angle (deg, -1 none); galaxy class;
# Messier number; flags (1 NGC/IC, 2 Messier-only entry, 4 a star the star catalogue
# draws); number; magnitude (-1000 none); surface brightness; distance (pc, 0
# unknown); designation.
DEEPSKY = struct.Struct("<3fhhhhhBBifff24s")
# SAO number, HIP, HD, HR; Flamsteed, Bayer letter, Bayer index, constellation;
# V magnitude; variable, multiple, luminosity code, distance (ly); name offset in the
# blob (-1 none); spectral type.
STAR_DETAILS = struct.Struct("<iiiihhhhfhhhhi16s")
# Hipparcos details by HIP (vur.hpd): HIP, proper motion in RA*cos(dec) and in dec
# (mas/yr), parallax and its error (mas, -1000 and -1 when unknown), V, HD (-1 none),
# proxy flag (0 none, 1 H, 2 T), spectral type.
HIP_DETAILS = struct.Struct("<ifffffih14s")
# Deep-sky details (vur.ngd), one per vur.ngc record in the same order: UGC number
# (0 none), constellation code (-1 unknown).
DEEPSKY_DETAILS = struct.Struct("<hh")
# Deep-sky texts (vur.ngx, vur.pgx, vur.sax), one per record of the deep-sky file in the
# same order: a number, two 16-bit values, two reals (their meaning by file, see
# build_catalogues.py) and the offset of the record's texts in the blob (0xFFFFFFFF
# none): Windows-1252 fields separated by TEXT_SEPARATOR, ended by a NUL.
DEEPSKY_TEXTS = struct.Struct("<ihhffI")
TEXT_SEPARATOR = b"\x1f"
NO_TEXT = 0xFFFFFFFF
HEADER = struct.Struct("<8sIIIIII")

assert STAR.size == 44
assert DEEPSKY_TEXTS.size == 20
assert STAR_SPECTRAL.size == 44
assert NAMED_STAR.size == 72
assert DEEPSKY.size == 64
assert STAR_DETAILS.size == 56


def unit_vector(ra_deg, dec_deg):
    a = math.radians(ra_deg)
    d = math.radians(dec_deg)
    cd = math.cos(d)
    return (cd * math.cos(a), cd * math.sin(a), math.sin(d))


def space_motion(ra_deg, dec_deg, pmra_mas, pmdec_mas):
    """Time derivative of the unit vector, radians per year, from pmRA*cos(dec)."""
    a = math.radians(ra_deg)
    d = math.radians(dec_deg)
    k = math.radians(1.0 / 3600000.0)
    pa = pmra_mas * k
    pd = pmdec_mas * k
    sa, ca = math.sin(a), math.cos(a)
    sd, cd = math.sin(d), math.cos(d)
    return (-pa * sa - pd * sd * ca, pa * ca - pd * sd * sa, pd * cd)


def zone_of(dec_deg):
    z = int((dec_deg + 90.0) / ZONE_DEG)
    return min(max(z, 0), ZONE_COUNT - 1)


def header(kind, record_size, count, zone_count=0, extra=0):
    return HEADER.pack(MAGIC, kind, record_size, count, zone_count, extra, 0)


def write_zoned(path, kind, rec_struct, items):
    """items: (dec_deg, magnitude, packed bytes). Sorted by zone then magnitude."""
    items = sorted(items, key=lambda t: (zone_of(t[0]), t[1]))
    starts = [0] * (ZONE_COUNT + 1)
    counts = [0] * ZONE_COUNT
    for dec, _, _ in items:
        counts[zone_of(dec)] += 1
    acc = 0
    for z in range(ZONE_COUNT):
        starts[z] = acc
        acc += counts[z]
    starts[ZONE_COUNT] = acc
    with open(path, "wb") as f:
        f.write(header(kind, rec_struct.size, len(items), ZONE_COUNT))
        f.write(struct.pack("<%dI" % (ZONE_COUNT + 1), *starts))
        for _, _, rec in items:
            f.write(rec)
    return len(items)


def text_blob_entry(blob, fields):
    """Appends the fields (texts, Windows-1252) to the bytearray blob; returns their
    offset, NO_TEXT when every field is empty."""
    encoded = [(f or "").encode("cp1252", "replace").replace(TEXT_SEPARATOR, b" ").replace(b"\0", b" ")
               for f in fields]
    if not any(encoded):
        return NO_TEXT
    at = len(blob)
    blob += TEXT_SEPARATOR.join(encoded) + b"\0"
    return at


def write_zoned_texts(path, items, blob):
    """A deep-sky texts file: items as for write_zoned (DEEPSKY_TEXTS records, with the
    keys of the deep-sky file they describe so that both sort alike), then the blob."""
    n = write_zoned(path, KIND_DEEPSKY_TEXTS, DEEPSKY_TEXTS, items)
    with open(path, "r+b") as f:
        f.seek(0, 2)
        at = f.tell()
        f.write(bytes(blob))
        f.seek(0)
        f.write(header(KIND_DEEPSKY_TEXTS, DEEPSKY_TEXTS.size, n, ZONE_COUNT, at))
    return n


def write_polylines(path, polylines, kind=KIND_POLYLINES):
    """polylines: list of (tag, [(ra_deg, dec_deg), ...]); tag is a small integer
    stored with each line (constellation code, Milky Way level, ...)."""
    with open(path, "wb") as f:
        f.write(header(kind, 0, len(polylines)))
        for tag, pts in polylines:
            f.write(struct.pack("<ii", tag, len(pts)))
            for ra, dec in pts:
                f.write(struct.pack("<3f", *unit_vector(ra, dec)))


def mmag(v):
    if v is None:
        return -32768
    return max(-32767, min(32767, int(round(v * 1000.0))))


def fixed_text(text, size):
    b = text.encode("cp1252", "replace")[: size - 1]
    return b + b"\0" * (size - len(b))
