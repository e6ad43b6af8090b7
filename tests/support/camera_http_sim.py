#!/usr/bin/env python3
"""Loopback HTTP peer of the console's cameras: the IP video server (image and channel switch,
both behind Basic authentication), the extra outside camera, and replies that misbehave
(slow, stalled, cut short, empty, missing). Prints its port on the first line, then one line
per request it answered: "<path> <status>". Stdin lines change its behaviour:
  image <hex bytes>      the body served for the current channel's image (both channels: "image0 ...", "image1 ...")
  silent 1|0             the image requests get no answer at all (headers never sent)
"""
import base64
import http.server
import socketserver
import sys
import threading
import time
from urllib.parse import urlparse, parse_qs

USER, PASSWORD = "viewer", "s3cr\u00e8t:@/"
ADMIN_PASSWORD = "adm!n"
EXTRA_USER, EXTRA_PASSWORD = "extra", "outside"

state = {"channel": 0, "silent": False,
         "images": {0: b"\xff\xd8INSIDE\xff\xd9", 1: b"\xff\xd8OUTSIDE\xff\xd9"},
         "extra": b"\xff\xd8EXTRA\xff\xd9"}
lock = threading.Lock()


def say(line):
    with lock:
        print(line, flush=True)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def authorised(self, user, password):
        header = self.headers.get("Authorization", "")
        if header.startswith("Basic "):
            raw = base64.b64decode(header[6:])
            # Clients write the pair in UTF-8 or in Latin-1: both are taken.
            for charset in ("utf-8", "latin-1"):
                try:
                    u, _, p = raw.decode(charset).partition(":")
                except UnicodeDecodeError:
                    continue
                if u == user and p == password:
                    return True
        self.send_response(401)
        self.send_header("WWW-Authenticate", 'Basic realm="camera"')
        self.send_header("Content-Length", "0")
        self.end_headers()
        return False

    def body(self, data, status=200, ctype="image/jpeg"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urlparse(self.path)
        path, query = url.path, parse_qs(url.query)
        status = 200
        if path == "/Jpeg/CamImg.jpg":
            if not self.authorised(USER, PASSWORD):
                status = 401
            elif state["silent"]:
                say(f"{path} silent")
                time.sleep(30)
                return
            else:
                self.body(state["images"][state["channel"]])
        elif path == "/SetChannel.cgi":
            if not self.authorised("administrator", ADMIN_PASSWORD):
                status = 401
            else:
                state["channel"] = int(query.get("Channel", ["0"])[0])
                self.body(b"OK", ctype="text/plain")
                path += "?Channel=%d" % state["channel"]
        elif path == "/extra.jpg":
            if not self.authorised(EXTRA_USER, EXTRA_PASSWORD):
                status = 401
            else:
                self.body(state["extra"])
        elif path == "/bytes":
            n = int(query.get("n", ["1000"])[0])
            self.body(bytes((i * 7) % 256 for i in range(n)))
        elif path == "/empty":
            self.body(b"")
        elif path == "/slow":
            # 10 chunks of 100 bytes, 0.2 s apart: slow but never stalled.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for i in range(10):
                self.wfile.write(bytes([65 + i]) * 100)
                self.wfile.flush()
                time.sleep(0.2)
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * 100)
            self.wfile.flush()
            time.sleep(20)
            return
        elif path == "/broken":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"y" * 10)
            self.wfile.flush()
            self.close_connection = True
            say(f"{path} {status}")
            return
        else:
            status = 404
            self.body(b"not found", status=404, ctype="text/plain")
        say(f"{path} {status}")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def commands():
    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        if word.startswith("image") and len(word) == 6:
            state["images"][int(word[5])] = bytes.fromhex(rest)
        elif word == "extra":
            state["extra"] = bytes.fromhex(rest)
        elif word == "silent":
            state["silent"] = rest == "1"
        elif word == "imagefile":
            with open(rest, "rb") as f:
                data = f.read()
            state["images"][0] = state["images"][1] = data
        say("ok")


server = Server(("127.0.0.1", 0), Handler)
say(str(server.server_address[1]))
threading.Thread(target=commands, daemon=True).start()
server.serve_forever()
