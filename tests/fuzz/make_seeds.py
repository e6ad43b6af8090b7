#!/usr/bin/env python3
"""Writes small seed inputs for the fuzz targets from a Qor data folder and the sources.

Usage: make_seeds.py <data-folder> <seed-folder>

Each binary file of the data folder becomes a short file of the same form that the readers
accept (a few records per zone, the first polylines, a one-segment theory file), so that the
fuzzer starts from valid structure instead of having to find the header first.
"""
import os
import struct
import sys

HEADER = struct.Struct("<8s6I")  # magic, kind, record size, count, zone count, extra, reserved
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def write(seeds, target, name, data):
    folder = os.path.join(seeds, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def record_slice(data, per_zone=1, unzoned=40):
    magic, kind, size, count, zones, extra, reserved = HEADER.unpack_from(data)
    pos = HEADER.size
    if zones == 0:
        keep = min(count, unzoned)
        body = data[pos:pos + keep * size]
        return HEADER.pack(magic, kind, size, keep, 0, extra, reserved) + body, keep, pos
    index = struct.unpack_from("<%dI" % (zones + 1), data, pos)
    pos += 4 * (zones + 1)
    new_index, body = [0], b""
    for z in range(zones):
        n = min(per_zone, index[z + 1] - index[z])
        start = pos + index[z] * size
        body += data[start:start + n * size]
        new_index.append(new_index[-1] + n)
    head = HEADER.pack(magic, kind, size, new_index[-1], zones, extra, reserved)
    return head + struct.pack("<%dI" % (zones + 1), *new_index) + body, new_index[-1], None


def star_details_slice(data):
    """The first records of vur.sai with the name blob they point into."""
    magic, kind, size, count, zones, extra, reserved = HEADER.unpack_from(data)
    keep = min(count, 40)
    records = bytearray(data[HEADER.size:HEADER.size + keep * size])
    blob_start = HEADER.size + keep * size
    blob = b""
    for i in range(keep):
        at = i * size + 36  # nameOffset after 4 int32, 4 int16, a float and 4 int16
        (offset,) = struct.unpack_from("<i", records, at)
        if offset < 0 or extra + offset >= len(data):
            continue
        name = data[extra + offset:extra + offset + 32].split(b"\0")[0] + b"\0"
        struct.pack_into("<i", records, at, len(blob))
        blob += name
    return HEADER.pack(magic, kind, size, keep, zones, blob_start, reserved) + bytes(records) + blob


def polyline_slice(data, max_points=400):
    magic, kind, size, count, zones, extra, reserved = HEADER.unpack_from(data)
    pos, body, lines, points = HEADER.size, b"", 0, 0
    while lines < count and points < max_points:
        tag, n = struct.unpack_from("<ii", data, pos)
        n_keep = min(n, max(2, max_points - points))
        body += struct.pack("<ii", tag, n_keep) + data[pos + 8:pos + 8 + 12 * n_keep]
        pos += 8 + 12 * n
        lines += 1
        points += n_keep
    return HEADER.pack(magic, kind, size, lines, zones, extra, reserved) + body


def extended_slice(data, max_objects=3, max_ring_points=60):
    magic, kind, size, count, zones, extra, reserved = HEADER.unpack_from(data)
    pos, body = HEADER.size, b""
    kept = min(count, max_objects)
    for _ in range(kept):
        ident, centre = data[pos:pos + 32], data[pos + 32:pos + 44]
        (rings,) = struct.unpack_from("<i", data, pos + 44)
        pos += 48
        body += ident + centre + struct.pack("<i", rings)
        for _ in range(rings):
            (n,) = struct.unpack_from("<i", data, pos)
            n_keep = min(n, max_ring_points)
            body += struct.pack("<i", n_keep) + data[pos + 4:pos + 4 + 12 * n_keep]
            pos += 4 + 12 * n
    return HEADER.pack(magic, kind, size, kept, zones, extra, reserved) + body


def fnv1a(data):
    h = 1469598103934665603
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def theory_slice(data):
    """A theory file of one segment per series, covering the first 16 days."""
    series = 10
    magic, version, count, first, last = struct.unpack_from("<8sIIdd", data)
    head = bytearray(data[:64])
    descriptors, values = b"", b""
    data_start = 64 + 24 * series
    layout = []
    for i in range(series):
        days, coeffs, segments, _reserved, offset = struct.unpack_from("<iiiiq", data, 64 + 24 * i)
        layout.append((days, coeffs, offset))
    span = min(d for d, _, _ in layout)
    struct.pack_into("<d", head, 24, first + span)
    for days, coeffs, offset in layout:
        descriptors += struct.pack("<iiiiq", days, coeffs, 1, 0, data_start + len(values))
        values += data[offset:offset + 3 * coeffs * 8]
    body = bytes(head) + descriptors + values
    return body + struct.pack("<Q", fnv1a(body))


def text_seeds(seeds):
    texts = {}
    with open(os.path.join(SOURCE, "resources", "ui-texts.tsv"), encoding="utf-8") as f:
        for line in f:
            number, _, text = line.rstrip("\n").partition("\t")
            if number.isdigit():
                texts[int(number)] = text
    names = "".join(texts.get(3001 + k, "") + "\r\n" for k in range(88))
    write(seeds, "fuzz_reference_lists", "constellations_fr.txt", b"\x00" + names.encode("cp1252", "replace"))
    colours = "".join("%d\t%d\r\n" % (k, 3001 + k) for k in range(49))
    write(seeds, "fuzz_reference_lists", "colorlkp.txt", b"\x01" + colours.encode())
    write(seeds, "fuzz_reference_lists", "dynamic_catalogues.txt",
          b"\x02# adresses\r\narasbeam http://127.0.0.1/be.txt\r\nexoplanet http://127.0.0.1/etd.txt\r\n"
          b"meteor http://127.0.0.1/met.txt\r\n")
    with open(os.path.join(SOURCE, "tools", "data", "asterisms.txt"), "rb") as f:
        lines = f.read().split(b"\n")
    write(seeds, "fuzz_asterisms", "asterisms-slice.txt", b"\n".join(lines[:30]) + b"\n")


CHART_FILES = ["vur.hip", "vur.ty2", "vur.gcv", "vur.wds", "vur.ngc", "vur.pgc",
               "vur.sac", "vur.cst", "vur.cbd", "vur.mkw", "vur.cnp", "vur.ext"]


def chart_data(seeds):
    """The small data folder of fuzz_chart_data (QOR_FUZZ_DATA_DIR) and its seeds: the first
    byte names the file the input replaces, the second the view."""
    folder = os.path.join(seeds, "chart-data")
    os.makedirs(folder, exist_ok=True)
    for k, name in enumerate(CHART_FILES):
        ext = name[4:]
        target = os.path.join(seeds, "fuzz_catalogue_" + ext)
        candidates = sorted(os.listdir(target)) if os.path.isdir(target) else []
        if not candidates:
            continue
        with open(os.path.join(target, candidates[-1]), "rb") as f:
            data = f.read()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        for view in range(4):
            write(seeds, "fuzz_chart_data", "%s-view%d" % (name, view), bytes([k, view]) + data)


def main():
    data_dir, seeds = sys.argv[1], sys.argv[2]
    text_seeds(seeds)

    def read(name):
        path = os.path.join(data_dir, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    for ext in ("hip", "ty2", "gcv", "wds", "ngc", "pgc", "sac", "hpd"):
        # Without the Tycho-2 tier, the Hipparcos file (the same form) seeds its reader.
        data = read("vur." + ext) or (read("vur.hip") if ext == "ty2" else None)
        if data:
            write(seeds, "fuzz_catalogue_" + ext, "slice-1." + ext, record_slice(data, 1)[0])
            write(seeds, "fuzz_catalogue_" + ext, "slice-3." + ext, record_slice(data, 3)[0])
    data = read("vur.sai")
    if data:
        write(seeds, "fuzz_catalogue_sai", "slice.sai", star_details_slice(data))
    for ext in ("cst", "cbd", "mkw"):
        data = read("vur." + ext)
        if data:
            write(seeds, "fuzz_catalogue_" + ext, "slice." + ext, polyline_slice(data))
    data = read("vur.cnp")
    if data:
        write(seeds, "fuzz_catalogue_cnp", "whole.cnp", data)
    data = read("vur.ext")
    if data:
        write(seeds, "fuzz_catalogue_ext", "slice.ext", extended_slice(data))
    for name in ("vur.b98", "vur.bdl"):
        data = read(name)
        if data:
            write(seeds, "fuzz_theory_file", "slice-" + name, theory_slice(data))
    chart_data(seeds)
    data = read("vur.csy")
    if data and len(data) <= 4 * 1024 * 1024:
        write(seeds, "fuzz_synthetic_star_store", "whole.csy", b"\x01" + data)
    loc = read("vur.loc")
    if loc:
        write(seeds, "fuzz_location_lists", "data-slice.loc", b"\x00" + b"\n".join(loc.split(b"\n")[:40]))


if __name__ == "__main__":
    main()
