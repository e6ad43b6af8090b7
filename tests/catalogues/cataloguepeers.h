#pragma once
// A loopback HTTP peer for the catalogue downloads: python3's http.server on a free port of
// 127.0.0.1, serving the files of a folder. Every request's target (path and query as sent)
// is appended to "requests.log" of that folder. Replies for a path can be queued as files
// "<name>.1", "<name>.2", … (taken in order, the last one kept); a reply file ending in
// ".500" answers with status 500 and its body, ".trickle" sends one byte a second, ".cut"
// announces twice its length and closes early, ".endless" sends its body then 200 MB of "x"
// without announcing a length, and appends the bytes it could send to "sent.log".
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qor::test {

inline const char *CatalogueHttpServer = R"(
import http.server, socketserver, sys, os, time, urllib.parse
root = sys.argv[1]
counters = {}
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def reply(self, status, body, length=None):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body) if length is None else length))
        self.end_headers()
        return body
    def do_GET(self):
        with open(os.path.join(root, 'requests.log'), 'a') as log:
            log.write(self.path + '\n')
        path = urllib.parse.urlsplit(self.path).path.lstrip('/')
        base = os.path.join(root, path)
        n = counters.get(path, 0) + 1
        chosen = None
        for suffix in ('', '.500', '.trickle', '.cut', '.endless'):
            if os.path.isfile('%s.%d%s' % (base, n, suffix)):
                chosen = ('%s.%d%s' % (base, n, suffix), suffix)
        if chosen is None and n > 1:
            for suffix in ('', '.500', '.trickle', '.cut', '.endless'):
                if os.path.isfile('%s.%d%s' % (base, n - 1, suffix)):
                    chosen = ('%s.%d%s' % (base, n - 1, suffix), suffix); n = n - 1
        if chosen is None and os.path.isfile(base):
            chosen = (base, '')
        counters[path] = n
        if chosen is None:
            self.wfile.write(self.reply(404, b'not found')); return
        body = open(chosen[0], 'rb').read()
        if chosen[1] == '.500':
            self.wfile.write(self.reply(500, body)); return
        if chosen[1] == '.cut':
            self.wfile.write(self.reply(200, body, 2 * len(body) + 10)); self.wfile.flush(); return
        if chosen[1] == '.endless':
            self.send_response(200); self.end_headers()
            sent = 0
            try:
                self.wfile.write(body); sent += len(body)
                chunk = b'x' * 65536
                while sent < 200 * 1024 * 1024:
                    self.wfile.write(chunk); sent += len(chunk)
                self.wfile.flush()
            except OSError:
                pass
            with open(os.path.join(root, 'sent.log'), 'a') as log:
                log.write('%d\n' % sent)
            self.close_connection = True
            return
        if chosen[1] == '.trickle':
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            for b in body:
                self.wfile.write(bytes([b])); self.wfile.flush(); time.sleep(1)
            return
        self.wfile.write(self.reply(200, body))
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

struct CataloguePeer {
    QProcess process;
    int port = 0;
    QString root;
    explicit CataloguePeer(const QString &folder) : root(folder)
    {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromUtf8(CatalogueHttpServer), folder});
        if (process.waitForStarted(5000) && process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~CataloguePeer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QStringList requests() const
    {
        QFile f(root + QStringLiteral("/requests.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace qor::test
