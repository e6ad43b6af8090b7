#!/usr/bin/env python3
"""Draws the tool-bar pictures of the main window: one 16 x 16 SVG per button key, written
to resources/toolbar/<key>.svg. The pictures are simple strokes and shapes in a few colours
so that they stay legible at 16 pixels; Qt greys them for unavailable buttons."""
import os
import sys

INK = "#1d3557"     # outlines
SKY = "#274c77"     # sky discs
STAR = "#f4a261"    # stars and the Sun
RED = "#c1121f"
GREEN = "#2a9d8f"
BLUE = "#457b9d"
GREY = "#8d99ae"


def line(x1, y1, x2, y2, c=INK, w=1.4):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" stroke-width="{w}" stroke-linecap="round"/>'


def circle(cx, cy, r, fill="none", c=INK, w=1.3):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{c}" stroke-width="{w}"/>'


def rect(x, y, w, h, fill="none", c=INK, sw=1.2, rx=0):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" stroke="{c}" stroke-width="{sw}"/>'


def path(d, fill="none", c=INK, w=1.4):
    return f'<path d="{d}" fill="{fill}" stroke="{c}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>'


# A small stroke font (2 x 4 units, y downwards) so that the pictures need no installed
# font and draw fast: each glyph is a list of polylines.
GLYPHS = {
    "0": [[(0, 0), (2, 0), (2, 4), (0, 4), (0, 0)]],
    "1": [[(0.5, 1), (1.2, 0), (1.2, 4)]],
    "2": [[(0, 0), (2, 0), (2, 2), (0, 2), (0, 4), (2, 4)]],
    "3": [[(0, 0), (2, 0), (2, 4), (0, 4)], [(0.6, 2), (2, 2)]],
    "5": [[(2, 0), (0, 0), (0, 2), (2, 2), (2, 4), (0, 4)]],
    "6": [[(2, 0), (0, 0), (0, 4), (2, 4), (2, 2), (0, 2)]],
    "9": [[(2, 2), (0, 2), (0, 0), (2, 0), (2, 4), (0, 4)]],
    "'": [[(0.5, 0), (0.3, 1.2)]],
    "S": [[(2, 0), (0, 0), (0, 2), (2, 2), (2, 4), (0, 4)]],
    "N": [[(0, 4), (0, 0), (2, 4), (2, 0)]],
    "E": [[(2, 0), (0, 0), (0, 4), (2, 4)], [(0, 2), (1.5, 2)]],
    "O": [[(0, 0), (2, 0), (2, 4), (0, 4), (0, 0)]],
    "D": [[(0, 0), (1.3, 0), (2, 0.8), (2, 3.2), (1.3, 4), (0, 4), (0, 0)]],
    "Z": [[(0, 0), (2, 0), (0, 4), (2, 4)]],
    "P": [[(0, 4), (0, 0), (2, 0), (2, 2), (0, 2)]],
    "A": [[(0, 4), (0, 1), (1, 0), (2, 1), (2, 4)], [(0, 2.4), (2, 2.4)]],
    "b": [[(0, 0), (0, 4), (2, 4), (2, 2), (0, 2)]],
    "r": [[(0, 4), (0, 2), (2, 2)]],
    "i": [[(1, 2), (1, 4)], [(1, 0.6), (1, 0.9)]],
}


def text(s, size=7, c=INK, x=8, y=11, weight="bold"):
    """The text centred on x with its baseline at y; size is the glyph height in pixels."""
    unit = size / 4.0
    advance = 2.8 * unit
    width = advance * len(s) - 0.8 * unit
    left = x - width / 2
    top = y - size
    parts = []
    for i, ch in enumerate(s):
        for line in GLYPHS[ch]:
            pts = " ".join(f"{left + i * advance + px * unit:.2f},{top + py * unit:.2f}" for px, py in line)
            parts.append(f'<polyline points="{pts}" fill="none" stroke="{c}" stroke-width="{max(0.9, unit * 0.6):.2f}" '
                         'stroke-linecap="round" stroke-linejoin="round"/>')
    return "".join(parts)


def star(cx, cy, r=2.2, c=STAR):
    pts = []
    import math
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{cx + rr * math.cos(a):.2f},{cy - rr * math.sin(a):.2f}")
    return f'<polygon points="{" ".join(pts)}" fill="{c}" stroke="none"/>'


