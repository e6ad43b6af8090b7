"""The Gaia archive helper against a loopback stub of the archive's TAP service, run as the
program runs it (a child process with an argument vector): the query it sends, the place
it answers, and each failure as one "Error" line within the program's 5-second wait."""

import math
import os
import subprocess
import sys
import time
import unittest
import urllib.parse

SOURCE = os.environ.get("QOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "ephem", "qor_gaia.py")

# A row as the archive answers a CSV query:
# a header line, then the values in degrees.
ROW = "ra,dec\r\n78.63446706693006,-8.201638365195\r\n"


def run(*args):
    out = subprocess.run([sys.executable, SCRIPT] + list(args), capture_output=True, text=True, timeout=30)
    return out.stdout.splitlines()[0] if out.stdout else ""


class GaiaArchive(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        import http.server
        import threading

        cls.queries = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def do_GET(self):
                query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
                GaiaArchive.queries.append(query)
                adql = query.get("QUERY", [""])[0]
                sid = adql.rsplit("=", 1)[-1].strip()
                if sid == "5":  # the archive stalls
                    time.sleep(8)
                    return
                status, body = {
                    "1": (200, ROW),
                    "2": (200, "ra,dec\r\n"),                   # no such source
                    "3": (500, "<html>internal error</html>"),  # HTTP failure
                    "4": (200, "ra,dec\r\n400,95\r\n"),          # impossible place
                }.get(sid, (404, ""))
                data = body.encode()
                self.send_response(status)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        cls.server.daemon_threads = True
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        os.environ["QOR_GAIA_TAP_URL"] = "http://127.0.0.1:%d/tap-server/tap/sync" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        del os.environ["QOR_GAIA_TAP_URL"]

    def test_found_source_answers_radians(self):
        before = len(self.queries)
        line = run("search", "1")
        ra, dec = (float(x) for x in line.split(";"))
        self.assertAlmostEqual(ra, math.radians(78.63446706693006), places=11)
        self.assertAlmostEqual(dec, math.radians(-8.201638365195), places=11)
        q = self.queries[before]
        self.assertEqual(q["REQUEST"], ["doQuery"])
        self.assertEqual(q["LANG"], ["ADQL"])
        self.assertEqual(q["FORMAT"], ["csv"])
        self.assertEqual(q["QUERY"], ["SELECT ra, dec FROM gaiadr3.gaia_source WHERE source_id = 1"])

    def test_failures_answer_error(self):
        rows = {
            "no such source": "2",
            "HTTP status 500": "3",
            "impossible place": "4",
        }
        for name, sid in rows.items():
            with self.subTest(name):
                self.assertTrue(run("search", sid).startswith("Error"))

    def test_texts_that_are_no_identifier_send_nothing(self):
        before = len(self.queries)
        for text in ("12a", "1 OR 1=1", "-5", "", "99999999999999999999", "9223372036854775808"):
            with self.subTest(text):
                self.assertTrue(run("search", text).startswith("Error"))
        self.assertTrue(run("search").startswith("Error"))
        self.assertTrue(run("lookup", "1").startswith("Error"))
        self.assertEqual(len(self.queries), before)

    def test_stalled_archive_ends_within_the_programs_wait(self):
        start = time.monotonic()
        self.assertTrue(run("search", "5").startswith("Error"))
        self.assertLess(time.monotonic() - start, 5.0)


if __name__ == "__main__":
    unittest.main()
