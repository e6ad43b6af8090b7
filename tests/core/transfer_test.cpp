// The element transfer layer against loopback servers: an HTTP server written for the test
// (200, 404, a stall, a truncated body) and an anonymous FTP server (python3-pyftpdlib).
#include "core/transfer.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/fixedsettings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

using namespace qor::core;

const char *HttpServer = R"(
import http.server, socketserver, sys, time
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path == '/ok':
            body = b'line\n' * 2000
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body)
        elif self.path == '/stall':
            self.send_response(200); self.send_header('Content-Length', '100'); self.end_headers()
            self.wfile.write(b'x'); self.wfile.flush(); time.sleep(30)
        elif self.path == '/truncated':
            self.send_response(200); self.send_header('Content-Length', '1000'); self.end_headers()
            self.wfile.write(b'y' * 10); self.wfile.flush()
            self.close_connection = True
        elif self.path.startswith('/raw/'):
            # A reply written byte for byte, as a server may send it.
            replies = {
                'reason': b'HTTP/1.1 500 Erreur interne du serveur\r\nContent-Length: 0\r\n\r\n',
                'noreason': b'HTTP/1.1 503 \r\nContent-Length: 0\r\n\r\n',
                'folded': b'HTTP/1.1 500 Erreur interne\r\nX-Detail: la base\r\n   500 ne r\xe9pond pas\r\nContent-Length: 0\r\n\r\n',
                'redirected': b'HTTP/1.1 302 Found\r\nLocation: /raw/reason\r\nContent-Length: 0\r\n\r\n',
                'hints': b'HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n' * 70
                         + b'HTTP/1.1 500 Erreur interne du serveur\r\nContent-Length: 0\r\n\r\n',
            }
            self.wfile.write(replies[self.path[5:]]); self.wfile.flush()
            self.close_connection = True
        elif self.path.startswith('/echo'):
            body = self.path.encode('latin-1')
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body)
        else:
            self.send_response(404); self.send_header('Content-Length', '5'); self.end_headers(); self.wfile.write(b'error')
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

const char *FtpServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.disable(logging.CRITICAL)
a = DummyAuthorizer(); a.add_anonymous(sys.argv[1])
FTPHandler.authorizer = a
s = FTPServer(('127.0.0.1', 0), FTPHandler)
print(s.address[1], flush=True)
s.serve_forever()
)";

