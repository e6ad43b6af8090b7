"""The deep-sky image atlas: its index vur.bti and, in the atlas tier, its picture folders.

Every picture of Stellarium's nebula textures (textures.json: file name and the RA/Dec of
its four corners) is given to one object of Stellarium's deep-sky list (catalog.dat): the
object the file name designates ("m42.png", "n2237.png", "ic434.png", "sh2-155.png"), else
the nearest object within the picture. The pictures of one object become its numbered
images: base name HEAD_1, HEAD_2... (HEAD the compact designation, "M42", "N2237", or
"A" and a running number when that is longer than 6 characters).

vur.bti: one line per object, in the layout libraries/vur/imageatlas.h documents.

The tier (QOR_DATA_ATLAS=1) writes <out>/atlas/00H..23H with, for every image, in the
folder of the object's right-ascension hour:
- the PIC edition: NAME.PIC (Qor's 16-bit image, compressed variant 1: per row a 32-bit
  little-endian byte count and the row deflated) and its information text NAME.INF;
- the GIF edition: NAME.GIF (256 grey levels) and the folder's index HHH.IDX holding the
  INF texts ("*NAME SIZE" line then SIZE bytes, one entry per image).
The INF text holds the object's description ("{...}") and a hot spot ("#x1 y1 x2 y2 text")
around every other object of the list that lies in the picture.
"""
import math
import os
import re
import struct
import zlib

import nebulatrace
import sources

PREFIX_KEYS = [("m", "m"), ("ngc", "ngc"), ("n", "ngc"), ("ic", "ic"), ("i", "ic"),
               ("sh2-", "sh2"), ("sh2_", "sh2"), ("sh2", "sh2"), ("ldn", "ldn"), ("lbn", "lbn"),
               ("vdb", "vdb"), ("arp", "arp"), ("ugc", "ugc"), ("ced", "ced"), ("mel", "mel"),
               ("cr", "cr"), ("hcg", "hcg"), ("b", "b"), ("pgc", "pgc"), ("c", "c")]

# Designations written in field 14: those whose prefix names one of the atlas's catalogues
# (the list of libraries/vur/imageatlas.cpp).
CATALOGUE_PREFIXES = ("Abell ", "Arp ", "B ", "Ced ", "Cr ", "HCG ", "IC ", "LBN ", "LDN ", "M ",
                      "Mel ", "NGC ", "PK ", "Sh2-", "UGC ", "vdB ", "VV ")


def designation_of_file(name):
    """(Stellarium key, number text) that a texture's file name designates, or None."""
    base = os.path.splitext(os.path.basename(name))[0].lower()
    for prefix, key in PREFIX_KEYS:
        if base.startswith(prefix):
            m = re.match(r"^0*(\d+)", base[len(prefix):])
            if m:
                return key, m.group(1) or "0"
    return None


def unit(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def separation_deg(u, v):
    c = max(-1.0, min(1.0, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]))
    return math.degrees(math.acos(c))


def picture_centre(corners):
    """Mean of the corners' unit vectors, as (RA, Dec) degrees, and the half diagonal."""
    us = [unit(ra, de) for ra, de in corners]
    x, y, z = (sum(u[k] for u in us) / len(us) for k in range(3))
    n = math.sqrt(x * x + y * y + z * z)
    ra = math.degrees(math.atan2(y, x)) % 360.0
    de = math.degrees(math.asin(z / n))
    c = unit(ra, de)
    return ra, de, max(separation_deg(c, u) for u in us)


def compact(designation):
    d = designation.replace(" ", "")
    for long, short in (("NGC", "N"), ("IC", "I"), ("Sh2-", "SH")):
        if d.startswith(long):
            return short + d[len(long):]
    return d.upper()


def fit(text, width):
    return (text or "")[:width].replace("|", "/").replace(";", ",")


def latin1(text):
    return text.encode("cp1252", "replace").decode("cp1252")


def build_objects(textures, rows, names_fr=None):
    """Atlas objects: dicts with the Stellarium row, its designations, the pictures
    (texture dicts) and the image base names. Pictures not given to an object are left
    out; their count is returned too."""
    index = sources.stellarium_index(rows)
    vectors = [(unit(math.degrees(r["ra"]), math.degrees(r["dec"])), r) for r in rows]
    by_row = {}
    order = []
    left = 0
    for t in textures:
        ra, de, radius = picture_centre(t["corners"])
        row = None
        k = designation_of_file(t["image"])
        if k:
            row = index.get(k)
        if row is None:
            c = unit(ra, de)
            best = None
            for u, r in vectors:
                s = separation_deg(c, u)
                if s <= radius and (best is None or s < best[0]):
                    best = (s, r)
            row = best[1] if best else None
        if row is None:
            left += 1
            continue
        if id(row) not in by_row:
            by_row[id(row)] = {"row": row, "pictures": []}
            order.append(id(row))
        by_row[id(row)]["pictures"].append(t)
    objects = []
    for n, key in enumerate(order):
        o = by_row[key]
        designations = sources.stellarium_designations(o["row"])
        o["designations"] = designations
        head = compact(designations[0]) if designations else ""
        if not head or len(head) > 6 or not re.match(r"^[A-Z0-9]+$", head):
            head = "A%05d" % (n + 1)
        o["pictures"] = o["pictures"][:9]
        o["images"] = ["%s_%d" % (head, i + 1) for i in range(len(o["pictures"]))]
        o["frenchName"] = (names_fr or {}).get(designations[0], "") if designations else ""
        objects.append(o)
    # Heads must be unique (two objects could compact alike).
    seen = set()
    for n, o in enumerate(objects):
        if o["images"][0] in seen:
            o["images"] = ["A%05d_%d" % (n + 1, i + 1) for i in range(len(o["pictures"]))]
        seen.add(o["images"][0])
    return objects, left


