#!/usr/bin/env python3
"""A loopback server answering like the sky-survey archives, for the survey tests.

Usage: survey_server.py FOLDER. Prints its port on the first line, then one line per request:
"METHOD PATH BODY". Replies come from FOLDER: /fits and /fits0 (a FITS file with and without
CROTA1), /gif, /html (an error page with status 200), /404, /stall (a few bytes then silence),
/truncated (fewer bytes than announced), /error500 (status 500 with its standard reason),
/slow (a FITS header then 1024 bytes every 50 ms for 20 s). Requests in absolute form
(through a proxy) are answered the same way.
"""
import http.server
import os
import socketserver
import sys
import time
import urllib.parse

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body, status=200, kind="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self, body_in):
        path = urllib.parse.urlsplit(self.path).path
        print(self.command, self.path, body_in.decode("latin-1"), flush=True)
        name = path.rsplit("/", 1)[-1]
        if name in ("fits", "fits0", "gif", "html"):
            with open(os.path.join(FOLDER, name), "rb") as f:
                body = f.read()
            self.reply(body, kind="text/html" if name == "html" else "application/octet-stream")
        elif name == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"SIMPLE  = ")
            self.wfile.flush()
            time.sleep(30)
        elif name == "error500":
            self.reply(b"<html><body>Internal error</body></html>", status=500, kind="text/html")
        elif name == "slow":
            blocks = 400
            self.send_response(200)
            self.send_header("Content-Length", str(2880 + 1024 * blocks))
            self.end_headers()
            try:
                self.wfile.write(b"SIMPLE  =                    T".ljust(2880))
                for _ in range(blocks):
                    self.wfile.write(b"\0" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
        elif name == "truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"SIMPLE  =                    T" + b" " * 200)
            self.wfile.flush()
            self.close_connection = True
        else:
            self.reply(b"<html><body>Not found</body></html>", status=404, kind="text/html")

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.answer(self.rfile.read(length))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
