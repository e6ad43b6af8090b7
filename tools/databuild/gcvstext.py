"""A subset of the General Catalogue of Variable Stars in the '|'-separated columns of
GCVS 5's "gcvs5.txt", from Stellarium's gcvs_hip_part.dat (the Hipparcos stars of the
GCVS: type, maximum, amplitude flag, minima, photometric system, epoch, period, rise
time and spectral type).

Bytes written (1-based): 1-6 number ("00" for the constellation, which the reader takes
from the designation, then the number within it), 8 '|', 9-18 designation, 20 '|',
21-40 place (left blank: the chart takes it from vur.gcv), 41 '|', 42-51 type, 52 '|',
53-61 maximum, 62 '|', 63-74 minimum (an amplitude between brackets), 75 '|', 76-87
secondary minimum, 88 '|', 89-90 photometric system, 91 '|', 92-103 epoch (JD -
2400000), 104 '|', 105-109 year of outburst, 110 '|', 111-130 period, 131 '|', 132-136
(M-m)/D, 137 '|', 138-154 spectral type, 155 '|', 156-160 and 162-166 references (blank)
each followed by '|'.
"""

SEPARATORS = (8, 20, 41, 52, 62, 75, 88, 91, 104, 110, 131, 137, 155, 161, 167)


def _letters_number(letters):
    """GCVS order of a name's letters: R..Z 1-9, RR..ZZ 10-54, AA..QZ 55-334, Vnnn; 0."""
    alphabet = "ABCDEFGHIKLMNOPQRSTUVWXYZ"
    if len(letters) > 1 and letters[0] == "V" and letters[1:].isdigit():
        n = int(letters[1:])
        return n if n >= 335 else 0
    if len(letters) == 1 and letters in alphabet and alphabet.index(letters) >= 16:
        return alphabet.index(letters) - 15
    if len(letters) != 2 or letters[0] not in alphabet or letters[1] not in alphabet:
        return 0
    f, s = alphabet.index(letters[0]), alphabet.index(letters[1])
    if s < f:
        return 0
    if f >= 16:
        return 10 + sum(25 - k for k in range(16, f)) + (s - f)
    return 55 + sum(25 - k for k in range(0, f)) + (s - f)


def _put(line, first, text, width):
    text = text[:width]
    line[first - 1:first - 1 + len(text)] = list(text)


def _num(value):
    return ("%.6f" % value).rstrip("0").rstrip(".") if value is not None else ""


def gcvs_line(name, vartype, vmax, amplitude, vmin, vmin2, system, epoch, period, rise,
              spectral):
    line = [" "] * 167
    for b in SEPARATORS:
        line[b - 1] = "|"
    letters, _, con = name.rpartition(" ")
    _put(line, 1, "00%04d" % _letters_number(letters), 6)
    _put(line, 9, "%-5s %s" % (letters, con), 10)
    _put(line, 42, vartype, 10)
    if vmax is not None:
        _put(line, 54, "%6s" % _num(vmax), 6)
    if vmin is not None:
        if amplitude:
            _put(line, 63, "(%6s)" % _num(vmin), 8)
        else:
            _put(line, 65, "%6s" % _num(vmin), 6)
    if vmin2 is not None:
        _put(line, 77, "%6s" % _num(vmin2), 6)
    _put(line, 89, system, 2)
    if epoch:
        _put(line, 92, "%11s" % epoch, 11)
    if period:
        _put(line, 112, "%16s" % period, 16)
    if rise:
        _put(line, 132, "%3s" % rise, 3)
    _put(line, 138, spectral, 17)
    return "".join(line)


def subset_lines(text, ascii_name):
    """gcvs_hip_part.dat (tab-separated: HIP, name, type, max, amplitude flag, min1,
    min2, system, epoch, period, rise, spectral type) -> lines, one per name."""
    out, seen = [], set()
    for raw in text.splitlines():
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        f = raw.rstrip("\r\n").split("\t")
        if len(f) < 12 or not f[1].strip():
            continue
        name = ascii_name(f[1].strip())
        if name in seen or " " not in name:
            continue
        try:
            vmax = float(f[3]) if f[3].strip() else None
            vmin = float(f[5]) if f[5].strip() else None
            vmin2 = float(f[6]) if f[6].strip() else None
            float(f[8] or 0)
            float(f[9] or 0)
        except ValueError:
            continue
        seen.add(name)
        out.append(gcvs_line(name, f[2].strip(), vmax, f[4].strip() == "1", vmin, vmin2,
                             f[7].strip(), f[8].strip(), f[9].strip(), f[10].strip(),
                             f[11].strip()))
    return out
