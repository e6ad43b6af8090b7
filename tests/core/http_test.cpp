/*
 * Checks file downloads and RestClient requests against an HTTP server inside the test process,
 * looking at results, file contents, error texts and timing. A test registers answers with
 * route(), passes url() to the code under test and may then read hits(). Requests are answered by
 * serve() on the server's own thread, so the route table and hit counts are shared between two
 * threads and guarded by one mutex. The port needs no lock: it is set before the server's
 * constructor returns.
 */
#include "core/http.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

using namespace qor::core;

namespace {

// A small HTTP/1.1 server on 127.0.0.1, running in its own thread so that blocking
// downloads on the test thread still get their answers.
class LoopbackServer : public QObject {
public:
    struct Route {
        // The defaults let a test write just {200, body}, and let m_routes[path] create an entry
        // before it is assigned.
        Route(int status_ = 200, QByteArray body_ = {}, bool hang_ = false, int delayMs_ = 0,
              QByteArray location_ = {})
            : status(status_), body(std::move(body_)), hang(hang_), delayMs(delayMs_),
              location(std::move(location_))
        {
        }
        int status;
        QByteArray body;
        bool hang;           // accept the request and never answer
        int delayMs;         // answer after this delay
        QByteArray location; // Location header for redirects
    };

    // The object moves to its thread first, so that listen() runs there and the sockets belong to
    // that thread's event loop. The blocking call returns only once the port is known; it would
    // deadlock if made from the server's own thread.
    LoopbackServer()
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    // The TCP server goes first, in the thread that owns it, taking its child sockets with it.
    // Only then is the loop stopped and joined, because a QThread must not be destroyed while it
    // runs.
    ~LoopbackServer() override
    {
        QMetaObject::invokeMethod(this, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void route(const QByteArray &path, Route r)
    {
        QMutexLocker lock(&m_mutex);
        m_routes[path] = std::move(r);
    }
    // A path not requested so far gives 0.
    int hits(const QByteArray &path)
    {
        QMutexLocker lock(&m_mutex);
        return m_hits[path];
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    void listen()
    {
        m_server = std::make_unique<QTcpServer>();
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                socket->setParent(m_server.get());
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    // A request may arrive in pieces, so bytes are gathered per socket until the blank line that
    // ends the headers.
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line: "GET /list.txt HTTP/1.1" gives "/list.txt".
        const QByteArray path = request.split(' ').value(1);
        request.clear();
        Route r;
        {
            // The hit is counted before the route is acted on, so hanging requests count too. The
            // route is copied out, so the lock is not held while answering; an unregistered path
            // gets a 404.
            QMutexLocker lock(&m_mutex);
            ++m_hits[path];
            r = m_routes.count(path) ? m_routes[path] : Route{404, "not here"};
        }
        if (r.hang)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        if (!r.location.isEmpty())
            response += "Location: " + r.location + "\r\n";
        response += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n" + r.body;
        // The response is captured by value because a delayed send runs after serve() has
        // returned. disconnectFromHost() closes only after the pending bytes are written.
        auto send = [socket, response] {
            socket->write(response);
            socket->disconnectFromHost();
        };
        // With the socket as context, the delayed answer is dropped if the socket is destroyed
        // first.
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, socket, send);
        else
            send();
    }

    QThread m_thread;
    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    QMutex m_mutex;
    std::map<QByteArray, Route> m_routes;
    std::map<QByteArray, int> m_hits;
    std::map<QTcpSocket *, QByteArray> m_pending;
};

class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // The marker tells a file that cannot be opened from an empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Each test gets a new fixture, so folder, routes and hit counts start empty.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
};

TEST_F(Http, DownloadWritesTheBodyOnlyForStatus200)
{
    // The explicit length keeps the bytes after the embedded NUL, which would otherwise end the
    // array at "meteors". The 24 bytes include the literal's closing NUL.
    const QByteArray body("meteors\0showers\r\nline 2", 24);
    m_server.route("/list.txt", {200, body});
    m_server.route("/moved", {302, "", false, 0, "/list.txt"});
    write(file("list.txt"), "old content");

    // Order matters, as the cases share one file: both failures must find "old content" before the
    // third case overwrites it.
    const struct {
        const char *name;
        QString path;
        bool ok;
        QByteArray content;
    } cases[] = {
        {"NotFoundLeavesTheFile", "/missing", false, "old content"},
        {"ServerErrorLeavesTheFile", "/error", false, "old content"},
        {"OkOverwrites", "/list.txt", true, body},
        {"RedirectFollowed", "/moved", true, body},
    };
    m_server.route("/error", {500, "boom"});
    for (const auto &c : cases) {
        // Starting from "unset" shows that the call clears the text: a 404 or 500 returns false
        // with an empty error.
        QString error = "unset";
        EXPECT_EQ(HttpDownloadToFile(m_server.url(c.path), file("list.txt"), Durability::Kept, {}, &error), c.ok) << c.name;
        EXPECT_EQ(read(file("list.txt")), c.content) << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
    }
}

TEST_F(Http, DownloadOfAServerThatNeverAnswersTimesOut)
{
    m_server.route("/hang", {200, "", true});
    write(file("out.txt"), "kept");
    QElapsedTimer clock;
    clock.start();
    QString error;
    HttpDownloadOptions options;
    // The stall limit is one second; the 5000 ms bound below leaves room for a slow machine.
    options.stallTimeoutSeconds = 1;
    EXPECT_FALSE(HttpDownloadToFile(m_server.url("/hang"), file("out.txt"), Durability::Kept, options, &error));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(file("out.txt")), "kept");
}

TEST_F(Http, DownloadFailuresAreReportedNotThrown)
{
    QString error;
    // Listening on port 0 and closing again yields a port that was just free, so the connection
    // should be refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(HttpDownloadToFile(QString("http://127.0.0.1:%1/x").arg(port), file("a"), Durability::Kept, {}, &error));
    EXPECT_FALSE(error.isEmpty()) << "connection refused";
    EXPECT_FALSE(HttpDownloadToFile("file:///etc/hostname", file("a"), Durability::Kept, {}, &error));
    EXPECT_FALSE(QFile::exists(file("a")));
    m_server.route("/ok", {200, "x"});
    EXPECT_FALSE(HttpDownloadToFile(m_server.url("/ok"), file("no/such/folder/a"), Durability::Kept, {}, &error));
    EXPECT_FALSE(error.isEmpty()) << "file cannot be written";
}

TEST_F(Http, RestGetReturnsTheStartOfTheBody)
{
    // 3000 letters exceed the 1024 that are returned; the repeating alphabet makes a shifted cut
    // visible, the last letter kept being 'j' (1023 % 26 = 9).
    QByteArray longBody;
    for (int i = 0; i < 3000; ++i)
        longBody += char('a' + i % 26);
    m_server.route("/long", {200, longBody});
    m_server.route("/empty", {200, ""});
    m_server.route("/ip", {200, "192.0.2.7\n"});
    m_server.route("/denied", {403, "refusé"});

    RestClient client;
    const struct {
        const char *name;
        std::int16_t control;
        QString path;
        QString expected;
    } cases[] = {
        {"CutAt1024", 1, "/long", QString::fromLatin1(longBody.left(1024))},
        {"Short", 2, "/ip", "192.0.2.7\n"},
        {"Empty", 1, "/empty", ""},
        {"AnyStatusGivesItsBody", 2, "/denied", "refusé"},
        {"ControlOutOfRange", 3, "/ip", ""},
    };
    // Controls 1 and 2 are reused across cases, so each must be idle again after its answer,
    // whatever the status.
    for (const auto &c : cases) {
        EXPECT_EQ(client.RestGet(c.control, m_server.url(c.path), 5), c.expected) << c.name;
        EXPECT_FALSE(client.RestBusy(c.control)) << c.name;
    }
    EXPECT_EQ(client.RestGet(1, "ftp://127.0.0.1/x", 5), "");
}

TEST_F(Http, RestGetGivesUpAfterTheTimeOutPlusOneSecondWhileEventsRun)
{
    m_server.route("/hang", {200, "", true});
    RestClient client;
    int ticks = 0;
    // The timer can tick only if RestGet runs the event loop while it waits; at 50 ms, even 900 ms
    // leaves room for well over 5 ticks.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.RestGet(1, m_server.url("/hang"), 1), "");
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 3500);
    EXPECT_GT(ticks, 5) << "window events kept running";
    EXPECT_FALSE(client.RestBusy(1));
}

