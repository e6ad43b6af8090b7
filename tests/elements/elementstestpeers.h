#pragma once
// Peers of the element tests: a python3 server started for a test (it prints its port on its
// first line) and a hook that acts on a modal dialog once it is shown.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qor::test {

struct PythonServer {
    QProcess process;
    int port = 0; // 0 when the server did not start
    PythonServer(const char *script, const QStringList &args)
    {
        process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~PythonServer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

// Runs act on the modal dialog named name once it is shown (polled every 10 ms, 5 s at most).
inline void whenModal(const QString &name, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, name, act, started] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool found = d && d->objectName() == name;
        if (found || started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            // Focus checks need the dialog active; a loaded machine activates it late.
            if (found) {
                if (!QTest::qWaitForWindowActive(d, 2000)) {
                    // Another window took the activation meanwhile: ask again for the dialog.
                    d->activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(d, 5000)) << name.toStdString() << " never became the active window";
                }
                act(d);
            }
        }
    });
    timer->start(10);
}

// Serves the files of the folder given; a path under "/stall" announces 100,000 bytes, sends 2,000 and
// then waits (a stalled transfer); any other missing path is a 404.
inline const char *FileHttpServer = R"(
import http.server, socketserver, sys, os, time
root = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path.startswith('/stall'):
            self.send_response(200); self.send_header('Content-Length', '100000'); self.end_headers()
            self.wfile.write(b'x' * 2000); self.wfile.flush(); time.sleep(30); return
        p = os.path.join(root, self.path.lstrip('/'))
        if os.path.isfile(p):
            body = open(p, 'rb').read()
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body)
        else:
            self.send_response(404); self.send_header('Content-Length', '9'); self.end_headers(); self.wfile.write(b'not found')
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";


// An anonymous FTP server (pyftpdlib) over the folder given.
inline const char *AnonymousFtpServer = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
a = DummyAuthorizer(); a.add_anonymous(sys.argv[1])
FTPHandler.authorizer = a
s = FTPServer(('127.0.0.1', 0), FTPHandler)
print(s.address[1], flush=True)
s.serve_forever()
)";


} // namespace qor::test
