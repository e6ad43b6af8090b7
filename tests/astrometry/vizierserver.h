#pragma once
// A loopback HTTP server that answers as VizieR does, for the tests of the reference
// catalogues read through it.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace qor::test {

// Answers every request with the file "reply" of its folder and the status in "status"
// (200 when missing), after the seconds in "delay" when there is one, and writes each
// request's path as a line of "requests".
inline const char *VizierServer = R"(
import http.server, socketserver, sys, os, time
d = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        with open(os.path.join(d, 'requests'), 'a') as f: f.write(self.path + '\n')
        status = 200
        if os.path.exists(os.path.join(d, 'status')):
            status = int(open(os.path.join(d, 'status')).read())
        if os.path.exists(os.path.join(d, 'delay')):
            time.sleep(float(open(os.path.join(d, 'delay')).read()))
        body = open(os.path.join(d, 'reply'), 'rb').read()
        self.send_response(status); self.send_header('Content-Length', str(len(body))); self.end_headers()
        self.wfile.write(body)
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

struct VizierPeer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    VizierPeer()
    {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromUtf8(VizierServer), dir.path()});
        if (process.waitForStarted(5000) && process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~VizierPeer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }
    void answer(const std::string &body, int status = 200, double delaySeconds = 0)
    {
        write("reply", body);
        write("status", std::to_string(status));
        write("delay", std::to_string(delaySeconds));
    }
    void write(const char *name, const std::string &bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes.data(), qint64(bytes.size()));
    }
    QStringList requests() const
    {
        QFile f(dir.filePath(QStringLiteral("requests")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace qor::test