struct Server {
    QProcess process;
    int port = 0;
    Server(const char *script, const QStringList &args = {})
    {
        process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

// A peer that is no web server: it accepts, reads the request and then closes without a
// word ("close"), closes at once without reading ("hangup"), answers with a line no protocol
// knows ("garbage"), or never answers ("silent").
const char *RawServer = R"(
import socket, sys, threading, time
mode = sys.argv[1]
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
def serve(c):
    try:
        if mode == 'hangup':
            return
        c.recv(65536)
        if mode == 'garbage':
            c.sendall(b'BONJOUR\r\n\r\n')
        elif mode == 'silent':
            time.sleep(60)
    finally:
        c.close()
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

// A port of the loopback that nothing listens on: taken, then let go.
int closedPort()
{
    Server probe(RawServer, {QStringLiteral("close")});
    const int port = probe.port;
    return port;
}

TEST(Transfer, HttpCases)
{
    Server server(HttpServer);
    ASSERT_GT(server.port, 0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("vur.aci"));
    qor::test::writeFile(target, "previous");
    auto request = [&](const char *path) {
        TransferRequest r(Durability::Kept);
        r.url = QStringLiteral("HTTP://127.0.0.1:%1%2").arg(server.port).arg(QString::fromLatin1(path));
        r.target = target;
        r.stallSeconds = 2;
        r.limitSeconds = 20;
        return r;
    };
    struct Case {
        const char *name, *path;
        TransferState state;
    } failures[] = {{"404 keeps the file", "/missing", TransferState::BadStatus},
                    {"stall ends the transfer", "/stall", TransferState::TimedOut},
                    {"truncated body", "/truncated", TransferState::Truncated}};
    for (const Case &c : failures) {
        const TransferResult r = TransferToFile(request(c.path));
        EXPECT_EQ(r.state, c.state) << c.name;
        EXPECT_EQ(qor::test::readFile(target), QByteArray("previous")) << c.name;
    }
    EXPECT_EQ(TransferToFile(request("/missing")).status, 404);
    // Cancelled from the progress report: nothing replaced.
    std::atomic<bool> cancel{false};
    std::int64_t seen = 0;
    TransferResult r = TransferToFile(request("/stall"), &cancel, [&](std::int64_t b) {
        seen = b;
        cancel = true;
    });
    EXPECT_EQ(r.state, TransferState::Cancelled);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(qor::test::readFile(target), QByteArray("previous"));
    // Complete: replaced.
    r = TransferToFile(request("/ok"));
    EXPECT_EQ(r.state, TransferState::Complete);
    EXPECT_EQ(r.bytes, 10000);
    EXPECT_EQ(qor::test::readFile(target).size(), 10000);
    EXPECT_EQ(KiloBytesText(r.bytes), QStringLiteral("9 Ko"));
    // A limit on the whole transfer.
    TransferRequest limited = request("/stall");
    limited.stallSeconds = 30;
    limited.limitSeconds = 1;
    EXPECT_EQ(TransferToFile(limited).state, TransferState::TimedOut);
}

// A refused transfer says the reason phrase of the server's status line, else the standard one;
// the continuation line of a folded header is no status line, even when it starts with the code.
TEST(Transfer, BadStatusSaysTheServersReason)
{
    Server server(HttpServer);
    ASSERT_GT(server.port, 0);
    QTemporaryDir dir;
    struct Case {
        const char *name, *path;
        long status;
        QString reason;
    } cases[] = {
        {"the server's reason", "/raw/reason", 500, QStringLiteral("Erreur interne du serveur")},
        {"no reason: the standard one", "/raw/noreason", 503, QStringLiteral("Service Unavailable")},
        {"a folded header", "/raw/folded", 500, QStringLiteral("Erreur interne")},
        {"the final status after a redirection", "/raw/redirected", 500, QStringLiteral("Erreur interne du serveur")},
        {"the final status after 70 interim ones", "/raw/hints", 500, QStringLiteral("Erreur interne du serveur")},
    };
    for (const Case &c : cases) {
        TransferRequest r(Durability::Kept);
        r.url = QStringLiteral("http://127.0.0.1:%1%2").arg(server.port).arg(QString::fromLatin1(c.path));
        r.target = dir.filePath(QStringLiteral("vur.aci"));
        r.limitSeconds = 20;
        const TransferResult result = TransferToFile(r);
        EXPECT_EQ(result.state, TransferState::BadStatus) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.error.toStdString(), c.reason.toStdString()) << c.name;
    }
}

// What reaches the server: a plain ASCII address byte for byte (the escapes' case kept, as a
// server may compare them), anything else encoded.
TEST(Transfer, RequestTargetAsGiven)
{
    Server server(HttpServer);
    ASSERT_GT(server.port, 0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("echo.txt"));
    struct Case {
        QString path;
        QByteArray received;
    } cases[] = {
        {QStringLiteral("/echo?-c=0.000000%2b0.000000&-c.bs=300x300"), "/echo?-c=0.000000%2b0.000000&-c.bs=300x300"},
        {QStringLiteral("/echo?a=%2B&b=%7e&c=x+y"), "/echo?a=%2B&b=%7e&c=x+y"},
        {QStringLiteral("/echo/a b"), "/echo/a%20b"},
        {QStringLiteral("/echo/\u00e9t\u00e9"), "/echo/%C3%A9t%C3%A9"},
        {QStringLiteral("/echo/%zz"), "/echo/%25zz"},
    };
    for (const Case &c : cases) {
        TransferRequest r(Durability::Kept);
        r.url = QStringLiteral("HTTP://127.0.0.1:%1").arg(server.port) + c.path;
        r.target = target;
        r.limitSeconds = 20;
        const TransferResult result = TransferToFile(r);
        ASSERT_EQ(result.state, TransferState::Complete) << c.path.toStdString();
        EXPECT_EQ(qor::test::readFile(target), c.received) << c.path.toStdString();
    }
}

TEST(Transfer, AnonymousFtp)
{
    QTemporaryDir served;
    qor::test::writeFile(served.filePath(QStringLiteral("pub/astorb.dat")), QByteArray(5000, 'a'));
    Server server(FtpServer, {served.path()});
    if (server.port == 0)
        GTEST_SKIP() << "python3-pyftpdlib is not installed";
    QTemporaryDir dir;
    TransferRequest r(Durability::Kept);
    r.url = QStringLiteral("ftp://127.0.0.1:%1/pub/astorb.dat").arg(server.port);
    r.target = dir.filePath(QStringLiteral("vur.acu"));
    TransferResult result = TransferToFile(r);
    EXPECT_EQ(result.state, TransferState::Complete) << result.error.toStdString();
    EXPECT_EQ(result.status, 226);
    EXPECT_EQ(qor::test::readFile(r.target).size(), 5000);
    r.url = QStringLiteral("ftp://127.0.0.1:%1/pub/none.dat").arg(server.port);
    qor::test::writeFile(r.target, "kept");
    result = TransferToFile(r);
    EXPECT_NE(result.state, TransferState::Complete);
    EXPECT_EQ(qor::test::readFile(r.target), QByteArray("kept"));
    r.url = QStringLiteral("gopher://127.0.0.1/x");
    EXPECT_EQ(TransferToFile(r).state, TransferState::BadUrl);
}

// An address that is none is refused before anything is sent or written, and the refusal
// says in French that the address is not valid, naming it: every caller that shows the
// transfer's reason shows that, never a connection failure.
TEST(Transfer, AnAddressThatIsNoneIsSaidAsSuch)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kept.dat"));
    qor::test::writeFile(target, "kept");
    const qor::core::UiTexts &texts = qor::core::EmbeddedUiTexts();
    for (const char *address : {"", "www.example.org/file", "http://", "htp://www.example.org/file",
                                "gopher://127.0.0.1/x", "http://www example.org/file"}) {
        SCOPED_TRACE(address);
        TransferRequest r(Durability::Kept);
        r.url = QString::fromLatin1(address);
        r.target = target;
        const TransferResult result = TransferToFile(r);
        EXPECT_EQ(result.state, TransferState::BadUrl);
        EXPECT_EQ(result.error, texts.text(11125).arg(r.url));
        EXPECT_EQ(qor::test::readFile(target), QByteArray("kept"));
    }
}