def arrow(direction):
    d = {"right": "M3 8H13M9 4L13 8L9 12", "left": "M13 8H3M7 4L3 8L7 12",
         "up": "M8 13V3M4 7L8 3L12 7", "down": "M8 3V13M4 9L8 13L12 9"}[direction]
    return [path(d, w=1.8)]


def sky(*extra):
    return [circle(8, 8, 6.5, fill=SKY, c=INK, w=1)] + list(extra)


def horizon(letter):
    return [rect(1, 1, 14, 9, fill=SKY, c="none", sw=0), rect(1, 10, 14, 5, fill=GREEN, c="none", sw=0),
            line(1, 10, 15, 10, INK, 1), text(letter, 7, "#ffffff", 8, 8)]


def field(label):
    return [rect(1.5, 1.5, 13, 13, fill=SKY, c=INK, sw=1), text(label, 6 if len(label) > 2 else 7, "#ffffff", 8, 10.5)]


def window(*extra):
    return [rect(1.5, 2.5, 13, 11, fill="#ffffff", c=INK, sw=1), rect(1.5, 2.5, 13, 2.5, fill=BLUE, c=INK, sw=1)] + list(extra)


def scope(*extra):
    return [path("M3 10L11 4L13 6.5L5 12.5Z", fill=GREY), line(7, 10, 5, 15), line(7, 10, 9, 15)] + list(extra)