def bti_line(o, kind_of):
    r = o["row"]
    desig = o["designations"]

    def named(prefix):
        for d in desig:
            if d.startswith(prefix):
                return d
        return ""
    ngc, ic, m = named("NGC "), named("IC "), named("M ")
    short = compact(ngc) if ngc else (compact(ic) if ic else compact(desig[0]) if desig else "")
    name = compact(m) if m else (compact(desig[0]) if desig else "")
    other = next((compact(d) for d in desig if compact(d) != name), "")
    mag = r["vmag"] if r["vmag"] < 90 else (r["bmag"] if r["bmag"] < 90 else None)

    def tenth(deg):
        return max(0, min(32767, int(round(deg * 600)))) if deg and deg > 0 else 0
    fields = ["%.4f" % math.degrees(r["ra"]), "%.4f" % math.degrees(r["dec"]), str(kind_of(r["type"])),
              str(tenth(r["major"])), str(tenth(r["minor"])),
              str(int(round(r["pa"])) % 360 if r["pa"] and r["major"] != r["minor"] else -1),
              str(int(r["m"]) if r["m"] else 0), "%.1f" % mag if mag is not None else "",
              fit(short, 23), fit(name, 8), fit(other, 9), fit(latin1(o["frenchName"]), 13), o["images"][0],
              ";".join(d for d in desig if d.startswith(CATALOGUE_PREFIXES))]
    return "|".join(fields)


