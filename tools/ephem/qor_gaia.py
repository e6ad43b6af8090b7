#!/usr/bin/env python3
"""Qor's Gaia archive helper, run by the program with an argument vector.

Mode (the answer is the first line written on standard output; a line beginning with
"Error" reports a failure):

  search SOURCE_ID
      The place of the Gaia DR3 source SOURCE_ID (decimal digits, at most 19, below
      2^63): "ra;dec", right ascension and declination in radians, ICRS at the catalogue's
      reference epoch J2016.0, written with a point as decimal separator.

The archive is asked through its Table Access Protocol (IVOA TAP 1.1, synchronous query,
ADQL, CSV answer) at $QOR_GAIA_TAP_URL (default the public ESA archive). The query holds
only the source identifier, checked to be a number first, so no typed text reaches ADQL.
The answer waits at most 3 seconds: the program gives the script 5, start-up included.
"""

import csv
import io
import math
import os
import sys
import urllib.parse
import urllib.request

TAP_URL = "https://gea.esac.esa.int/tap-server/tap/sync"
TIMEOUT_SECONDS = 3.0


def _fail(text):
    print("Error: " + text)
    sys.exit(0)


def source_id(text):
    """The identifier as an integer; ValueError when it is not one."""
    t = text.strip()
    if not t.isdigit() or len(t) > 19 or int(t) >= 2 ** 63:
        raise ValueError("'%s' is no Gaia source identifier" % text)
    return int(t)


def query_url(base, sid):
    adql = "SELECT ra, dec FROM gaiadr3.gaia_source WHERE source_id = %d" % sid
    return base + "?" + urllib.parse.urlencode(
        {"REQUEST": "doQuery", "LANG": "ADQL", "FORMAT": "csv", "QUERY": adql})


def parse_answer(text):
    """(ra, dec) in degrees from the CSV answer; ValueError when there is no row."""
    rows = list(csv.DictReader(io.StringIO(text)))
    if not rows:
        raise ValueError("no such source")
    ra, dec = float(rows[0]["ra"]), float(rows[0]["dec"])
    if not (0.0 <= ra < 360.0 and -90.0 <= dec <= 90.0):
        raise ValueError("place out of range")
    return ra, dec


def mode_search(args):
    if len(args) != 1:
        _fail("search needs one source identifier")
    try:
        sid = source_id(args[0])
        base = os.environ.get("QOR_GAIA_TAP_URL", TAP_URL)
        with urllib.request.urlopen(query_url(base, sid), timeout=TIMEOUT_SECONDS) as answer:
            ra, dec = parse_answer(answer.read().decode("utf-8"))
    except Exception as e:  # network, HTTP status, time-out or answer: the reason, one line
        _fail(str(e).replace("\n", " "))
    print("%.12f;%.12f" % (math.radians(ra), math.radians(dec)))


def main(argv):
    if len(argv) < 2 or argv[1] != "search":
        _fail("unknown mode")
    mode_search(argv[2:])


if __name__ == "__main__":
    main(sys.argv)