ICONS = {
    # Main bar.
    "open": [path("M1.5 4.5H6L7.5 6H14.5V13.5H1.5Z", fill="#e9c46a"), path("M1.5 13.5L4 8H16L13.5 13.5Z", fill="#f4d58d")],
    "save": [rect(2, 2, 12, 12, fill=BLUE, rx=1), rect(4.5, 2, 7, 4.5, fill="#ffffff", sw=0.8), rect(4, 9, 8, 5, fill="#ffffff", sw=0.8)],
    "zoomIn": [circle(6.5, 6.5, 4.5, fill="#ffffff"), line(10, 10, 14.5, 14.5, w=2), line(4.5, 6.5, 8.5, 6.5), line(6.5, 4.5, 6.5, 8.5)],
    "zoomOut": [circle(6.5, 6.5, 4.5, fill="#ffffff"), line(10, 10, 14.5, 14.5, w=2), line(4.5, 6.5, 8.5, 6.5)],
    "back": [path("M13 8H4M7.5 4L3.5 8L7.5 12", c=BLUE, w=2)],
    "next": [path("M3 8H12M8.5 4L12.5 8L8.5 12", c=BLUE, w=2)],
    "right": arrow("right"), "left": arrow("left"), "up": arrow("up"), "down": arrow("down"),
    "fieldDef": [rect(2, 2, 12, 12, fill=SKY), line(8, 3, 8, 13, STAR, 1), line(3, 8, 13, 8, STAR, 1)],
    "find": [circle(6.5, 6.5, 4.5, fill=SKY), line(10, 10, 14.5, 14.5, w=2), star(6.5, 6.5, 2.5)],
    "grid": sky(line(8, 1.5, 8, 14.5, "#ffffff", 0.8), line(1.5, 8, 14.5, 8, "#ffffff", 0.8),
                path("M3.5 3.5Q8 7 12.5 3.5", c="#ffffff", w=0.8), path("M3.5 12.5Q8 9 12.5 12.5", c="#ffffff", w=0.8)),
    "gridType": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), line(6, 1.5, 6, 14.5, "#ffffff", 0.8),
                 line(10, 1.5, 10, 14.5, "#ffffff", 0.8), line(1.5, 6, 14.5, 6, "#ffffff", 0.8),
                 line(1.5, 10, 14.5, 10, "#ffffff", 0.8)],
    "meridian": sky(line(8, 1.5, 8, 14.5, RED, 1.6)),
    "constellations": sky(path("M3.5 11L6 6L9.5 8L12.5 4", c="#ffffff", w=1), star(3.5, 11, 1.5), star(6, 6, 1.5),
                          star(9.5, 8, 1.5), star(12.5, 4, 1.5)),
    "constellationNames": sky(text("Ori", 5.5, "#ffffff", 8, 10)),
    "milkyway": sky(path("M2 11Q8 6 14 5", c="#dfe7fd", w=3.5)),
    "horizon": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), path("M1.5 10Q5 8 8 9.5T14.5 9", c=GREEN, w=1.8)],
    "ecliptic": sky(path("M1.5 10Q8 2 14.5 6", c=STAR, w=1.5)),
    "equator": sky(line(1.5, 8, 14.5, 8, "#90e0ef", 1.6)),
    "labels": [star(4, 10, 3), text("Ab", 6.5, INK, 11, 7)],
    "tags": [star(7, 9, 2.5), circle(7, 9, 5, c=RED, w=1.2)],
    "starsBw": [rect(1.5, 1.5, 13, 13, fill="#000000", sw=1), star(5, 6, 2.6, "#ffffff"), star(11, 11, 2, "#bbbbbb")],
    "syntheticSky": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), star(4, 4, 1.2, "#ffffff"), star(11, 5, 1.6, "#ffffff"),
                     star(6, 11, 1.2, "#ffffff"), star(12, 12, 1, "#ffffff"), star(8, 7.5, 1, "#ffffff")],
    "skybackground": [rect(1.5, 1.5, 13, 13, fill="#0b132b", sw=1), rect(1.5, 9, 13, 5.5, fill="#5c7aa6", c="none", sw=0)],
    "fullscreen": [rect(2, 3, 12, 10, fill=SKY, sw=1), path("M2 6V3H5M11 3H14V6M14 10V13H11M5 13H2V10", c=STAR, w=1.5)],
    "nightVision": [circle(8, 8, 6.5, fill="#3a0000", c=RED), path("M5 5A4 4 0 1 0 11 11A4.5 4.5 0 0 1 5 5Z", fill=RED, c=RED, w=0.5)],
    "stars": [star(5, 5, 3.5), star(11, 11, 3), star(12, 4, 1.8)],
    "deepSky": [path("M3 8Q8 3 13 8Q8 13 3 8Z", fill="#b5c7eb", c=INK, w=1), circle(8, 8, 1.6, fill="#ffffff", c="none", w=0)],
    "solsys": [circle(4, 8, 3, fill=STAR, c=STAR), circle(10.5, 6, 1.4, fill=BLUE, c=INK, w=0.6),
               circle(13.5, 10, 1.7, fill=RED, c=INK, w=0.6)],
    "solsyspaths": [path("M1.5 13Q8 -1 14.5 13", c=GREY, w=1.2), circle(8, 6, 2, fill=RED, c=INK, w=0.6)],
    "ac": [circle(11, 5, 2.4, fill="#ffffff", c=INK, w=0.8), path("M9.5 6.5L2 14M10.5 7.5L4.5 14.5M8.5 5.5L1.5 11", c=BLUE, w=1)],
    "artsat": [rect(6, 6, 4, 4, fill=GREY, sw=0.8), rect(0.8, 6.5, 4.4, 3, fill=BLUE, sw=0.6),
               rect(10.8, 6.5, 4.4, 3, fill=BLUE, sw=0.6), line(8, 6, 8, 3, INK, 1)],
    "usercat": [rect(3, 1.5, 10, 13, fill="#ffffff", sw=1), line(5, 5, 11, 5, w=1), line(5, 8, 11, 8, w=1),
                line(5, 11, 9, 11, w=1)],
    "dynacat": [rect(3, 1.5, 10, 13, fill="#ffffff", sw=1), path("M5 10L7 6L9 9L11 4", c=GREEN, w=1.4)],
    "asterisms": sky(path("M3 5L6 9L10 6L13 11", c=STAR, w=1.1)),
    "south": horizon("S"), "north": horizon("N"), "east": horizon("E"), "west": horizon("O"),
    "field": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), path("M8 12V4M5.5 6.5L8 4L10.5 6.5", c="#ffffff", w=1.4),
              text("N", 4, "#ffffff", 12, 5.5)],
    "horizview": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), rect(1.5, 10, 13, 4.5, fill=GREEN, c="none", sw=0),
                  star(8, 6, 2, "#ffffff")],
    "location": [path("M8 15Q3 9 3 6A5 5 0 0 1 13 6Q13 9 8 15Z", fill=RED, c=INK, w=1), circle(8, 6, 1.8, fill="#ffffff", c="none", w=0)],
    "date": [rect(2, 3, 12, 11, fill="#ffffff", sw=1), rect(2, 3, 12, 3, fill=RED, sw=1), text("12", 6, INK, 8, 12.5)],
    "control": [rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1), rect(1.5, 1.5, 4.5, 13, fill=BLUE, sw=1)],
    "solsystraj": [path("M2 13C5 2 11 2 14 13", c=STAR, w=1.2), circle(2, 13, 1.2, fill=STAR, c="none", w=0),
                   circle(8, 4.8, 1.4, fill=STAR, c="none", w=0), circle(14, 13, 1.2, fill=STAR, c="none", w=0)],
    "actool": window(circle(10, 8, 1.6, fill=INK, c="none", w=0), line(8.7, 9.3, 4, 12.5, BLUE, 1.2)),
    "ephemeris": window(line(4, 7, 12, 7, w=0.8), line(4, 9, 12, 9, w=0.8), line(4, 11, 12, 11, w=0.8)),
    "sunriseset": [circle(8, 11, 4, fill=STAR, c=STAR), rect(0, 11, 16, 5, fill="#ffffff", c="none", sw=0),
                   line(1, 11, 15, 11, INK, 1.3), path("M8 2V5M3 5L4.5 6.5M13 5L11.5 6.5", c=STAR, w=1.2)],
    "moonPhases": [circle(8, 8, 6, fill="#fefae0", c=INK, w=1), path("M8 2A6 6 0 0 1 8 14A3 6 0 0 0 8 2Z", fill=INK, c="none", w=0)],
    "logbook": [rect(3, 1.5, 10.5, 13, fill="#a98467", sw=1, rx=1), rect(5, 4, 6.5, 3, fill="#ffffff", sw=0.6)],
    "planetPos": [circle(8, 8, 3.5, fill="#e76f51", c=INK, w=0.8), path("M1.5 10Q8 4 14.5 6", c=INK, w=1)],
    "planetVisi": [circle(8, 8, 3.5, fill="#e76f51", c=INK, w=0.8), path("M1 8Q8 1 15 8Q8 15 1 8", c=INK, w=1)],
    "eclipticView": [path("M2 8A6 3 0 1 0 14 8A6 3 0 1 0 2 8", c=BLUE, w=1), circle(8, 8, 1.8, fill=STAR, c=STAR, w=0.5),
                     circle(13.5, 7.5, 1.2, fill=RED, c="none", w=0)],
    "visibility": [path("M1 13H15", c=INK, w=1), path("M2 13Q8 0 14 13", c=BLUE, w=1.4), line(8, 2, 8, 13, GREY, 0.8)],
    "fieldMarkers": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), rect(4.5, 5, 7, 6, c=RED, sw=1.2), circle(8, 8, 2, c=STAR, w=1)],
    "snap": [rect(1.5, 4.5, 13, 9, fill=GREY, sw=1, rx=1), circle(8, 9, 3, fill="#ffffff", c=INK, w=1), rect(5, 2.5, 5, 2, fill=GREY, sw=0.8)],
    "options": [circle(8, 8, 4.5, fill=GREY, c=INK, w=1),
                path("M8 1V3.5M8 12.5V15M1 8H3.5M12.5 8H15M3 3L4.8 4.8M11.2 11.2L13 13M13 3L11.2 4.8M4.8 11.2L3 13", w=1.6),
                circle(8, 8, 1.7, fill="#ffffff", c=INK, w=0.8)],
    "imageProcessor": [rect(1.5, 1.5, 13, 13, fill="#000000", sw=1), circle(6, 6, 2, fill="#ffffff", c="none", w=0),
                       path("M2 13L7 9L10 11L14 7", c=STAR, w=1.2)],
    "imageAnalysis": [rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1), path("M3 13V9M6 13V5M9 13V7M12 13V3", c=BLUE, w=2)],
    "backImages": [rect(4, 1.5, 10.5, 9, fill=GREY, sw=1), rect(1.5, 5, 10.5, 9, fill="#000000", sw=1),
                   circle(6.5, 9.5, 2, fill="#ffffff", c="none", w=0)],
    "DSS": [rect(1.5, 1.5, 13, 13, fill="#000000", sw=1), text("DSS", 5, "#ffffff", 8, 10)],
    "ESODSS": [rect(1.5, 1.5, 13, 13, fill="#000000", sw=1), text("DSS", 5, STAR, 8, 7.5), path("M5 10H11M9 8.5L11 10L9 11.5", c=STAR, w=1)],
    "BT": [rect(2, 1.5, 12, 13, fill="#ffffff", sw=1), rect(4, 3.5, 8, 6, fill="#000000", sw=0.6), text("DZ", 4, INK, 8, 13.5)],
    "userImaObs": [rect(1.5, 3, 10, 8, fill="#000000", sw=1), star(6.5, 7, 2, "#ffffff"), path("M10 15L15 10L13 8L8 13Z", fill=STAR, c=INK, w=0.8)],
    "telescope": scope(),
    "telescopeOptions": scope(circle(12.5, 12.5, 2.5, fill=GREY, c=INK, w=1)),
    "obsPlanner": [rect(2, 2.5, 12, 11.5, fill="#ffffff", sw=1), path("M4 6L5.5 7.5L8 5M4 10L5.5 11.5L8 9", c=GREEN, w=1.1),
                   line(9.5, 6.5, 12.5, 6.5, w=0.8), line(9.5, 10.5, 12.5, 10.5, w=0.8)],
    "obsScheduler": [rect(2, 2.5, 12, 11.5, fill="#ffffff", sw=1), circle(8, 8.5, 3.8, c=INK, w=1), path("M8 6.5V8.5H10", w=1)],
    "trackDriftAnalysis": [rect(1.5, 1.5, 13, 13, fill="#ffffff", sw=1), path("M2.5 9Q5 5 8 8T13.5 6", c=RED, w=1.3),
                           line(2.5, 8, 13.5, 8, GREY, 0.6)],
    "referencePoints": sky(circle(5, 6, 1.8, c=STAR, w=1), circle(11, 10, 1.8, c=STAR, w=1), circle(10, 4, 1.2, c=STAR, w=1)),
    "pdfPolarClock": [circle(8, 8, 6.5, fill="#ffffff", c=INK, w=1), path("M8 3V8L11 10", c=RED, w=1.3), text("P", 4, INK, 8, 14)],
    "prePointTrackTelescope": scope(path("M11 13L15 13M13 11V15", c=RED, w=1.2)),
    # Secondary bar: field presets, markers, mirrors, rotation and time steps.
    "global": [circle(8, 8, 6.5, fill=SKY, c=INK, w=1), path("M1.5 8H14.5M8 1.5Q3 8 8 14.5Q13 8 8 1.5", c="#ffffff", w=0.7)],
    "120d": field("120"), "90d": field("90"), "60d": field("60"), "30d": field("30"), "10d": field("10"),
    "5d": field("5"), "2d": field("2"), "1d": field("1"), "30m": field("30'"), "10m": field("10'"),
    "5m": field("5'"), "1m": field("1'"),
    "M1": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), rect(3.5, 3.5, 9, 9, c=RED, sw=1.2), text("1", 6, "#ffffff", 8, 10.5)],
    "M2": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), rect(3.5, 3.5, 9, 9, c=RED, sw=1.2), text("2", 6, "#ffffff", 8, 10.5)],
    "M3": [rect(1.5, 1.5, 13, 13, fill=SKY, sw=1), rect(3.5, 3.5, 9, 9, c=RED, sw=1.2), text("3", 6, "#ffffff", 8, 10.5)],
    "hSym": [line(8, 1, 8, 15, GREY, 1), path("M6.5 4L2 8L6.5 12Z", fill=BLUE, c=INK, w=0.8), path("M9.5 4L14 8L9.5 12Z", fill="#ffffff", c=INK, w=0.8)],
    "vSym": [line(1, 8, 15, 8, GREY, 1), path("M4 6.5L8 2L12 6.5Z", fill=BLUE, c=INK, w=0.8), path("M4 9.5L8 14L12 9.5Z", fill="#ffffff", c=INK, w=0.8)],
    "clearRot": [path("M12.5 5A5.5 5.5 0 1 0 13.5 9", c=BLUE, w=1.6), path("M10.5 4.5H13V2", c=BLUE, w=1.6), text("0", 5, INK, 7.5, 10)],
    "incrMinus": [circle(8, 8, 6.5, fill="#ffffff", c=INK, w=1), line(4.5, 8, 11.5, 8, RED, 2)],
    "incrPlus": [circle(8, 8, 6.5, fill="#ffffff", c=INK, w=1), line(4.5, 8, 11.5, 8, GREEN, 2), line(8, 4.5, 8, 11.5, GREEN, 2)],
    "incrEqual": [circle(8, 8, 6.5, fill="#ffffff", c=INK, w=1), line(4.5, 6.5, 11.5, 6.5, BLUE, 1.6), line(4.5, 9.5, 11.5, 9.5, BLUE, 1.6)],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "toolbar")
    os.makedirs(out, exist_ok=True)
    for key, parts in ICONS.items():
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
               + "".join(parts) + "</svg>\n")
        with open(os.path.join(out, key + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg)
    print(len(ICONS), "pictures")


if __name__ == "__main__":
    main()