def write_bti(path, objects, kind_of):
    lines = ["# Atlas d'images du ciel profond : ad|dec|type|grand axe|petit axe|inclinaison|"
             "messier|mag|désignation|nom|autre|commentaire|image|désignations"]
    lines += [bti_line(o, kind_of) for o in objects]
    with open(path, "w", encoding="cp1252", errors="replace", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return len(objects)


# ---- the tier's pictures ------------------------------------------------------------------

def grey_rows(rows):
    """Rows of RGB triples (top first) to rows of 0..255 luminance."""
    return [[(299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000 for p in row] for row in rows]


def pic_bytes(grey, high, low):
    """Qor PIC, variant 1: 16-bit values v * 128 (0..32640), bottom row first."""
    h = len(grey)
    w = len(grey[0]) if h else 0
    out = bytearray(b"QORPIC\0" + bytes([1]) + struct.pack("<hhhh", w, h, high, low))
    out += bytes(32 - len(out))
    for row in reversed(grey):
        raw = struct.pack("<%dh" % w, *[v * 128 for v in row])
        z = zlib.compress(raw, 6)
        out += struct.pack("<I", len(z)) + z
    return bytes(out)


def gif_bytes(grey):
    """GIF87a of 256 grey levels, top row first, LZW without clearing beyond the table."""
    h = len(grey)
    w = len(grey[0]) if h else 0
    head = b"GIF87a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    head += bytes(v for i in range(256) for v in (i, i, i))
    head += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + bytes([8])
    data = [v for row in grey for v in row]
    clear, end = 256, 257
    codes = []
    table = {bytes([i]): i for i in range(256)}
    nxt, size = 258, 9
    codes.append((clear, size))
    cur = b""
    for v in data:
        c = cur + bytes([v])
        if c in table:
            cur = c
            continue
        codes.append((table[cur], size))
        if nxt < 4096:
            table[c] = nxt
            nxt += 1
            if nxt - 1 == (1 << size) and size < 12:
                size += 1
        else:
            codes.append((clear, size))
            table = {bytes([i]): i for i in range(256)}
            nxt, size = 258, 9
        cur = bytes([v])
    if cur:
        codes.append((table[cur], size))
    codes.append((end, size))
    bits, nbits, stream = 0, 0, bytearray()
    for code, s in codes:
        bits |= code << nbits
        nbits += s
        while nbits >= 8:
            stream.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        stream.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return head + bytes(blocks) + b"\0;"


def sky_to_pixel(corners, w, h, ra, de):
    """Pixel (x from the left, y from the bottom) of (ra, de) in a picture whose texture
    corners (0,0), (1,0), (1,1), (0,1) are at `corners`: bilinear inverse on the tangent
    plane at the picture's centre; None outside."""
    cra, cde, _ = picture_centre(corners)

    def plane(a, d):
        a, d, a0, d0 = map(math.radians, (a, d, cra, cde))
        cosc = math.sin(d0) * math.sin(d) + math.cos(d0) * math.cos(d) * math.cos(a - a0)
        return (math.cos(d) * math.sin(a - a0) / cosc,
                (math.cos(d0) * math.sin(d) - math.sin(d0) * math.cos(d) * math.cos(a - a0)) / cosc)
    p = [plane(*c) for c in corners]
    q = plane(ra, de)
    # Parallelogram approximation from corner 0 along the edges 0->1 and 0->3.
    ex = (p[1][0] - p[0][0], p[1][1] - p[0][1])
    ey = (p[3][0] - p[0][0], p[3][1] - p[0][1])
    det = ex[0] * ey[1] - ex[1] * ey[0]
    if abs(det) < 1e-15:
        return None
    dx, dy = q[0] - p[0][0], q[1] - p[0][1]
    u = (dx * ey[1] - dy * ey[0]) / det
    v = (ex[0] * dy - ex[1] * dx) / det
    if not (0.0 <= u <= 1.0 and 0.0 <= v <= 1.0):
        return None
    return u * (w - 1), v * (h - 1)


def hot_spot_candidates(rows):
    """(RA, Dec degrees, designations, major degrees) of the catalogue rows that carry a
    designation of the atlas's catalogues: the objects a picture's hot spots may name."""
    out = []
    for r in rows:
        d = [x for x in sources.stellarium_designations(r) if x.startswith(CATALOGUE_PREFIXES)]
        if d:
            out.append((math.degrees(r["ra"]), math.degrees(r["dec"]), d, r["major"] or 0.0))
    return out


def inf_text(o, picture, w, h, candidates):
    """The INF text of one picture: the object's description and image credit, and a hot
    spot around every other catalogued object inside the picture."""
    lines = ["{%s" % latin1(", ".join(o["designations"][:4]))]
    if o["frenchName"]:
        lines.append(latin1(o["frenchName"]))
    if picture.get("credit"):
        lines.append(latin1("Image : %s (Stellarium)" % picture["credit"]))
    lines[-1] += "}"
    cra, cde, radius = picture_centre(picture["corners"])
    own = set(o["designations"])
    cosd = max(0.05, math.cos(math.radians(cde)))
    for ra, de, desig, major in candidates:
        if abs(de - cde) > radius or abs((ra - cra + 180.0) % 360.0 - 180.0) * cosd > radius:
            continue
        if own.intersection(desig):
            continue
        p = sky_to_pixel(picture["corners"], w, h, ra, de)
        if not p:
            continue
        half = max(6, int(round(major * 3600.0 / max(1e-6, picture["scale"]) / 2)))
        x1, y1 = max(0, int(p[0]) - half), max(0, int(p[1]) - half)
        x2, y2 = min(w - 1, int(p[0]) + half), min(h - 1, int(p[1]) + half)
        lines.append("#%d %d %d %d %s" % (x1, y1, x2, y2, latin1(", ".join(desig[:2]))))
        lines.append("@")
    return ("\r\n".join(lines) + "\r\n").encode("cp1252", "replace")


def write_tier(atlas_dir, objects, read_picture, rows=None):
    """Writes the hour folders; read_picture(name) -> (w, h, rows) of a texture file; the
    hot spots name the catalogue `rows` (the objects' own rows when None). Returns the
    count of images written."""
    candidates = hot_spot_candidates(rows if rows is not None else [o["row"] for o in objects])
    by_hour = {}
    count = 0
    for o in objects:
        hour = int(math.degrees(o["row"]["ra"]) / 15.0) % 24
        folder = os.path.join(atlas_dir, "%02dH" % hour)
        os.makedirs(folder, exist_ok=True)
        for name, picture in zip(o["images"], o["pictures"]):
            w, h, rows = read_picture(picture["image"])
            grey = grey_rows(rows)
            _, _, radius = picture_centre(picture["corners"])
            picture["scale"] = max(1e-6, radius * 2 * 3600.0 / math.hypot(w, h))  # arcsec / pixel
            inf = inf_text(o, picture, w, h, candidates)
            flat = sorted(v for row in grey for v in row)
            low = flat[len(flat) // 50] * 128 if flat else 0
            high = max(low + 128, flat[len(flat) - 1 - len(flat) // 200] * 128) if flat else 32640
            _write(os.path.join(folder, name + ".PIC"), pic_bytes(grey, high, low))
            _write(os.path.join(folder, name + ".INF"), inf)
            _write(os.path.join(folder, name + ".GIF"), gif_bytes(grey))
            by_hour.setdefault(hour, []).append((name, inf))
            count += 1
    for hour, entries in by_hour.items():
        blob = b"".join(b"*%s %d\n" % (n.encode("ascii"), len(t)) + t for n, t in entries)
        _write(os.path.join(atlas_dir, "%02dH" % hour, "%02dH.IDX" % hour), blob)
    return count


def _write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def read_png_file(data):
    w, h, rows = nebulatrace.read_png(data)
    return w, h, rows