// A loopback HTTP proxy: prints each request line it receives and answers with 3,000 bytes.
const char *ProxyServer = R"(
import http.server, socketserver, sys
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        print(self.command + ' ' + self.path, flush=True)
        body = b'p' * 3000
        self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
        self.wfile.write(body)
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

TEST(Transfer, TheProgramProxyCarriesHttpAndFtp)
{
    Server proxy(ProxyServer);
    ASSERT_GT(proxy.port, 0);
    qor::core::ParamStore params(qor::test::fixedSettingsEnvironment());
    EXPECT_EQ(ProxyFromSettings(params), QString()); // Proxy_ok 0 by default
    params.set(IntKey::Proxy_ok, 1);
    params.set(StrKey::Proxy_address, QStringLiteral(" 127.0.0.1 "));
    params.set(StrKey::Proxy_port, QString::number(proxy.port));
    SetTransferProxy(ProxyFromSettings(params));
    EXPECT_EQ(TransferProxy(), QStringLiteral("127.0.0.1:%1").arg(proxy.port));
    QTemporaryDir dir;
    TransferRequest r(Durability::Kept);
    r.target = dir.filePath(QStringLiteral("vur.aci"));
    r.limitSeconds = 20;
    // Names that resolve nowhere: only the proxy can have served them.
    for (const char *url : {"http://qor-origin.invalid/elements.txt", "ftp://qor-origin.invalid/pub/astorb.dat"}) {
        r.url = QString::fromLatin1(url);
        const TransferResult result = TransferToFile(r);
        EXPECT_EQ(result.state, TransferState::Complete) << url << " " << result.error.toStdString();
        EXPECT_EQ(qor::test::readFile(r.target).size(), 3000) << url;
    }
    // Proxy off: a direct connection, which asks for the path alone (origin form).
    params.set(IntKey::Proxy_ok, 0);
    SetTransferProxy(ProxyFromSettings(params));
    r.url = QStringLiteral("http://127.0.0.1:%1/direct.txt").arg(proxy.port);
    EXPECT_EQ(TransferToFile(r).state, TransferState::Complete);
    proxy.process.kill();
    proxy.process.waitForFinished(3000);
    const QByteArray seen = proxy.process.readAllStandardOutput();
    EXPECT_TRUE(seen.contains("GET http://qor-origin.invalid/elements.txt")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("GET ftp://qor-origin.invalid/pub/astorb.dat")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("GET /direct.txt")) << seen.toStdString();
    EXPECT_EQ(seen.count("GET "), 3);
}

} // namespace

