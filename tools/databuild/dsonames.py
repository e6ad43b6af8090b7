"""The deep-sky common names of dsonames.txt: "designation,number,name" lines, at most
512 (the program reads no more), Windows-1252.

Order (the first lines are those the program always has):
  1. FRENCH_USUAL: the French names in everyday use of the best-known objects (our own
     list; most public lists give other forms: "Nébuleuse du Lagon" for the Lagoon).
  2. The names of the Messier objects, M1 to M110, in the order of the source.
  3. The names marked well known ("WK") in Stellarium's list.
  4. The other NGC and IC names, the most often cited first (the source keys after "#").
In each, a name is French where the sky-culture translation (Stellarium's fr.qm) or
d3-celestial's list gives one; an English name with a French translation is not written.
Greek letters are spelled ("γ Cas" -> "Gamma Cassiopeiae", the constellation's genitive
after a letter), so that every name can be written in Windows-1252; a name that still
cannot be, or that holds a comma, is left out.

A designation is the one the chart's objects carry ("NGC 224", "IC 434"); a Messier
object without an NGC or IC number gets two lines, "Messier 45" (Find) and "M 45" (the
chart object's designation).
"""
import re

GREEK_NAMES = {"α": "Alpha", "β": "Beta", "γ": "Gamma", "δ": "Delta", "ε": "Epsilon",
               "ζ": "Zeta", "η": "Eta", "θ": "Theta", "ι": "Iota", "κ": "Kappa",
               "λ": "Lambda", "μ": "Mu", "ν": "Nu", "ξ": "Xi", "ο": "Omicron", "π": "Pi",
               "ρ": "Rho", "σ": "Sigma", "τ": "Tau", "υ": "Upsilon", "φ": "Phi", "χ": "Chi",
               "ψ": "Psi", "ω": "Omega"}

# French names in everyday use, by designation (Messier objects by their number).
FRENCH_USUAL = [
    ("M", 45, "Pléiades"),
    ("M", 8, "Nébuleuse de la Lagune"),
    ("M", 42, "Grande nébuleuse d'Orion"),
    ("M", 31, "Galaxie d'Andromède"),
    ("M", 1, "Nébuleuse du Crabe"),
    ("M", 13, "Grand amas d'Hercule"),
    ("M", 16, "Nébuleuse de l'Aigle"),
    ("M", 17, "Nébuleuse Oméga"),
    ("M", 20, "Nébuleuse Trifide"),
    ("M", 27, "Nébuleuse de l'Haltère"),
    ("M", 33, "Galaxie du Triangle"),
    ("M", 44, "Amas de la Ruche"),
    ("M", 51, "Galaxie du Tourbillon"),
    ("M", 57, "Nébuleuse de l'Anneau"),
    ("M", 64, "Galaxie de l'Œil noir"),
    ("M", 97, "Nébuleuse du Hibou"),
    ("M", 104, "Galaxie du Sombrero"),
    ("IC", 434, "Nébuleuse de la Tête de Cheval"),
    ("NGC", 6960, "Dentelles du Cygne"),
    ("NGC", 6992, "Dentelles du Cygne"),
    ("NGC", 5139, "Omega Centauri"),
    ("NGC", 104, "47 Tucanae"),
    ("NGC", 7000, "Nébuleuse de l'Amérique du Nord"),
    ("IC", 5070, "Nébuleuse du Pélican"),
    ("NGC", 2237, "Nébuleuse de la Rosette"),
    ("NGC", 869, "Double amas de Persée"),
    ("NGC", 884, "Double amas de Persée"),
    ("NGC", 6543, "Nébuleuse de l'Œil de chat"),
    ("NGC", 7293, "Nébuleuse de l'Hélice"),
    ("NGC", 3372, "Nébuleuse de la Carène"),
    ("NGC", 292, "Petit Nuage de Magellan"),
    ("NGC", 2070, "Nébuleuse de la Tarentule"),
]

# The source's object prefixes the lines keep.
PREFIXES = {"NGC": "NGC", "IC": "IC", "M": "M"}


