#!/usr/bin/env python3
"""Writes the IAU 2000A nutation series (Mathews, Herring & Buffett 2002, as tabulated in the
IERS Conventions 2003, tables 5.3a and 5.3b) as a C++ table, read from the coefficient arrays
that Debian's python3-skyfield ships (skyfield/data/nutation.npz, MIT licence).

Usage: nutation_tables.py <nutation.npz> <output.inc>
  e.g. tools/nutation/nutation_tables.py /usr/lib/python3/dist-packages/skyfield/data/nutation.npz \
       libraries/vur/nutationseries.inc
The table is kept in the source tree (libraries/vur/nutationseries.inc): the coefficients of the
standard model change only with a new model, so the build needs neither the package nor this
script.

Only the standard library: the .npz is a zip of .npy arrays, read here directly.
Units as tabulated: tenths of a microarcsecond; the t-coefficients are per Julian century.
"""
import ast
import struct
import sys
import zipfile


def read_npy(blob):
    if blob[:6] != b"\x93NUMPY":
        raise SystemExit("not a .npy array")
    major = blob[6]
    if major == 1:
        (hlen,) = struct.unpack("<H", blob[8:10])
        start = 10
    else:
        (hlen,) = struct.unpack("<I", blob[8:12])
        start = 12
    header = ast.literal_eval(blob[start:start + hlen].decode("latin1"))
    if header["fortran_order"]:
        raise SystemExit("unexpected Fortran-ordered array")
    shape = header["shape"]
    count = 1
    for n in shape:
        count *= n
    code = {"<i8": "q", "<f8": "d"}[header["descr"]]
    data = struct.unpack("<%d%s" % (count, code), blob[start + hlen:start + hlen + 8 * count])
    rows = [list(data[i * shape[1]:(i + 1) * shape[1]]) for i in range(shape[0])] if len(shape) == 2 else list(data)
    return rows


def main():
    source, output = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(source) as z:
        a = {name[:-4]: read_npy(z.read(name)) for name in z.namelist()}
    nals, lon, obl = a["nals_t"], a["lunisolar_longitude_coefficients"], a["lunisolar_obliquity_coefficients"]
    napl, plon, pobl = a["napl_t"], a["nutation_coefficients_longitude"], a["nutation_coefficients_obliquity"]
    if not (len(nals) == len(lon) == len(obl) == 678 and len(napl) == len(plon) == len(pobl) == 687):
        raise SystemExit("unexpected nutation table sizes")

    def num(x):
        return repr(float(x))

    out = ["// Written by tools/nutation/nutation_tables.py from python3-skyfield's nutation.npz (MIT licence); do not edit.",
           "// IAU 2000A nutation (IERS Conventions 2003, tables 5.3a and 5.3b), 0.1 microarcsecond.",
           "// Luni-solar rows: multipliers of l, l', F, D, Om; then dpsi sin, t sin, cos;",
           "// deps cos, t cos, sin.",
           "const LunisolarRow kLunisolarRows[%d] = {" % len(nals)]
    for n, p, e in zip(nals, lon, obl):
        out.append("    {{%s}, %s, %s, %s, %s, %s, %s}," % (", ".join(str(int(v)) for v in n),
                   num(p[0]), num(p[1]), num(p[2]), num(e[0]), num(e[1]), num(e[2])))
    out.append("};")
    out.append("// Planetary rows: multipliers of l, l', F, D, Om, Me, Ve, Ea, Ma, Ju, Sa, Ur, Ne, pA;")
    out.append("// then dpsi sin, cos; deps sin, cos.")
    out.append("const PlanetaryRow kPlanetaryRows[%d] = {" % len(napl))
    for n, p, e in zip(napl, plon, pobl):
        out.append("    {{%s}, %s, %s, %s, %s}," % (", ".join(str(int(v)) for v in n),
                   num(p[0]), num(p[1]), num(e[0]), num(e[1])))
    out.append("};")
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
