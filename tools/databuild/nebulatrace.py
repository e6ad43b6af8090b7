"""Outline of a large faint nebula traced on public photographs of it.

Used where no catalogue gives an outline: Barnard's Loop, whose Sharpless entry
(Sh 2-276) gives only a centre in Orion's sword and a 10-degree extent, while the
nebula itself is the bright eastern arc of a loop. Stellarium ships H-alpha
pictures of that arc, each with the sky coordinates of its four corners.

The pictures are laid on a grid of RA/Dec cells; each cell keeps the mean red
excess (red minus the mean of green and blue) of its pixels, which keeps the
hydrogen emission and drops the white stars and the black margins; a box blur
smooths the stars left; the outline is the contour of the blurred grid at a
fraction of its peak (marching squares), simplified to a few hundred points.
"""
import json
import math
import re
import struct
import zlib


def read_png(data):
    """(width, height, rows of (r, g, b)) of an 8-bit, non-interlaced PNG (palette,
    grey, RGB or RGBA)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    idat = b""
    palette = None
    width = height = ctype = None
    while pos + 8 <= len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0:
                raise ValueError("PNG depth %d, interlace %d not read" % (depth, interlace))
        elif tag == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    p = 0
    for _ in range(height):
        kind = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                c = prev[i - bpp] if i >= bpp else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        if ctype == 3:
            rows.append([palette[v] for v in line])
        elif ctype in (0, 4):
            rows.append([(line[i], line[i], line[i]) for i in range(0, stride, bpp)])
        else:
            rows.append([tuple(line[i:i + 3]) for i in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def parse_textures(text):
    """Stellarium's textures.json: list of dict(image, corners) for every picture,
    corners being the (RA, Dec) degrees of texture points (0,0), (1,0), (1,1), (0,1).
    The file writes some numbers without their leading zero (".9194")."""
    text = re.sub(r"(?<=[\[,\s])(-?)\.(\d)", r"\g<1>0.\2", text)
    out = []

    def walk(o):
        if isinstance(o, dict):
            if "imageUrl" in o and "worldCoords" in o:
                credits = o.get("imageCredits") or {}
                out.append({"image": o["imageUrl"],
                            "corners": [tuple(map(float, c)) for c in o["worldCoords"][0]],
                            "credit": credits.get("short") or credits.get("Short") or ""})
            for v in o.values():
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)
    walk(json.loads(text))
    return out


class Grid:
    """Mean red excess of the pictures' pixels in cells of `step` degrees over the box
    ra0..ra1, dec0..dec1 (degrees)."""

    def __init__(self, ra0, ra1, dec0, dec1, step):
        self.ra0, self.dec0, self.step = ra0, dec0, step
        self.nx = int(round((ra1 - ra0) / step))
        self.ny = int(round((dec1 - dec0) / step))
        self.sum = [[0.0] * self.nx for _ in range(self.ny)]
        self.count = [[0] * self.nx for _ in range(self.ny)]

    def add_picture(self, corners, width, height, rows):
        """Texture point (0, 0) is the picture's lower left corner; points between the
        corners are interpolated bilinearly (the pictures span a few degrees)."""
        a, b, c, d = corners
        for y in range(height):
            v = 1.0 - (y + 0.5) / height
            row = rows[y]
            for x in range(width):
                r, g, bl = row[x]
                if r + g + bl == 0:
                    continue  # outside the photograph
                u = (x + 0.5) / width
                w00, w10, w11, w01 = (1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v
                ra = w00 * a[0] + w10 * b[0] + w11 * c[0] + w01 * d[0]
                dec = w00 * a[1] + w10 * b[1] + w11 * c[1] + w01 * d[1]
                i = int((ra - self.ra0) / self.step)
                j = int((dec - self.dec0) / self.step)
                if 0 <= i < self.nx and 0 <= j < self.ny:
                    self.sum[j][i] += r - (g + bl) / 2.0
                    self.count[j][i] += 1

    def values(self, blur_cells):
        """The mean per cell, box-blurred over (2 blur_cells + 1) cells a side."""
        mean = [[self.sum[j][i] / self.count[j][i] if self.count[j][i] else 0.0
                 for i in range(self.nx)] for j in range(self.ny)]
        # Running sums along rows, then along columns.
        k = blur_cells
        rows = []
        for j in range(self.ny):
            acc = [0.0]
            for v in mean[j]:
                acc.append(acc[-1] + v)
            rows.append([(acc[min(self.nx, i + k + 1)] - acc[max(0, i - k)])
                         / (min(self.nx, i + k + 1) - max(0, i - k)) for i in range(self.nx)])
        out = [[0.0] * self.nx for _ in range(self.ny)]
        for i in range(self.nx):
            acc = [0.0]
            for j in range(self.ny):
                acc.append(acc[-1] + rows[j][i])
            for j in range(self.ny):
                lo, hi = max(0, j - k), min(self.ny, j + k + 1)
                out[j][i] = (acc[hi] - acc[lo]) / (hi - lo)
        return out

    def centre_of(self, i, j):
        return (self.ra0 + (i + 0.5) * self.step, self.dec0 + (j + 0.5) * self.step)


def contours(values, level):
    """Closed contours of the grid at `level` (marching squares on the cell centres,
    the grid taken as surrounded by cells below the level): lists of (i, j) in cell
    units, fractional where they cut between two cells."""
    ny, nx = len(values), len(values[0])

    def val(i, j):
        return values[j][i] if 0 <= i < nx and 0 <= j < ny else -math.inf

    def cut(p, q):
        (i1, j1), (i2, j2) = p, q
        v1, v2 = val(i1, j1), val(i2, j2)
        t = 0.5 if v1 == -math.inf or v2 == -math.inf else (level - v1) / (v2 - v1)
        return (i1 + t * (i2 - i1), j1 + t * (j2 - j1))

    links = {}
    points = {}
    for j in range(-1, ny):
        for i in range(-1, nx):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            inside = [val(*c) > level for c in corners]
            edges = [k for k in range(4) if inside[k] != inside[(k + 1) % 4]]
            if not edges:
                continue
            keys = []
            for k in edges:
                p, q = corners[k], corners[(k + 1) % 4]
                key = (min(p, q), max(p, q))
                points[key] = cut(p, q)
                keys.append(key)
            if len(keys) == 2:
                pairs = [(keys[0], keys[1])]
            else:
                # Saddle: join so that the inside corners connect when the centre is in.
                centre_in = sum(val(*c) for c in corners) / 4.0 > level
                if centre_in == inside[0]:
                    pairs = [(keys[0], keys[3]), (keys[1], keys[2])]
                else:
                    pairs = [(keys[0], keys[1]), (keys[2], keys[3])]
            for a, b in pairs:
                links.setdefault(a, []).append(b)
                links.setdefault(b, []).append(a)
    loops = []
    seen = set()
    for start in links:
        if start in seen:
            continue
        loop = [start]
        seen.add(start)
        prev, cur = None, start
        while True:
            nxt = [k for k in links[cur] if k != prev and (k not in seen or k == start)]
            if not nxt or nxt[0] == start:
                break
            prev, cur = cur, nxt[0]
            seen.add(cur)
            loop.append(cur)
        loops.append([points[k] for k in loop])
    return loops


def _simplify(points, tolerance):
    """Douglas-Peucker on an open run of (x, y)."""
    if len(points) < 3:
        return list(points)
    (x1, y1), (x2, y2) = points[0], points[-1]
    dx, dy = x2 - x1, y2 - y1
    norm = math.hypot(dx, dy)
    far, index = -1.0, 0
    for k in range(1, len(points) - 1):
        x, y = points[k]
        d = abs(dy * (x - x1) - dx * (y - y1)) / norm if norm else math.hypot(x - x1, y - y1)
        if d > far:
            far, index = d, k
    if far <= tolerance:
        return [points[0], points[-1]]
    return _simplify(points[:index + 1], tolerance)[:-1] + _simplify(points[index:], tolerance)


def simplify_ring(ring, tolerance):
    """Douglas-Peucker on a closed ring of (x, y), split at its two farthest points."""
    far = max(range(len(ring)), key=lambda k: math.dist(ring[0], ring[k]))
    first = _simplify(ring[:far + 1], tolerance)
    second = _simplify(ring[far:] + ring[:1], tolerance)
    return first[:-1] + second[:-1]


def trace(pictures, box, step=0.1, blur_cells=3, fraction=0.2, tolerance=0.05):
    """Outline and brightest point of the nebula on the pictures.

    pictures: [(corners, width, height, rows)]; box: (ra0, ra1, dec0, dec1) degrees.
    Returns (ring of (RA, Dec) degrees, (RA, Dec) of the peak): the largest contour at
    `fraction` of the peak of the blurred red excess, simplified to `tolerance`
    degrees."""
    grid = Grid(*box, step)
    for corners, width, height, rows in pictures:
        grid.add_picture(corners, width, height, rows)
    values = grid.values(blur_cells)
    peak, pi, pj = max((values[j][i], i, j) for j in range(grid.ny) for i in range(grid.nx))
    if peak <= 0.0:
        raise ValueError("no emission on the pictures")
    loops = contours(values, fraction * peak)

    def area(loop):
        return abs(sum(loop[k][0] * loop[(k + 1) % len(loop)][1]
                       - loop[(k + 1) % len(loop)][0] * loop[k][1] for k in range(len(loop)))) / 2
    best = max(loops, key=area)
    dec_mid = grid.dec0 + grid.ny * step / 2.0
    squeeze = math.cos(math.radians(dec_mid))
    # Simplified on the sky (RA shortened by cos Dec), in cell units.
    flat = [(x * squeeze, y) for x, y in best]
    ring = [(x / squeeze, y) for x, y in simplify_ring(flat, tolerance / step)]
    to_sky = [(grid.ra0 + (x + 0.5) * step, grid.dec0 + (y + 0.5) * step) for x, y in ring]
    return to_sky, grid.centre_of(pi, pj)
