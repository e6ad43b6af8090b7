"""The ephemeris helper script: its SGP4 use against python3-sgp4's shipped verification
cases, its satellite places against PyEphem's own SGP4, its answer format and its modes,
run as the program runs it (a child process with an argument vector)."""

import importlib.util
import math
import os
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = os.environ.get("QOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "ephem", "qor_ephem.py")

spec = importlib.util.spec_from_file_location("qor_ephem", SCRIPT)
qor_ephem = importlib.util.module_from_spec(spec)
spec.loader.exec_module(qor_ephem)


def run(*args):
    out = subprocess.run([sys.executable, SCRIPT] + list(args), capture_output=True, text=True, timeout=60)
    return out.stdout.splitlines()[0] if out.stdout else ""


def records(line):
    """[(name, ra, de)] of an answer line."""
    parts = line.split("#")
    self_check = parts[-1] == ""
    assert self_check, "answer does not end with '#': %r" % line
    out = []
    for part in parts[:-1]:
        fields = part.split(";")
        assert len(fields) == 3, part
        out.append((fields[0], float(fields[1]), float(fields[2])))
    return out


def with_checksum(line):
    line = line[:68]
    total = sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line)
    return line + str(total % 10)


# Element sets of a few orbit families (low, sun-synchronous, Molniya, GPS), epoch 2024 Jan 15
# 12:00 UT.
ELEMENTS = [
    ("ISS (ZARYA)",
     "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9990",
     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43530"),
    ("NOAA 19",
     "1 33591U 09005A   24015.50000000  .00000200  00000-0  13000-3 0  9990",
     "2 33591  99.1000  60.0000 0013000 300.0000  59.9000 14.12700000770000"),
    ("MOLNIYA 1-91",
     "1 25485U 98054A   24015.50000000  .00000100  00000-0  00000-0 0  9990",
     "2 25485  64.0000 100.0000 7000000 270.0000  30.0000  2.00600000123450"),
    ("GPS BIIR-2",
     "1 24876U 97035A   24015.50000000 -.00000020  00000-0  00000-0 0  9990",
     "2 24876  55.5000 120.0000 0050000 250.0000 110.0000  2.00560000193000"),
]


def write_tle(folder, name, sets, three_line=True):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        for title, l1, l2 in sets:
            if three_line:
                f.write(title + "\n")
            f.write(with_checksum(l1) + "\n" + with_checksum(l2) + "\n")
    return path


class ShippedVerificationCases(unittest.TestCase):
    """python3-sgp4's SGP4-VER.TLE and tcppver.out (Vallado's C++ output): the element
    sets as the script reads and propagates them give the reference TEME positions."""

    def test_positions_match_tcppver(self):
        import sgp4
        folder = os.path.dirname(sgp4.__file__)
        tle = os.path.join(folder, "SGP4-VER.TLE")
        ref = os.path.join(folder, "tcppver.out")
        if not (os.path.exists(tle) and os.path.exists(ref)):
            self.skipTest("python3-sgp4 ships no verification files here")
        sats = {}
        for _, l1, l2 in qor_ephem.read_tle_file(tle):
            sats[int(l1[2:7])] = qor_ephem.satrec_of(l1, l2)
        checked = 0
        errors = 0
        current = None
        tolerance_km = 1e-3
        with open(ref) as f:
            for line in f:
                fields = line.split()
                if len(fields) == 2 and fields[1] == "xx":
                    current = sats[int(fields[0])]
                    self.assertIsNotNone(current, line)
                    continue
                tsince = float(fields[0])
                expected = [float(v) for v in fields[1:4]]
                whole, fraction = divmod(tsince / 1440.0, 1.0)
                error, r, _ = current.sgp4(current.jdsatepoch + whole, current.jdsatepochF + fraction)
                if error != 0:
                    # The reference run prints the last place of a set that decays or
                    # leaves SGP4's range; the package's own tests list these 7 endings.
                    errors += 1
                    continue
                for got, want in zip(r, expected):
                    self.assertLessEqual(abs(got - want), tolerance_km,
                                         "satellite %s t=%s: expected %s got %s (tolerance %s km)"
                                         % (current.satnum, tsince, want, got, tolerance_km))
                checked += 1
        self.assertGreater(checked, 500)
        self.assertLessEqual(errors, 7)


class AgainstPyEphem(unittest.TestCase):
    """tle1 places against PyEphem's SGP4 (its topocentric astrometric a_ra/a_dec, epoch
    J2000), no refraction, within an hour of the element epoch: at most 1 arcminute.
    Near-Earth sets only (period under 225 min): for deep-space orbits PyEphem carries the
    1980 SDP4, which differs from the 2006 revision by kilometres (2' for the Molniya set
    at its epoch); those are held to the shipped verification cases above."""

    SITES = [("paris", "48:51:24", "02:21:03", 35, "48:51:24", "2:21:03"),
             ("south", "-33:52:00", "151:12:00", 60, "-33:52:00", "151:12:00"),
             ("west", "64:50:00", "-147:43:00", 130, "64:50:00", "-147:43:00")]
    DATES = ["2024/01/15 11:10:00.0", "2024/01/15 12:45:30.5"]

    def test_places_within_one_arcminute(self):
        import ephem
        tolerance_arcmin = 1.0
        with tempfile.TemporaryDirectory() as folder:
            path = write_tle(folder, "sats.tle", ELEMENTS)
            for site, lat, lon, alt, elat, elon in self.SITES:
                for date in self.DATES:
                    got = records(run("tle1", path, date, lat, lon, str(alt)))
                    self.assertEqual([g[0] for g in got], [e[0] for e in ELEMENTS])
                    observer = ephem.Observer()
                    observer.lat, observer.lon, observer.elevation = elat, elon, alt
                    observer.pressure = 0
                    observer.date = date
                    for (name, ra, de), (title, l1, l2) in zip(got, ELEMENTS):
                        if float(l2[52:63]) < 1440.0 / 225.0:
                            continue
                        body = ephem.readtle(title, with_checksum(l1), with_checksum(l2))
                        body.compute(observer)
                        sep = math.degrees(ephem.separation((ra, de), (body.a_ra, body.a_dec))) * 60
                        self.assertLessEqual(sep, tolerance_arcmin,
                                             "%s %s %s: %.3f' off (tolerance %s')" % (site, date, name, sep,
                                                                                     tolerance_arcmin))

    def test_tle2_gives_the_tle1_place_of_the_named_satellite(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write_tle(folder, "a file; with #blanks.tle", ELEMENTS)
            date = "2024/01/15 13:00:00.0"
            all_places = dict((n, (r, d)) for n, r, d in records(run("tle1", path, date, "45:00:00", "-01:30:00", "0")))
            one = records(run("tle2", path, "MOLNIYA 1-91", date, "45:00:00", "-01:30:00", "0"))
            self.assertEqual(len(one), 1)
            self.assertEqual(one[0][0], "MOLNIYA 1-91")
            self.assertAlmostEqual(one[0][1], all_places["MOLNIYA 1-91"][0], places=9)
            self.assertAlmostEqual(one[0][2], all_places["MOLNIYA 1-91"][1], places=9)


class AllFilesAtOnce(unittest.TestCase):
    def test_each_files_part_is_its_tle1_answer_and_special_files_give_empty_parts(self):
        with tempfile.TemporaryDirectory() as folder:
            a = write_tle(folder, "a.tle", ELEMENTS[:2])
            b = write_tle(folder, "b|c.tle", [("X|Y", ELEMENTS[2][1], ELEMENTS[2][2]), ELEMENTS[3]])
            fifo = os.path.join(folder, "fifo.tle")
            os.mkfifo(fifo)
            date = "2024/01/15 13:00:00.0"
            site = ["48:51:24", "02:21:03", "35"]
            start = time.monotonic()
            line = run("tle_files", date, *site, a, fifo, "/dev/zero", os.path.join(folder, "none.tle"), b)
            # A FIFO with no writer and an endless device are refused without waiting.
            self.assertLess(time.monotonic() - start, 30.0)
            parts = line.split("|")
            self.assertEqual(len(parts), 5, line)
            self.assertEqual(parts[1:4], ["", "", ""])
            for part, path in ((parts[0], a), (parts[4], b)):
                self.assertEqual(records(part), records(run("tle1", path, date, *site)))
            self.assertEqual([r[0] for r in records(parts[4])], ["X Y", "GPS BIIR-2"])
            self.assertTrue(run("tle_files", date, *site).startswith("Error"))


class Answers(unittest.TestCase):
    def test_answer_lines(self):
        with tempfile.TemporaryDirectory() as folder:
            two_line = write_tle(folder, "nonames.tle", ELEMENTS[:2], three_line=False)
            odd_name = write_tle(folder, "odd.tle", [("A;B#C", ELEMENTS[0][1], ELEMENTS[0][2])])
            decayed = write_tle(folder, "decayed.tle",
                                [("DECAYED", ELEMENTS[0][1].replace("24015.5", "14015.5"), ELEMENTS[0][2]),
                                 ELEMENTS[3]])
            empty = os.path.join(folder, "empty.tle")
            open(empty, "w").close()
            date = "2024/01/15 13:00:00.0"
            site = ["48:51:24", "02:21:03", "35"]
            cases = [
                # name, arguments, expected names (None: an "Error" line)
                ("two-line sets are named by catalogue number", ["tle1", two_line, date] + site, ["25544", "33591"]),
                ("separators in a name become blanks", ["tle1", odd_name, date] + site, ["A B C"]),
                ("a set SGP4 cannot carry to the date is left out", ["tle1", decayed, date] + site, ["GPS BIIR-2"]),
                ("an empty file gives an empty line", ["tle1", empty, date] + site, []),
                ("a missing file", ["tle1", os.path.join(folder, "none.tle"), date] + site, None),
                ("a bad date", ["tle1", two_line, "yesterday"] + site, None),
                ("a bad latitude", ["tle1", two_line, date, "north", "0:0:0", "0"], None),
                ("too few arguments", ["tle1", two_line, date], None),
                ("tle2 of an unknown name", ["tle2", two_line, "NOPE", date] + site, None),
                ("unknown mode", ["orbit"], None),
            ]
            for name, args, expected in cases:
                with self.subTest(name):
                    line = run(*args)
                    if expected is None:
                        self.assertTrue(line.startswith("Error"), line)
                    elif not expected:
                        self.assertEqual(line, "")
                    else:
                        self.assertEqual([r[0] for r in records(line)], expected)

    def test_day_number_in_year(self):
        cases = [("first day", "2024/01/01 00:00:00", "1"),
                 ("leap year end", "2024/12/31 23:59:59", "366"),
                 ("common year end", "2023/12/31 12:00:00", "365"),
                 ("after a leap day", "2024/03/01 00:00:00", "61"),
                 ("no such day", "2023/02/29 00:00:00", None)]
        for name, date, expected in cases:
            with self.subTest(name):
                line = run("day_num_in_year", date)
                if expected is None:
                    self.assertTrue(line.startswith("Error"), line)
                else:
                    self.assertEqual(line, expected)

    def test_natural_satellites_against_pyephem(self):
        # PyEphem puts a satellite at its planet's right ascension plus its eastward offset
        # on the sky: the script's offset in right ascension times cos(declination) is that
        # offset, its declination is PyEphem's.
        import ephem
        date = "2031/05/06 03:04:05.0"
        arcsec = math.degrees(1) * 3600
        for body, planet_type, names in [
                ("4", ephem.Jupiter, ["Io", "Europa", "Ganymede", "Callisto"]),
                ("5", ephem.Saturn, ["Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"])]:
            planet = planet_type(date)
            got = records(run("natsat", body, date))
            self.assertEqual([g[0] for g in got], names)
            # Frame 0: apparent places of the date, as the chart asks in equinox-of-date mode.
            for frame, answer in (("J2000", got), ("of date", records(run("natsat", body, date, "0")))):
                pra, pde = (planet.a_ra, planet.a_dec) if frame == "J2000" else (planet.g_ra, planet.g_dec)
                for name, ra, de in answer:
                    with self.subTest(name=name, frame=frame):
                        moon = getattr(ephem, name)(date)
                        mra, mde = (moon.a_ra, moon.a_dec) if frame == "J2000" else (moon.g_ra, moon.g_dec)
                        east = math.remainder(ra - pra, 2 * math.pi) * math.cos(pde)
                        self.assertAlmostEqual(east * arcsec, math.remainder(mra - pra, 2 * math.pi) * arcsec,
                                               delta=0.01)
                        self.assertAlmostEqual(de * arcsec, mde * arcsec, delta=0.01)
            self.assertEqual(records(run("natsat", body, date, "1")), got)
        self.assertTrue(run("natsat", "6", date).startswith("Error"))

    def test_callisto_reaches_its_orbit_from_jupiter(self):
        # Over one orbit (16.69 days), Callisto's largest distance from Jupiter on the sky,
        # in kilometres at Jupiter's distance, is its semi-major axis 1,882,700 km within its
        # eccentricity 0.0074. Jupiter at declination -22 degrees in 2031: a right ascension
        # offset left undivided by cos(declination) would fall 7% short.
        import contextlib
        import io
        import ephem
        start = ephem.Date("2031/05/01 00:00:00")
        au_km = 149597870.7
        widest = 0.0
        for step in range(0, 17 * 12):
            when = ephem.Date(start + step / 12.0)
            text = io.StringIO()
            with contextlib.redirect_stdout(text):
                qor_ephem.mode_natsat(["4", str(when).replace("-", "/")])
            ra, de = records(text.getvalue().splitlines()[0])[3][1:]
            jupiter = ephem.Jupiter(when)
            # ephem.separation takes (longitude, latitude) pairs: the exact great-circle angle.
            angle = float(ephem.separation((ra, de), (float(jupiter.a_ra), float(jupiter.a_dec))))
            widest = max(widest, angle * jupiter.earth_distance * au_km)
        self.assertLess(float(ephem.Jupiter(start).a_dec), math.radians(-15))
        self.assertAlmostEqual(widest / 1882700.0, 1.0, delta=0.012)

    def test_elongation_is_the_signed_sun_angle(self):
        import ephem
        date = "2024/01/15 21:00:00.0"
        sun = ephem.Sun(date)
        for body, name in [("1", "Mercury"), ("2", "Venus"), ("4", "Jupiter"), ("8", "Pluto")]:
            with self.subTest(name):
                got = float(run("elongation", body, date, "2"))
                planet = getattr(ephem, name)(date)
                angle = float(ephem.separation((planet.g_ra, planet.g_dec), (sun.g_ra, sun.g_dec)))
                self.assertAlmostEqual(abs(got), angle, delta=math.radians(0.01))
                # West of the Sun (smaller ecliptic longitude): a morning object, negative.
                lon_p = ephem.Ecliptic(planet).lon
                lon_s = ephem.Ecliptic(sun).lon
                west = math.sin(float(lon_p) - float(lon_s)) < 0
                self.assertEqual(got < 0, west)
        self.assertTrue(run("elongation", "0", date).startswith("Error"))
        self.assertTrue(run("elongation", "9", date).startswith("Error"))


class Speed(unittest.TestCase):
    def test_hundred_satellites(self):
        # The whole run as the program starts it: interpreter, imports, 100 element sets.
        with tempfile.TemporaryDirectory() as folder:
            sets = [(t + " %d" % i, l1, l2) for i in range(25) for t, l1, l2 in ELEMENTS]
            path = write_tle(folder, "hundred.tle", sets)
            run("tle1", path, "2024/01/15 13:00:00.0", "48:51:24", "02:21:03", "35")  # warm file cache
            best = math.inf
            for _ in range(3):
                start = time.perf_counter()
                line = run("tle1", path, "2024/01/15 13:00:00.0", "48:51:24", "02:21:03", "35")
                best = min(best, time.perf_counter() - start)
            self.assertEqual(len(records(line)), 100)
            print("tle1, 100 satellites: %.3f s" % best, file=sys.stderr)


if __name__ == "__main__":
    unittest.main()


class SmallBodyDatabase(unittest.TestCase):
    """jpl_sbdb_multiple and jpl_sbdb_single against a loopback stub of the database."""

    @classmethod
    def setUpClass(cls):
        import http.server
        import json
        import threading
        import urllib.parse

        answers = {
            "433": {"object": {"fullname": "433 Eros (A898 PA)"},
                    "orbit": {"epoch": "2460600.5", "elements": [
                        {"name": "e", "value": "0.2228"}, {"name": "a", "value": "1.458"},
                        {"name": "q", "value": "1.133"}, {"name": "i", "value": "10.83"},
                        {"name": "om", "value": "304.3"}, {"name": "w", "value": "178.9"},
                        {"name": "ma", "value": "310.5"}, {"name": "tp", "value": "2460700.25"}]},
                    "phys_par": [{"name": "H", "value": "10.38"}]},
            "C/2020 F3": {"object": {"fullname": "C/2020 F3 (NEOWISE)"},
                          "orbit": {"epoch": "2459036.5", "elements": [
                              {"name": "e", "value": "0.9992"}, {"name": "a", "value": "358.4"},
                              {"name": "q", "value": "0.2947"}, {"name": "i", "value": "128.9"},
                              {"name": "om", "value": "61.01"}, {"name": "w", "value": "37.28"},
                              {"name": "ma", "value": "0.0008"}, {"name": "tp", "value": "2459034.18"}]}},
            "bad": {"object": {"fullname": "bad"}, "orbit": {"epoch": "2460600.5", "elements": [
                {"name": "e", "value": "-1"}, {"name": "q", "value": "1"}, {"name": "i", "value": "1"},
                {"name": "om", "value": "1"}, {"name": "w", "value": "1"}, {"name": "tp", "value": "2460000"}]}},
        }
        cls.queries = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def do_GET(self):
                query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
                key = query.get("sstr", [""])[0]
                SmallBodyDatabase.queries.append(key)
                body = json.dumps(answers.get(key, {"message": "specified object was not found"})).encode()
                self.send_response(200 if key in answers else 404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        os.environ["QOR_JPL_SBDB_URL"] = "http://127.0.0.1:%d/sbdb.api" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        del os.environ["QOR_JPL_SBDB_URL"]

    def test_multiple_writes_sixteen_fields_per_object(self):
        with tempfile.TemporaryDirectory() as d:
            jpi, jpo = os.path.join(d, "vur.jpi"), os.path.join(d, "vur.jpo")
            with open(jpi, "wb") as f:
                f.write(b" 433 \r\nC/2020 F3\r\n")
            self.assertEqual(run("jpl_sbdb_multiple", jpi, jpo), "1")
            with open(jpo, "rb") as f:
                text = f.read().decode("cp1252")
            self.assertFalse(text.endswith("\r\n"))
            lines = text.split("\r\n")
            self.assertEqual(len(lines), 2)
            for line in lines:
                self.assertEqual(len(line.split(",")), 16)
            eros = lines[0].split(",")
            self.assertEqual(eros[0], "433")
            self.assertEqual([float(x) for x in eros[2:11]],
                             [310.5, 1.458, 1.133, 0.2228, 178.9, 304.3, 10.83, 2460700.25, 2460600.5])
            self.assertEqual(eros[11], "10.38")
            self.assertEqual(lines[1].split(",")[0], "C/2020 F3")

    def test_output_replaces_only_a_regular_file_the_user_may_write(self):
        """The output goes through a temporary file renamed over it: a FIFO, a folder or a
        read-only file in its place is refused at once and left as it was; a link is followed;
        nothing is left beside it."""
        import stat
        with tempfile.TemporaryDirectory() as d:
            jpi, jpo = os.path.join(d, "vur.jpi"), os.path.join(d, "vur.jpo")
            with open(jpi, "wb") as f:
                f.write(b" 433 \r\n")

            def answer():
                out = subprocess.run([sys.executable, SCRIPT, "jpl_sbdb_multiple", jpi, jpo],
                                     capture_output=True, text=True, timeout=15)
                return out.stdout.splitlines()[0] if out.stdout else ""

            os.mkfifo(jpo)
            self.assertTrue(answer().startswith("Error"))
            self.assertTrue(stat.S_ISFIFO(os.lstat(jpo).st_mode))
            os.unlink(jpo)

            os.mkdir(jpo)
            self.assertTrue(answer().startswith("Error"))
            self.assertTrue(os.path.isdir(jpo))
            os.rmdir(jpo)

            with open(jpo, "wb") as f:
                f.write(b"the user's")
            os.chmod(jpo, 0o444)
            self.assertTrue(answer().startswith("Error"))
            with open(jpo, "rb") as f:
                self.assertEqual(f.read(), b"the user's")
            self.assertEqual(stat.S_IMODE(os.stat(jpo).st_mode), 0o444)
            os.chmod(jpo, 0o644)
            os.unlink(jpo)

            real = os.path.join(d, "elements.txt")
            with open(real, "wb") as f:
                f.write(b"old")
            os.chmod(real, 0o640)
            os.symlink(real, jpo)
            self.assertEqual(answer(), "1")
            self.assertTrue(os.path.islink(jpo))
            with open(real, "rb") as f:
                self.assertTrue(f.read().startswith(b"433,"))
            self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640)
            self.assertEqual(sorted(os.listdir(d)), ["elements.txt", "vur.jpi", "vur.jpo"])

    def test_unknown_and_impossible_objects_fail(self):
        self.assertTrue(run("jpl_sbdb_single", "nothing").startswith("Error"))
        self.assertTrue(run("jpl_sbdb_single", "bad").startswith("Error"))
        self.assertEqual(run("jpl_sbdb_single", "433").split(",")[0], "433")
