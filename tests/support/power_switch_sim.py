#!/usr/bin/env python3
"""An IP power switch on 127.0.0.1 for the tests: both dialects of its HTTP interface.

Dialect 0 answers a challenge and accepts a login whose digest is MD5(user + password +
challenge); dialect 1 takes the user and password in every request. The four outlets start as
given by --outlets; the port is printed on standard output; every request path goes to --log.
--fault makes every reply one of: "upper" (tags in capitals), "six" (a six-character part),
"three" (three states), "silent" (no answer).
"""
import argparse
import hashlib
import http.server
import urllib.parse

parser = argparse.ArgumentParser()
parser.add_argument("--user", default="admin")
parser.add_argument("--password", default="pw")
parser.add_argument("--outlets", default="1010")
parser.add_argument("--log", default="")
parser.add_argument("--fault", default="")
args = parser.parse_args()
outlets = list(args.outlets)
CHALLENGE = "a1b2c3d4e5"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def reply(self, body):
        if args.fault == "silent":
            return
        text = ("<HTML>%s</HTML>" if args.fault == "upper" else "<html>%s</html>") % body
        data = text.encode("cp1252")
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if args.log:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")
        path = self.path
        if path == "/cgi/control.cgi?hash=hash":
            return self.reply(CHALLENGE)
        if path.startswith("/cgi/control.cgi?login=c:"):
            rest = path[len("/cgi/control.cgi?login=c:"):]
            credentials, _, p = rest.partition("&p=")
            user, _, digest = credentials.rpartition(":")
            expected = hashlib.md5((args.user + args.password + CHALLENGE).encode("cp1252")).hexdigest()
            if urllib.parse.unquote(user) != args.user or digest != expected:
                return self.reply("530 Login failed")
            if p == "l":
                if args.fault == "three":
                    return self.reply(" ".join(outlets[:3]))
                return self.reply(" " + " ".join(outlets) + " ")
            for k, c in enumerate(p[:4]):
                if c in "01":
                    outlets[k] = c
            return self.reply(" 250 OK ")
        if path.startswith("/set.cmd?"):
            query = path[len("/set.cmd?"):]
            items = query.split("+")
            fields = dict(i.split("=", 1) for i in items if "=" in i)
            if urllib.parse.unquote(fields.get("user", "")) != args.user or \
                    urllib.parse.unquote(fields.get("pass", "")) != args.password:
                return self.reply("Unauthorized")
            if fields.get("cmd") == "setpower":
                for k in range(4):
                    v = fields.get("p6%d" % (k + 1))
                    if v in ("0", "1"):
                        outlets[k] = v
                return self.reply("p61=%s,p62=%s,p63=%s,p64=%s" % tuple(outlets))
            parts = ["p6%d=%s" % (k + 1, outlets[k]) for k in range(4)]
            if args.fault == "six":
                parts[2] = "p63=x" + outlets[2]
            return self.reply(",".join(parts))
        self.send_response(404)
        self.end_headers()


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