TEST_F(Http, BusyControlAnswersEmptyAtOnceWithoutDisturbingItsRequest)
{
    m_server.route("/slow", {200, "slow answer", false, 400});
    m_server.route("/fast", {200, "fast answer"});
    RestClient client;
    QString sameControl = "unset", otherControl = "unset";
    qint64 sameControlMs = -1;
    // Fires inside the outer RestGet below, about 350 ms before the slow answer is due. A nested
    // call that waited for that answer would therefore exceed the 300 ms bound, while control 2
    // can complete its own request meanwhile.
    QTimer::singleShot(50, [&] {
        QElapsedTimer clock;
        clock.start();
        sameControl = client.RestGet(1, m_server.url("/fast"), 5);
        sameControlMs = clock.elapsed();
        otherControl = client.RestGet(2, m_server.url("/fast"), 5);
    });
    EXPECT_EQ(client.RestGet(1, m_server.url("/slow"), 5), "slow answer");
    EXPECT_EQ(sameControl, "");
    EXPECT_LT(sameControlMs, 300);
    EXPECT_EQ(otherControl, "fast answer");
    EXPECT_EQ(m_server.hits("/fast"), 1) << "the busy control sent nothing";
    EXPECT_EQ(m_server.hits("/slow"), 1);
}

} // namespace