def spell_greek(name, genitives):
    """Greek letters written out: a letter (with a digit, "ο1") before a constellation
    abbreviation takes its genitive ("ω Cen" -> "Omega Centauri"); any other letter is
    written alone ("ο Per Cloud" -> "Omicron Persei Cloud", "χ Persei" -> "Chi Persei")."""
    def with_constellation(m):
        letter = GREEK_NAMES[m.group(1)] + (m.group(2) or "")
        return letter + " " + genitives[m.group(3).lower()]
    pattern = "([%s])(\\d?) (%s)\\b" % ("".join(GREEK_NAMES),
                                        "|".join(re.escape(a) for a in genitives)) if genitives else None
    if pattern:
        name = re.sub(pattern, with_constellation, name, flags=re.IGNORECASE)
    return "".join(GREEK_NAMES.get(ch, ch) for ch in name)


def writable(name):
    """True when the name can stand in a line: Windows-1252 and no comma."""
    if not name.strip() or "," in name:
        return False
    try:
        name.encode("cp1252")
    except UnicodeEncodeError:
        return False
    return True


def designation(prefix, number, messier_ids):
    """The chart designation of a source entry: "NGC 224", "IC 434"; a Messier number
    gives its NGC/IC designation when it has one, else "M 45". None for other prefixes."""
    if prefix == "M":
        return messier_ids.get(number, "M %d" % number)
    if prefix in ("NGC", "IC"):
        return "%s %d" % (prefix, number)
    return None


def lines(entries, french, french_d3, messier_ids, genitives, limit=512):
    """dsonames.txt lines. entries: (prefix, id text, English name, source keys) of
    Stellarium's names.dat in file order; french: English -> French (fr.qm); french_d3:
    (designation as d3 writes it, "NGC 6523" / "M 8", English) -> French;
    messier_ids: Messier number -> chart designation of its NGC/IC object; genitives:
    constellation abbreviation in lower case -> genitive."""
    out, seen = [], set()

    def add(desig, name):
        name = spell_greek(name.strip(), genitives)
        if not writable(name) or (desig, name.lower()) in seen:
            return
        seen.add((desig, name.lower()))
        number = re.sub(r"^\D*", "", desig)
        if desig.startswith("M "):
            # Find reads the catalogue from "Messier"; the chart object is "M 45".
            out.append("Messier %s,%s,%s" % (number, number, name))
            seen.add(("Messier " + number, name.lower()))
        out.append("%s,%s,%s" % (desig, number, name))

    def french_of(prefix, number, english):
        d3key = ("%s %d" % (prefix, number))
        return french_d3.get((d3key, english)) or french.get(english)

    for prefix, number, name in FRENCH_USUAL:
        add(designation(prefix, number, messier_ids), name)

    usable = []
    for prefix, ident, english, keys in entries:
        if prefix not in PREFIXES or not ident.isdigit():
            continue
        number = int(ident)
        desig = designation(prefix, number, messier_ids)
        if desig:
            usable.append((prefix, number, desig, english, keys))
    messier_of = {v: k for k, v in messier_ids.items()}

    def names_of(rows, in_french):
        for prefix, number, desig, english, _ in rows:
            fr = french_of(prefix, number, english)
            if in_french and fr:
                add(desig, fr)
            elif not in_french and not fr:
                add(desig, english)

    # 2. Messier objects, M1..M110 (by their NGC/IC entries or their own).
    by_messier = {}
    for row in usable:
        prefix, number, desig = row[0], row[1], row[2]
        m = number if prefix == "M" else messier_of.get(desig)
        if m:
            by_messier.setdefault(m, []).append(row)
    messier_rows = [row for m in sorted(by_messier) for row in by_messier[m]]
    # 3. Well-known names; 4. the others, the most cited first. French names first at
    # each level, then the English names of the Messier and well-known objects, then
    # the other English names.
    known = [r for r in usable if "WK" in r[4]]
    rest = sorted((r for r in usable if "WK" not in r[4]), key=lambda r: -len(r[4]))
    for rows, in_french in ((messier_rows, True), (known, True), (messier_rows, False), (known, False),
                            (rest, True), (rest, False)):
        names_of(rows, in_french)
    return out[:limit]