// Every failure of a transfer is said in French, with the code of the library that met it;
// never in the library's own English words.
TEST(Transfer, FailuresAreSaidInFrenchWithTheLibrarysCode)
{
    Server closing(RawServer, {QStringLiteral("close")});
    Server hangingUp(RawServer, {QStringLiteral("hangup")});
    Server garbage(RawServer, {QStringLiteral("garbage")});
    Server http(HttpServer);
    ASSERT_GT(closing.port, 0);
    ASSERT_GT(hangingUp.port, 0);
    ASSERT_GT(garbage.port, 0);
    ASSERT_GT(http.port, 0);
    const int refused = closedPort();
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString url;
        std::int64_t maxBytes;
        TransferState state;
        int code;       // the library's code the text carries; 0: none
        QString phrase; // what the text says
    } cases[] = {
        {"a server that closes without a reply", QStringLiteral("http://127.0.0.1:%1/a").arg(closing.port), 0,
         TransferState::Failed, CURLE_GOT_NOTHING, QStringLiteral("sans rien répondre")},
        {"nothing listening", QStringLiteral("http://127.0.0.1:%1/a").arg(refused), 0, TransferState::Failed,
         CURLE_COULDNT_CONNECT, QStringLiteral("connexion")},
        {"a reply no protocol knows", QStringLiteral("http://127.0.0.1:%1/a").arg(garbage.port), 0,
         TransferState::Failed, CURLE_UNSUPPORTED_PROTOCOL, QStringLiteral("protocole")},
        {"an FTP server that closes without a greeting", QStringLiteral("ftp://127.0.0.1:%1/a").arg(hangingUp.port), 0,
         TransferState::Failed, -1, QString()},
        {"a reply longer than allowed", QStringLiteral("http://127.0.0.1:%1/ok").arg(http.port), 100,
         TransferState::Failed, 0, QStringLiteral("100 octets")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferRequest r(Durability::Kept);
        r.url = c.url;
        r.target = dir.filePath(QStringLiteral("vur.aci"));
        r.limitSeconds = 20;
        r.stallSeconds = 5;
        r.maxBytes = c.maxBytes;
        const TransferResult result = TransferToFile(r);
        EXPECT_EQ(result.state, c.state);
        const std::string said = result.error.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        if (c.code != 0) {
            // The library's code, kept: the one expected, or any for a failure whose code the
            // library chooses.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("libcurl (\\d+)")).match(result.error);
            EXPECT_TRUE(m.hasMatch()) << "the library's code is not kept: " << said;
            const int code = m.hasMatch() ? m.captured(1).toInt() : c.code;
            if (c.code > 0) {
                EXPECT_EQ(code, c.code) << said;
            }
            // Not the library's words: neither its text for the code nor any sentence of its own.
            EXPECT_FALSE(result.error.contains(QString::fromLatin1(curl_easy_strerror(CURLcode(code))), Qt::CaseInsensitive))
                << said;
        }
        for (const char *english : {"reply", "server", "connect", "failed", "Empty", "larger", "bytes", "Weird"})
            EXPECT_FALSE(result.error.contains(QLatin1String(english), Qt::CaseInsensitive)) << said;
        if (!c.phrase.isEmpty()) {
            EXPECT_TRUE(result.error.contains(c.phrase)) << said;
        }
    }
}

// Every failure of the transfer library reaches the user in a text of the program's table (where
// every text the user reads is kept and corrected), with the library's code, never in the
// library's own English.
TEST(Transfer, EveryLibraryFailureIsATextOfTheProgramsTable)
{
    const UiTexts texts;
    QSet<QString> table;
    for (int n = 0; n < 20000; ++n)
        if (texts.has(n))
            table.insert(texts.text(n));
    for (int code = 1; code < int(CURL_LAST); ++code) {
        const QString said = TransferErrorText(code);
        SCOPED_TRACE(said.toStdString());
        const QString suffix = QStringLiteral(" (erreur libcurl %1).").arg(code);
        ASSERT_TRUE(said.endsWith(suffix));
        EXPECT_TRUE(table.contains(said.chopped(suffix.size())));
        EXPECT_FALSE(said.contains(QString::fromLatin1(curl_easy_strerror(CURLcode(code))), Qt::CaseInsensitive));
    }
}
