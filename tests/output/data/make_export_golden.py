#!/usr/bin/env python3
# Writes the expected export files of objectexport_test.cpp: the fixture's lines as a
# reader of the file format sees them, joined by each separator, in Windows-1252 with
# CR LF. Run it from this folder after changing the fixture on both sides.

HEADER = ["AD", "DE", "Type", "Mag", "Nom"]
BANDS = ["Fit Model Mag", "Aperture Mag", "2MASS J", "2MASS H", "2MASS K_s",
         "APASS B", "APASS V", "APASS g", "APASS r", "APASS i"]
# The UCAC4 star's band values as the test's look-up gives them (20 and more: "-").
UCAC4_CELLS = ["12,5", "12,75", "11,002", "10,9", "10,85", "-", "13,1", "12,9", "12,7", "12,6"]

# ra, de, type, magnitude, name, True when the band cells are the UCAC4 star's.
ROWS = [
    ("05h34m32s", "+22°00'52\"", "Etoile", "8,4", "SAO 77168", False),
    ("06h01m02s", "-00°30'00\"", "Etoile", "12,5", "GSC", False),
    ("06h10m00s", "+05°00'00\"", "Objet non stellaire", "14,25", "GSC 00789", False),
    ("06h00m00,12s", "+00°00'01,00\"", "Etoile", "13,37", "UCAC4 450-123456", True),
    ("12h00m01,2345678s", "-00°30'15,7654321\"", "Etoile", "21,5", "Gaia 123456789012345678", False),
    ("00h42m44s", "+41°16'09\"", "Galaxie", "-", "NGC 224", False),
    ("03h12m00s", "+57°36'00\"", "Pluie de météores", "-", "Perséides", False),
    ("00h00m00s", "+11°00'00\"", "Frame", "-", "-", False),
    ("01h00m00s", "+00°00'00\"", "Inconnu", "0,5", "X-1", False),
    ("02h00m00s", "+12°00'00\"", "Objet du Système Solaire", "-2,2", "Jupiter", False),
    ("02h10m00s", "+12°00'00\"", "Objet du Système Solaire", "-", "Body12", False),
    ("02h00m10s", "+12°00'00\"", "Satellite", "-", "Europe", False),
    ("02h00m20s", "+12°00'00\"", "Satellite", "-", "Sat7", False),
    ("07h00m00,25s", "+01°02'03,75\"", "Etoile", "15,1", "Etoile USNO-A", False),
    # The row groups: Sun and Moon, asteroids and comets, asterisms, satellites.
    ("06h00m00s", "+00°00'00\"", "Système Solaire", "-", "Soleil", False),
    ("06h30m00s", "+10°00'00\"", "Système Solaire", "-12,70", "Lune", False),
    ("06h20m00s", "+03°00'00\"", "Astéroïde", "11,23", "(433) Eros", False),
    ("05h40m00s", "-02°00'00\"", "Comète", "-", "1P/Halley", False),
    ("05h50m00s", "+20°00'00\"", "Astérisme", "-", "Étoiles de Kemble", False),
    ("06h05m00s", "+00°00'00\"", "Satellite artificiel", "-", "ISS (ZARYA)", False),
]

VARIANTS = [
    ("export_blank_header.txt", " ", True, False),
    ("export_comma_header_bands.txt", ", ", True, True),
    ("export_tab.txt", "\t", False, False),
    ("export_semicolon_bands.txt", "; ", False, True),
    ("export_none_header_bands.txt", "", True, True),
]

for name, s, header, bands in VARIANTS:
    lines = []
    if header:
        mag = s.join(["Magnitude"] + BANDS) if bands else "Mag"
        lines.append(s.join(["AD", "DE", "Type", mag, "Nom"]))
    for ra, de, kind, magnitude, objectName, ucac4 in ROWS:
        if bands:
            magnitude += "".join(s + c for c in (UCAC4_CELLS if ucac4 else ["-"] * 10))
        lines.append(s.join([ra, de, kind, magnitude, objectName]))
    with open(name, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1252"))
